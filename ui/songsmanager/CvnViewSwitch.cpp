/*
 * Turns a tree selection into a browser view and a scroll position. TreeLibChange is the way in:
 * SwitchShowType rebuilds the browser when the node belongs to another view, then BringIntoView
 * finds the node's item there, so the order of the two matters. FCurrentShowType remembers the
 * type of the last rebuild and decides whether another is needed. The manager holds the pointers
 * to the My Habits folders, which are cleared at each rebuild and set again only for that view. A
 * callback left with the manager repeats the scroll when a folders view finishes loading later.
 */
#include "ui/songsmanager/CvnViewSwitch.h"

#include "library/catalogue/CvnLocalManager.h"
#include "library/records/LibraryRecords.h"
#include "platform/LegacyText.h"
#include "ui/songsmanager/CvnSongsManager.h"
#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"
#include "ui/browser/LibraryTree.h"

namespace {

using ShowType = TCvnCatalogShowType;

// The view a show type is shown in: every My Habits list is the one My Habits view.
ShowType ViewOf(ShowType type) {
    // For example, mstTopHitsSongs gives mstMyHabits, while mstPlaylists stays as it is.
    return IsMyHabitsShowType(type) ? ShowType::mstMyHabits : type;
}

// Pauses the workers and shows the busy cursor until the scope ends.
class SwitchScope {
public:
    SwitchScope(TCvnSongsManager& manager, const std::function<void(bool)>& busy)
        : FManager(manager), FBusy(busy) {
        FManager.PauseAllThreads();
        if (FBusy)
            FBusy(true);
    }
    // Undoes the constructor's steps in reverse order, also when an exception leaves the scope, so
    // the workers resume only after the busy state has ended.
    ~SwitchScope() {
        if (FBusy)
            FBusy(false);
        FManager.ResumeAllThreads();
    }
    // A copy would end the busy state and resume the workers a second time.
    SwitchScope(const SwitchScope&) = delete;
    SwitchScope& operator=(const SwitchScope&) = delete;

private:
    TCvnSongsManager& FManager;
    // A reference, not a copy: the function passed in must outlive the scope, as the member OnBusy
    // does.
    const std::function<void(bool)>& FBusy;
};

// The captions of the My Habits view's four folders.
constexpr const char* kMyFavoriteSongs = "My Favorite Songs";
constexpr const char* kRecentlyPlayedSongs = "Recently Played Songs";
constexpr const char* kTopHitsSongs = "Top Hits Songs";
constexpr const char* kTopHitsArtists = "Top Hits Artists";

} // namespace

// The callback captures this object, so it must not stay with a manager that lives longer. It is
// cleared only if this object installed it.
TCvnViewSwitch::~TCvnViewSwitch() {
    if (FAwaitsFolders)
        FManager.OnAwaitedFoldersShown = nullptr;
}

// Only direct children count; a node two levels below the root is not matched.
bool TCvnViewSwitch::IsChildOf(const TTreeNode* node, const TTreeNode* root) const {
    return node != nullptr && root != nullptr && FManager.TreeLib()->Parent(node) == root;
}

TCvnCatalogShowType TCvnViewSwitch::ShowTypeOfNode(const TTreeNode* node) const {
    // This test must come first: a null node would equal a root that is itself null and be taken
    // for My Folders.
    if (node == nullptr)
        return ShowType::mstNone;
    if (IsRootOrChildOf(node, FManager.MyFoldersNode()))
        return ShowType::mstMyFolders;
    if (IsRootOrChildOf(node, FManager.MyArtistsNode()))
        return ShowType::mstMyArtists;
    if (node == FManager.MyFavoriteSongsNode() || node == FManager.MyHabitsNode())
        return ShowType::mstMyFavoriteSongs;
    if (node == FManager.RecentlyPlayedNode())
        return ShowType::mstRecentlyPlayed;
    if (node == FManager.TopHitsSongsNode())
        return ShowType::mstTopHitsSongs;
    if (node == FManager.TopHitsArtistsNode())
        return ShowType::mstTopHitsArtists;
    if (IsRootOrChildOf(node, FManager.PlaylistsNode()))
        return ShowType::mstPlaylists;
    return ShowType::mstNone;
}

void TCvnViewSwitch::TreeLibChange(TTreeNode* node) {
    // GotoShow is on while the program moves the tree itself, as in CollapseOtherRoots; such
    // changes must not start another switch.
    if (!FStartupDone || node == nullptr || FManager.GotoShow())
        return;
    const SwitchScope scope(FManager, OnBusy);
    // The old selection goes before the switch can replace the items it refers to; BringIntoView
    // then sets the new one.
    FManager.MediaBrowser()->ClearSelection();
    SwitchShowType(node);
    BringIntoView(node);
    if (OnNodeHint)
        OnNodeHint(NodeHint(node));
}

