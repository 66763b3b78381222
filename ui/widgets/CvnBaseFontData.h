#pragma once

#include "ui/BufferFont.h"

#include <string>

// A font and colour record of the views' looks (album release-date line, Now
// Playing entries). The second colour is kept and copied but not painted.
class TCvnBaseFontData {
public:
    TCvnBaseFontData() { SetDefaults(); }

    void SetDefaults();
    // Copies name, size, colour and second colour; the style stays as it is.
    void Assign(const TCvnBaseFontData& source);
    // The buffer font with this record's name, size, colour and style.
    ui::BufferFont ToBufferFont() const;

    const std::string& FontName() const { return FFontName; }
    void SetFontName(const std::string& value) { FFontName = value; }
    int FontSize() const { return FFontSize; }
    void SetFontSize(int value) { FFontSize = value; }
    TColor32 FontColor() const { return FFontColor; }
    void SetFontColor(TColor32 value) { FFontColor = value; }
    TColor32 FontColor2() const { return FFontColor2; }
    void SetFontColor2(TColor32 value) { FFontColor2 = value; }
    const ui::FontStyles& FontStyle() const { return FFontStyle; }
    void SetFontStyle(const ui::FontStyles& value) { FFontStyle = value; }

private:
    std::string FFontName;
    int FFontSize = 0;
    TColor32 FFontColor = 0;
    TColor32 FFontColor2 = 0;
    ui::FontStyles FFontStyle;
};
