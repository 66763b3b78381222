/*
 * Turns a value into a thumb position along a picture ruler and back, for a slider worked by
 * mouse, keyboard or program. Picture, edge, orientation and size changes go through Relayout:
 * BuildRuler makes the ruler, Layout places ruler, thumb and tick area, and ApplyValue puts the
 * thumb at the value. The thumb is a child widget that hands its mouse events to the slider, where
 * a drag leads to MoveThumb; keys and clicks beside the thumb go through Step to ApplyValue.
 * FDragging decides whether MoveThumb reads the value back from the pixels or leaves it alone.
 */
#include "ui/epBMPSlider.h"

#include "ui/BMPUtils.h"
#include "ui/GrUtils.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Products of a pixel span and a value range overflow 32 bits; the mapping
// works in 64 bits and rounds half-way values to the even neighbour.
int64_t RoundedRatio(int64_t numerator, int64_t denominator) {
    return static_cast<int64_t>(std::nearbyint(double(numerator) / double(denominator)));
}

int ClampToInt(int64_t value) {
    return int(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

TSliderThumb::TSliderThumb(TepBMPSlider* slider) : QWidget(slider), FSlider(slider) {
    resize(0, 0);
}

void TSliderThumb::SetPicture(const QImage& picture) {
    FPicture = picture;
    UpdateShape();
    update();
}

void TSliderThumb::SetState(int state) {
    if (state == FState)
        return;
    FState = state;
    update();
}

void TSliderThumb::SetNumStates(int count) {
    // The count divides the strip's width in UpdateShape, so it must not reach zero.
    FNumStates = std::clamp(count, 1, 2);
    UpdateShape();
    update();
}

void TSliderThumb::SetTransparent(bool value) {
    FTransparent = value;
    UpdateShape();
    update();
}

// Gives the widget the size of one cell: a strip 40 pixels wide with 2 states makes a thumb 20
// wide. Without a picture the former size and mask stay.
void TSliderThumb::UpdateShape() {
    if (FPicture.isNull())
        return;
    const int cellWidth = FPicture.width() / FNumStates;
    resize(cellWidth, FPicture.height());
    if (!FTransparent) {
        clearMask();
        return;
    }
    std::vector<uint8_t> block;
    // The mask comes from the first cell alone, so the pressed picture is cut to the outline of
    // the normal one.
    BitmapToRegionData(FPicture.copy(0, 0, cellWidth, FPicture.height()), block);
    setMask(RegionFromData(block));
}

void TSliderThumb::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Cells count from 1, and the pressed one is chosen only when the strip has two.
    const int cell = FNumStates == 2 && FState == 1 ? 2 : 1;
    DrawBitmapCell(painter, 0, 0, FPicture, cell, FNumStates);
}

// The event stays accepted, so a press on the thumb does not also reach the slider's
// mousePressEvent and start paging. Qt keeps sending the moves and the release here while the
// button is held, even outside the thumb.
void TSliderThumb::mousePressEvent(QMouseEvent* event) {
    FSlider->ThumbMouseDown(event->button(), event->position().toPoint());
}

void TSliderThumb::mouseMoveEvent(QMouseEvent* event) {
    FSlider->ThumbMouseMove(event->buttons(), event->position().toPoint());
}

void TSliderThumb::mouseReleaseEvent(QMouseEvent* event) {
    FSlider->ThumbMouseUp(event->button(), event->position().toPoint());
}

TepBMPSlider::TepBMPSlider(QWidget* parent)
    : TEffectCControl(parent), FFocusInnerColor(palette().color(QPalette::Light)),
      FFocusOuterColor(palette().color(QPalette::Dark)), FThumb(new TSliderThumb(this)) {
    setFocusPolicy(Qt::StrongFocus);
    resize(140, 40);
    Layout();
    FCreating = false;
}

TepBMPSlider::~TepBMPSlider() {
    // The repeat timer's callback holds this pointer, so the timer must stop before the slider
    // goes.
    StopTracking();
}

void TepBMPSlider::SetImage(int index, const QImage& picture) {
    if (index < 0 || index >= int(FImages.size()))
        return;
    FImages[size_t(index)] = picture;
    if (picture.isNull())
        FUserImages &= uint8_t(~(1u << index));
    else
        FUserImages |= uint8_t(1u << index);
    // Only the current orientation's thumb picture is shown; the other waits in FImages until
    // SetOrientation fetches it. The thumb must have its new size before Relayout, which reads it.
    if (index == ThumbImageIndex())
        FThumb->SetPicture(picture);
    if (!FCreating)
        Relayout();
}

void TepBMPSlider::SetEdgeSize(int value) {
    const QImage& picture = FImages[Horizontal() ? ImageHRuler : ImageVRuler];
    const int length = Horizontal() ? picture.width() : picture.height();
    // At least one pixel must remain between the two edges to be repeated: a picture 10 long takes
    // an edge of 4 but not 5. The ruler picture therefore has to be set before the edge.
    if (int64_t(value) * 2 >= length || value == FEdgeSize)
        return;
    FEdgeSize = value;
    Relayout();
}

void TepBMPSlider::SetOrientation(TSliderOrientation value) {
    if (value == FOrientation)
        return;
    FOrientation = value;
    FThumb->SetPicture(FImages[size_t(ThumbImageIndex())]);
    Relayout();
}

void TepBMPSlider::SetOptions(TSliderOptions value) {
    if (value == FOptions)
        return;
    FOptions = value;
    update();
}

void TepBMPSlider::SetMinValue(int value) {
    // The range must stay longer than one increment: with a maximum of 100 and an increment of 10,
    // 89 is accepted and 90 ignored. To move 0..100 up to 200..300, set the maximum first, or the
    // new minimum is refused.
    if (value == FMinValue || int64_t(value) >= int64_t(FMaxValue) - FIncrement)
        return;
    FMinValue = value;
    if ((FOptions & SliderOpt(TSliderOption::soShowPoints)) != 0)
        update();
}

void TepBMPSlider::SetMaxValue(int value) {
    if (value == FMaxValue || int64_t(value) <= int64_t(FMinValue) + FIncrement)
        return;
    FMaxValue = value;
    if ((FOptions & SliderOpt(TSliderOption::soShowPoints)) != 0)
        update();
}

void TepBMPSlider::SetIncrement(int value) {
    // PosToValue and Step divide by the increment, so it has to be positive.
    if (value <= 0 || value == FIncrement)
        return;
    FIncrement = value;
    // Places the thumb again, because without soSmooth its resting places depend on the increment.
    ApplyValue(FValue);
    update();
}

int TepBMPSlider::NumThumbStates() const {
    return FThumb->NumStates();
}

void TepBMPSlider::SetNumThumbStates(int count) {
    FThumb->SetNumStates(count);
}

bool TepBMPSlider::ThumbTransparent() const {
    return FThumb->Transparent();
}

void TepBMPSlider::SetThumbTransparent(bool value) {
    FThumb->SetTransparent(value);
}

void TepBMPSlider::SetPointsColor(const QColor& color) {
    FPointsColor = color;
    update();
}

void TepBMPSlider::BuildRuler() {
    const QImage& picture = FImages[Horizontal() ? ImageHRuler : ImageVRuler];
    const int pictureLength = Horizontal() ? picture.width() : picture.height();
    const int thickness = Horizontal() ? picture.height() : picture.width();
    const int length = std::max(0, (Horizontal() ? width() : height()) - 2 * Margin);
    const int edge = FEdgeSize;
    const int tile = pictureLength - 2 * edge;
    FRuler = QImage();
    if (picture.isNull() || tile <= 0 || length == 0)
        return;
    const int inner = length - 2 * edge;
    FRuler = QImage(Horizontal() ? QSize(length, thickness) : QSize(thickness, length), QImage::Format_RGB32);
    // PaintContent draws the ruler with the BottomLeftColor of the finished picture, so parts that
    // no piece covers get that same colour from the source.
    FRuler.fill(BottomLeftColor(picture));
    if (inner < 0)
        return;
    const int pieces = inner / tile, rest = inner % tile;
    QPainter painter(&FRuler);
    // Copies [from, from + count) of the picture to `at` along the axis.
    const auto copy = [&](int at, int from, int count) {
        if (Horizontal())
            painter.drawImage(QPoint(at, 0), picture, QRect(from, 0, count, thickness));
        else
            painter.drawImage(QPoint(0, at), picture, QRect(0, from, thickness, count));
    };
    // The near edge and the first tile go in one piece. With a picture 20 long, an edge of 2 and a
    // ruler of 128, the tile is 16, the inner length 124, and there are 7 tiles with 12 pixels
    // left over.
    copy(0, 0, pictureLength - edge);
    for (int i = 1; i < pieces; ++i)
        copy(edge + i * tile, edge, tile);
    // The far edge is copied together with the last rest pixels of the tile before it, so the join
    // matches the picture. In the example, 14 pixels from 6 land at 114 and end exactly at 128.
    if (pieces > 0)
        copy(edge + pieces * tile, edge + tile - rest, edge + rest);
}

// Across the axis, the thicker of ruler and thumb starts at Margin and the other is centred on it:
// a thumb 20 high and a ruler 8 high stand at 6 and 12. The ruler is built first because its size
// is needed here and in Span.
void TepBMPSlider::Layout() {
    BuildRuler();
    const QSize ruler = FRuler.size();
    const QSize thumb = FThumb->size();
    if (Horizontal()) {
        if (ruler.height() < thumb.height()) {
            FThumb->move(Margin, Margin);
            FRulerPos = QPoint(Margin, Margin + (thumb.height() - ruler.height()) / 2);
        } else {
            FRulerPos = QPoint(Margin, Margin);
            FThumb->move(Margin, Margin + (ruler.height() - thumb.height()) / 2);
        }
        // The thicker part ends Margin pixels further down than its own height, so adding 7 leaves
        // one free row before the tick area.
        FPointsRect = QRect(QPoint(FRulerPos.x(), std::max(ruler.height(), thumb.height()) + 7),
                            QPoint(FRulerPos.x() + ruler.width(), height() - 1));
    } else {
        if (ruler.width() < thumb.width()) {
            FThumb->move(Margin, Margin);
            FRulerPos = QPoint(Margin + (thumb.width() - ruler.width()) / 2, Margin);
        } else {
            FRulerPos = QPoint(Margin, Margin);
            FThumb->move(Margin + (ruler.width() - thumb.width()) / 2, Margin);
        }
        FPointsRect = QRect(QPoint(std::max(ruler.width(), thumb.width()) + 7, FRulerPos.y()),
                            QPoint(width() - 1, FRulerPos.y() + ruler.height()));
    }
    // The moves above left the thumb at the start of the axis; this brings it back to its value.
    ApplyValue(FValue);
}

void TepBMPSlider::Relayout() {
    Layout();
    update();
}

// The pixels the thumb can travel; negative when the thumb is longer than the ruler, as it is when
// there is no ruler.
int TepBMPSlider::Span() const {
    return Horizontal() ? FRuler.width() - FThumb->width() : FRuler.height() - FThumb->height();
}

// Gives the thumb's left or top edge. With a span of 108 and a range of 0..100, value 50 lies 54
// pixels along, at 60. A vertical slider has its minimum at the bottom, so the offset is taken off
// there.
int TepBMPSlider::ValueToPos(int value) const {
    const int64_t range = int64_t(FMaxValue) - FMinValue;
    const int64_t offset =
        range == 0 ? 0 : RoundedRatio(int64_t(Span()) * (int64_t(value) - FMinValue), range);
    if (Horizontal())
        return ClampToInt(Margin + offset);
    return ClampToInt(int64_t(height()) - Margin - FThumb->height() - offset);
}

int TepBMPSlider::PosToValue(int pos) const {
    // Turns a vertical position into the distance from the bottom, so that both orientations share
    // the formula below.
    if (!Horizontal())
        pos = height() - pos - FThumb->height();
    const int span = Span();
    if (span == 0)
        return FMinValue;
    int64_t q = RoundedRatio((int64_t(pos) - Margin) * (int64_t(FMaxValue) - FMinValue), span);
    // Snapping drops the remainder and counts from the minimum: with an increment of 10, an offset
    // of 37 becomes 30.
    if ((FOptions & SliderOpt(TSliderOption::soSmooth)) == 0)
        q = q / FIncrement * FIncrement;
    return ClampToInt(FMinValue + q);
}

void TepBMPSlider::MoveThumb(int pos) {
    // The inner max keeps the upper bound from falling below the lower one when Span is negative,
    // which std::clamp does not allow.
    pos = std::clamp(pos, Margin, std::max(Margin, Span() + Margin));
    if ((FOptions & SliderOpt(TSliderOption::soSmooth)) == 0)
        pos = ValueToPos(PosToValue(pos));
    if (Horizontal())
        FThumb->move(pos, FThumb->y());
    else
        FThumb->move(FThumb->x(), pos);
    // Only a drag takes the value from the pixels. Otherwise precision would be lost: in a range
    // of 0..1000 over 108 pixels, 503 stands at offset 54, which reads back as 500.
    if (FDragging) {
        FValueAfterDrag.reset(); // what the user sets now is newer than any value kept
        const int value = PosToValue(pos);
        if (value != FValue) {
            FValue = value;
            Change();
        }
    }
}

void TepBMPSlider::SetValue(int value) {
    if (FDragging) {
        FValueAfterDrag = value;
        return;
    }
    ApplyValue(value);
}

// FValue is set before the thumb moves and before Change, so a handler that reads Value gets the
// new one. Setting the value it already has reports nothing.
void TepBMPSlider::ApplyValue(int value) {
    value = std::clamp(value, FMinValue, FMaxValue);
    const int previous = FValue;
    FValue = value;
    MoveThumb(ValueToPos(value));
    if (value != previous)
        Change();
}

void TepBMPSlider::Change() {
    if (OnChange)
        OnChange(*this);
}

void TepBMPSlider::Step(int kind) {
    switch (kind) {
    case 1:
        ApplyValue(FMinValue);
        break;
    case 2:
        ApplyValue(FMaxValue);
        break;
    // Goes to a multiple of the increment, not simply one increment further: with an increment of
    // 10, 37 goes up to 40. ApplyValue then holds the result inside the range.
    case dirUp:
        ApplyValue(ClampToInt(int64_t(FIncrement) * (FValue / FIncrement + 1)));
        break;
    case dirDown:
        ApplyValue(ClampToInt(int64_t(FIncrement) * (FValue / FIncrement - 1)));
        break;
    default:
        break;
    }
}

void TepBMPSlider::keyPressEvent(QKeyEvent* event) {
    int kind = 0;
    if ((event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
        switch (event->key()) {
        case Qt::Key_Home:
            kind = 1;
            break;
        case Qt::Key_End:
            kind = 2;
            break;
        case Qt::Key_Left:
            kind = Horizontal() ? dirDown : 0;
            break;
        case Qt::Key_Right:
            kind = Horizontal() ? dirUp : 0;
            break;
        case Qt::Key_Up:
            kind = Horizontal() ? 0 : dirUp;
            break;
        case Qt::Key_Down:
            kind = Horizontal() ? 0 : dirDown;
            break;
        default:
            break;
        }
    }
    // Keys with a modifier and arrows across the slider's axis go to the base class, which ignores
    // them so that the parent can use them.
    if (kind == 0) {
        TEffectCControl::keyPressEvent(event);
        return;
    }
    Step(kind);
    event->accept();
}

// Tells on which side of the thumb the point lies, looking along the axis only. On a vertical
// slider a point above the thumb means up, since values grow upwards.
int TepBMPSlider::HitDirection(QPoint point) const {
    if (Horizontal()) {
        if (point.x() < FThumb->x())
            return dirDown;
        return point.x() > FThumb->x() + FThumb->width() ? dirUp : dirNone;
    }
    if (point.y() < FThumb->y())
        return dirUp;
    return point.y() > FThumb->y() + FThumb->height() ? dirDown : dirNone;
}

void TepBMPSlider::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (OnMouseDown)
        OnMouseDown(*this, event->button(), point);
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    FTracking = true;
    FLastMouse = point;
    // The side is fixed at the press, so dragging the mouse past the thumb does not reverse the
    // paging. The first step follows at once, without waiting for the timer.
    FPageDirection = Direction(HitDirection(point));
    RepeatStep();
}

// QWidget's own handler would call mousePressEvent, so this override only reports the press.
void TepBMPSlider::mouseDoubleClickEvent(QMouseEvent* event) {
    if (OnMouseDown)
        OnMouseDown(*this, event->button(), event->position().toPoint());
}

void TepBMPSlider::RepeatStep() {
    if (HitDirection(FLastMouse) != FPageDirection)
        return; // the thumb has reached the mouse, or the mouse went to the other side
    Step(FPageDirection);
    // Later calls come from the timer itself, so it is started once per press. It keeps running
    // while the thumb is at the mouse, and paging resumes if the mouse moves further the same way.
    if (!FRepeating) {
        FRepeatTimer = platform::Ui().StartTimer(RepeatIntervalMs, true, [this] { RepeatStep(); });
        FRepeating = true;
    }
}

void TepBMPSlider::mouseMoveEvent(QMouseEvent* event) {
    if (FTracking)
        FLastMouse = event->position().toPoint();
}

void TepBMPSlider::mouseReleaseEvent(QMouseEvent* event) {
    StopTracking();
    if (OnMouseUp)
        OnMouseUp(*this, event->button(), event->position().toPoint());
}

void TepBMPSlider::StopTracking() {
    if (!FTracking)
        return;
    if (FRepeating)
        platform::Ui().StopTimer(FRepeatTimer);
    FRepeating = false;
    FTracking = false;
}

void TepBMPSlider::ThumbMouseDown(Qt::MouseButton button, QPoint pointInThumb) {
    setFocus(Qt::MouseFocusReason);
    if (button != Qt::LeftButton)
        return;
    // Remembers how far into the thumb it was grabbed, so it does not jump: grabbed 5 pixels in,
    // with the mouse at 47, its edge goes to 42.
    FGrabOffset = Horizontal() ? pointInThumb.x() : pointInThumb.y();
    FDragging = true;
    FThumb->SetState(1);
}

void TepBMPSlider::ThumbMouseMove(Qt::MouseButtons buttons, QPoint pointInThumb) {
    // The thumb moves under the mouse, so its own coordinates shift during a drag; the slider's do
    // not.
    const QPoint point = FThumb->mapToParent(pointInThumb);
    if ((buttons & Qt::LeftButton) != 0 && FDragging)
        MoveThumb((Horizontal() ? point.x() : point.y()) - FGrabOffset);
}

void TepBMPSlider::ThumbMouseUp(Qt::MouseButton, QPoint) {
    // The drag must be over before a kept value is applied, or MoveThumb would treat it as the
    // user's movement and read it back from the pixels.
    FDragging = false;
    FThumb->SetState(0);
    if (FValueAfterDrag) {
        const int value = *FValueAfterDrag;
        FValueAfterDrag.reset();
        ApplyValue(value);
    }
}

void TepBMPSlider::resizeEvent(QResizeEvent* event) {
    TEffectCControl::resizeEvent(event);
    if (!FCreating)
        Relayout();
}

void TepBMPSlider::focusInEvent(QFocusEvent* event) {
    TEffectCControl::focusInEvent(event);
    FocusChanged(true);
}

void TepBMPSlider::focusOutEvent(QFocusEvent* event) {
    TEffectCControl::focusOutEvent(event);
    FocusChanged(false);
}

void TepBMPSlider::FocusChanged(bool focused) {
    if (focused == FFocused)
        return;
    FFocused = focused;
    if ((FOptions & SliderOpt(TSliderOption::soShowFocus)) != 0) {
        update();
        FThumb->update();
    }
}

void TepBMPSlider::PaintContent(QPainter& canvas) {
    if (!FRuler.isNull())
        DrawBitmapTransparent(canvas, FRulerPos.x(), FRulerPos.y(), BottomLeftColor(FRuler), FRuler);
    if ((FOptions & SliderOpt(TSliderOption::soShowFocus)) != 0 && FFocused) {
        if (FUseFocusFrame) {
            DrawFrame3D(canvas, rect(), FFocusInnerColor, FFocusOuterColor, 1);
        } else {
            canvas.save();
            canvas.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
            canvas.setBrush(Qt::NoBrush);
            // A one-pixel pen draws the right and bottom lines one pixel outside the rectangle's
            // size, hence the smaller rectangle.
            canvas.drawRect(rect().adjusted(0, 0, -1, -1));
            canvas.restore();
        }
    }
    if ((FOptions & SliderOpt(TSliderOption::soShowPoints)) != 0) {
        if (OnDrawPoints)
            OnDrawPoints(*this);
        else
            DrawPoints(canvas, FIncrement, 3, 4);
    }
}

void TepBMPSlider::DrawPoints(QPainter& canvas, int step, int shortLength, int longLength) {
    if (step <= 0)
        return;
    const int64_t range = int64_t(FMaxValue) - FMinValue;
    const int64_t span = Span();
    // The smallest multiplier whose ticks stand at least 3 pixels apart, or
    // that leaves a single tick. Fewer ticks never stand closer, so the search
    // halves the range instead of trying each multiplier: a range of millions
    // of steps must not stall a paint.
    const auto spacedEnough = [&](int64_t multiplier) {
        // Takes the ticks' own pixels off the span and shares the rest among the gaps. With a span
        // of 30, a range of 100 and a step of 10, 11 ticks leave 1 pixel each, but doubling the
        // step gives 6 ticks with 4. A single tick has no gap to divide by.
        const int64_t count = range / (int64_t(step) * multiplier) + 1;
        return count == 1 || (span - count) / (count - 1) >= 3;
    };
    // The upper bound always qualifies, as its stride exceeds the range and leaves one tick.
    int64_t low = 1, high = range / step + 1;
    while (low < high) {
        const int64_t middle = low + (high - low) / 2;
        if (spacedEnough(middle))
            high = middle;
        else
            low = middle + 1;
    }
    const int64_t multiplier = low;
    const int64_t stride = int64_t(step) * multiplier;
    // The 64-bit counter can pass a maximum near the int limit without wrapping. The maximum gets
    // a long tick only if the stride lands on it.
    for (int64_t value = FMinValue; value <= FMaxValue; value += stride) {
        const int length = value == FMinValue || value == FMaxValue ? longLength : shortLength;
        const int along = ValueToPos(int(value));
        if (Horizontal()) {
            // ValueToPos gives the thumb's edge, so half the thumb is added to put the tick at its
            // middle.
            const int x = along + FThumb->width() / 2;
            const int y = FPointsRect.top() + FPointsRect.height() / 2 - length / 2;
            canvas.fillRect(x, y, 1, length, FPointsColor);
        } else {
            const int y = along + FThumb->height() / 2;
            const int x = FPointsRect.left() + FPointsRect.width() / 2 - length / 2;
            canvas.fillRect(x, y, length, 1, FPointsColor);
        }
    }
}
