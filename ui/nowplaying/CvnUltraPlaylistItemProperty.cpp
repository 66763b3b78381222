#include "ui/CvnUltraPlaylistItemProperty.h"

#include "ui/CvnUltraPlaylist.h"

#include <cmath>

namespace {

// The skins name this face; it maps to the program's sans-serif font.
constexpr const char* EntryFontName = "MS Sans Serif";

// A text row: the font's size in points taken as pixels at 100 dots per inch
// (halves to even), plus the spacing above and below.
int TextRowHeight(int fontSize, int borderWidth) {
    return static_cast<int>(std::lrint(fontSize / 0.72)) + 2 * borderWidth;
}

} // namespace

void TCvnUltraPlaylistItemPropertyValues::Set(const std::string& fontName, int fontSize, TColor32 fontColor,
                                              bool bold, TColor32 bkColor) {
    FFontData.SetFontName(fontName);
    FFontData.SetFontSize(fontSize);
    FFontData.SetFontColor(fontColor);
    FFontData.SetFontStyle({.Bold = bold});
    FBkColor = bkColor;
}

void TCvnUltraPlaylistItemProperty::ApplyModeDefaults(const TCvnUltraPlaylist& control) {
    if (FShowMode == TCvnUltraPlaylistShowMode::plsmButtonList)
        ApplyButtonListDefaults();
    else
        ApplyTextListDefaults(control);
}

void TCvnUltraPlaylistItemProperty::ApplyButtonListDefaults() {
    FWidth = 34;
    FHeight = 20;
    FBorderWidth = 1;
    FNormalValues.Set(EntryFontName, 8, 0xFF3E3EFF, false, 0xFF007F00);
    FHotValues.Set(EntryFontName, 8, 0xFFAA3333, true, 0xFF007F00);
    FPlayedValues.Set(EntryFontName, 8, 0xFFAA3333, true, 0xFF007F00);
}

void TCvnUltraPlaylistItemProperty::ApplyTextListDefaults(const TCvnUltraPlaylist& control) {
    FBorderWidth = 1;
    FWidth = control.ClientAreaWidth() - 2;
    FNormalValues.Set(EntryFontName, 10, 0xFF7F7F7F, false, control.BkColor());
    FHeight = TextRowHeight(FNormalValues.FontData().FontSize(), FBorderWidth);
    FHotValues.Set(EntryFontName, 10, 0xFF000000, true, 0xFFBFBFBF);
    FPlayedValues.Set(EntryFontName, 10, 0xFF000000, true, 0xFF8F8FEF);
}
