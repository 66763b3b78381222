/*
 * Draws bitmaps with one colour left out, and turns bitmaps into regions and back. DrawBitmapCell
 * cuts out a cell and passes it to DrawBitmapTransparent, which settles the special colours before
 * BlitTransparent does the keying. BitmapToRegionData writes a byte block that RegionFromData
 * reads back at the same offsets.
 */
#include "ui/BMPUtils.h"

#include <QPainter>

#include <algorithm>

namespace {

bool SameRgb(QRgb a, QRgb b) {
    // The top byte is masked off, so pixels that differ only in alpha count as equal.
    return (a & 0x00FFFFFFu) == (b & 0x00FFFFFFu);
}

// Writes the lowest byte first whatever the machine's own byte order: 1000 (0x3E8) is stored as E8
// 03 00 00.
void PutInt32(std::vector<uint8_t>& block, size_t offset, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        block[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t GetInt32(const std::vector<uint8_t>& block, size_t offset) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= uint32_t(block[offset + i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

} // namespace

TColor BottomLeftColor(const QImage& bitmap) {
    if (bitmap.isNull())
        return qRgb(0, 0, 0);
    // Alpha is forced to 0xFF, so the result can never equal clNone or clDefault, whose top bytes
    // are 0x1F and 0x20.
    return bitmap.pixel(0, bitmap.height() - 1) | 0xFF000000u;
}

void BlitTransparent(QPainter& painter, const QImage& bitmap, int x, int y, TColor transparent,
                     QRect sourceRect) {
    if (bitmap.isNull())
        return;
    sourceRect = sourceRect.isEmpty() ? bitmap.rect() : sourceRect.intersected(bitmap.rect());
    // Empty at this point means the requested part lies wholly outside the bitmap; an empty
    // argument has already been widened to the whole.
    if (sourceRect.isEmpty())
        return;
    QImage work = bitmap.copy(sourceRect).convertToFormat(QImage::Format_ARGB32);
    const QImage mask = work.createMaskFromColor(transparent | 0xFF000000u, Qt::MaskInColor);
    for (int row = 0; row < work.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(work.scanLine(row));
        // Each pixel ends either fully transparent or fully opaque, so the source's own alpha
        // plays no part in the drawing below.
        for (int column = 0; column < work.width(); ++column)
            line[column] = mask.pixelIndex(column, row) != 0 ? 0u : (line[column] | 0xFF000000u);
    }
    painter.drawImage(x, y, work);
}

void DrawBitmapTransparent(QPainter& painter, int x, int y, TColor transparent, const QImage& bitmap) {
    if (bitmap.isNull())
        return;
    if (transparent == clNone) {
        // RGB32 carries no alpha, so even transparent source pixels are drawn as solid ones.
        painter.drawImage(x, y, bitmap.convertToFormat(QImage::Format_RGB32));
        return;
    }
    if (transparent == clDefault)
        transparent = BottomLeftColor(bitmap);
    BlitTransparent(painter, bitmap, x, y, transparent);
}

void DrawBitmapCell(QPainter& painter, int x, int y, const QImage& bitmap, int cell, int cells) {
    if (bitmap.isNull() || cells < 1)
        return;
    const int width = bitmap.width() / cells;
    if (width < 1)
        return;
    // The cell width is rounded down: a strip 50 wide with 3 cells gives 16 each, so cell 2 covers
    // columns 16 to 31 and the last two columns are never drawn.
    const QImage image = bitmap.copy((cell - 1) * width, 0, width, bitmap.height());
    DrawBitmapTransparent(painter, x, y, BottomLeftColor(image), image);
}

int32_t BitmapToRegionData(const QImage& bitmap, std::vector<uint8_t>& block) {
    block.clear();
    if (bitmap.isNull())
        return 0;
    const QImage image = bitmap.convertToFormat(QImage::Format_RGB32);
    // The background sits one row above the bottom; a bitmap one row high has
    // no such row, and its only row stands in for it.
    const QRgb background = image.pixel(0, std::max(0, image.height() - 2));
    struct Run {
        int32_t left, top, right, bottom;
    };
    std::vector<Run> runs;
    // Both loops test the limit, so the scan stops in the middle of a row once the list is full.
    for (int row = 0; row < image.height() && int32_t(runs.size()) < RegionDataMaxRects; ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
        int column = 0;
        while (column < image.width() && int32_t(runs.size()) < RegionDataMaxRects) {
            while (column < image.width() && SameRgb(line[column], background))
                ++column;
            const int start = column;
            while (column < image.width() && !SameRgb(line[column], background))
                ++column;
            // In a row of two background pixels, two others and one background pixel, the run is
            // left 2, right 4: right is one past the last pixel. Trailing background leaves start
            // at the image width and adds nothing.
            if (column > start)
                runs.push_back({start, row, column, row + 1});
        }
    }
    // Three rectangles make 32 + 16 * 3 = 80 bytes; a bitmap of background alone still gets the
    // 32-byte header.
    const auto size = static_cast<int32_t>(RegionDataHeaderSize + 16 * runs.size());
    block.assign(size_t(size), 0);
    const int32_t header[] = {RegionDataHeaderSize, 1, int32_t(runs.size()), 0, 0, 0, image.width(),
                              image.height()};
    for (size_t i = 0; i < std::size(header); ++i)
        PutInt32(block, 4 * i, header[i]);
    for (size_t i = 0; i < runs.size(); ++i) {
        const size_t at = RegionDataHeaderSize + 16 * i;
        PutInt32(block, at, runs[i].left);
        PutInt32(block, at + 4, runs[i].top);
        PutInt32(block, at + 8, runs[i].right);
        PutInt32(block, at + 12, runs[i].bottom);
    }
    return size;
}

QRegion RegionFromData(const std::vector<uint8_t>& block) {
    if (block.size() < size_t(RegionDataHeaderSize))
        return {};
    const int32_t count = GetInt32(block, 8);
    // The count is checked against the bytes present before anything is reserved or read: 80 bytes
    // have room for (80 - 32) / 16 = 3 rectangles. Dividing the size avoids a product that could
    // overflow.
    if (count < 0 || size_t(count) > (block.size() - RegionDataHeaderSize) / 16)
        return {};
    std::vector<QRect> rects;
    rects.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = RegionDataHeaderSize + 16 * size_t(i);
        const int32_t left = GetInt32(block, at), top = GetInt32(block, at + 4);
        const int32_t right = GetInt32(block, at + 8), bottom = GetInt32(block, at + 12);
        if (right > left && bottom > top)
            rects.emplace_back(left, top, right - left, bottom - top);
    }
    QRegion region;
    // setRects expects rectangles sorted by top and then left, without overlaps; the row-by-row
    // scan in BitmapToRegionData yields that order.
    region.setRects(rects.data(), int(rects.size()));
    return region;
}

QImage FittedTo(const QImage& picture, QSize size, TColor fill) {
    // A picture that already fits keeps its own format; otherwise the result is RGB32.
    if (picture.size() == size)
        return picture;
    QImage fitted(size, QImage::Format_RGB32);
    // A new QImage starts with undefined pixels, so the fill must come before the picture; it also
    // shows through the picture's transparent parts.
    fitted.fill(fill);
    QPainter painter(&fitted);
    painter.drawImage(0, 0, picture);
    return fitted;
}
