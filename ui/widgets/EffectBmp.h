#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

class QPainter;

// A 24-bit picture with direct row access: rows top-down, blue-green-red bytes,
// each row padded to a multiple of 4 bytes. Used for the morph button's
// cross-fade.
class TEffectBmp {
public:
    explicit TEffectBmp(const QImage& source);

    static int RowLength(int width) { return (width * 3 + 3) & ~3; }

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Size() const { return FSize; }

    uint8_t* ScanLine(int row) { return FBits.data() + size_t(row) * size_t(RowLength(FWidth)); }
    const uint8_t* ScanLine(int row) const { return FBits.data() + size_t(row) * size_t(RowLength(FWidth)); }
    void GetScanLine(int row, uint8_t* buffer) const;
    void SetScanLine(int row, const uint8_t* buffer);

    void Draw(QPainter& painter, int x, int y) const;
    // Fades towards other by amount (clamped to 0..1; NaN counts as 0); nothing
    // when the sizes differ.
    void Morph(const TEffectBmp& other, double amount);
    // A copy of the pixels as a picture.
    QImage ToImage() const;

private:
    QImage View() const;

    int FWidth;
    int FHeight;
    int FSize;
    std::vector<uint8_t> FBits;
};
