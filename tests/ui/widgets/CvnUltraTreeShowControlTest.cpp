/*
 * Checks the control's off-screen buffer: what is painted into it and in which order, how pointer
 * moves ask for focus, how drawing calls mix with the pixels already there, and where text lands.
 * The paint test sends a subclass and a layer through one PaintNow call and then reads pixels back
 * from Buffer().Image(), while the drawing and text tests work on a bare ui::Buffer32 without a
 * control. Colours are written as 0xAARRGGBB.
 */
#include "ui/widgets/CvnUltraTreeShowControl.h"

#include "ui/widgets/BufferLayer.h"

#include "ui/support/MouseEvents.h"
#include "ui/support/SkinFixtures.h"
#include "ui/support/WidgetApplication.h"

#include <QFontInfo>
#include <QRawFont>
#include <QTextLayout>

using namespace ui_test;

namespace {

class CvnUltraTreeShowControl : public WidgetTest {};

// Paints the whole buffer one colour, as a subclass's paint-buffer override would.
class SolidControl : public TCvnUltraTreeShowControl {
public:
    TColor32 color = 0xFF0000FF;
    int paints = 0;

protected:
    void PaintBuffer() override {
        // Runs first, because Clear then overwrites whatever the base class left; the other way
        // round the base could paint over the colour.
        TCvnUltraTreeShowControl::PaintBuffer();
        ++paints;
        Buffer().Clear(color);
    }
};

class SquareLayer : public ui::BufferLayer {
public:
    void Paint(ui::Buffer32& buffer) override { buffer.FillRect(Bounds(), 0xFF00FF00); }
};

} // namespace

TEST_F(CvnUltraTreeShowControl, LayersPaintOverTheSubclassAndPaintBufferFiresOnPaint) {
    SolidControl control;
    control.resize(40, 30);
    int onPaint = 0;
    control.OnPaint = [&](TCvnUltraTreeShowControl* sender) {
        EXPECT_EQ(sender, &control);
        ++onPaint;
    };
    SquareLayer layer;
    layer.SetParent(&control);
    layer.SetBounds(QRect(10, 10, 5, 5));
    control.PaintNow();

    const QImage& buffer = control.Buffer().Image();
    EXPECT_EQ(buffer.size(), QSize(40, 30));
    EXPECT_EQ(buffer.format(), QImage::Format_ARGB32_Premultiplied);
    // (0, 0) lies outside the layer and keeps the subclass's blue. (12, 12) lies inside the
    // layer's columns and rows 10 to 14, so green there shows that the layer was painted later.
    EXPECT_EQ(PixelAt(buffer, {0, 0}), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(buffer, {12, 12}), 0xFF00FF00u);
    EXPECT_EQ(onPaint, 1);
    EXPECT_TRUE(control.BufferValid());

    layer.SetParent(nullptr); // a layer that leaves asks for a repaint
    EXPECT_FALSE(control.BufferValid());
}

TEST_F(CvnUltraTreeShowControl, PointerMovesFocusTheControlOnlyWhenAllowed) {
    SolidControl control;
    control.resize(40, 30);
    int focused = 0;
    control.OnSetFocus = [&](TCvnUltraTreeShowControl*) { ++focused; };
    Move(control, {5, 5});
    EXPECT_EQ(focused, 0);
    control.SetCanSetFocus(true);
    // Two moves give two calls: OnSetFocus fires for a move, not for a change of focus.
    Move(control, {6, 5});
    Move(control, {7, 5});
    EXPECT_EQ(focused, 2);
    ASSERT_TRUE(control.PointerPos().has_value());
    EXPECT_EQ(*control.PointerPos(), QPoint(7, 5));

    Leave(control);
    EXPECT_FALSE(control.PointerPos().has_value());
}