void TCvnViewSwitch::SwitchShowType(TTreeNode* node) {
    if (node == nullptr)
        return;
    const ShowType type = ShowTypeOfNode(node);
    // Moving from mstTopHitsSongs to mstRecentlyPlayed stops here, because both lie in the My
    // Habits view; FCurrentShowType then keeps the type that view was entered with. The rebuild
    // still runs if the view's folders have been freed.
    if ((type == FCurrentShowType || (IsMyHabitsShowType(type) && IsMyHabitsShowType(FCurrentShowType))) &&
        !MyHabitsFoldersFreed(type))
        return;
    FManager.DetachTreeNodes();
    FManager.SetShowType(type);
    FCurrentShowType = type;
    if (OnViewMenusDisabled)
        OnViewMenusDisabled();
    const ShowType view = ViewOf(type);
    CollapseOtherRoots(view);
    // Must precede the rebuild, which stores the new pointers. For other views the pointers stay
    // null, so none is left to a freed folder.
    ForgetMyHabitsFolders();
    if (view == ShowType::mstMyHabits)
        RebuildMyHabitsFolders();
    if (OnViewEntered)
        OnViewEntered(view);
    // A folders view still loading shows once ready, with the node selected then.
    if (!FAwaitsFolders) {
        // Installed at the first switch only. Later switches can share the callback, since it
        // reads the tree's selection when it runs and not when it is set.
        FAwaitsFolders = true;
        FManager.OnAwaitedFoldersShown = [this] { BringSelectedIntoView(); };
    }
    FManager.RefreshMediaBrowser();
}

// Clearing the library frees the browser's nodes under the view it shows; the
// My Habits view then has to make its four folders again.
bool TCvnViewSwitch::MyHabitsFoldersFreed(TCvnCatalogShowType type) const {
    // One pointer stands for all four, as they are set and cleared together.
    return IsMyHabitsShowType(type) && FManager.MyFavoriteSongsUSDir() == nullptr;
}

// The tree keeps only the current view's root open; the program's own moves
// of the tree are not selections of the user.
void TCvnViewSwitch::CollapseOtherRoots(TCvnCatalogShowType view) {
    LibraryTree& tree = *FManager.TreeLib();
    // Held until the function returns, so that a selection change raised by a collapse is dropped
    // in TreeLibChange.
    const FlagScope quiet = FManager.HoldGotoShow();
    // The table holds views, not list types, so the caller passes the result of ViewOf:
    // mstTopHitsSongs would match no row and collapse the My Habits root too.
    const std::pair<TTreeNode*, ShowType> roots[] = {{FManager.MyFoldersNode(), ShowType::mstMyFolders},
                                                     {FManager.MyArtistsNode(), ShowType::mstMyArtists},
                                                     {FManager.MyHabitsNode(), ShowType::mstMyHabits},
                                                     {FManager.PlaylistsNode(), ShowType::mstPlaylists}};
    for (const auto& [root, rootView] : roots)
        if (root != nullptr && rootView != view)
            tree.Collapse(root);
}

// The browser frees the four folders with the My Habits view.
void TCvnViewSwitch::ForgetMyHabitsFolders() {
    FManager.SetMyFavoriteSongsUSDir(nullptr);
    FManager.SetRecentlyPlayedUSDir(nullptr);
    FManager.SetTopHitsSongsUSDir(nullptr);
    FManager.SetTopHitsArtistsUSDir(nullptr);
}

void TCvnViewSwitch::RebuildMyHabitsFolders() {
    TCvnUltraTreeShow& browser = *FManager.MediaBrowser();
    // The nodes of the view left behind go first, whichever mode it had.
    FManager.LeaveBrowserView();
    browser.SetShowMode(TCvnUltraTreeShowMode::usmFolder);
    // Each folder is inserted after the one made before it, which fixes their order in the view.
    TCvnUltraTreeShowDirectory* favorites = browser.InsertDirAfter(nullptr, kMyFavoriteSongs);
    TCvnUltraTreeShowDirectory* recent = browser.InsertDirAfter(favorites, kRecentlyPlayedSongs);
    TCvnUltraTreeShowDirectory* topSongs = browser.InsertDirAfter(recent, kTopHitsSongs);
    TCvnUltraTreeShowDirectory* topArtists = browser.InsertDirAfter(topSongs, kTopHitsArtists);
    // MyHabitsFolderOf reads these pointers back to find the folder to scroll to, and
    // MyHabitsFoldersFreed tests the first.
    FManager.SetMyFavoriteSongsUSDir(favorites);
    FManager.SetRecentlyPlayedUSDir(recent);
    FManager.SetTopHitsSongsUSDir(topSongs);
    FManager.SetTopHitsArtistsUSDir(topArtists);
}

