#include "ui/CvnUltraFrameShow.h"

#include <algorithm>

TCvnUltraFrameShow::TCvnUltraFrameShow(QWidget* parent) : TCvnUltraTreeShowControl(parent) {}

void TCvnUltraFrameShow::SetWorkPath(const std::string& path) {
    FWorkPath = path;
    FBitmaps.SetWorkPath(path);
    FBitmaps.SetBitmapName("LetterButtons");
    UpdateButtonCount();
}

// A strip wider than 26 buttons would otherwise offer letters past 'Z'.
void TCvnUltraFrameShow::UpdateButtonCount() {
    const int span = FBitmaps.NormalBitmap().width() - FLeftMargin - FRightMargin;
    const int pitch = FButtonWidth + FButtonSpace;
    FButtonCount = span > 0 && pitch > 0 ? std::min((span + FButtonSpace) / pitch, MaxButtonCount) : 0;
}

QRect TCvnUltraFrameShow::ButtonRect(int index) const {
    if (index < 0 || index >= FButtonCount)
        return {};
    const int left = FLeftMargin + index * (FButtonWidth + FButtonSpace);
    return {left, FTopMargin, FButtonWidth, FButtonHeight};
}

int TCvnUltraFrameShow::ButtonAtPoint(const QPoint& p) const {
    for (int i = 0; i < FButtonCount; ++i) {
        if (ButtonRect(i).contains(p))
            return i;
    }
    return -1;
}

void TCvnUltraFrameShow::PaintBuffer() {
    TCvnUltraTreeShowControl::PaintBuffer();
    ui::Buffer32& buffer = Buffer();
    buffer.Clear(BackgroundColor);
    buffer.Draw(0, 0, FBitmaps.NormalBitmap());
    if (FHotButton != -1 && FHotButton != FPressedButton) {
        const QRect r = ButtonRect(FHotButton);
        buffer.CopyRect(r.topLeft(), FBitmaps.ActiveBitmap(), r);
    }
    if (FPressedButton != -1) {
        const QRect r = ButtonRect(FPressedButton);
        buffer.CopyRect(r.topLeft(), FBitmaps.DownBitmap(), r);
    }
}

void TCvnUltraFrameShow::MouseDown(Qt::MouseButton, const QPoint& p) {
    const int b = ButtonAtPoint(p);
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
    if (b >= 0 && OnClick)
        OnClick(this, b);
    if (FPressedButton != -1) {
        FPressedButton = -1;
        Invalidate();
    }
}

void TCvnUltraFrameShow::MouseLeave() {
    FHotButton = -1;
    Invalidate();
}
