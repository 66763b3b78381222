#pragma once

#include "ui/Buffer32.h"

#include <QPoint>
#include <QRect>

#include <optional>

class TCvnUltraTreeShowControl;

namespace ui {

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

    TCvnUltraTreeShowControl* Parent() const { return FParent; }
    virtual void SetParent(TCvnUltraTreeShowControl* parent);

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
    friend class ::TCvnUltraTreeShowControl; // forgets itself in its layers when it dies first

    TCvnUltraTreeShowControl* FParent = nullptr;
    QRect FBounds;
    bool FVisible = true;
};

} // namespace ui