// Gives null for types of other views and while the folders are not made, so callers must test the
// result.
TCvnUltraTreeShowDirectory* TCvnViewSwitch::MyHabitsFolderOf(TCvnCatalogShowType type) const {
    switch (type) {
    case ShowType::mstMyHabits:
    case ShowType::mstMyFavoriteSongs:
        return FManager.MyFavoriteSongsUSDir();
    case ShowType::mstRecentlyPlayed:
        return FManager.RecentlyPlayedUSDir();
    case ShowType::mstTopHitsSongs:
        return FManager.TopHitsSongsUSDir();
    case ShowType::mstTopHitsArtists:
        return FManager.TopHitsArtistsUSDir();
    default:
        return nullptr;
    }
}

void TCvnViewSwitch::BringIntoView(TTreeNode* node) {
    TCvnUltraTreeShow& browser = *FManager.MediaBrowser();
    const ShowType type = ShowTypeOfNode(node);
    switch (type) {
    case ShowType::mstMyFolders:
        // Null when the browser has no item for the node, as can happen while the folders load.
        // Nothing is checked or scrolled then; BringSelectedIntoView tries again once they are
        // shown.
        if (TCvnUltraTreeShowDirectory* dir = FManager.BrowserFolderOf(node)) {
            if (OnViewChecked)
                OnViewChecked(type);
            ScrollToFolder(dir);
        }
        break;
    case ShowType::mstMyArtists:
        if (TCvnUltraTreeShowArtist* artist = FManager.BrowserArtistOf(node)) {
            if (OnViewChecked)
                OnViewChecked(type);
            browser.SetSelArtist(artist);
            browser.SetVisiblePosY(artist->Top());
        }
        break;
    case ShowType::mstPlaylists: {
        const auto& folders = FManager.PlaylistsUSDir();
        // The Playlists root has no single folder of its own to show, so it leads to the first
        // playlist folder, or to none if the list is empty.
        TCvnUltraTreeShowDirectory* dir = node == FManager.PlaylistsNode()
                                              ? (folders.empty() ? nullptr : folders.front())
                                              : FManager.BrowserFolderOf(node);
        if (dir != nullptr) {
            ScrollToFolder(dir);
        } else {
            // Without a folder to show, the selection is cleared and the view goes back to its
            // top.
            browser.SetSelDir(nullptr);
            browser.SetVisiblePosY(0);
        }
        break;
    }
    case ShowType::mstMyFavoriteSongs:
    case ShowType::mstRecentlyPlayed:
    case ShowType::mstTopHitsSongs:
    case ShowType::mstTopHitsArtists:
        if (OnViewChecked)
            OnViewChecked(ShowType::mstMyHabits);
        // The check mark above is set even when this folder is missing; only the scroll depends on
        // it.
        if (TCvnUltraTreeShowDirectory* dir = MyHabitsFolderOf(type))
            ScrollToFolder(dir);
        break;
    default:
        break;
    }
    browser.Invalidate();
}

void TCvnViewSwitch::BringSelectedIntoView() {
    // The node selected last is the tree's current one.
    const LibraryTree& tree = *FManager.TreeLib();
    // With nothing selected the view stays where it is.
    if (tree.SelectedCount() > 0)
        BringIntoView(tree.Selected(tree.SelectedCount() - 1));
}

// dir must not be null, since its top position is read here; the callers test it first.
void TCvnViewSwitch::ScrollToFolder(TCvnUltraTreeShowDirectory* dir) {
    TCvnUltraTreeShow& browser = *FManager.MediaBrowser();
    browser.SetSelDir(dir);
    browser.SetVisiblePosY(dir->Top());
}

std::string TCvnViewSwitch::NodeHint(const TTreeNode* node) const {
    // The hint needs both the matching view and a direct child of its root, because the artist's
    // name is taken from an item in the browser.
    if (FCurrentShowType == ShowType::mstMyArtists && IsChildOf(node, FManager.MyArtistsNode())) {
        if (const TCvnUltraTreeShowArtist* artist = FManager.BrowserArtistOf(node))
            return DisplayName(artist->ArtistName());
    }
    if (FCurrentShowType == ShowType::mstMyFolders && IsChildOf(node, FManager.MyFoldersNode()) &&
        FManager.LocalMan() != nullptr) {
        TCvnDirectoryDetail dir;
        // The node's id serves as the directory id here; if the library has no such record, the
        // hint stays empty.
        if (FManager.LocalMan()->GetDirDetail(node->Data().Id, dir))
            return platform::LegacyToUtf8(dir.Directory());
    }
    // TreeLibChange passes the empty text on too, so a node without a hint replaces the one before
    // it.
    return {};
}
