/*
 * Checks the bitmap helpers against pictures small enough to work out by hand. The parameterized
 * suites cover the row layout and blending of TEffectBmp; the others draw onto a canvas of a known
 * colour and read single pixels, or turn a bitmap into region data and unpack its rectangles with
 * RectsOf. Wherever a QPainter is used on a canvas, it ends before the pixels are read.
 */
#include "ui/BMPUtils.h"
#include "ui/EffectBmp.h"
#include "ui/GrUtils.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <limits>
#include <ostream>

using namespace corvane_test;

namespace {

// qRgb sets alpha to 0xFF, as pixel() does for the RGB32 pictures used here, so the two can be
// compared directly.
const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kWhite = qRgb(255, 255, 255);

struct RowCase {
    int width;
    int rowBytes;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case with it instead of
// raw bytes.
void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.width << " pixels wide -> " << c.rowBytes << " bytes a row";
}

class EffectBmpRows : public testing::TestWithParam<RowCase> {};

// Width 5 needs 15 bytes and is padded to 16, width 4 needs exactly 12, and width 1 needs 3 and is
// padded to 4. The picture has two rows, hence twice the row length as its size.
TEST_P(EffectBmpRows, RowIsThreeBytesPerPixelRoundedUpToFour) {
    const TEffectBmp bmp(Solid(GetParam().width, 2, Qt::red));
    EXPECT_EQ(TEffectBmp::RowLength(GetParam().width), GetParam().rowBytes);
    EXPECT_EQ(bmp.Size(), GetParam().rowBytes * 2);
    EXPECT_EQ(bmp.ScanLine(1) - bmp.ScanLine(0), GetParam().rowBytes);
    // Blue, green, red byte order.
    EXPECT_EQ(bmp.ScanLine(0)[0], 0);
    // Byte 2 is the red one of the first pixel, full in a red picture, while byte 0, the blue one,
    // is 0.
    EXPECT_EQ(bmp.ScanLine(0)[2], 255);
}

INSTANTIATE_TEST_SUITE_P(Widths, EffectBmpRows,
                         testing::Values(RowCase{5, 16}, RowCase{4, 12}, RowCase{1, 4}),
                         [](const auto& info) { return "Width" + std::to_string(info.param.width); });

struct MorphCase {
    const char* name;
    int own;
    int other;
    double amount;
    int expected;
};

void PrintTo(const MorphCase& c, std::ostream* os) {
    *os << c.name << ": " << c.own << " towards " << c.other << " by " << c.amount << " -> " << c.expected;
}

class EffectBmpMorph : public testing::TestWithParam<MorphCase> {};

TEST_P(EffectBmpMorph, BlendsEveryByteRoundingHalfToEven) {
    const MorphCase& c = GetParam();
    TEffectBmp own(Solid(3, 2, QColor(c.own, c.own, c.own)));
    const TEffectBmp other(Solid(3, 2, QColor(c.other, c.other, c.other)));
    own.Morph(other, c.amount);
    // Three pixels fill bytes 0 to 8 of a row, so this is the last colour byte of the last row; a
    // blend that stopped early would miss it.
    EXPECT_EQ(own.ScanLine(1)[8], c.expected);
    EXPECT_EQ(other.ScanLine(1)[8], c.other) << "the other bitmap is not changed";
}

// The exact halves are 11.5 and 10.5, which go to the even neighbours 12 and 10. Amounts outside 0
// to 1 are clamped: 1.7 gives the other bitmap's 200, -0.2 leaves 10.
INSTANTIATE_TEST_SUITE_P(Amounts, EffectBmpMorph,
                         testing::Values(MorphCase{"HalfOf10And13RoundsUpToEven12", 10, 13, 0.5, 12},
                                         MorphCase{"HalfOf10And11RoundsDownToEven10", 10, 11, 0.5, 10},
                                         MorphCase{"AboveOneActsAsOne", 10, 200, 1.7, 200},
                                         MorphCase{"BelowZeroActsAsZero", 10, 200, -0.2, 10},
                                         MorphCase{"NaNActsAsZero", 10, 200,
                                                   std::numeric_limits<double>::quiet_NaN(), 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sizes differ by one column. At amount 1 a blend would turn the black bytes into 255, so the
// 0 shows that nothing was touched.
TEST(EffectBmp, MorphOfAnotherSizeChangesNothing) {
    TEffectBmp own(Solid(3, 2, Qt::black));
    own.Morph(TEffectBmp(Solid(4, 2, Qt::white)), 1);
    EXPECT_EQ(own.ScanLine(0)[0], 0);
}

TEST(BMPUtils, DrawBitmapCellDrawsOnlyTheChosenCell) {
    // A 60-pixel strip of two cells: cell 1 red, cell 2 blue with a white
    // bottom-left (its transparent colour) and a white hole.
    QImage strip = Solid(60, 10, Qt::red);
    // The temporary painter ends with this statement, so setPixel can safely change the picture
    // next.
    QPainter(&strip).fillRect(30, 0, 30, 10, Qt::blue);
    strip.setPixel(30, 9, kWhite);
    strip.setPixel(45, 5, kWhite);
    QImage canvas = Solid(40, 10, Qt::green);
    {
        QPainter painter(&canvas);
        DrawBitmapCell(painter, 0, 0, strip, 2, 2);
    }
    EXPECT_EQ(canvas.pixel(0, 0), kBlue) << "column 30 of the strip lands at x = 0";
    EXPECT_EQ(canvas.pixel(29, 0), kBlue) << "column 59 lands at x = 29";
    EXPECT_EQ(canvas.pixel(30, 0), qRgb(0, 255, 0)) << "nothing beyond the cell";
    // The hole at column 45 lands at 45 - 30 = 15, where the green canvas shows through.
    EXPECT_EQ(canvas.pixel(15, 5), qRgb(0, 255, 0)) << "the cell's bottom-left colour is transparent";
}

// clNone draws every pixel, clDefault leaves out the colour of the bottom-left pixel, and a real
// colour leaves out just that colour. With kRed, the white corner is drawn and the red middle
// keeps the canvas's blue.
TEST(BMPUtils, DrawBitmapTransparentSpecialColours) {
    QImage bitmap = Solid(4, 4, Qt::red);
    bitmap.setPixel(0, 3, kWhite);
    struct Case {
        TColor colour;
        QRgb atCorner;
        QRgb atMiddle;
    };
    for (const Case& c :
         {Case{clNone, kWhite, kRed}, Case{clDefault, kBlue, kRed}, Case{kRed, kWhite, kBlue}}) {
        QImage canvas = Solid(4, 4, Qt::blue);
        {
            QPainter painter(&canvas);
            DrawBitmapTransparent(painter, 0, 0, c.colour, bitmap);
        }
        EXPECT_EQ(Rgb(canvas.pixel(0, 3)), Rgb(c.atCorner)) << "colour " << Rgb(c.colour);
        EXPECT_EQ(Rgb(canvas.pixel(2, 1)), Rgb(c.atMiddle)) << "colour " << Rgb(c.colour);
    }
}

struct Rect32 {
    int32_t left, top, right, bottom;
    bool operator==(const Rect32&) const = default;
};

std::vector<Rect32> RectsOf(const std::vector<uint8_t>& block) {
    std::vector<Rect32> rects;
    // A rectangle takes 16 bytes, four 32-bit numbers. The bound leaves out an incomplete one at
    // the end, and a block shorter than the header gives no rectangles.
    for (size_t at = RegionDataHeaderSize; at + 16 <= block.size(); at += 16) {
        int32_t v[4];
        std::memcpy(v, block.data() + at, 16);
        rects.push_back({v[0], v[1], v[2], v[3]});
    }
    return rects;
}

TEST(BMPUtils, RegionDataHoldsOneRectanglePerRunAndAHeader) {
    // Background white; row 0 has runs [1,3) and [4,5); row 1 is all background.
    QImage bitmap = Solid(5, 3, Qt::white);
    bitmap.setPixel(1, 0, kRed);
    bitmap.setPixel(2, 0, kBlue);
    bitmap.setPixel(4, 0, kRed);
    bitmap.setPixel(0, 2, kRed); // the last row is not where the background is read
    std::vector<uint8_t> block;
    // Pixels 1 and 2 of row 0 differ in colour but form one run, as only the background splits
    // runs. With pixel 4 and the one in row 2 that makes three rectangles, 32 + 48 = 80 bytes.
    ASSERT_EQ(BitmapToRegionData(bitmap, block), 32 + 3 * 16);
    int32_t header[8];
    std::memcpy(header, block.data(), 32);
    EXPECT_EQ(header[0], 32);
    EXPECT_EQ(header[1], 1);
    EXPECT_EQ(header[2], 3);
    EXPECT_EQ(header[6], 5);
    EXPECT_EQ(header[7], 3);
    const std::vector<Rect32> expected{{1, 0, 3, 1}, {4, 0, 5, 1}, {0, 2, 1, 3}};
    EXPECT_EQ(RectsOf(block), expected);
    // The stored rectangles hold right and bottom edges, while QRegion takes width and height: {1,
    // 0, 3, 1} becomes (1, 0, 2, 1).
    EXPECT_EQ(RegionFromData(block), QRegion(1, 0, 2, 1) + QRegion(4, 0, 1, 1) + QRegion(0, 2, 1, 1));
}

// Row 1 starts red, so red is the background and the white pixels become the shape. Rows 1 and 2
// have the same run but keep a rectangle each.
TEST(BMPUtils, RegionBackgroundIsTheSecondLowestRowEvenWhenItIsTheShapeColour) {
    QImage bitmap = Solid(4, 3, Qt::white);
    QPainter(&bitmap).fillRect(0, 1, 2, 2, kRed);
    std::vector<uint8_t> block;
    BitmapToRegionData(bitmap, block);
    const std::vector<Rect32> expected{{0, 0, 4, 1}, {2, 1, 4, 2}, {2, 2, 4, 3}};
    EXPECT_EQ(RectsOf(block), expected);
}

TEST(BMPUtils, RegionOfABitmapOnePixelHighKeysOnItsOnlyRow) {
    QImage bitmap = Solid(3, 1, Qt::white);
    bitmap.setPixel(2, 0, kRed);
    std::vector<uint8_t> block;
    BitmapToRegionData(bitmap, block);
    const std::vector<Rect32> expected{{2, 0, 3, 1}};
    EXPECT_EQ(RectsOf(block), expected);
}

TEST(BMPUtils, RegionStopsAt10001Rectangles) {
    // Alternating pixels: 50 runs per row, 250 rows, background in the second-lowest row.
    QImage bitmap = Solid(100, 250, Qt::white);
    for (int y = 0; y < 250; ++y)
        for (int x = 1; x < 100; x += 2)
            bitmap.setPixel(x, y, kRed);
    std::vector<uint8_t> block;
    // The whole picture would give 250 * 50 = 12500 rectangles. Rows 0 to 199 supply 10000, so the
    // last one kept is the first run of row 200, at x = 1.
    EXPECT_EQ(BitmapToRegionData(bitmap, block), 32 + 10001 * 16);
    EXPECT_EQ(RectsOf(block).back(), (Rect32{1, 200, 2, 201}));
}

TEST(BMPUtils, EmptyBitmapHasNoRegionData) {
    // The block starts with content to show that it is cleared, not just left alone. The three
    // bytes further down are too short for a header and give an empty region.
    std::vector<uint8_t> block{1, 2};
    EXPECT_EQ(BitmapToRegionData(QImage(), block), 0);
    EXPECT_TRUE(block.empty());
    EXPECT_TRUE(RegionFromData({1, 2, 3}).isEmpty());
}

// The frame is two pixels thick, so x = 8 belongs to the inner ring on the right, and y = 1 to the
// inner ring at the top.
TEST(GrUtils, DrawFrame3DPaintsTopLeftAndBottomRightEdges) {
    QImage canvas = Solid(10, 8, Qt::white);
    {
        QPainter painter(&canvas);
        DrawFrame3D(painter, QRect(0, 0, 10, 8), Qt::red, Qt::blue, 2);
    }
    EXPECT_EQ(canvas.pixel(0, 3), kRed);
    EXPECT_EQ(canvas.pixel(5, 1), kRed) << "second ring";
    EXPECT_EQ(canvas.pixel(9, 0), kBlue) << "top-right corner belongs to the bottom colour";
    EXPECT_EQ(canvas.pixel(0, 7), kBlue) << "bottom-left corner too";
    EXPECT_EQ(canvas.pixel(8, 4), kBlue);
    EXPECT_EQ(canvas.pixel(4, 4), kWhite) << "inside stays";
}

} // namespace
