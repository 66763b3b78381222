#pragma once

#include "ui/widgets/Buffer32.h"

#include <QPoint>
#include <QRect>

#include <optional>

namespace ui {

class BufferLayer;

// What a layer needs of the owner-drawn control it sits on. Layers register
// themselves; the last added is on top.
class BufferLayerHost {
public:
    virtual void AddLayer(BufferLayer* layer) = 0;
    virtual void RemoveLayer(BufferLayer* layer) = 0;
    // While a layer holds the capture, every pointer event goes to it.
    virtual void SetCapturedLayer(BufferLayer* layer) = 0;
    virtual BufferLayer* CapturedLayer() const = 0;
    // The host repaints: its buffer is painted again before it next reaches the screen.
    virtual void Invalidate() = 0;
    // The pointer in client coordinates; none once it has left the host.
    virtual std::optional<QPoint> PointerPos() const = 0;

protected:
    BufferLayerHost() = default;
    ~BufferLayerHost() = default;
    BufferLayerHost(const BufferLayerHost&) = default;
    BufferLayerHost& operator=(const BufferLayerHost&) = default;
    // A host that dies before its layers leaves them without a parent.
    static void Forget(BufferLayer& layer);
};

// A light control without a window of its own: it sits on an owner-drawn
// control (its parent), paints into the parent's buffer whenever the parent
// paints, and takes the pointer events that fall inside its bounds, or all of
// them while it holds the capture. Points are in the parent's client
// coordinates. User-interface thread only.
class BufferLayer {
public:
    BufferLayer() = default;
    virtual ~BufferLayer();
    BufferLayer(const BufferLayer&) = delete;
    BufferLayer& operator=(const BufferLayer&) = delete;

    BufferLayerHost* Parent() const { return FParent; }
    virtual void SetParent(BufferLayerHost* parent);

    const QRect& Bounds() const { return FBounds; }
    // Runs the resize handling when the size changes.
    void SetBounds(const QRect& bounds);
    int Left() const { return FBounds.left(); }
    int Top() const { return FBounds.top(); }
    int Width() const { return FBounds.width(); }
    int Height() const { return FBounds.height(); }

    bool Visible() const { return FVisible; }
    void SetVisible(bool value);

    bool MouseCapture() const;
    void SetMouseCapture(bool value);

    virtual void Paint(Buffer32& buffer) = 0;
    virtual void MouseDown(Qt::MouseButton /*button*/, const QPoint& /*p*/) {}
    virtual void MouseMove(const QPoint& /*p*/) {}
    virtual void MouseUp(Qt::MouseButton /*button*/, const QPoint& /*p*/) {}

protected:
    virtual void Resize() {}
    // Asks the parent to repaint.
    void Changed();
    // The pointer in the layer's own coordinates, none when it is outside the parent.
    std::optional<QPoint> LocalPointer() const;
    // Whether the pointer lies inside (0, 0, Width, Height) of the layer.
    bool PointerInside() const;
    // Moves the bounds without the resize handling (for the layer's own arranging).
    void PlaceAt(const QRect& bounds) { FBounds = bounds; }

private:
    friend class BufferLayerHost;

    BufferLayerHost* FParent = nullptr;
    QRect FBounds;
    bool FVisible = true;
};

} // namespace ui