TEST_F(CvnUltraTreeShowControl, PicturesBlendWhileFillsAndCopiesReplace) {
    ui::Buffer32 buffer;
    buffer.SetSize(10, 10);
    buffer.Clear(0xFFFFFFFF);
    QImage halfRed(2, 2, QImage::Format_ARGB32);
    halfRed.fill(QColor::fromRgba(0x80FF0000));

    // Red at alpha 128 over white leaves 255 - 128 = 127 (0x7F) in green and blue, and the result
    // is opaque.
    buffer.Draw(0, 0, halfRed);
    EXPECT_PRED3(ColorsNear, PixelAt(buffer.Image(), {1, 1}), 0xFFFF7F7Fu, 2);
    buffer.CopyRect({4, 4}, halfRed, QRect(0, 0, 2, 2));
    EXPECT_PRED3(ColorsNear, PixelAt(buffer.Image(), {5, 5}), 0x80FF0000u, 2);
    buffer.FillRectBlend(QRect(6, 0, 2, 2), 0x80000000);
    EXPECT_PRED3(ColorsNear, PixelAt(buffer.Image(), {6, 0}), 0xFF7F7F7Fu, 2);
    // The premultiplied buffer rounds: 0x11 is 17, kept as 17 * 64 / 255 = 4, which reads back as
    // about 16. Hence the tolerance of 2.
    buffer.FillRect(QRect(8, 0, 2, 2), 0x40112233);
    EXPECT_PRED3(ColorsNear, PixelAt(buffer.Image(), {9, 1}), 0x40112233u, 2);
    // The frame covers columns 0 to 3 and rows 6 to 9, so (3, 9) is its corner and (1, 7) is
    // inside it and stays white.
    buffer.FrameRect(QRect(0, 6, 4, 4), 0xFF000000);
    EXPECT_EQ(PixelAt(buffer.Image(), {3, 9}), 0xFF000000u);
    EXPECT_EQ(PixelAt(buffer.Image(), {1, 7}), 0xFFFFFFFFu);
}

// The views' face names are Windows fonts: they must come out as DejaVu Sans
// at 96 dpi, with Chinese text taken from WenQuanYi Micro Hei.
TEST_F(CvnUltraTreeShowControl, WindowsFaceNamesDrawWithDejaVuAndChineseWithWenQuanYi) {
    ui::BufferFont font;
    font.Name = "MS Sans Serif";
    // 10 points at 96 dpi are 10 * 96 / 72 = 13.3 pixels, so 13 is expected below.
    font.Size = 10;
    const QFont qfont = ui::ToQFont(font);
    EXPECT_EQ(QFontInfo(qfont).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(QFontInfo(qfont).pixelSize(), 13);

    QTextLayout layout(QString::fromUtf8("Ab 中文"), qfont);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    // A glyph run holds glyphs of a single raw font, so a line that falls back to a second font
    // yields runs with both family names.
    for (const QGlyphRun& run : layout.glyphRuns())
        families << run.rawFont().familyName();
    EXPECT_TRUE(families.contains(QStringLiteral("DejaVu Sans"))) << families.join(",").toStdString();
    EXPECT_TRUE(families.contains(QStringLiteral("WenQuanYi Micro Hei"))) << families.join(",").toStdString();
}

namespace {

// Rows of picture that hold a pixel darker than mid grey, inside columns [left, right).
std::pair<int, int> InkedRows(const QImage& picture, int left, int right) {
    // Both stay -1 when no pixel is dark enough, which callers use as the sign for "nothing
    // drawn".
    int first = -1;
    int last = -1;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = left; x < right; ++x) {
            if (qGray(picture.pixel(x, y)) < 128) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

// Stored text colours often carry alpha 0; the text must still show, its cell
// hanging from the given y rather than sitting on it as a baseline.
TEST_F(CvnUltraTreeShowControl, TextIsOpaqueAndHangsFromItsTopLeft) {
    ui::Buffer32 buffer;
    buffer.SetSize(200, 80);
    buffer.Clear(0xFFFFFFFF);
    buffer.Font.Color = 0x00000000;
    buffer.Font.Size = 14;
    buffer.TextOut(10, 30, "Hg Hg");
    const auto [first, last] = InkedRows(buffer.Image(), 0, 100);
    // Must stop here when nothing was drawn: last would be -1 and pass the upper limit below.
    ASSERT_GE(first, 0) << "no text drawn";
    EXPECT_GE(first, 30);
    EXPECT_LT(last, 30 + buffer.TextHeight("Hg Hg"));

    // The rectangle covers columns 110 to 139 and rows 30 to 37; the text is too long for it, so
    // ink from column 140 on would mean missing clipping.
    buffer.TextRect(QRect(110, 30, 30, 8), "Hg Hg Hg Hg");
    const auto [clipFirst, clipLast] = InkedRows(buffer.Image(), 110, 200);
    EXPECT_GE(clipFirst, 30);
    EXPECT_LE(clipLast, 37) << "text stays inside its rectangle";
    EXPECT_EQ(InkedRows(buffer.Image(), 140, 200).first, -1);
}
