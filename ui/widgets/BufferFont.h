#pragma once

#include <QFont>
#include <QRgb>

#include <string>

// A colour of the owner-drawn views: alpha, red, green and blue from the high
// byte down, the layout of QRgb.
using TColor32 = QRgb;

namespace ui {

struct FontStyles {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool operator==(const FontStyles&) const = default;
};

// The font the views set on their buffer before drawing text: a face name as
// the skins and settings spell it, a size in points and a colour.
struct BufferFont {
    std::string Name = "MS Sans Serif";
    int Size = 10;
    TColor32 Color = 0xFF000000;
    FontStyles Style;
    bool operator==(const BufferFont&) const = default;
};

// Sizes are taken at a fixed 96 dots per inch, whatever the screen says, so
// the views lay out alike on every display and in headless tests.
inline constexpr int FontDotsPerInch = 96;

// Points to pixels at 96 dpi, rounded like the classic MulDiv(points, 96, 72).
int FontPixelSize(int points);

// The Qt font for f. The Windows face names the views were designed with map
// to DejaVu Sans; every font falls back to WenQuanYi Micro Hei for Chinese text.
QFont ToQFont(const BufferFont& f);

} // namespace ui
