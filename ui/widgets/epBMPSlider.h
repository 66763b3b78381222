#pragma once

#include "platform/UiExecutor.h"
#include "ui/EffectControls.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class TepBMPSlider;

// The slider's thumb: a child widget showing a strip of one or two pictures
// (normal, pressed), shaped like the picture when transparent.
class TSliderThumb : public QWidget {
    Q_OBJECT
public:
    explicit TSliderThumb(TepBMPSlider* slider);

    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return FPicture; }
    int State() const { return FState; }
    void SetState(int state);
    int NumStates() const { return FNumStates; }
    void SetNumStates(int count);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void UpdateShape();

    TepBMPSlider* FSlider;
    QImage FPicture;
    int FState = 0;
    int FNumStates = 2;
    bool FTransparent = false;
};

enum class TSliderOrientation : uint8_t { soHorizontal, soVertical };
enum class TSliderOption : uint8_t { soShowFocus, soShowPoints, soSmooth };
using TSliderOptions = uint8_t; // one bit per TSliderOption
constexpr TSliderOptions SliderOpt(TSliderOption option) {
    return TSliderOptions(1u << unsigned(option));
}

// A slider drawn from pictures: a ruler stretched to the control's length by
// repeating the middle of its picture, and a thumb the user drags. Values map
// to positions 6 pixels in from the edges. User-interface thread only; the page
// repeat runs on the user-interface executor's timer.
class TepBMPSlider : public TEffectCControl {
    Q_OBJECT
public:
    enum ImageIndex { ImageHThumb = 0, ImageHRuler = 1, ImageVThumb = 2, ImageVRuler = 3 };
    static constexpr int Margin = 6;
    static constexpr int RepeatIntervalMs = 400;

    explicit TepBMPSlider(QWidget* parent = nullptr);
    ~TepBMPSlider() override;

    // A null picture empties the image.
    void SetImage(int index, const QImage& picture);
    const QImage& Image(int index) const { return FImages.at(size_t(index)); }
    uint8_t UserImages() const { return FUserImages; }

    int EdgeSize() const { return FEdgeSize; }
    void SetEdgeSize(int value);
    TSliderOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TSliderOrientation value);
    TSliderOptions Options() const { return FOptions; }
    void SetOptions(TSliderOptions value);
    int MinValue() const { return FMinValue; }
    void SetMinValue(int value);
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int value);
    int Increment() const { return FIncrement; }
    void SetIncrement(int value);
    int Value() const { return FValue; }
    // While the user drags the thumb a new value is kept and applied when the
    // drag ends, so the thumb stays under the mouse.
    void SetValue(int value);

    int NumThumbStates() const;
    void SetNumThumbStates(int count);
    bool ThumbTransparent() const;
    void SetThumbTransparent(bool value);
    QColor PointsColor() const { return FPointsColor; }
    void SetPointsColor(const QColor& color);
    bool UseFocusFrame() const { return FUseFocusFrame; }
    void SetUseFocusFrame(bool value) { FUseFocusFrame = value; }
    QColor FocusInnerColor() const { return FFocusInnerColor; }
    void SetFocusInnerColor(const QColor& color) { FFocusInnerColor = color; }
    QColor FocusOuterColor() const { return FFocusOuterColor; }
    void SetFocusOuterColor(const QColor& color) { FFocusOuterColor = color; }

    const QImage& Ruler() const { return FRuler; }
    QPoint RulerPosition() const { return FRulerPos; }
    QRect PointsRect() const { return FPointsRect; }
    TSliderThumb& Thumb() { return *FThumb; }
    bool Dragging() const { return FDragging; }

    int Span() const;
    int ValueToPos(int value) const;
    int PosToValue(int pos) const;

    std::function<void(TepBMPSlider& sender)> OnChange;
    std::function<void(TepBMPSlider& sender)> OnDrawPoints;
    std::function<void(TepBMPSlider& sender, Qt::MouseButton button, QPoint point)> OnMouseDown;
    std::function<void(TepBMPSlider& sender, Qt::MouseButton button, QPoint point)> OnMouseUp;

    virtual void ThumbMouseDown(Qt::MouseButton button, QPoint pointInThumb);
    virtual void ThumbMouseMove(Qt::MouseButtons buttons, QPoint pointInThumb);
    virtual void ThumbMouseUp(Qt::MouseButton button, QPoint pointInThumb);
    virtual void DrawPoints(QPainter& canvas, int step, int shortLength, int longLength);

protected:
    void PaintContent(QPainter& canvas) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The second press of a double click starts no page click.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    void Change();

private:
    enum Direction : uint8_t { dirNone = 0, dirUp = 3, dirDown = 4 };

    bool Horizontal() const { return FOrientation == TSliderOrientation::soHorizontal; }
    int ThumbImageIndex() const { return Horizontal() ? ImageHThumb : ImageVThumb; }
    void BuildRuler();
    void Layout();
    void Relayout();
    void ApplyValue(int value);
    void MoveThumb(int pos);
    void Step(int kind);
    int HitDirection(QPoint point) const;
    void RepeatStep();
    void StopTracking();
    void FocusChanged(bool focused);

    bool FUseFocusFrame = false;
    QColor FPointsColor = Qt::black;
    QColor FFocusInnerColor;
    QColor FFocusOuterColor;
    uint8_t FUserImages = 0;
    std::array<QImage, 4> FImages;
    int FEdgeSize = 2;
    QImage FRuler;
    QPoint FRulerPos;
    TSliderThumb* FThumb; // child widget, freed by Qt with the slider
    QRect FPointsRect;
    TSliderOrientation FOrientation = TSliderOrientation::soHorizontal;
    TSliderOptions FOptions = SliderOpt(TSliderOption::soShowFocus) | SliderOpt(TSliderOption::soShowPoints) |
                              SliderOpt(TSliderOption::soSmooth);
    int FMinValue = 0;
    int FMaxValue = 100;
    int FIncrement = 10;
    int FValue = 0;
    int FGrabOffset = 0;
    bool FFocused = false;
    bool FDragging = false;
    bool FTracking = false;
    bool FRepeating = false;
    bool FCreating = true;
    platform::TimerId FRepeatTimer = 0;
    QPoint FLastMouse;
    Direction FPageDirection = dirNone;
    std::optional<int> FValueAfterDrag;
};
