/*
 * Runs a scrolling two-mode tree view: a list of folder nodes or of artist nodes, one below the
 * other, with selection, rubber band, file dragging and painting. FShowMode picks which list,
 * selection set and pointer rules apply, while the scroll offset and total height are shared by
 * both modes. A size change or list edit goes through Resize, which places the bar, lays the nodes
 * out and then sets the bar's range, in that order. Later scrolling runs from SetVisiblePosY
 * through the bar's change signal back into FVisiblePosY and a repaint. Pointer events are
 * hit-tested in content coordinates on press, and moves and the release act on what that press
 * found. A whole list can also be set aside and swapped back without a new layout when size and
 * images are unchanged.
 */
#include "ui/browser/CvnUltraTreeShow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Height of the strips the (never switched on) strip cache would hold.
constexpr int MaxCacheUnitHeight = 2048;
// Angle units of one wheel notch.
constexpr int WheelNotch = 120;

} // namespace

// The bar is a child widget, so Qt deletes it with the browser. Its range stays 0 to 0 until
// UpdateScrollBar sets it, so the view cannot scroll before the first Resize or RestoreKeptNodes.
TCvnUltraTreeShow::TCvnUltraTreeShow(QWidget* parent)
    : TCvnUltraTreeShowControl(parent), FScrollBar(new QScrollBar(Qt::Vertical, this)) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The bar takes no focus, which leaves the paging and arrow keys to keyPressEvent.
    FScrollBar->setFocusPolicy(Qt::NoFocus);
    FScrollBar->setRange(0, 0);
    QObject::connect(FScrollBar, &QScrollBar::valueChanged, this,
                     [this](int value) { ScrollBarChanged(value); });
}

// The kept lists are freed in the destructor body because their cleanup touches FSelDir,
// FSelArtist and FArtistsWithAlbumChosen. Those are declared after the lists, so by member order
// they would already be gone when the lists are destroyed.
TCvnUltraTreeShow::~TCvnUltraTreeShow() {
    DropKeptNodes(TCvnUltraTreeShowMode::usmFolder);
    DropKeptNodes(TCvnUltraTreeShowMode::usmArtist);
}

// KeepNodes and ClearNodes act on the mode in force, so a view being left must be set aside or
// cleared before the mode changes. The offset and total height are not touched here and still
// describe the earlier list until it is replaced or a layout runs.
void TCvnUltraTreeShow::SetShowMode(TCvnUltraTreeShowMode mode) {
    FShowMode = mode;
    FRes.SetShowMode(mode);
}

// A list shorter than the view gives 0 rather than a negative limit: 500 rows of content in a view
// 600 high cannot scroll, while 2000 rows allow offsets up to 1400.
int TCvnUltraTreeShow::MaxVisiblePosY() const {
    return std::max(0, FTotalHeight - height());
}

// Does not repaint by itself: moving the bar emits valueChanged, and ScrollBarChanged then
// invalidates. When the bar already stands at the value, Qt emits nothing and no repaint follows.
void TCvnUltraTreeShow::SetVisiblePosY(int v) {
    FVisiblePosY = std::clamp(v, 0, MaxVisiblePosY());
    SetScrollPosition(FVisiblePosY);
}

void TCvnUltraTreeShow::SetScrollPosition(int position) {
    FScrollBar->setValue(position);
}

// Reached both when the user moves the bar and when SetScrollPosition does. The bar clamps to its
// own range first, so the offset stored here is the one the bar really took.
void TCvnUltraTreeShow::ScrollBarChanged(int position) {
    FVisiblePosY = position;
    // While Resize or RestoreKeptNodes runs, the layout is half done, so no repaint is requested
    // from here.
    if (!FResizeLock)
        Invalidate();
}

int TCvnUltraTreeShow::GetSmallChange() const {
    return FScrollBar->singleStep();
}

int TCvnUltraTreeShow::GetLargeChange() const {
    return FScrollBar->pageStep();
}

namespace {

// NodesInRows yields a half-open index range of the nodes meeting rows top up to but not including
// bottom, so the loop visits that stretch of the list and not the whole library. Hidden nodes
// inside the range are skipped.
template <class Node>
void AppendVisibleNodes(const std::vector<Node*>& nodes, int top, int bottom,
                        std::vector<TCvnUltraTreeShowObject*>& out) {
    const auto [first, last] = ui::NodesInRows(nodes, top, bottom);
    for (size_t i = first; i < last; ++i)
        if (nodes[i]->IsVisible())
            out.push_back(nodes[i]);
}

} // namespace

// Read straight from the current list, which keeps its order as an array:
// a list coming back from aside must not cost a copy of itself.
std::vector<TCvnUltraTreeShowObject*> TCvnUltraTreeShow::VisibleTopNodes() const {
    std::vector<TCvnUltraTreeShowObject*> visible;
    const int bottom = FVisiblePosY + height();
    if (FolderMode())
        AppendVisibleNodes(FDirs.InOrder(), FVisiblePosY, bottom, visible);
    else
        AppendVisibleNodes(FArtists.InOrder(), FVisiblePosY, bottom, visible);
    return visible;
}

