/*
 * Keeps, lays out, scrolls and paints a tree of directories or artists, depending on the show
 * mode. Changes to either node list go through TopNodesChanged, since painting and layout work
 * from a cached list of the current mode's top nodes. Resize runs Layout to find the total height
 * and then fits the scroll bar to it; painting takes the nodes that meet the view at FVisiblePosY
 * and draws the selection over them. That offset and the scroll bar's value mirror each other, and
 * the selection holds plain node pointers, so a node must leave it before being freed.
 */
#include "ui/CvnUltraTreeShow.h"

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

TCvnUltraTreeShow::TCvnUltraTreeShow(QWidget* parent)
    : TCvnUltraTreeShowControl(parent), FScrollBar(new QScrollBar(Qt::Vertical, this)) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    FScrollBar->setFocusPolicy(Qt::NoFocus);
    FScrollBar->setRange(0, 0);
    // Both the user's dragging and SetScrollPosition arrive here, so the offset follows the bar
    // whatever moved it.
    QObject::connect(FScrollBar, &QScrollBar::valueChanged, this,
                     [this](int value) { ScrollBarChanged(value); });
}

TCvnUltraTreeShow::~TCvnUltraTreeShow() = default;

void TCvnUltraTreeShow::SetShowMode(TCvnUltraTreeShowMode mode) {
    FShowMode = mode;
    // The mode picks the list that TopNodes copies from, so the cached copy is out of date after
    // this.
    FRes.SetShowMode(mode);
    TopNodesChanged();
}

int TCvnUltraTreeShow::MaxVisiblePosY() const {
    // With a total of 1000 and a view of 300 the last offset is 700; content shorter than the view
    // gives 0, so it cannot scroll.
    return std::max(0, FTotalHeight - height());
}

void TCvnUltraTreeShow::SetVisiblePosY(int v) {
    FVisiblePosY = std::clamp(v, 0, MaxVisiblePosY());
    SetScrollPosition(FVisiblePosY);
}

void TCvnUltraTreeShow::SetScrollPosition(int position) {
    FScrollBar->setValue(position);
}

void TCvnUltraTreeShow::ScrollBarChanged(int position) {
    FVisiblePosY = position;
    // While Resize runs the offset is still taken over, but no repaint is asked for with the
    // layout half done.
    if (!FResizeLock)
        Invalidate();
}

int TCvnUltraTreeShow::GetSmallChange() const {
    return FScrollBar->singleStep();
}

int TCvnUltraTreeShow::GetLargeChange() const {
    return FScrollBar->pageStep();
}

const std::vector<TCvnUltraTreeShowObject*>& TCvnUltraTreeShow::TopNodes() const {
    // Rebuilt on first use after a change, so a run of inserts costs one copy. A caller must not
    // keep the returned reference across changes to the nodes.
    if (!FTopNodesValid) {
        FTopNodes.clear();
        if (FShowMode == TCvnUltraTreeShowMode::usmFolder)
            FTopNodes.assign(FDirs.InOrder().begin(), FDirs.InOrder().end());
        else
            FTopNodes.assign(FArtists.InOrder().begin(), FArtists.InOrder().end());
        FTopNodesValid = true;
    }
    return FTopNodes;
}

std::vector<TCvnUltraTreeShowObject*> TCvnUltraTreeShow::VisibleTopNodes() const {
    const std::vector<TCvnUltraTreeShowObject*>& nodes = TopNodes();
    std::vector<TCvnUltraTreeShowObject*> visible;
    const int bottom = FVisiblePosY + height();
    // Nodes lie one below another, so the walk can stop at the first one starting at or below the
    // bottom edge. With offset 500 and height 300, a node whose top is 800 is already out of view.
    for (size_t i = ui::FirstNodeBelow(nodes, FVisiblePosY); i < nodes.size() && nodes[i]->Top() < bottom;
         ++i) {
        if (nodes[i]->IsVisible())
            visible.push_back(nodes[i]);
    }
    return visible;
}

TCvnUltraTreeShowDirectory* TCvnUltraTreeShow::TopShowDir() const {
    if (FShowMode != TCvnUltraTreeShowMode::usmFolder)
        return nullptr;
    const std::vector<TCvnUltraTreeShowObject*> visible = VisibleTopNodes();
    // The cast holds because folder mode fills the list from FDirs alone.
    return visible.empty() ? nullptr : static_cast<TCvnUltraTreeShowDirectory*>(visible.front());
}

