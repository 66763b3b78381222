#pragma once

#include "core/CvnMainSetting.h"
#include "ui/CvnBaseFontData.h"

#include <QImage>

class TCvnUltraPlaylist;

// One look of the Now Playing entries (normal, hot, played): its font and
// the colour behind its text.
class TCvnUltraPlaylistItemPropertyValues {
public:
    TCvnBaseFontData& FontData() { return FFontData; }
    const TCvnBaseFontData& FontData() const { return FFontData; }
    TColor32 BkColor() const { return FBkColor; }
    void SetBkColor(TColor32 value) { FBkColor = value; }

    void Set(const std::string& fontName, int fontSize, TColor32 fontColor, bool bold, TColor32 bkColor);

private:
    TCvnBaseFontData FFontData;
    TColor32 FBkColor = 0xFFFFFFFF;
};

// Size and looks of the Now Playing entries. The size and the three looks
// follow the show mode: the control applies the mode's defaults at every
// resize, replacing whatever was set before; the two grid pictures stay.
class TCvnUltraPlaylistItemProperty {
public:
    TCvnUltraPlaylistShowMode ShowMode() const { return FShowMode; }
    void SetShowMode(TCvnUltraPlaylistShowMode value) { FShowMode = value; }
    int Width() const { return FWidth; }
    void SetWidth(int value) { FWidth = value; }
    int Height() const { return FHeight; }
    void SetHeight(int value) { FHeight = value; }
    // The spacing term of the layouts.
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value) { FBorderWidth = value; }

    // Grid backgrounds of normal entries and of hot or played ones, blended by
    // their alpha; null until loaded.
    QImage& BkImg() { return FBkImg; }
    const QImage& BkImg() const { return FBkImg; }
    QImage& BkActImg() { return FBkActImg; }
    const QImage& BkActImg() const { return FBkActImg; }

    TCvnUltraPlaylistItemPropertyValues& NormalValues() { return FNormalValues; }
    const TCvnUltraPlaylistItemPropertyValues& NormalValues() const { return FNormalValues; }
    TCvnUltraPlaylistItemPropertyValues& HotValues() { return FHotValues; }
    const TCvnUltraPlaylistItemPropertyValues& HotValues() const { return FHotValues; }
    TCvnUltraPlaylistItemPropertyValues& PlayedValues() { return FPlayedValues; }
    const TCvnUltraPlaylistItemPropertyValues& PlayedValues() const { return FPlayedValues; }

    // The size, spacing and looks of ShowMode; the text list takes its width
    // and normal background from control.
    void ApplyModeDefaults(const TCvnUltraPlaylist& control);

private:
    void ApplyButtonListDefaults();
    void ApplyTextListDefaults(const TCvnUltraPlaylist& control);

    TCvnUltraPlaylistShowMode FShowMode = TCvnUltraPlaylistShowMode::plsmTextList;
    int FWidth = 0;
    int FHeight = 0;
    int FBorderWidth = 0;
    QImage FBkImg;
    QImage FBkActImg;
    TCvnUltraPlaylistItemPropertyValues FNormalValues;
    TCvnUltraPlaylistItemPropertyValues FHotValues;
    TCvnUltraPlaylistItemPropertyValues FPlayedValues;
};
