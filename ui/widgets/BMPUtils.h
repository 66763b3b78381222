#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <vector>

class QPainter;

// Colours of the widget set: an RGB value (alpha ignored) or one of two special
// values, kept apart from every opaque colour by their alpha byte.
using TColor = QRgb;
inline constexpr TColor clNone = 0x1FFFFFFF;    // draw the bitmap opaque
inline constexpr TColor clDefault = 0x20000000; // take the bitmap's bottom-left colour

// The colour of column 0 of the last row: the widget set's transparent colour of
// a bitmap. Opaque black for an empty bitmap.
TColor BottomLeftColor(const QImage& bitmap);

// Copies sourceRect of bitmap (clipped to it; empty means all of it) to (x, y),
// leaving the painter's pixels where the source has the transparent colour.
void BlitTransparent(QPainter& painter, const QImage& bitmap, int x, int y, TColor transparent,
                     QRect sourceRect = {});

// Draws the whole bitmap at (x, y); clNone draws it opaque, clDefault keys on
// its bottom-left colour, any other colour is keyed out.
void DrawBitmapTransparent(QPainter& painter, int x, int y, TColor transparent, const QImage& bitmap);

// The bitmap is a strip of `cells` equal images side by side; draws cell number
// `cell` (from 1) keyed on that cell's bottom-left colour.
void DrawBitmapCell(QPainter& painter, int x, int y, const QImage& bitmap, int cell, int cells);

// Runs of pixels that differ from the background become rectangles, collected
// in the rectangle-list region block this widget set exchanges: a 32-byte
// header (size 32, type 1, count, 0, bounds 0, 0, width, height) and 16 bytes
// per rectangle (left, top, right, bottom; little-endian int32). The background
// is column 0 of the second-lowest row. Returns the block's size (0 and no block
// for an empty bitmap).
int32_t BitmapToRegionData(const QImage& bitmap, std::vector<uint8_t>& block);
inline constexpr int32_t RegionDataHeaderSize = 32;
inline constexpr int32_t RegionDataMaxRects = 10001;

// The region a block of BitmapToRegionData describes (empty for a short block).
QRegion RegionFromData(const std::vector<uint8_t>& block);

// The picture cut or padded (with fill) to size, its top-left kept.
QImage FittedTo(const QImage& picture, QSize size, TColor fill);

inline int RectWidth(const QRect& rect) {
    return rect.width();
}
inline int RectHeight(const QRect& rect) {
    return rect.height();
}