TCvnUltraTreeShowArtist* TCvnUltraTreeShow::TopShowArtist() const {
    if (FShowMode != TCvnUltraTreeShowMode::usmArtist)
        return nullptr;
    const std::vector<TCvnUltraTreeShowObject*> visible = VisibleTopNodes();
    return visible.empty() ? nullptr : static_cast<TCvnUltraTreeShowArtist*>(visible.front());
}

TCvnUltraTreeShowArtist* TCvnUltraTreeShow::NewArtist() {
    // FArtists owns the node from here on; it gets its place in the order through one of the link
    // methods.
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
    TopNodesChanged();
}

void TCvnUltraTreeShow::LinkArtistBefore(TCvnUltraTreeShowArtist* anchor, TCvnUltraTreeShowArtist* node) {
    FArtists.LinkBefore(anchor, node);
    TopNodesChanged();
}

void TCvnUltraTreeShow::UnlinkArtist(TCvnUltraTreeShowArtist* node) {
    // Changes the order without the clean-up of DeleteArtist: the albums and FSelArtist are left
    // alone.
    FArtists.Unlink(node);
    TopNodesChanged();
}

void TCvnUltraTreeShow::ReleaseArtist(TCvnUltraTreeShowArtist* node) {
    // Shared by DeleteArtist and ClearNodes, and must run while the node is still alive: it
    // empties the albums and drops the pointer that would otherwise dangle.
    node->ClearAlbums();
    if (FSelArtist == node)
        FSelArtist = nullptr;
}

void TCvnUltraTreeShow::DeleteArtist(TCvnUltraTreeShowArtist* node) {
    ReleaseArtist(node);
    FArtists.Delete(node);
    TopNodesChanged();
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
    TopNodesChanged();
}

void TCvnUltraTreeShow::LinkDirBefore(TCvnUltraTreeShowDirectory* anchor, TCvnUltraTreeShowDirectory* node) {
    FDirs.LinkBefore(anchor, node);
    TopNodesChanged();
}

void TCvnUltraTreeShow::UnlinkDir(TCvnUltraTreeShowDirectory* node) {
    FDirs.Unlink(node);
    TopNodesChanged();
}

void TCvnUltraTreeShow::DeleteDir(TCvnUltraTreeShowDirectory* node) {
    // The files go while their directory still exists, and FSelDir is reset before Delete ends the
    // node's life.
    node->ClearFiles();
    ForgetDir(node);
    FDirs.Delete(node);
    TopNodesChanged();
}

void TCvnUltraTreeShow::ClearNodes() {
    // Emptying the selection first spares every freed node a search of it.
    ClearSelection();
    // Empties the list of the current mode; nodes of the other mode stay, so the mode must not be
    // switched before the nodes meant are cleared.
    if (FShowMode == TCvnUltraTreeShowMode::usmFolder) {
        FDirs.Clear([this](TCvnUltraTreeShowDirectory* dir) {
            dir->ClearFiles();
            ForgetDir(dir);
        });
    } else {
        FArtists.Clear([this](TCvnUltraTreeShowArtist* artist) { ReleaseArtist(artist); });
    }
    TopNodesChanged();
    // A zero height also makes the next Layout compute a ratio of 0, so new content starts at the
    // top.
    FTotalHeight = 0;
    FVisiblePosX = 0;
    FVisiblePosY = 0;
    SetScrollPosition(0);
}

void TCvnUltraTreeShow::SetSelFile(TCvnUltraTreeShowFile* node) {
    // Adds to the selection rather than replacing it; call ClearSelection first for a single
    // choice. Null resets the current file but leaves the selected set as it is. The event comes
    // last, so a handler sees the new state.
    FSelFile = node;
    if (node != nullptr)
        FFileSel.Add(node->FileId(), node);
    if (OnAfterSel)
        OnAfterSel(this);
}

void TCvnUltraTreeShow::SetSelSong(TCvnUltraTreeShowSong* node) {
    // Works as SetSelFile does, and then reports the song through OnSongSel, with null as well.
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
    // Takes out the entry alone; FSelFile and FSelSong may still point to its node.
    CurrentSelection().Delete(index);
}