// The cast holds because the mode test comes first: in folder mode VisibleTopNodes collects from
// FDirs alone. TopShowArtist relies on the same rule for FArtists.
TCvnUltraTreeShowDirectory* TCvnUltraTreeShow::TopShowDir() const {
    if (FShowMode != TCvnUltraTreeShowMode::usmFolder)
        return nullptr;
    const std::vector<TCvnUltraTreeShowObject*> visible = VisibleTopNodes();
    return visible.empty() ? nullptr : static_cast<TCvnUltraTreeShowDirectory*>(visible.front());
}

TCvnUltraTreeShowArtist* TCvnUltraTreeShow::TopShowArtist() const {
    if (FShowMode != TCvnUltraTreeShowMode::usmArtist)
        return nullptr;
    const std::vector<TCvnUltraTreeShowObject*> visible = VisibleTopNodes();
    return visible.empty() ? nullptr : static_cast<TCvnUltraTreeShowArtist*>(visible.front());
}

// Adopt gives the browser ownership but no place in the list. The node joins the list through
// LinkArtistAfter or LinkArtistBefore, which is why the insert methods work in two steps.
TCvnUltraTreeShowArtist* TCvnUltraTreeShow::NewArtist() {
    return FArtists.Adopt(std::make_unique<TCvnUltraTreeShowArtist>(this));
}

TCvnUltraTreeShowArtist* TCvnUltraTreeShow::InsertArtistAfter(TCvnUltraTreeShowArtist* anchor) {
    TCvnUltraTreeShowArtist* node = NewArtist();
    LinkArtistAfter(anchor, node);
    return node;
}

TCvnUltraTreeShowArtist* TCvnUltraTreeShow::InsertArtistBefore(TCvnUltraTreeShowArtist* anchor) {
    TCvnUltraTreeShowArtist* node = NewArtist();
    LinkArtistBefore(anchor, node);
    return node;
}

void TCvnUltraTreeShow::LinkArtistAfter(TCvnUltraTreeShowArtist* anchor, TCvnUltraTreeShowArtist* node) {
    FArtists.LinkAfter(anchor, node);
}

void TCvnUltraTreeShow::LinkArtistBefore(TCvnUltraTreeShowArtist* anchor, TCvnUltraTreeShowArtist* node) {
    FArtists.LinkBefore(anchor, node);
}

void TCvnUltraTreeShow::UnlinkArtist(TCvnUltraTreeShowArtist* node) {
    FArtists.Unlink(node);
}

// Removes what the browser holds on to before the node is freed. An entry left in
// FArtistsWithAlbumChosen would make a later KeepNodes call SetSelAlbum on a freed artist. The
// overload taking a mouse button is unrelated and handles pointer releases.
void TCvnUltraTreeShow::ReleaseArtist(TCvnUltraTreeShowArtist* node) {
    FArtistsWithAlbumChosen.erase(node);
    node->ClearAlbums();
    if (FSelArtist == node)
        FSelArtist = nullptr;
}

// The release must come first, since it still reads the node that Delete frees.
void TCvnUltraTreeShow::DeleteArtist(TCvnUltraTreeShowArtist* node) {
    ReleaseArtist(node);
    FArtists.Delete(node);
}

TCvnUltraTreeShowDirectory* TCvnUltraTreeShow::NewDir(const std::string& caption) {
    return FDirs.Adopt(std::make_unique<TCvnUltraTreeShowDirectory>(this, caption));
}

TCvnUltraTreeShowDirectory* TCvnUltraTreeShow::InsertDirAfter(TCvnUltraTreeShowDirectory* anchor,
                                                              const std::string& caption) {
    TCvnUltraTreeShowDirectory* node = NewDir(caption);
    LinkDirAfter(anchor, node);
    return node;
}

TCvnUltraTreeShowDirectory* TCvnUltraTreeShow::InsertDirBefore(TCvnUltraTreeShowDirectory* anchor,
                                                               const std::string& caption) {
    TCvnUltraTreeShowDirectory* node = NewDir(caption);
    LinkDirBefore(anchor, node);
    return node;
}

void TCvnUltraTreeShow::LinkDirAfter(TCvnUltraTreeShowDirectory* anchor, TCvnUltraTreeShowDirectory* node) {
    FDirs.LinkAfter(anchor, node);
}

void TCvnUltraTreeShow::LinkDirBefore(TCvnUltraTreeShowDirectory* anchor, TCvnUltraTreeShowDirectory* node) {
    FDirs.LinkBefore(anchor, node);
}

void TCvnUltraTreeShow::UnlinkDir(TCvnUltraTreeShowDirectory* node) {
    FDirs.Unlink(node);
}

