/*
 * Turns track presses, thumb drags and arrow clicks into changes of one position, which
 * SetPosition clamps and reports. A press records the part that was hit; a track page waits for
 * the release, while a thumb drag runs DragThumb, then UpdateThumbSpeed, then a timer that keeps
 * stepping until the thumb is let go. Direction and interval are the state that the drag writes
 * and the timer reads. Pictures have to be loaded before Arrange, because the track and thumb
 * geometry come from their sizes.
 */
#include "ui/widgets/CvnScrollBar.h"

#include "ui/widgets/SkinImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Moves shorter than this, measured from the last accepted one, leave the thumb where it is.
constexpr int ThumbMoveThreshold = 6;
// The thumb snaps back to the centre while it is no further from it than this.
constexpr int ThumbDeadZone = 4;

int RoundHalfToEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

TCvnScrollBar::TCvnScrollBar()
    : FPrevArrow(std::make_unique<TCvnButton>()), FNextArrow(std::make_unique<TCvnButton>()) {
    // The bar owns both arrows, so the captured this outlives their ordinary use.
    FPrevArrow->OnClick = [this](TCvnButton*) { PrevArrowClick(); };
    FNextArrow->OnClick = [this](TCvnButton*) { NextArrowClick(); };
}

TCvnScrollBar::~TCvnScrollBar() {
    StopAutoScroll();
}

void TCvnScrollBar::SetParent(ui::BufferLayerHost* parent) {
    ui::BufferLayer::SetParent(parent);
    FPrevArrow->SetParent(parent);
    FNextArrow->SetParent(parent);
}

void TCvnScrollBar::SetImagePath(const std::string& path) {
    FImagePath = path;
    // The arrows need the folder first, since SetButtonName loads from it at once.
    FPrevArrow->SetImagePath(path);
    FNextArrow->SetImagePath(path);
    FPrevArrow->SetButtonName("PrevArrow");
    FNextArrow->SetButtonName("NextArrow");
    LoadThumb();
}

void TCvnScrollBar::LoadThumb() {
    FThumb = ui::LoadSkinImage(FImagePath, "VertThumb.bmp");
}

void TCvnScrollBar::SetMax(int value) {
    // A maximum below the minimum is raised to it: with Min 0, -5 stores 0. The position is not
    // touched and may lie above a lowered maximum until it is next set.
    FMax = std::max(value, FMin);
}

void TCvnScrollBar::SetMin(int value) {
    FMin = std::min(value, FMax);
}

void TCvnScrollBar::SetPosition(int value) {
    value = std::clamp(value, FMin, FMax);
    // Setting the current value again is silent, so a handler that writes the same position back
    // does not recurse.
    if (value == FPosition)
        return;
    FPosition = value;
    FirePosChange();
}

void TCvnScrollBar::FirePosChange() {
    if (OnPosChange)
        OnPosChange(this);
}

void TCvnScrollBar::NextArrowClick() {
    if (FPosition >= FMax)
        return;
    if (FPosition < 0)
        SetPosition(0);
    SetPosition(FPosition + FSmallChange);
    Changed();
    FirePosChange();
}

void TCvnScrollBar::PrevArrowClick() {
    if (FPosition < 1)
        return;
    // Brings a position left above a lowered maximum back first: at 80 with Max 50 and a small
    // change of 1, the click ends at 49.
    if (FPosition > FMax)
        SetPosition(FMax);
    SetPosition(FPosition - FSmallChange);
    Changed();
    FirePosChange();
}

void TCvnScrollBar::Resize() {
    if (!FImagePath.empty())
        Arrange();
}

void TCvnScrollBar::Arrange() {
    PlaceAt(QRect(Left(), Top(), BarWidth, Height()));
    FPrevArrow->SetBounds(QRect(Left(), Top(), FPrevArrow->Width(), FPrevArrow->Height()));
    FNextArrow->SetBounds(
        QRect(Left(), Top() + Height() - FNextArrow->Height(), FNextArrow->Width(), FNextArrow->Height()));
    // The track is what the arrows leave free, counted from the bar's own top. A missing arrow
    // picture does not by itself change the arrow's height.
    FTrackTop = FPrevArrow->Height();
    FTrackBottom = Height() - FNextArrow->Height();
    FThumbHeight = FThumb.height();
    FThumbTop = RestThumbTop();
}

int TCvnScrollBar::RestThumbTop() const {
    // With a track from 16 to 116 and a thumb of 20, the rest top is 16 + 80 / 2 = 56.
    return FTrackTop + (FTrackBottom - FTrackTop - FThumbHeight) / 2;
}

int TCvnScrollBar::HalfTravel() const {
    // A travel of 80 gives 81 / 2.0 = 40.5, which rounds to 40. The result is above 0 exactly when
    // the travel is.
    return RoundHalfToEven((FTrackBottom - FTrackTop - FThumbHeight + 1) / 2.0);
}

TCvnScrollBar::Part TCvnScrollBar::HitPart(int y) const {
    // Without a thumb picture the whole track pages, split at its middle.
    if (!FThumb.isNull() && y >= FThumbTop && y <= FThumbTop + FThumbHeight)
        return Part::Thumb;
    return y < FTrackTop + (FTrackBottom - FTrackTop) / 2 ? Part::PageUp : Part::PageDown;
}

