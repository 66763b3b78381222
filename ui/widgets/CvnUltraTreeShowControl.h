#pragma once

#include "ui/widgets/Buffer32.h"
#include "ui/widgets/BufferLayer.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

// The base of the owner-drawn views (library browser, Now Playing control,
// letter bar): a window with a 32-bit off-screen buffer that the subclass paints
// in its PaintBuffer override; the buffer is copied to the screen when the window
// needs painting. Light skinned controls without a window of their own (layers)
// paint into the buffer after the subclass and take the pointer events that fall
// on them. Adds focus-on-hover and an immediate repaint. User-interface thread only.
class TCvnUltraTreeShowControl : public QWidget, public ui::BufferLayerHost {
public:
    explicit TCvnUltraTreeShowControl(QWidget* parent = nullptr);
    ~TCvnUltraTreeShowControl() override;

    // When true, moving the pointer over the control gives it the keyboard focus.
    bool CanSetFocus() const { return FCanSetFocus; }
    void SetCanSetFocus(bool value) { FCanSetFocus = value; }
    // Fired after each focus-on-hover.
    std::function<void(TCvnUltraTreeShowControl* sender)> OnSetFocus;
    // Fired by the paint box's own painting, the first step of every subclass's painting.
    std::function<void(TCvnUltraTreeShowControl* sender)> OnPaint;

    ui::Buffer32& Buffer() { return FBuffer; }
    const ui::Buffer32& Buffer() const { return FBuffer; }
    // Text is measured through measurer from now on (it must outlive the control).
    void SetTextMeasurer(const ui::TextMeasurer& measurer) { FBuffer.SetMeasurer(measurer); }

    // Paints the buffer and puts it on the screen at once, without waiting for
    // the next paint event.
    void PaintNow();
    // The control repaints: its buffer is painted again before it next reaches the screen.
    void Invalidate() override;
    // The same for a change inside area (client coordinates) alone: the
    // buffer is painted again, but only area goes to the screen, and nothing
    // at all when area lies out of view.
    void InvalidateArea(const QRect& area);
    bool BufferValid() const { return FBufferValid; }

    // The pointer in client coordinates as the last pointer event left it; none
    // once it has left the control. Timers that watch the pointer read it here.
    std::optional<QPoint> PointerPos() const override { return FPointer; }

    // Layers register themselves; the last added is on top.
    void AddLayer(ui::BufferLayer* layer) override;
    void RemoveLayer(ui::BufferLayer* layer) override;
    // While a layer holds the capture, every pointer event goes to it.
    void SetCapturedLayer(ui::BufferLayer* layer) override { FCaptured = layer; }
    ui::BufferLayer* CapturedLayer() const override { return FCaptured; }

protected:
    // The paint-buffer operation; overrides run this first (it fires OnPaint).
    virtual void PaintBuffer();
    // Resize handling, after the buffer has taken the new size.
    virtual void Resize() {}

    // Pointer events that no layer takes, in client coordinates.
    virtual void MouseDown(Qt::MouseButton button, const QPoint& p);
    // Focus-on-hover; overrides run this first.
    virtual void MouseMove(const QPoint& p);
    virtual void MouseUp(Qt::MouseButton button, const QPoint& p);
    virtual void MouseLeave() {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void RenderBuffer();
    void FocusOnHover();
    ui::BufferLayer* LayerFor(const QPoint& p) const;

    ui::Buffer32 FBuffer;
    bool FBufferValid = false;
    bool FCanSetFocus = false;
    std::optional<QPoint> FPointer;
    std::vector<ui::BufferLayer*> FLayers;
    ui::BufferLayer* FCaptured = nullptr;
};