// The files go first, while their folder is still alive, then the browser's pointer to the folder,
// then the folder itself.
void TCvnUltraTreeShow::DeleteDir(TCvnUltraTreeShowDirectory* node) {
    node->ClearFiles();
    ForgetDir(node);
    FDirs.Delete(node);
}

// Works on whichever list it is given, current or kept, and runs the same per-folder cleanup as
// DeleteDir.
void TCvnUltraTreeShow::FreeDirs(ui::NodeList<TCvnUltraTreeShowDirectory>& dirs) {
    dirs.Clear([this](TCvnUltraTreeShowDirectory* dir) {
        dir->ClearFiles();
        ForgetDir(dir);
    });
}

void TCvnUltraTreeShow::FreeArtists(ui::NodeList<TCvnUltraTreeShowArtist>& artists) {
    artists.Clear([this](TCvnUltraTreeShowArtist* artist) { ReleaseArtist(artist); });
}

// Zeroing the total height also makes the next Layout start from a scroll ratio of 0, so a new
// list opens at the top instead of at the old list's relative position.
void TCvnUltraTreeShow::ScrollToEmptyTop() {
    FTotalHeight = 0;
    FVisiblePosX = 0;
    FVisiblePosY = 0;
    SetScrollPosition(0);
}

void TCvnUltraTreeShow::ClearNodes() {
    // Emptying the selection first spares every freed node a search of it.
    ClearSelection();
    if (FolderMode())
        FreeDirs(FDirs);
    else
        FreeArtists(FArtists);
    ScrollToEmptyTop();
}

// The order matters: the layout record is taken while FTotalHeight still belongs to this list, and
// ScrollToEmptyTop zeroes it at the end.
void TCvnUltraTreeShow::KeepNodes() {
    ClearSelection();
    KeptLayoutOf(FShowMode) = {FLaidOutOn, FTotalHeight};
    if (FolderMode()) {
        // Freeing the older kept list first means the swap hands an empty list back to FDirs.
        FreeDirs(FKeptDirs);
        FKeptDirs.Swap(FDirs);
    } else {
        // A fresh list has no album chosen; the kept one comes back the same.
        for (TCvnUltraTreeShowArtist* artist : FArtistsWithAlbumChosen)
            artist->SetSelAlbum(nullptr);
        FArtistsWithAlbumChosen.clear();
        FreeArtists(FKeptArtists);
        FKeptArtists.Swap(FArtists);
    }
    ScrollToEmptyTop();
}

// The current list must be empty, otherwise nothing changes and the result is false; call
// KeepNodes or ClearNodes first. After the swap the kept slot holds that empty list, so a second
// call returns false.
bool TCvnUltraTreeShow::RestoreKeptNodes() {
    if (FolderMode()) {
        if (FKeptDirs.Empty() || !FDirs.Empty())
            return false;
        FDirs.Swap(FKeptDirs);
    } else {
        if (FKeptArtists.Empty() || !FArtists.Empty())
            return false;
        FArtists.Swap(FKeptArtists);
    }
    // Laying out a large list again takes long; positions laid out on the same
    // basis are those a layout would give.
    FResizeLock = true;
    // Has to precede the comparison below, because CurrentLayoutBasis reads the client area that
    // this call sets from the present widget size.
    PlaceScrollBar();
    const KeptLayout& kept = KeptLayoutOf(FShowMode);
    // Example: a list kept at a client area of 783 by 600 comes back with its stored height if the
    // area is still 783 by 600 and no images were loaded since. A width of 900 forces a full
    // Layout.
    if (kept.Basis == CurrentLayoutBasis()) {
        FTotalHeight = kept.TotalHeight;
        FLaidOutOn = kept.Basis;
    } else {
        Layout();
    }
    UpdateScrollBar();
    FResizeLock = false;
    return true;
}

// The nodes are laid out against the client area of the last placement, and that basis is stored
// with the summed height. If the browser is resized before the list is restored, the basis no
// longer matches and RestoreKeptNodes lays it out again.
void TCvnUltraTreeShow::KeepDirsBuiltAside(ui::NodeList<TCvnUltraTreeShowDirectory>& dirs) {
    FreeDirs(FKeptDirs);
    FKeptDirs.Swap(dirs);
    int totalHeight = 0;
    for (TCvnUltraTreeShowDirectory* dir : FKeptDirs.InOrder()) {
        dir->Layout();
        totalHeight += dir->Height();
    }
    FKeptDirsLayout = {CurrentLayoutBasis(), totalHeight};
}

void TCvnUltraTreeShow::DropKeptNodes(TCvnUltraTreeShowMode mode) {
    if (mode == TCvnUltraTreeShowMode::usmFolder)
        FreeDirs(FKeptDirs);
    else
        FreeArtists(FKeptArtists);
}