void TCvnScrollBar::MouseDown(Qt::MouseButton button, const QPoint& p) {
    SetMouseCapture(true);
    if (button != Qt::LeftButton)
        return;
    const int y = p.y() - Top();
    FLastY = y;
    FPressedPart = HitPart(y);
    // Keeping the distance from the thumb's top to the pointer stops the thumb from jumping when
    // the drag begins.
    if (FPressedPart == Part::Thumb)
        FGrabOffset = y - FThumbTop;
}

void TCvnScrollBar::MouseMove(const QPoint& p) {
    if (FPressedPart != Part::Thumb)
        return;
    const int y = p.y() - Top();
    if (std::abs(y - FLastY) < ThumbMoveThreshold)
        return;
    DragThumb(y);
    // Needs the thumb's new top, and must run before StartAutoScroll, whose immediate step uses
    // the direction and interval set here.
    UpdateThumbSpeed();
    Changed();
    FLastY = y;
    if (!FAutoScrollTimer)
        StartAutoScroll();
}

void TCvnScrollBar::DragThumb(int y) {
    const int half = HalfTravel();
    // A thumb that fills the track cannot move; returning here also keeps the clamp below from
    // getting a lower bound above its upper one.
    if (half <= 0) {
        FThumbTop = RestThumbTop();
        return;
    }
    const int top = std::clamp(y - FGrabOffset, FTrackTop, FTrackBottom - FThumbHeight);
    // The centre must come from HalfTravel, because UpdateThumbSpeed recognises the neutral place
    // by an exact match with it.
    const int centre = FTrackTop + half;
    FThumbTop = std::abs(top - centre) > ThumbDeadZone ? top : centre;
}

void TCvnScrollBar::UpdateThumbSpeed() {
    const int half = HalfTravel();
    const int d = FThumbTop - FTrackTop;
    // In the centre only the direction changes; the timer goes on ticking but its steps move
    // nothing.
    if (half <= 0 || d == half) {
        FMoveDirect = TCvnSSMoveDirect::tmdNone;
    } else if (d > half) {
        FMoveDirect = TCvnSSMoveDirect::tmdDown;
        // The interval shrinks towards the track's end: with half 50 and a maximum of 160, an
        // offset of 75 gives 160 - 80 = 80, and an offset of 100 gives 0. Upwards, offset 25 gives
        // 80 as well.
        FThumbMoveInterval = FMaxThumbMoveInterval - int(double(d - half) / half * FMaxThumbMoveInterval);
    } else {
        FMoveDirect = TCvnSSMoveDirect::tmdUp;
        FThumbMoveInterval = int(double(d) / half * FMaxThumbMoveInterval);
    }
}

// The first step comes at once; later ones whenever more than ThumbMoveInterval has passed.
void TCvnScrollBar::StartAutoScroll() {
    AutoScrollStep();
    FSinceStepMs = 0;
    FAutoScrollTimer = platform::Ui().StartTimer(AutoScrollTickMs, true, [this] { AutoScrollTick(); });
}

void TCvnScrollBar::StopAutoScroll() {
    if (FAutoScrollTimer) {
        platform::Ui().StopTimer(*FAutoScrollTimer);
        FAutoScrollTimer.reset();
    }
}

void TCvnScrollBar::AutoScrollTick() {
    FSinceStepMs += AutoScrollTickMs;
    // With an interval of 80, the ticks at 16 to 80 ms wait and the one at 96 ms steps. An
    // interval of 0 steps on each tick.
    if (FSinceStepMs <= FThumbMoveInterval)
        return;
    AutoScrollStep();
    FSinceStepMs = 0;
}

void TCvnScrollBar::AutoScrollStep() {
    // Shorter intervals also take bigger steps: (160 - 80) / 4 = 20, and 40 at the track's end. An
    // interval above 156 gives a step of 0.
    const int step = (FMaxThumbMoveInterval - FThumbMoveInterval) / 4;
    if (FMoveDirect == TCvnSSMoveDirect::tmdUp)
        SetPosition(FPosition - step);
    else if (FMoveDirect == TCvnSSMoveDirect::tmdDown)
        SetPosition(FPosition + step);
}

void TCvnScrollBar::MouseUp(Qt::MouseButton button, const QPoint&) {
    SetMouseCapture(false);
    if (button != Qt::LeftButton)
        return;
    switch (FPressedPart) {
    case Part::PageUp:
        // SetPosition clamps, so a page past either end stops there.
        SetPosition(FPosition - FLargeChange);
        break;
    case Part::PageDown:
        SetPosition(FPosition + FLargeChange);
        break;
    case Part::Thumb:
        FThumbTop = RestThumbTop();
        Changed();
        StopAutoScroll();
        break;
    case Part::None:
        break;
    }
    FPressedPart = Part::None;
}

void TCvnScrollBar::Paint(ui::Buffer32& buffer) {
    // Track and thumb offsets are relative to the bar, so the bar's top is added to reach buffer
    // coordinates.
    buffer.FillRect(QRect(Left(), Top() + FTrackTop, Width(), FTrackBottom - FTrackTop), FBkColor);
    buffer.Draw(Left(), Top() + FThumbTop, FThumb);
}
