/*
 * Ties a light control to its host. SetParent keeps the host's list and FParent in step, and
 * SetBounds and SetVisible end in the host's Invalidate. The host is a bare pointer, so one that
 * dies first must call Forget for its layers, or their destructors would call into it.
 */
#include "ui/widgets/BufferLayer.h"

namespace ui {

void BufferLayerHost::Forget(BufferLayer& layer) {
    layer.FParent = nullptr;
}

BufferLayer::~BufferLayer() {
    if (FParent != nullptr)
        FParent->RemoveLayer(this);
}

void BufferLayer::SetParent(BufferLayerHost* parent) {
    if (parent == FParent)
        return;
    if (FParent != nullptr)
        FParent->RemoveLayer(this);
    FParent = parent;
    if (FParent != nullptr)
        FParent->AddLayer(this);
}

void BufferLayer::SetBounds(const QRect& bounds) {
    const bool resized = bounds.size() != FBounds.size();
    FBounds = bounds;
    // FBounds is already stored, so an override of Resize sees the new size.
    if (resized)
        Resize();
    Changed();
}

void BufferLayer::SetVisible(bool value) {
    if (value == FVisible)
        return;
    FVisible = value;
    Changed();
}

bool BufferLayer::MouseCapture() const {
    return FParent != nullptr && FParent->CapturedLayer() == this;
}

// Releasing works only for the layer that holds the capture, so it cannot take it from another.
void BufferLayer::SetMouseCapture(bool value) {
    if (FParent == nullptr)
        return;
    if (value)
        FParent->SetCapturedLayer(this);
    else if (MouseCapture())
        FParent->SetCapturedLayer(nullptr);
}

void BufferLayer::Changed() {
    if (FParent != nullptr)
        FParent->Invalidate();
}

std::optional<QPoint> BufferLayer::LocalPointer() const {
    if (FParent == nullptr)
        return std::nullopt;
    const std::optional<QPoint> p = FParent->PointerPos();
    if (!p)
        return std::nullopt;
    // With the layer at (100, 20), a pointer at (130, 25) becomes (30, 5).
    return *p - FBounds.topLeft();
}

bool BufferLayer::PointerInside() const {
    const std::optional<QPoint> p = LocalPointer();
    return p && QRect(0, 0, Width(), Height()).contains(*p);
}

} // namespace ui