// A null node clears the pressed file but leaves the selection set as it is, and OnAfterSel fires
// either way. Field and set are updated before the event, so a handler sees the new state.
void TCvnUltraTreeShow::SetSelFile(TCvnUltraTreeShowFile* node) {
    FSelFile = node;
    if (node != nullptr)
        FFileSel.Add(node->FileId(), node);
    if (OnAfterSel)
        OnAfterSel(this);
}

void TCvnUltraTreeShow::SetSelSong(TCvnUltraTreeShowSong* node) {
    FSelSong = node;
    if (node != nullptr)
        FSongSel.Add(node->SongId(), node);
    if (OnAfterSel)
        OnAfterSel(this);
    if (OnSongSel)
        OnSongSel(this, FSelSong);
}

TCvnUltraTreeShowSelItems& TCvnUltraTreeShow::CurrentSelection() {
    return FShowMode == TCvnUltraTreeShowMode::usmFolder ? FFileSel : FSongSel;
}

const TCvnUltraTreeShowSelItems& TCvnUltraTreeShow::CurrentSelection() const {
    return FShowMode == TCvnUltraTreeShowMode::usmFolder ? FFileSel : FSongSel;
}

int TCvnUltraTreeShow::SelCount() const {
    return CurrentSelection().Count();
}

TCvnUltraTreeShowObject* TCvnUltraTreeShow::SelItem(int index) const {
    return CurrentSelection().Items(index);
}

int TCvnUltraTreeShow::SelIndexOf(const TCvnUltraTreeShowObject* node) const {
    return CurrentSelection().IndexOf(node);
}

void TCvnUltraTreeShow::SelDelete(int index) {
    CurrentSelection().Delete(index);
}

// Touches the current mode alone; the other mode's set and pressed nodes survive. It must
// therefore run before a mode change if the view being left is to lose its selection.
void TCvnUltraTreeShow::ClearSelection() {
    if (FShowMode == TCvnUltraTreeShowMode::usmFolder) {
        FFileSel.Clear();
        FSelFile = nullptr;
        FSelDir = nullptr;
    } else {
        FSongSel.Clear();
        FSelSong = nullptr;
        FSelArtist = nullptr;
    }
}

// Clears the pressed pointer and the set entry together, since either could otherwise outlive the
// node and be used by a later paint or release.
void TCvnUltraTreeShow::ForgetFile(const TCvnUltraTreeShowFile* node) {
    if (FSelFile == node)
        FSelFile = nullptr;
    FFileSel.Remove(node);
}

void TCvnUltraTreeShow::ForgetSong(const TCvnUltraTreeShowSong* node) {
    if (FSelSong == node)
        FSelSong = nullptr;
    FSongSel.Remove(node);
}

void TCvnUltraTreeShow::ForgetDir(const TCvnUltraTreeShowDirectory* node) {
    if (FSelDir == node)
        FSelDir = nullptr;
}

// Keeps the relative scroll position across a change of content height. With offset 500 of 2000
// the ratio is 0.25, so a new height of 3000 gives offset 750, clamped to 2400 in a view 600 high.
// PlaceScrollBar must have run before, as the recorded basis comes from the client area.
void TCvnUltraTreeShow::Layout() {
    // Read before the total is zeroed below. An empty list gives ratio 0, which leaves the offset
    // untouched at the end.
    const float ratio =
        FTotalHeight > 0 ? static_cast<float>(FVisiblePosY) / static_cast<float>(FTotalHeight) : 0.0F;
    FCacheUnitHeight = height() >= MaxCacheUnitHeight ? MaxCacheUnitHeight : height();
    FTotalHeight = 0;
    FLaidOutOn = CurrentLayoutBasis();
    FFileSel.PositionsChanged();
    FSongSel.PositionsChanged();
    const auto layOut = [this](const auto& nodes) {
        for (TCvnUltraTreeShowObject* node : nodes) {
            node->Layout();
            FTotalHeight += node->Height();
        }
    };
    if (FolderMode())
        layOut(FDirs.InOrder());
    else
        layOut(FArtists.InOrder());
    // The bar takes the new offset when the resize handling sets its range;
    // moving it now, inside the old range, would clip the offset to that.
    if (ratio != 0.0F)
        FVisiblePosY =
            std::clamp(static_cast<int>(std::trunc(double(ratio) * FTotalHeight)), 0, MaxVisiblePosY());
}

void TCvnUltraTreeShow::PlaceScrollBar() {
    FScrollBar->setGeometry(width() - ScrollBarWidth, 0, ScrollBarWidth, height());
    FClientAreaLeft = 0;
    FClientAreaTop = 0;
    FClientAreaWidth = width() - ScrollBarWidth;
    FClientAreaHeight = height();
}

void TCvnUltraTreeShow::Resize() {
    FResizeLock = true;
    PlaceScrollBar();
    Layout();
    UpdateScrollBar();
    FResizeLock = false;
}