void TCvnUltraTreeShow::ClearSelection() {
    // Resets the set and the current nodes of this mode together, without raising OnAfterSel or
    // OnSongSel.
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

void TCvnUltraTreeShow::ForgetFile(const TCvnUltraTreeShowFile* node) {
    // Both the current pointer and the set may hold the node, so each is dealt with.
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

void TCvnUltraTreeShow::Layout() {
    // Remembers the place as a share of the old height, which must be read before the total is
    // reset. An offset of 250 in 1000 gives 0.25, so a new total of 2000 puts the view at 500.
    const float ratio =
        FTotalHeight > 0 ? static_cast<float>(FVisiblePosY) / static_cast<float>(FTotalHeight) : 0.0F;
    FCacheUnitHeight = height() >= MaxCacheUnitHeight ? MaxCacheUnitHeight : height();
    FTotalHeight = 0;
    FFileSel.PositionsChanged();
    FSongSel.PositionsChanged();
    for (TCvnUltraTreeShowObject* node : TopNodes()) {
        // A node's height is read after its own layout, which may change it.
        node->Layout();
        FTotalHeight += node->Height();
    }
    // The bar takes the new offset when the resize handling sets its range;
    // moving it now, inside the old range, would clip the offset to that.
    if (ratio != 0.0F)
        FVisiblePosY =
            std::clamp(static_cast<int>(std::trunc(double(ratio) * FTotalHeight)), 0, MaxVisiblePosY());
}

void TCvnUltraTreeShow::Resize() {
    // The order matters: Layout finds the total height that UpdateScrollBar needs for its range,
    // and the lock stays on until both are done.
    FResizeLock = true;
    FScrollBar->setGeometry(width() - ScrollBarWidth, 0, ScrollBarWidth, height());
    FClientAreaLeft = 0;
    FClientAreaTop = 0;
    FClientAreaWidth = width() - ScrollBarWidth;
    FClientAreaHeight = height();
    Layout();
    UpdateScrollBar();
    FResizeLock = false;
}

void TCvnUltraTreeShow::UpdateScrollBar() {
    const bool scrolls = height() < FTotalHeight;
    {
        // The offset is set below as one step; a clamp by the range on the way
        // must not reach the offset through the change notification.
        const QSignalBlocker blocker(FScrollBar);
        // A view of 300 over a total of 1000 gives a range of 0 to 700 and a page step of 240.
        // Content that fits gives an empty range.
        FScrollBar->setRange(0, scrolls ? FTotalHeight - height() : 0);
        FScrollBar->setValue(scrolls ? FVisiblePosY : 0);
        FScrollBar->setSingleStep(1);
        FScrollBar->setPageStep(scrolls ? ui::RoundHalfEven(height() * 0.8) : 1);
    }
    // Signals were blocked, so the offset is read back by hand, after the bar has clipped it to
    // the new range.
    FVisiblePosY = FScrollBar->value();
}

void TCvnUltraTreeShow::wheelEvent(QWheelEvent* event) {
    // Collects small movements until they make a notch: three deltas of 50 give 150, which scrolls
    // one step and keeps 30 for the next event.
    FWheelDelta += event->angleDelta().y();
    for (; FWheelDelta >= WheelNotch; FWheelDelta -= WheelNotch)
        SetVisiblePosY(std::max(FVisiblePosY - WheelStep, 0));
    // When the content is shorter than the view this limit is negative, and SetVisiblePosY brings
    // it back to 0.
    for (; FWheelDelta <= -WheelNotch; FWheelDelta += WheelNotch)
        SetVisiblePosY(std::min(FVisiblePosY + WheelStep, FTotalHeight - height()));
    event->accept();
}

void TCvnUltraTreeShow::PaintBuffer() {
    TCvnUltraTreeShowControl::PaintBuffer();
    // FPainting stops a paint that is started from within a paint.
    if (!FShowing || FPainting)
        return;
    FPainting = true;
    // Resets the flag on leaving the scope, also when painting a node throws.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{FPainting};
    // The selection is drawn second so that it lies over the plain nodes.
    PaintNodes();
    PaintSelection();
}

void TCvnUltraTreeShow::PaintNodes() {
    if (FVisiblePosY < 0)
        return;
    // Nodes shorter than the view leave part of the buffer uncovered, which would otherwise keep
    // old pixels.
    if (FTotalHeight < 1 || FTotalHeight < height())
        Buffer().Clear(EmptyColor);
    if (FTotalHeight < 1)
        return;
    for (TCvnUltraTreeShowObject* node : VisibleTopNodes())
        node->Paint();
}

void TCvnUltraTreeShow::PaintSelection() {
    // Only nodes in view are painted: the others would be clipped whole, and a
    // large selection must not make every paint walk it through painting.
    CurrentSelection().ForEach([](TCvnUltraTreeShowObject* node) {
        if (node->IsVisible())
            node->PaintFocused();
    });
}
