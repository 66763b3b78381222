#pragma once

// The default skin's palette and sizes, in one place so the whole set can be
// redrawn in another look by changing only this file.

#include <QColor>
#include <QSize>

namespace skin {

// Palette.
inline const QColor Ink(0x3A, 0x44, 0x52);        // glyphs and text on light ground
inline const QColor InkSoft(0x8A, 0x94, 0xA2);    // disabled glyphs, quiet text
inline const QColor Accent(0x2F, 0x7D, 0xE1);     // hot state, selection
inline const QColor AccentDark(0x1F, 0x5F, 0xB0); // pressed state
inline const QColor AccentPale(0xDC, 0xE8, 0xF8); // hot background on light ground
inline const QColor AccentPress(0xC2, 0xD6, 0xF1);
inline const QColor Light(0xFF, 0xFF, 0xFF);
inline const QColor Line(0xC9, 0xD0, 0xDA);   // hairlines and frames
inline const QColor Window(0xEF, 0xEF, 0xEF); // the main window's ground
inline const QColor Toolbar(0xF6, 0xF7, 0xF9);
inline const QColor TabGround(0xE4, 0xE8, 0xED);
inline const QColor Browser(0xDF, 0xDF, 0xDF); // the browser's folder area, behind flags and buttons
inline const QColor BrowserCaption(0xEF, 0xEF, 0xEF);
inline const QColor AlbumCaption(0x7F, 0x7F, 0x7F);
inline const QColor NowPlayingGround(0xEF, 0xEB, 0xEF);
inline const QColor LetterGround(0xFF, 0xFF, 0xFF);
inline const QColor Panel(0x26, 0x2C, 0x35); // the play panel
inline const QColor PanelRaised(0x3A, 0x43, 0x4F);
inline const QColor PanelInk(0xD6, 0xDC, 0xE4);
inline const QColor Groove(0x12, 0x16, 0x1C);
inline const QColor Key(0xFF, 0x00, 0xFF); // the transparent colour of keyed pictures

// Type flag colours.
inline const QColor FlagMp3(0x2F, 0x7D, 0xE1);
inline const QColor FlagRm(0xC0, 0x45, 0x3A);
inline const QColor FlagWma(0xE0, 0x83, 0x2A);
inline const QColor FlagSwf(0x8E, 0x52, 0xB5);
inline const QColor FlagOgg(0x2E, 0xA0, 0x5E);

// One stroke width for every outlined glyph, and the font family for all text.
inline constexpr double Stroke = 2.0;
inline constexpr const char* FontFamily = "DejaVu Sans";

// Sizes.
inline constexpr QSize ToolbarGlyph(48, 48);
inline constexpr QSize ToolbarBackground(1600, 54);
inline constexpr QSize TabGlyph(27, 27);
inline constexpr QSize PlayGlyph(40, 40);
inline constexpr QSize PlayModeGlyph(28, 22);
inline constexpr QSize PlayPanelBackground(1600, 88);
inline constexpr QSize MiniGlyph(18, 18);
inline constexpr QSize LetterStrip(762, 27);
inline constexpr int LetterLeft = 6, LetterTop = 1, LetterCell = 25, LetterStep = 29, LetterCount = 26;
inline constexpr QSize SeekRuler(16, 12);
inline constexpr QSize SeekThumb(14, 14);
inline constexpr QSize VolumeRuler(16, 10);
inline constexpr QSize VolumeThumb(12, 12);
inline constexpr QSize Flag(28, 16);
inline constexpr QSize ShareMark(32, 32);
inline constexpr QSize DirActBtn(64, 24);
inline constexpr QSize AlbumActBtn(52, 16);
inline constexpr QSize AlbumCover(100, 100);
inline constexpr QSize AlbumBorder(110, 110);
inline constexpr QSize NowPlayingPicture(180, 60);
inline constexpr QSize PlaylistItem(34, 20);
inline constexpr QSize TreeImage(16, 16);
inline constexpr QSize ScrollArrow(16, 16);
inline constexpr QSize ScrollThumb(16, 40);
inline constexpr QSize Splash(476, 296);
inline constexpr QSize About(124, 260);
inline constexpr QSize Tips(420, 260);
// The Tip of the Day's bottom band, behind its check box and buttons (12 + 28 + 12).
inline constexpr int TipsFooterHeight = 52;

} // namespace skin