// Sets range before value, because the bar clamps a value to the range it has at that moment.
// Signals are blocked, so this requests no repaint; callers see to that.
void TCvnUltraTreeShow::UpdateScrollBar() {
    const bool scrolls = height() < FTotalHeight;
    {
        // The offset is set below as one step; a clamp by the range on the way
        // must not reach the offset through the change notification.
        const QSignalBlocker blocker(FScrollBar);
        FScrollBar->setRange(0, scrolls ? FTotalHeight - height() : 0);
        FScrollBar->setValue(scrolls ? FVisiblePosY : 0);
        FScrollBar->setSingleStep(1);
        // A page is four fifths of the view: 600 rows scroll by 480 and keep 120 rows in sight for
        // orientation.
        FScrollBar->setPageStep(scrolls ? ui::RoundHalfEven(height() * 0.8) : 1);
    }
    // Reads the offset back from the bar, so both agree even if the bar clamped it, and a list
    // that fits the view ends at 0.
    FVisiblePosY = FScrollBar->value();
}

// Small turns are summed, so fine-grained wheels and touchpads still scroll in whole steps. Three
// turns of 50 reach 150: one step of 64 pixels is made and 30 stays in FWheelDelta for the next
// event. Positive turns scroll up.
void TCvnUltraTreeShow::wheelEvent(QWheelEvent* event) {
    FWheelDelta += event->angleDelta().y();
    for (; FWheelDelta >= WheelNotch; FWheelDelta -= WheelNotch)
        SetVisiblePosY(std::max(FVisiblePosY - WheelStep, 0));
    // For a list shorter than the view the difference is negative; SetVisiblePosY clamps it to 0.
    for (; FWheelDelta <= -WheelNotch; FWheelDelta += WheelNotch)
        SetVisiblePosY(std::min(FVisiblePosY + WheelStep, FTotalHeight - height()));
    event->accept();
}

// Paints in layers: nodes, then the selection marks over them, then the rubber band on top. With
// showing switched off, drawing stops after the base class part.
void TCvnUltraTreeShow::PaintBuffer() {
    TCvnUltraTreeShowControl::PaintBuffer();
    if (!FShowing || FPainting)
        return;
    // A nested call made while nodes are painting returns at the test above. The guard resets the
    // flag on leaving the scope, also when an exception passes through.
    FPainting = true;
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{FPainting};
    PaintNodes();
    PaintSelection();
    if (FBandActive)
        PaintRubberBand();
}

void TCvnUltraTreeShow::PaintNodes() {
    if (FVisiblePosY < 0)
        return;
    // The background is needed only where nodes leave the view uncovered: a list 400 high in a
    // view 600 high leaves 200 rows. A taller list is painted over the previous picture without
    // clearing.
    if (FTotalHeight < 1 || FTotalHeight < height())
        Buffer().Clear(EmptyColor);
    if (FTotalHeight < 1)
        return;
    for (TCvnUltraTreeShowObject* node : VisibleTopNodes())
        node->Paint();
}

void TCvnUltraTreeShow::PaintSelection() {
    // The nodes in view are looked up in the selection rather than the
    // selection walked: a paint then costs the same however much is selected,
    // and selected nodes out of view would be clipped whole anyway.
    const TCvnUltraTreeShowSelItems& selection = CurrentSelection();
    if (selection.Count() == 0)
        return;
    std::vector<TCvnUltraTreeShowObject*> items;
    for (TCvnUltraTreeShowObject* node : VisibleTopNodes())
        node->AppendItemsInView(items);
    for (TCvnUltraTreeShowObject* item : items) {
        if (selection.Contains(item) && item->IsVisible())
            item->PaintFocused();
    }
}

namespace {

// The first of nodes (top-level nodes in list order) that shows in the view
// and holds content point p; none when none does.
template <class Node> Node* VisibleNodeAt(const std::vector<Node*>& nodes, const QPoint& p) {
    // A range one row high, from y up to but not including y + 1, narrows the list to nodes on
    // that row; the bounds test then settles the horizontal position.
    const auto [first, last] = ui::NodesInRows(nodes, p.y(), p.y() + 1);
    for (size_t i = first; i < last; ++i) {
        if (nodes[i]->IsVisible() && nodes[i]->BoundsRect().contains(p))
            return nodes[i];
    }
    return nullptr;
}

bool SelectionKeyHeld(Qt::KeyboardModifiers modifiers) {
    return (modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) != 0;
}

} // namespace

// More than a query: it overwrites FArea and FSelDir, and a miss sets FSelDir to null. The
// folder's own hit test runs between the two writes to FArea, so a finer area set there stays in
// force when no file is hit.
TCvnUltraTreeShowFile* TCvnUltraTreeShow::FileAtPoint(const QPoint& p) {
    FArea = TCvnUltraTreeShowArea::mlaWorkArea;
    FSelDir = DirAtPoint(p);
    if (FSelDir == nullptr)
        return nullptr;
    TCvnUltraTreeShowFile* file = FSelDir->FileAtPoint(p);
    if (file != nullptr)
        FArea = TCvnUltraTreeShowArea::mlaFile;
    return file;
}

