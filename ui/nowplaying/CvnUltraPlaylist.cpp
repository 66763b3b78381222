#include "ui/nowplaying/CvnUltraPlaylist.h"

#include "ui/widgets/SkinImage.h"

#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

// A press that moves no further than this along the list is a click, not a drag.
constexpr int DropDistance = 4;
// One wheel notch, in Qt's eighths of a degree.
constexpr int WheelStep = 120;

// Edges as the layout reckons them: right and bottom lie just past the rectangle.
int RightOf(const QRect& r) {
    return r.x() + r.width();
}
int BottomOf(const QRect& r) {
    return r.y() + r.height();
}
int Mid(int low, int high) {
    return low + (high - low) / 2;
}
int MidY(const QRect& r) {
    return Mid(r.y(), BottomOf(r));
}
int MidX(const QRect& r) {
    return Mid(r.x(), RightOf(r));
}

const QRect HiddenBounds(0, 0, 0, 0);

// Text rows: cur takes drops from the middle of the row before it to its own
// middle; a hidden cur after the shown rows takes everything past the last one.
bool IsTextDropTarget(const QPoint& p, const QRect* prev, const QRect& cur) {
    if (prev == nullptr)
        return p.y() <= MidY(cur);
    if (prev->y() > BottomOf(cur))
        return p.y() >= MidY(*prev);
    return MidY(*prev) <= p.y() && p.y() <= MidY(cur);
}

// Buttons: only the row band that holds the pointer counts; a row's first
// button also takes drops on the right half of the row above's last button.
bool IsGridDropTarget(const QPoint& p, const QRect* prev, const QRect& cur, QRect& band) {
    const bool rowStart = prev != nullptr && prev->x() > RightOf(cur);
    if (prev == nullptr)
        band = cur;
    else if (rowStart)
        band = p.x() > prev->x() ? *prev : cur;
    if (p.y() < band.y() || p.y() > BottomOf(band))
        return false;
    if (prev == nullptr)
        return p.x() <= MidX(cur);
    if (rowStart)
        return p.x() >= MidX(*prev) || p.x() <= MidX(cur);
    return MidX(*prev) <= p.x() && p.x() <= MidX(cur);
}

// Past the middle of the list's last entry, along the list (in its row for buttons).
bool IsPastLastEntry(const QPoint& p, const QRect& last, bool grid) {
    if (!grid)
        return p.y() >= MidY(last);
    return p.y() >= last.y() && p.y() <= BottomOf(last) && p.x() >= MidX(last);
}

} // namespace

TCvnUltraPlaylist::TCvnUltraPlaylist(QWidget* parent)
    : TCvnUltraTreeShowControl(parent),
      FClientArea(FBorderWidth, FBorderWidth, width() - 2 * FBorderWidth, height() - 2 * FBorderWidth) {}

TCvnUltraPlaylist::~TCvnUltraPlaylist() = default;

void TCvnUltraPlaylist::LoadItemImages() {
    ui::ReloadSkinImage(FItemProperty.BkImg(), FImagePath, "PlaylistItemBtn.bmp");
    ui::ReloadSkinImage(FItemProperty.BkActImg(), FImagePath, "PlaylistItemBtnActive.bmp");
}

