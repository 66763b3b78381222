/*
 * Holds a picture as rows of blue, green and red bytes in one block, and blends another picture of
 * equal size into it. Pixels enter by conversion from a QImage, are changed through whole-row
 * copies, and leave through View, which wraps the block for drawing or conversion.
 */
#include "ui/widgets/EffectBmp.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

TEffectBmp::TEffectBmp(const QImage& source)
    : FWidth(source.width()), FHeight(source.height()), FSize(RowLength(FWidth) * FHeight),
      FBits(size_t(FSize), 0) {
    if (source.isNull())
        return;
    const QImage bgr = source.convertToFormat(QImage::Format_BGR888);
    // Rows are copied one by one, pixel bytes only, so the two row lengths need not agree.
    for (int row = 0; row < FHeight; ++row)
        std::memcpy(ScanLine(row), bgr.constScanLine(row), size_t(FWidth) * 3);
}

void TEffectBmp::GetScanLine(int row, uint8_t* buffer) const {
    std::memcpy(buffer, ScanLine(row), size_t(FWidth) * 3);
}

void TEffectBmp::SetScanLine(int row, const uint8_t* buffer) {
    std::memcpy(ScanLine(row), buffer, size_t(FWidth) * 3);
}

QImage TEffectBmp::View() const {
    // The image borrows these bytes without copying, so it must not outlive this object or a
    // change of its storage.
    return QImage(FBits.data(), FWidth, FHeight, RowLength(FWidth), QImage::Format_BGR888);
}

void TEffectBmp::Draw(QPainter& painter, int x, int y) const {
    if (FSize > 0)
        painter.drawImage(x, y, View());
}

QImage TEffectBmp::ToImage() const {
    // Converting to another format makes a copy, so the returned image stands on its own.
    return FSize > 0 ? View().convertToFormat(QImage::Format_RGB32) : QImage();
}

void TEffectBmp::Morph(const TEffectBmp& other, double amount) {
    if (other.FWidth != FWidth || other.FHeight != FHeight)
        return;
    // Written as a negation so that NaN, which fails every comparison, becomes 0 as negative
    // amounts do.
    if (!(amount >= 0))
        amount = 0;
    amount = std::min(amount, 1.0);
    std::vector<uint8_t> own(size_t(FWidth) * 3), theirs(size_t(FWidth) * 3);
    for (int row = 0; row < FHeight; ++row) {
        GetScanLine(row, own.data());
        other.GetScanLine(row, theirs.data());
        for (size_t i = 0; i < own.size(); ++i) {
            // Half-way values round to the even neighbour (nearbyint in the default
            // rounding mode), as the browser's layout sums do.
            const double mixed = std::nearbyint((1 - amount) * own[i] + amount * theirs[i]);
            // With amount 0.25, bytes 10 and 20 mix to 7.5 + 5 = 12.5, stored as 12.
            own[i] = static_cast<uint8_t>(std::clamp(mixed, 0.0, 255.0));
        }
        SetScanLine(row, own.data());
    }
}
