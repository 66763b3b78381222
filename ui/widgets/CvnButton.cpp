/*
 * Keeps a button state that mouse events and two timers move between up, down and hover, and draws
 * the picture for that state. A press takes the mouse capture and may start the repeat timer; a
 * move starts the hover timer, which polls the pointer until it is gone. State changes go through
 * SetButtonState, which also ends the hover timer. The image path has to be set before the button
 * name, since setting the name loads the pictures.
 */
#include "ui/CvnButton.h"

#include "ui/SkinImage.h"

TCvnButton::~TCvnButton() {
    // Both timer callbacks hold this, so neither may still be running once the button is gone.
    StopRepeat();
    StopHoverWatch();
}

void TCvnButton::SetButtonName(const std::string& name) {
    FButtonName = name;
    LoadBitmaps();
}

void TCvnButton::LoadBitmaps() {
    FUpBmp = ui::LoadSkinImage(FImagePath, FButtonName + "_Up.bmp");
    FDownBmp = ui::LoadSkinImage(FImagePath, FButtonName + "_Down.bmp");
    FActiveBmp = ui::LoadSkinImage(FImagePath, FButtonName + "_Active.bmp");
    FDisableBmp = ui::LoadSkinImage(FImagePath, FButtonName + "_Disable.bmp");
    // The first picture present gives the size and the top-left corner stays. With no picture at
    // all the bounds are left as they were.
    for (const QImage* picture : {&FUpBmp, &FDownBmp, &FActiveBmp, &FDisableBmp}) {
        if (!picture->isNull()) {
            SetBounds(QRect(Bounds().topLeft(), picture->size()));
            break;
        }
    }
}

void TCvnButton::SetButtonState(TCvnButtonState state) {
    FButtonState = state;
    if (state != TCvnButtonState::mbsActive)
        StopHoverWatch();
    Changed();
}

const QImage& TCvnButton::StateImage() const {
    const QImage* picture = &FUpBmp;
    switch (FButtonState) {
    case TCvnButtonState::mbsDown:
        picture = &FDownBmp;
        break;
    case TCvnButtonState::mbsActive:
        picture = &FActiveBmp;
        break;
    case TCvnButtonState::mbsDisable:
        picture = &FDisableBmp;
        break;
    case TCvnButtonState::mbsUp:
    case TCvnButtonState::mbsNone:
        break;
    }
    // A null picture here means both the state picture and the Up picture are missing.
    return picture->isNull() ? FUpBmp : *picture;
}

void TCvnButton::Paint(ui::Buffer32& buffer) {
    if (FButtonState != TCvnButtonState::mbsNone)
        buffer.DrawStretched(Bounds(), StateImage());
}

void TCvnButton::MouseDown(Qt::MouseButton button, const QPoint&) {
    if (button != Qt::LeftButton)
        return;
    SetButtonState(TCvnButtonState::mbsDown);
    SetMouseCapture(true);
    // A second press while the timer runs must not start another, as only one id is kept for
    // stopping.
    if (FClickContinuously && !FRepeatTimer)
        FRepeatTimer = platform::Ui().StartTimer(RepeatIntervalMs, true, [this] { RepeatTick(); });
}

void TCvnButton::MouseMove(const QPoint&) {
    if (FButtonState == TCvnButtonState::mbsDown)
        return;
    SetButtonState(TCvnButtonState::mbsActive);
    StartHoverWatch();
}

void TCvnButton::MouseUp(Qt::MouseButton button, const QPoint& p) {
    if (button != Qt::LeftButton)
        return;
    StopRepeat();
    // The point is in the parent's coordinates: for a 20 by 20 button at (100, 50), a release at
    // (119, 60) becomes (19, 10) and counts as inside, while x = 120 does not.
    const bool inside = QRect(0, 0, Width(), Height()).contains(p - Bounds().topLeft());
    SetMouseCapture(false);
    SetButtonState(TCvnButtonState::mbsUp);
    // The click comes last, so the handler finds the repeat stopped, the capture released and the
    // button up.
    if (inside && OnClick)
        OnClick(this);
}

void TCvnButton::RepeatTick() {
    if (PointerInside() && OnClick)
        OnClick(this);
}

// Ends the hover look once the pointer has left the button, also when it left
// the window without a move over the rest of the parent.
void TCvnButton::HoverTick() {
    if (PointerInside())
        return;
    // Leaving the active state also stops the timer this tick came from.
    SetButtonState(TCvnButtonState::mbsUp);
}

void TCvnButton::StartHoverWatch() {
    StopHoverWatch();
    FHoverTimer = platform::Ui().StartTimer(HoverWatchIntervalMs, true, [this] { HoverTick(); });
}

void TCvnButton::StopHoverWatch() {
    if (FHoverTimer) {
        platform::Ui().StopTimer(*FHoverTimer);
        FHoverTimer.reset();
    }
}

void TCvnButton::StopRepeat() {
    if (FRepeatTimer) {
        platform::Ui().StopTimer(*FRepeatTimer);
        FRepeatTimer.reset();
    }
}