TCvnUltraPlaylistItem* TCvnUltraPlaylist::AddItem() {
    auto item = std::make_unique<TCvnUltraPlaylistItem>(*this);
    item->SetId(Count() + 1);
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

TCvnUltraPlaylistItem* TCvnUltraPlaylist::GetItem(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return FItems[static_cast<size_t>(index)].get();
}

// PlayIndex is left as it is: the owner sets it again from the list the
// player walks, which alone knows where playback stands.
void TCvnUltraPlaylist::DeleteItem(int index) {
    if (index < 0 || index >= Count())
        return;
    TCvnUltraPlaylistItem* item = FItems[static_cast<size_t>(index)].get();
    if (OnRemovingItem)
        OnRemovingItem(this, item);
    ForgetItem(item);
    FItems.erase(FItems.begin() + index);
    ShiftIds(index);
}

void TCvnUltraPlaylist::Clear() {
    if (OnRemovingItem)
        for (const auto& item : FItems)
            OnRemovingItem(this, item.get());
    FHotItem = nullptr;
    FDownItem = nullptr;
    FSelectedItem = nullptr;
    FItems.clear();
}

void TCvnUltraPlaylist::ForgetItem(const TCvnUltraPlaylistItem* item) {
    if (FHotItem == item)
        FHotItem = nullptr;
    if (FDownItem == item)
        FDownItem = nullptr;
    if (FSelectedItem == item)
        FSelectedItem = nullptr;
}

void TCvnUltraPlaylist::ShiftIds(int fromIndex) {
    for (size_t i = static_cast<size_t>(fromIndex); i < FItems.size(); ++i)
        FItems[i]->SetId(FItems[i]->Id() - 1);
}

void TCvnUltraPlaylist::Renumber() {
    for (size_t i = 0; i < FItems.size(); ++i)
        FItems[i]->SetId(static_cast<int>(i) + 1);
}

void TCvnUltraPlaylist::Resize() {
    FClientArea = QRect(FBorderWidth, FBorderWidth, width() - 2 * FBorderWidth, height() - 2 * FBorderWidth);
    FItemProperty.SetShowMode(FShowMode);
    FItemProperty.ApplyModeDefaults(*this);
    if (IsGrid())
        LayoutButtonGrid();
    else
        LayoutTextList();
}

void TCvnUltraPlaylist::ClampTopRow() {
    if (FAllRowCount < FTopRow + FRowCount)
        FTopRow = std::max(0, FAllRowCount - FRowCount);
}

void TCvnUltraPlaylist::LayoutTextList() {
    const int w = FItemProperty.Width();
    const int h = FItemProperty.Height();
    FColCount = 1;
    FRowCount = h > 0 ? std::max(0, ClientAreaHeight() / h) : 0;
    FAllRowCount = Count();
    if (FItems.empty())
        return;
    ClampTopRow();
    for (int i = 0; i < Count(); ++i) {
        const bool shown = i >= FTopRow && i < FTopRow + FRowCount;
        FItems[static_cast<size_t>(i)]->SetBounds(
            shown ? QRect(ClientAreaLeft(), ClientAreaTop() + (i - FTopRow) * h, w, h) : HiddenBounds);
    }
}

// The counts reckon with the spacing once while the placement steps two pixels
// further, so the last column or row may reach past the client area.
void TCvnUltraPlaylist::LayoutButtonGrid() {
    const int w = FItemProperty.Width();
    const int h = FItemProperty.Height();
    const int b = FItemProperty.BorderWidth();
    FColCount = w + b > 0 ? std::max(1, ClientAreaWidth() / (w + b)) : 1;
    FRowCount = h + b > 0 ? std::max(0, ClientAreaHeight() / (h + b)) : 0;
    FAllRowCount = (Count() + FColCount - 1) / FColCount;
    if (FItems.empty())
        return;
    ClampTopRow();
    for (int i = 0; i < Count(); ++i) {
        const int row = i / FColCount;
        const int col = i % FColCount;
        const bool shown = row >= FTopRow && row < FTopRow + FRowCount;
        FItems[static_cast<size_t>(i)]->SetBounds(
            shown ? QRect(ClientAreaLeft() + col * (w + b + 2),
                          ClientAreaTop() + (row - FTopRow) * (h + b + 2), w, h)
                  : HiddenBounds);
    }
}

void TCvnUltraPlaylist::SetTopRow(int value) {
    if (FRowCount >= FAllRowCount)
        value = 0;
    if (FAllRowCount < value + FRowCount)
        value = FAllRowCount - FRowCount;
    value = std::max(0, value);
    if (value == FTopRow)
        return;
    FTopRow = value;
    Resize();
    Invalidate();
}

void TCvnUltraPlaylist::PageUp() {
    SetTopRow(FTopRow - (IsGrid() ? 1 : FRowCount));
}

void TCvnUltraPlaylist::PageDown() {
    SetTopRow(FTopRow + (IsGrid() ? 1 : FRowCount));
}

// Scrolls just far enough to show the played entry. Stopping play (-1) repaints
// too, so the last played entry loses its look at once.
void TCvnUltraPlaylist::SetPlayIndex(int value) {
    if (value == FPlayIndex)
        return;
    FPlayIndex = value;
    if (value >= 0) {
        const int row = value / std::max(1, FColCount);
        const int topRow = FTopRow;
        if (row >= FTopRow + FRowCount)
            FTopRow = row - FRowCount + 1;
        if (row < FTopRow)
            FTopRow = row;
        if (FTopRow != topRow)
            Resize();
    }
    Invalidate();
}

void TCvnUltraPlaylist::SetShowMode(TCvnUltraPlaylistShowMode value) {
    if (value == FShowMode)
        return;
    FShowMode = value;
    FItemProperty.SetShowMode(value);
    Resize();
    Invalidate();
}

TCvnUltraPlaylistItem* TCvnUltraPlaylist::ItemAtPoint(const QPoint& p) const {
    for (const auto& item : FItems) {
        if (item->HasSize() && item->BoundsRect().contains(p))
            return item.get();
    }
    return nullptr;
}

void TCvnUltraPlaylist::PaintBuffer() {
    TCvnUltraTreeShowControl::PaintBuffer();
    ui::Buffer32& buffer = Buffer();
    buffer.Clear(FBkColor);
    if (!FBackgroundImage.isNull())
        buffer.Draw((width() - FBackgroundImage.width()) / 2, (height() - FBackgroundImage.height()) / 2,
                    FBackgroundImage);
    for (const auto& item : FItems) {
        if (item->HasSize())
            item->PaintEntry(buffer);
    }
    if (FDownItem != nullptr)
        FDownItem->PaintDragImage(buffer, FDragPoint - FGrabOffset);
}

void TCvnUltraPlaylist::MouseDown(Qt::MouseButton button, const QPoint& p) {
    TCvnUltraTreeShowControl::MouseDown(button, p);
    FPressed = true;
    FPressedButton = button;
    FDownItem = ItemAtPoint(p);
    FSelectedItem = FDownItem;
    if (FDownItem != nullptr) {
        FPressPoint = p;
        FDragPoint = p;
        FGrabOffset = p - FDownItem->BoundsRect().topLeft();
    }
}

void TCvnUltraPlaylist::MouseMove(const QPoint& p) {
    TCvnUltraTreeShowControl::MouseMove(p);
    if (FPressed) {
        if (FPressedButton == Qt::LeftButton && FDownItem != nullptr && p != FDragPoint) {
            FDragPoint = p;
            Invalidate();
        }
        return;
    }
    TCvnUltraPlaylistItem* item = ItemAtPoint(p);
    if (OnOverItem)
        OnOverItem(this, item);
    if (item != FHotItem) {
        FHotItem = item;
        Invalidate();
    }
}

void TCvnUltraPlaylist::MouseUp(Qt::MouseButton button, const QPoint& p) {
    TCvnUltraTreeShowControl::MouseUp(button, p);
    FPressed = false;
    if (button == Qt::LeftButton) {
        if (TCvnUltraPlaylistItem* item = ItemAtPoint(p))
            FSelectedItem = item;
        if (FDownItem != nullptr && IsDrop(p))
            DropDownItem(p);
    }
    if (FDownItem != nullptr) {
        FDownItem = nullptr;
        Invalidate();
    }
}

void TCvnUltraPlaylist::MouseLeave() {
    TCvnUltraTreeShowControl::MouseLeave();
    if (OnOverItem)
        OnOverItem(this, nullptr);
    if (FHotItem != nullptr) {
        FHotItem = nullptr;
        Invalidate();
    }
}

// High-resolution wheels send parts of a notch; every whole notch is one row.
void TCvnUltraPlaylist::wheelEvent(QWheelEvent* event) {
    FWheelDelta += event->angleDelta().y();
    while (std::abs(FWheelDelta) >= WheelStep) {
        const int step = FWheelDelta > 0 ? -1 : 1;
        FWheelDelta += step * WheelStep;
        SetTopRow(FTopRow + step);
        if (OnChanged)
            OnChanged(this);
    }
    event->accept();
}

bool TCvnUltraPlaylist::IsDrop(const QPoint& p) const {
    const QPoint moved = p - FPressPoint;
    return std::abs(IsGrid() ? moved.x() : moved.y()) > DropDistance;
}

// The drop goes by the centre of the dragged image along the list's direction.
void TCvnUltraPlaylist::DropDownItem(const QPoint& p) {
    QPoint centre = p;
    const QRect& bounds = FDownItem->BoundsRect();
    if (IsGrid())
        centre.rx() += bounds.width() / 2 - FGrabOffset.x();
    else
        centre.ry() += bounds.height() / 2 - FGrabOffset.y();
    MoveDownItemBefore(FindDropTarget(centre));
}

// The receiver of OnBeforeMoved moves its own list by the same rule: the entry
// ends up just before the one that was at target, or last for target Count.
void TCvnUltraPlaylist::MoveDownItemBefore(int target) {
    if (target == NoDropTarget || FDownItem == nullptr)
        return;
    const int current = FDownItem->Id() - 1;
    if (OnBeforeMoved)
        OnBeforeMoved(this, current, target);
    // The handler may have emptied the list.
    if (FDownItem == nullptr || target > Count())
        return;
    const auto first = FItems.begin();
    const int to = current < target ? target - 1 : target;
    if (current < to)
        std::rotate(first + current, first + current + 1, first + to + 1);
    else
        std::rotate(first + to, first + current, first + current + 1);
    Renumber();
    Resize();
    Invalidate();
}

// The search runs in list order over the entries' bounds: hidden entries
// before the shown ones are passed over, the first hidden entry after them takes
// drops beyond the last shown entry, and past the list's own last entry lies its
// end (Count). A hidden entry before a shown one counts as no entry, so the first
// shown row of a scrolled list behaves like the top of the list.
int TCvnUltraPlaylist::FindDropTarget(QPoint p) const {
    p.setX(std::max(0, p.x()));
    p.setY(std::max(0, p.y()));
    bool leading = true;
    QRect band;
    for (int i = 0; i < Count(); ++i) {
        const TCvnUltraPlaylistItem& item = *FItems[static_cast<size_t>(i)];
        const QRect* prev = DropNeighbour(i);
        if (item.IsHidden() && prev == nullptr) {
            if (leading)
                continue;
            return NoDropTarget;
        }
        leading = false;
        const QRect& cur = item.BoundsRect();
        if (IsGrid() ? IsGridDropTarget(p, prev, cur, band) : IsTextDropTarget(p, prev, cur))
            return i;
    }
    if (leading || FItems.back()->IsHidden())
        return NoDropTarget;
    const QRect& last = FItems.back()->BoundsRect();
    return IsPastLastEntry(p, last, IsGrid()) ? Count() : NoDropTarget;
}

// The entry before index i that bounds a drop, none for the first entry and for a hidden one.
const QRect* TCvnUltraPlaylist::DropNeighbour(int i) const {
    if (i == 0)
        return nullptr;
    const TCvnUltraPlaylistItem& prev = *FItems[static_cast<size_t>(i) - 1];
    return prev.IsHidden() ? nullptr : &prev.BoundsRect();
}
