/*
 * Turns a BufferFont into a QFont through an ordered list of families, where Qt prefers the
 * earlier ones. The font's own name leads the list unless it is empty or one of the Windows faces,
 * and the two fixed families follow in either case.
 */
#include "ui/BufferFont.h"

#include "platform/TextParsing.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace ui {

namespace {

constexpr const char* SansFamily = "DejaVu Sans";
constexpr const char* ChineseFamily = "WenQuanYi Micro Hei";

// Face names of the Windows desktop that the default looks name.
constexpr std::array<std::string_view, 7> WindowsSansFaces = {
    "MS Sans Serif", "Microsoft Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Tahoma", "Arial", "Verdana"};

bool IsWindowsSansFace(const std::string& name) {
    for (std::string_view face : WindowsSansFaces) {
        if (platform::EqualsIgnoringAsciiCase(name, face))
            return true;
    }
    return name.empty();
}

} // namespace

int FontPixelSize(int points) {
    // 9 points give exactly 12 pixels; 10 points give 13.33, rounded to 13.
    return static_cast<int>(std::lround(points * double(FontDotsPerInch) / 72.0));
}

QFont ToQFont(const BufferFont& f) {
    QStringList families;
    if (!IsWindowsSansFace(f.Name))
        families << QString::fromStdString(f.Name);
    families << QString::fromLatin1(SansFamily) << QString::fromLatin1(ChineseFamily);
    QFont font;
    font.setFamilies(families);
    // Qt takes only pixel sizes above zero, so a size of 0 or less becomes one pixel.
    font.setPixelSize(std::max(1, FontPixelSize(f.Size)));
    font.setBold(f.Style.Bold);
    font.setItalic(f.Style.Italic);
    font.setUnderline(f.Style.Underline);
    font.setStrikeOut(f.Style.StrikeOut);
    return font;
}

} // namespace ui
