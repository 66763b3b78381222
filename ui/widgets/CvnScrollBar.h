#pragma once

#include "platform/UiExecutor.h"
#include "ui/widgets/BufferLayer.h"
#include "ui/widgets/CvnButton.h"

#include <QImage>

#include <functional>
#include <memory>
#include <optional>
#include <string>

// Direction of the thumb's auto-scroll.
enum class TCvnSSMoveDirect { tmdUp, tmdDown, tmdNone };

// A skinned vertical scroll bar without a window of its own: the arrow buttons
// "PrevArrow" (top) and "NextArrow" (bottom), a track filled with BkColor and a
// spring-loaded thumb ("VertThumb.bmp"). The thumb does not show the position:
// it rests in the middle of the track, and dragging it away scrolls towards
// that end, faster the further it goes, until it is released and springs back.
// A press on the track pages up or down at release. Every picture is optional.
// User-interface thread only; the auto-scroll runs on an executor timer.
class TCvnScrollBar : public ui::BufferLayer {
public:
    static constexpr int BarWidth = 16;
    // Period of the auto-scroll timer; the steps follow ThumbMoveInterval, not this.
    static constexpr int AutoScrollTickMs = 16;

    TCvnScrollBar();
    ~TCvnScrollBar() override;

    // The arrows sit on the same control as the bar.
    void SetParent(ui::BufferLayerHost* parent) override;

    const std::string& ImagePath() const { return FImagePath; }
    // Stores the folder and loads the arrow and thumb pictures.
    void SetImagePath(const std::string& path);

    int Max() const { return FMax; }
    void SetMax(int value);
    int Min() const { return FMin; }
    void SetMin(int value);
    int Position() const { return FPosition; }
    // Clamped into [Min, Max]; fires OnPosChange when the stored value changes.
    void SetPosition(int value);
    int SmallChange() const { return FSmallChange; }
    void SetSmallChange(int value) { FSmallChange = value; }
    int LargeChange() const { return FLargeChange; }
    void SetLargeChange(int value) { FLargeChange = value; }
    TColor32 BkColor() const { return FBkColor; }
    void SetBkColor(TColor32 value) { FBkColor = value; }
    int MaxThumbMoveInterval() const { return FMaxThumbMoveInterval; }
    void SetMaxThumbMoveInterval(int value) { FMaxThumbMoveInterval = value; }
    int ThumbMoveInterval() const { return FThumbMoveInterval; }
    TCvnSSMoveDirect MoveDirect() const { return FMoveDirect; }

    std::function<void(TCvnScrollBar* sender)> OnPosChange;

    TCvnButton& PrevArrow() { return *FPrevArrow; }
    TCvnButton& NextArrow() { return *FNextArrow; }
    const QImage& Thumb() const { return FThumb; }
    // Track rows [TrackTop, TrackBottom) and the thumb's top, in bar coordinates.
    int TrackTop() const { return FTrackTop; }
    int TrackBottom() const { return FTrackBottom; }
    int ThumbTop() const { return FThumbTop; }

    void Paint(ui::Buffer32& buffer) override;
    void MouseDown(Qt::MouseButton button, const QPoint& p) override;
    void MouseMove(const QPoint& p) override;
    void MouseUp(Qt::MouseButton button, const QPoint& p) override;

protected:
    void Resize() override;
    virtual void Arrange();
    virtual void LoadThumb();

private:
    enum class Part { None, Thumb, PageUp, PageDown };

    Part HitPart(int y) const;
    int RestThumbTop() const;
    // Half the thumb's travel, rounded half to even; 0 or less when it cannot move.
    int HalfTravel() const;
    void DragThumb(int y);
    void UpdateThumbSpeed();
    void StartAutoScroll();
    void StopAutoScroll();
    void AutoScrollTick();
    void AutoScrollStep();
    void PrevArrowClick();
    void NextArrowClick();
    void FirePosChange();

    std::string FImagePath;
    int FMax = 100;
    int FMin = 0;
    int FPosition = 0;
    int FSmallChange = 1;
    int FLargeChange = 1;
    TColor32 FBkColor = 0xFFB5B2B5;
    int FThumbMoveInterval = 100;
    int FMaxThumbMoveInterval = 160;
    TCvnSSMoveDirect FMoveDirect = TCvnSSMoveDirect::tmdDown;
    std::unique_ptr<TCvnButton> FPrevArrow;
    std::unique_ptr<TCvnButton> FNextArrow;
    QImage FThumb;
    int FTrackTop = 0;
    int FTrackBottom = 0;
    int FThumbTop = 0;
    int FThumbHeight = 0;
    Part FPressedPart = Part::None;
    int FLastY = 0;
    int FGrabOffset = 0;
    std::optional<platform::TimerId> FAutoScrollTimer;
    int FSinceStepMs = 0;
};