TCvnUltraTreeShowDirectory* TCvnUltraTreeShow::DirAtPoint(const QPoint& p) const {
    return VisibleNodeAt(FDirs.InOrder(), p);
}

// Unlike FileAtPoint, a miss leaves FSelArtist as it was; it changes when an artist is hit.
TCvnUltraTreeShowSong* TCvnUltraTreeShow::SongAtPoint(const QPoint& p) {
    FArea = TCvnUltraTreeShowArea::mlaWorkArea;
    TCvnUltraTreeShowArtist* artist = ArtistAtPoint(p);
    if (artist == nullptr)
        return nullptr;
    FSelArtist = artist;
    FArea = TCvnUltraTreeShowArea::mlaArtist;
    TCvnUltraTreeShowSong* song = artist->SongAtPoint(p);
    if (song != nullptr)
        FArea = TCvnUltraTreeShowArea::mlaSong;
    return song;
}

TCvnUltraTreeShowArtist* TCvnUltraTreeShow::ArtistAtPoint(const QPoint& p) const {
    return VisibleNodeAt(FArtists.InOrder(), p);
}

// MouseDown has no modifier parameter and reads FModifiers, so the keys are stored before the base
// class handles the event.
void TCvnUltraTreeShow::mousePressEvent(QMouseEvent* event) {
    FModifiers = event->modifiers();
    TCvnUltraTreeShowControl::mousePressEvent(event);
}

void TCvnUltraTreeShow::mouseMoveEvent(QMouseEvent* event) {
    FModifiers = event->modifiers();
    TCvnUltraTreeShowControl::mouseMoveEvent(event);
}

// Records no press, so with FPressed false the release that follows stops at the check in MouseUp
// and fires no selection events.
void TCvnUltraTreeShow::mouseDoubleClickEvent(QMouseEvent* event) {
    FLastPointerPoint = event->position().toPoint();
    Fire(OnDblClick);
    event->accept();
}

// Runs for any button, so a right press selects the node under it before the context events fire
// on release. The press point stays in client coordinates; the scroll offset is added for the hit
// test alone.
void TCvnUltraTreeShow::MouseDown(Qt::MouseButton button, const QPoint& p) {
    setFocus(Qt::MouseFocusReason);
    FPressPoint = p;
    FLastPointerPoint = p;
    const QPoint content = p + QPoint(FVisiblePosX, FVisiblePosY);
    if (FolderMode())
        PressSelectFolder(content, FModifiers);
    else
        PressSelectArtist(content, FModifiers);
    // Qt's implicit grab keeps the pointer with the browser until the release.
    FPressed = true;
    if (FArea == TCvnUltraTreeShowArea::mlaFile || FArea == TCvnUltraTreeShowArea::mlaSong) {
        Fire(OnSelChange);
        Fire(OnBeforeSel);
    }
    FPressButton = button;
}

void TCvnUltraTreeShow::PressSelectFolder(const QPoint& content, Qt::KeyboardModifiers modifiers) {
    // The field, not the setter: the rules below decide what the set holds.
    FSelFile = FileAtPoint(content);
    if (FArea == TCvnUltraTreeShowArea::mlaFile)
        PressSelect(FFileSel, FSelFile->FileId(), FSelFile, modifiers);
}

void TCvnUltraTreeShow::PressSelectArtist(const QPoint& content, Qt::KeyboardModifiers modifiers) {
    FSelSong = SongAtPoint(content);
    if (FArea == TCvnUltraTreeShowArea::mlaSong)
        PressSelect(FSongSel, FSelSong->SongId(), FSelSong, modifiers);
}

// With A and B selected, a plain press on B keeps both, so the group can be dragged; a plain press
// on C leaves C alone selected. Ctrl on B toggles it out and leaves A. Shift without Ctrl changes
// nothing in the set.
void TCvnUltraTreeShow::PressSelect(TCvnUltraTreeShowSelItems& set, int32_t id, TCvnUltraTreeShowObject* node,
                                    Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::ControlModifier) {
        if (set.Contains(node))
            set.Remove(node);
        else
            set.Add(id, node);
    } else if (!(modifiers & Qt::ShiftModifier) && !set.Contains(node)) {
        set.Clear();
        set.Add(id, node);
    }
    Invalidate();
}

// Mouse tracking delivers moves with no button down too, so anything but a left press in progress
// ends early. A running drag changes the cursor and no longer affects the selection.
void TCvnUltraTreeShow::MouseMove(const QPoint& p) {
    TCvnUltraTreeShowControl::MouseMove(p);
    if (!FPressed || FPressButton != Qt::LeftButton)
        return;
    if (FDragObject) {
        setCursor(FDragObject->CursorAt(p));
        return;
    }
    // Keeps the band inside the node area when the pointer leaves it: in a browser 800 wide the
    // area is 783 wide, so x = 900 becomes 782.
    const QPoint inside(std::clamp(p.x(), FClientAreaLeft, FClientAreaLeft + FClientAreaWidth - 1),
                        std::clamp(p.y(), FClientAreaTop, FClientAreaTop + FClientAreaHeight - 1));
    if (FolderMode())
        DragMoveFolder(inside);
    else
        DragMoveArtist(inside);
}

