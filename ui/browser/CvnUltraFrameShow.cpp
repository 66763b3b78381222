/*
 * Lays out and paints a bar of buttons cut from one-row skin pictures, and tracks the hot and the
 * pressed button. The button count comes from the width of the loaded strip, and layout, hit
 * testing and painting derive their rows from that count and the bar's width. ButtonRect says
 * where a button is on the bar, PictureRect where it is in the pictures, and painting copies from
 * the second to the first.
 */
#include "ui/browser/CvnUltraFrameShow.h"

#include <algorithm>

TCvnUltraFrameShow::TCvnUltraFrameShow(QWidget* parent) : TCvnUltraTreeShowControl(parent) {}

void TCvnUltraFrameShow::SetWorkPath(const std::string& path) {
    FWorkPath = path;
    // The path must be in place before the name, which triggers loading, and the count needs the
    // loaded strip's width.
    FBitmaps.SetWorkPath(path);
    FBitmaps.SetBitmapName("LetterButtons");
    UpdateButtonCount();
}

// A strip wider than 26 buttons would otherwise offer letters past 'Z'.
void TCvnUltraFrameShow::UpdateButtonCount() {
    const int span = FBitmaps.NormalBitmap().width() - FLeftMargin - FRightMargin;
    const int pitch = ButtonPitch();
    // The last button has no gap after it, so one gap is added before dividing: 26 buttons of 20
    // with gaps of 2 span 570, and 572 / 22 gives 26. A missing picture gives 0.
    FButtonCount = span > 0 && pitch > 0 ? std::min((span + FButtonSpace) / pitch, MaxButtonCount) : 0;
    updateGeometry();
}

// The rows are made as even as the count allows (13 and 13 rather than 24 and 2),
// and a bar too narrow for even one button still shows one a row.
int TCvnUltraFrameShow::ButtonsPerRow(int width) const {
    if (FButtonCount == 0)
        return 1;
    // With 26 buttons and room for 24, rounding up gives 2 rows, and sharing the buttons out gives
    // 13 a row.
    const int fitting = std::max((width - FLeftMargin - FRightMargin + FButtonSpace) / ButtonPitch(), 1);
    const int rows = (FButtonCount + fitting - 1) / fitting;
    return (FButtonCount + rows - 1) / rows;
}

int TCvnUltraFrameShow::RowCount(int width) const {
    const int perRow = ButtonsPerRow(width);
    // Without buttons the division gives 0, and the bar still keeps the height of one row.
    return std::max((FButtonCount + perRow - 1) / perRow, 1);
}

QRect TCvnUltraFrameShow::PictureRect(int index) const {
    return {FLeftMargin + index * ButtonPitch(), FTopMargin, FButtonWidth, FButtonHeight};
}

QRect TCvnUltraFrameShow::ButtonRect(int index) const {
    if (index < 0 || index >= FButtonCount)
        return {};
    const int perRow = ButtonsPerRow(width());
    const int column = index % perRow;
    // With 13 a row, button 15 takes the place of column 2, one row height down.
    return PictureRect(column).translated(0, (index / perRow) * RowHeight());
}

int TCvnUltraFrameShow::heightForWidth(int width) const {
    return RowCount(width) * RowHeight();
}

QSize TCvnUltraFrameShow::sizeHint() const {
    return {FBitmaps.NormalBitmap().width(), RowHeight()};
}

// One button wide will do: the others move to further rows.
QSize TCvnUltraFrameShow::minimumSizeHint() const {
    return {FLeftMargin + FButtonWidth + FRightMargin, RowHeight()};
}

int TCvnUltraFrameShow::ButtonAtPoint(const QPoint& p) const {
    for (int i = 0; i < FButtonCount; ++i) {
        // A point in a gap or margin lies in no rectangle and gives -1.
        if (ButtonRect(i).contains(p))
            return i;
    }
    return -1;
}

void TCvnUltraFrameShow::PaintBuffer() {
    TCvnUltraTreeShowControl::PaintBuffer();
    ui::Buffer32& buffer = Buffer();
    buffer.Clear(BackgroundColor);
    // A single row matches the strip's own layout, so the picture can be drawn whole.
    if (RowCount(width()) == 1)
        buffer.Draw(0, 0, FBitmaps.NormalBitmap());
    else
        PaintRows();
    // A button both hot and pressed shows its pressed picture.
    if (FHotButton != -1 && FHotButton != FPressedButton)
        buffer.CopyRect(ButtonRect(FHotButton).topLeft(), FBitmaps.ActiveBitmap(), PictureRect(FHotButton));
    if (FPressedButton != -1)
        buffer.CopyRect(ButtonRect(FPressedButton).topLeft(), FBitmaps.DownBitmap(),
                        PictureRect(FPressedButton));
}

// Each row is cut from the strip: its left margin, its run of buttons with the
// gaps between them, and the strip's right margin after its last button.
void TCvnUltraFrameShow::PaintRows() {
    ui::Buffer32& buffer = Buffer();
    const QImage& strip = FBitmaps.NormalBitmap();
    const int perRow = ButtonsPerRow(width());
    const int height = RowHeight();
    for (int first = 0; first < FButtonCount; first += perRow) {
        // The last row may hold fewer buttons than the others.
        const int last = std::min(first + perRow, FButtonCount) - 1;
        const int top = ButtonRect(first).top() - FTopMargin;
        const int runLeft = PictureRect(first).left();
        // QRect::right() is the last pixel inside the rectangle, hence the 1 added.
        const int runWidth = PictureRect(last).right() + 1 - runLeft;
        buffer.CopyRect({0, top}, strip, {0, 0, FLeftMargin, height});
        buffer.CopyRect({FLeftMargin, top}, strip, {runLeft, 0, runWidth, height});
        buffer.CopyRect({FLeftMargin + runWidth, top}, strip,
                        {strip.width() - FRightMargin, 0, FRightMargin, height});
    }
}

void TCvnUltraFrameShow::MouseDown(Qt::MouseButton, const QPoint& p) {
    const int b = ButtonAtPoint(p);
    // Repaints on a change alone; a press beside the buttons sets -1.
    if (b != FPressedButton) {
        FPressedButton = b;
        Invalidate();
    }
}

void TCvnUltraFrameShow::MouseMove(const QPoint& p) {
    TCvnUltraTreeShowControl::MouseMove(p);
    const int b = ButtonAtPoint(p);
    if (b != FHotButton) {
        FHotButton = b;
        Invalidate();
    }
}

void TCvnUltraFrameShow::MouseUp(Qt::MouseButton, const QPoint& p) {
    const int b = ButtonAtPoint(p);
    // The handler gets the button under the release point, and runs while FPressedButton is still
    // set.
    if (b >= 0 && OnClick)
        OnClick(this, b);
    if (FPressedButton != -1) {
        FPressedButton = -1;
        Invalidate();
    }
}

void TCvnUltraFrameShow::MouseLeave() {
    // The pressed button is kept, as leaving the bar does not end the press.
    FHotButton = -1;
    Invalidate();
}
