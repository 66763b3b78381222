/*
 * Paints an off-screen buffer on demand and copies it to the window, and routes pointer events to
 * the layers on it. Invalidating only clears a flag and requests a paint; the next paint event
 * renders again if the flag is clear or the size differs. Rendering runs PaintBuffer first and
 * then the visible layers in the order they were added. Pointer events go to the capturing layer,
 * else to the topmost visible layer under the point, else to the control's own handlers.
 */
#include "ui/widgets/CvnUltraTreeShowControl.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TCvnUltraTreeShowControl::TCvnUltraTreeShowControl(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    // The buffer covers the whole window, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TCvnUltraTreeShowControl::~TCvnUltraTreeShowControl() {
    for (ui::BufferLayer* layer : FLayers)
        Forget(*layer);
}

void TCvnUltraTreeShowControl::PaintNow() {
    // Rendering first leaves the buffer valid, so the paint event that repaint causes normally has
    // only to copy it.
    RenderBuffer();
    repaint();
}

void TCvnUltraTreeShowControl::Invalidate() {
    FBufferValid = false;
    update();
}

void TCvnUltraTreeShowControl::InvalidateArea(const QRect& area) {
    const QRect shown = area & rect();
    if (shown.isEmpty())
        return;
    FBufferValid = false;
    update(shown);
}

void TCvnUltraTreeShowControl::AddLayer(ui::BufferLayer* layer) {
    // A layer added twice is kept once and holds its old place in the stacking order.
    if (std::find(FLayers.begin(), FLayers.end(), layer) == FLayers.end())
        FLayers.push_back(layer);
    Invalidate();
}

void TCvnUltraTreeShowControl::RemoveLayer(ui::BufferLayer* layer) {
    std::erase(FLayers, layer);
    // LayerFor returns the captured layer without looking in the list, so a removed one must not
    // stay there.
    if (FCaptured == layer)
        FCaptured = nullptr;
    Invalidate();
}

void TCvnUltraTreeShowControl::PaintBuffer() {
    if (OnPaint)
        OnPaint(this);
}

void TCvnUltraTreeShowControl::MouseDown(Qt::MouseButton, const QPoint&) {}

void TCvnUltraTreeShowControl::MouseMove(const QPoint&) {
    FocusOnHover();
}

void TCvnUltraTreeShowControl::MouseUp(Qt::MouseButton, const QPoint&) {}

void TCvnUltraTreeShowControl::FocusOnHover() {
    if (!FCanSetFocus)
        return;
    // Runs on each move, not just on entering, so the handler can be called many times while the
    // pointer is over the control.
    setFocus(Qt::MouseFocusReason);
    if (OnSetFocus)
        OnSetFocus(this);
}

void TCvnUltraTreeShowControl::RenderBuffer() {
    FBuffer.SetSize(width(), height());
    PaintBuffer();
    for (ui::BufferLayer* layer : FLayers) {
        if (layer->Visible())
            layer->Paint(FBuffer);
    }
    FBufferValid = true;
}

ui::BufferLayer* TCvnUltraTreeShowControl::LayerFor(const QPoint& p) const {
    // The capture wins even outside the layer's bounds, which lets a pressed button receive a
    // release that happens elsewhere.
    if (FCaptured != nullptr)
        return FCaptured;
    // The last added layer lies on top.
    const auto hit = std::find_if(FLayers.rbegin(), FLayers.rend(), [&p](const ui::BufferLayer* layer) {
        return layer->Visible() && layer->Bounds().contains(p);
    });
    return hit == FLayers.rend() ? nullptr : *hit;
}

void TCvnUltraTreeShowControl::paintEvent(QPaintEvent*) {
    if (!FBufferValid || FBuffer.Width() != width() || FBuffer.Height() != height())
        RenderBuffer();
    QPainter painter(this);
    // Source mode replaces the window's pixels, alpha included, instead of blending the buffer
    // over what was there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, FBuffer.Image());
}

void TCvnUltraTreeShowControl::resizeEvent(QResizeEvent*) {
    FBuffer.SetSize(width(), height());
    // The hook sees the new buffer size, and the invalidation after it makes the next paint show
    // any new layout.
    Resize();
    Invalidate();
}

void TCvnUltraTreeShowControl::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // Stored before the event is passed on, so a handler that asks for PointerPos gets this
    // event's point.
    FPointer = p;
    if (ui::BufferLayer* layer = LayerFor(p))
        layer->MouseDown(event->button(), p);
    else
        MouseDown(event->button(), p);
}

void TCvnUltraTreeShowControl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    FPointer = p;
    if (ui::BufferLayer* layer = LayerFor(p)) {
        // A layer takes the move in place of MouseMove, so hover focus has to be given here too.
        FocusOnHover();
        layer->MouseMove(p);
    } else {
        MouseMove(p);
    }
}

void TCvnUltraTreeShowControl::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    FPointer = p;
    if (ui::BufferLayer* layer = LayerFor(p))
        layer->MouseUp(event->button(), p);
    else
        MouseUp(event->button(), p);
}

void TCvnUltraTreeShowControl::leaveEvent(QEvent*) {
    FPointer.reset();
    MouseLeave();
}