// What the press hit decides the gesture: empty space grows the band, a file may start a drag. The
// distance is tested per axis and must exceed the threshold, so a move of 5 pixels does nothing
// and 6 starts the drag.
void TCvnUltraTreeShow::DragMoveFolder(const QPoint& p) {
    if (FSelFile == nullptr) {
        MoveBand(p);
        return;
    }
    const QPoint moved = p - FPressPoint;
    if (FUseDragMode && (std::abs(moved.x()) > DragThreshold || std::abs(moved.y()) > DragThreshold))
        StartDrag();
}

void TCvnUltraTreeShow::DragMoveArtist(const QPoint& p) {
    // Songs are not dragged.
    if (FSelSong == nullptr)
        MoveBand(p);
}

// The selection is recomputed on each move, so it follows a band that shrinks as well as one that
// grows.
void TCvnUltraTreeShow::MoveBand(const QPoint& p) {
    FBandEnd = p;
    FBandActive = true;
    if (FolderMode())
        SelectFilesInRect();
    else
        SelectSongsInRect();
    Invalidate();
}

// The corners are ordered first, since a drag may run up or left. A press at (200, 150) dragged to
// (50, 40) with offset 1000 gives left 50, top 1040, right 200, bottom 1150.
TUltraRect TCvnUltraTreeShow::ContentBand() const {
    TUltraRect band{FPressPoint.x(), FPressPoint.y(), FBandEnd.x(), FBandEnd.y()};
    TUltraGraphicUtils::NormalizeRect(band);
    band.Left += FVisiblePosX;
    band.Right += FVisiblePosX;
    band.Top += FVisiblePosY;
    band.Bottom += FVisiblePosY;
    return band;
}

// Without Ctrl or Shift the set is emptied and refilled per move, so files the band has left drop
// out. With either key held they stay, and the band only adds.
void TCvnUltraTreeShow::SelectFilesInRect() {
    if (!SelectionKeyHeld(FModifiers))
        FFileSel.Clear();
    const TUltraRect band = ContentBand();
    const std::vector<TCvnUltraTreeShowDirectory*>& dirs = FDirs.InOrder();
    std::vector<TCvnUltraTreeShowFile*> files;
    // The rows are widened by one on both sides so that folders merely touching the band's edge
    // reach the exact test below, which makes the decision.
    const auto [first, last] = ui::NodesInRows(dirs, band.Top - 1, band.Bottom + 1);
    for (size_t i = first; i < last; ++i) {
        if (dirs[i]->IsVisible() && ui::RectsMeet(band, ui::ToUltraRect(dirs[i]->BoundsRect())))
            dirs[i]->FilesMeeting(band, files);
    }
    for (TCvnUltraTreeShowFile* file : files)
        FFileSel.Add(file->FileId(), file);
    // Silent when the band holds nothing; the release over empty space fires OnSelChange in that
    // case.
    if (FFileSel.Count() > 0)
        Fire(OnSelChange);
}

// Follows the same rules as SelectFilesInRect, with artists and their songs.
void TCvnUltraTreeShow::SelectSongsInRect() {
    if (!SelectionKeyHeld(FModifiers))
        FSongSel.Clear();
    const TUltraRect band = ContentBand();
    const std::vector<TCvnUltraTreeShowArtist*>& artists = FArtists.InOrder();
    std::vector<TCvnUltraTreeShowSong*> songs;
    const auto [first, last] = ui::NodesInRows(artists, band.Top - 1, band.Bottom + 1);
    for (size_t i = first; i < last; ++i) {
        if (artists[i]->IsVisible() && ui::RectsMeet(band, ui::ToUltraRect(artists[i]->BoundsRect())))
            artists[i]->SongsMeeting(band, songs);
    }
    for (TCvnUltraTreeShowSong* song : songs)
        FSongSel.Add(song->SongId(), song);
    if (FSongSel.Count() > 0)
        Fire(OnSelChange);
}

// Uses client coordinates directly, as the buffer shows the view and not the content.
void TCvnUltraTreeShow::PaintRubberBand() {
    TUltraRect band{FPressPoint.x(), FPressPoint.y(), FBandEnd.x(), FBandEnd.y()};
    TUltraGraphicUtils::NormalizeRect(band);
    constexpr int FillAlpha = 100;
    constexpr int OutlineAlpha = 200;
    QColor fill = QColor::fromRgba(BandColor);
    fill.setAlpha(FillAlpha);
    // The band's polygon is its rectangle: filled inside its edges, then its
    // outline drawn over the edges. A rectangle fill blends far faster than a
    // polygon fill over a full view.
    QPainter painter(&Buffer().Image());
    // The fill stops one pixel short of the right and bottom edges: a band from 10 to 110 fills
    // columns 10 to 109, and the outline covers column 110. Its left and top lines lie over the
    // fill.
    painter.fillRect(QRect(band.Left, band.Top, band.Right - band.Left, band.Bottom - band.Top), fill);
    painter.setPen(QColor(255, 255, 255, OutlineAlpha));
    painter.drawPolyline(QPolygon({QPoint(band.Left, band.Top), QPoint(band.Left, band.Bottom),
                                   QPoint(band.Right, band.Bottom), QPoint(band.Right, band.Top),
                                   QPoint(band.Left, band.Top)}));
}

// Putting the end back on the press point leaves a band of zero size, not the last rectangle.
void TCvnUltraTreeShow::EndBand() {
    FBandActive = false;
    FBandEnd = FPressPoint;
}

// The blank cursor lasts until the next move, when MouseMove takes the cursor from the drag
// object.
void TCvnUltraTreeShow::StartDrag() {
    FDragObject = std::make_unique<TCvnUltraTreeShowDragSource>(this);
    setCursor(Qt::BlankCursor);
}

// Clears FPressed itself because MouseUp returns right after this call; a finished drag thus fires
// neither release events nor OnAfterSel.
void TCvnUltraTreeShow::EndDrag() {
    // Nothing in the program takes the drop; the drag only ends.
    FDragObject.reset();
    unsetCursor();
    FPressed = false;
    EndBand();
}

// The pointer position is stored and FPressed cleared before any event fires, so handlers can
// hit-test at the release point and find the press finished. OnAfterSel comes last, also after an
// action button click.
void TCvnUltraTreeShow::MouseUp(Qt::MouseButton button, const QPoint& p) {
    TCvnUltraTreeShowControl::MouseUp(button, p);
    if (!FPressed)
        return;
    FLastPointerPoint = p;
    if (FDragObject) {
        EndDrag();
        return;
    }
    FPressed = false;
    if (FolderMode())
        ReleaseFolder(button);
    else
        ReleaseArtist(button);
    Fire(OnAfterSel);
}

// FArea and FSelFile still describe what the press hit, not what lies under the pointer at
// release. A left release over an action button returns before the selection events.
void TCvnUltraTreeShow::ReleaseFolder(Qt::MouseButton button) {
    if (button == Qt::RightButton) {
        Fire(FArea == TCvnUltraTreeShowArea::mlaDirTitle ? OnDirTitleRightClick : OnRightClick);
    } else if (button == Qt::LeftButton) {
        if (FArea == TCvnUltraTreeShowArea::mlaDirActBtn) {
            Fire(OnDirActBtnClick);
            return;
        }
        if (FSelFile == nullptr) {
            EndBand();
            Invalidate();
            Fire(OnSelChange);
        }
        // After a press on empty space the handler receives a null node and must allow for it.
        if (OnNodeSelected)
            OnNodeSelected(this, FSelFile);
    }
}

// The artist mode counterpart of ReleaseFolder. Areas without a case of their own, songs and empty
// space among them, fire the general right-click event.
void TCvnUltraTreeShow::ReleaseArtist(Qt::MouseButton button) {
    if (button == Qt::RightButton) {
        switch (FArea) {
        case TCvnUltraTreeShowArea::mlaArtistTitle:
            Fire(OnArtistTitleRightClick);
            break;
        case TCvnUltraTreeShowArea::mlaAlbumTitle:
            Fire(OnAlbumTitleRightClick);
            break;
        case TCvnUltraTreeShowArea::mlaAlbumCover:
            Fire(OnAlbumCoverRightClick);
            break;
        default:
            Fire(OnRightClick);
        }
    } else if (button == Qt::LeftButton) {
        if (FArea == TCvnUltraTreeShowArea::mlaAbmActBtn) {
            Fire(OnAbmActBtnClick);
            return;
        }
        if (FSelSong == nullptr) {
            EndBand();
            Invalidate();
            Fire(OnSelChange);
        }
        if (OnSongSel)
            OnSongSel(this, FSelSong);
    }
}

// Offsets may run past either end here, since SetVisiblePosY clamps them. An arrow key moves one
// pixel, the single step set in UpdateScrollBar, and other keys go to the base class.
void TCvnUltraTreeShow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageUp:
        SetVisiblePosY(FVisiblePosY - GetLargeChange());
        break;
    case Qt::Key_PageDown:
        SetVisiblePosY(FVisiblePosY + GetLargeChange());
        break;
    case Qt::Key_Up:
        SetVisiblePosY(FVisiblePosY - GetSmallChange());
        break;
    case Qt::Key_Down:
        SetVisiblePosY(FVisiblePosY + GetSmallChange());
        break;
    default:
        TCvnUltraTreeShowControl::keyPressEvent(event);
    }
}
