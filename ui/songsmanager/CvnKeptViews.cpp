#include "ui/songsmanager/CvnKeptViews.h"

#include "library/catalogue/CvnLocalManager.h"
#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"
#include "ui/browser/NodeList.h"
#include "ui/songsmanager/CvnSongsManager.h"
#include "ui/songsmanager/FolderRuns.h"

#include <algorithm>
#include <cstddef>

namespace {

// What one part of each kind costs against reading a list entry (the songs
// manager's part size): parts short enough for the window to answer between
// them on a large library.
constexpr int FolderCost = 4;
constexpr int FileCost = 2;
constexpr int DateCost = 10;

int PartOf(int entries, int cost) {
    return entries / cost + 1;
}

TCvnUltraTreeShowMode BrowserModeOf(TCvnCatalogShowType view) {
    return view == TCvnCatalogShowType::mstMyArtists ? TCvnUltraTreeShowMode::usmArtist
                                                     : TCvnUltraTreeShowMode::usmFolder;
}

} // namespace

// The folders view while it is built aside, part by part: the library's
// folders by id, its folder nodes (made for the browser, owned here until the
// browser keeps them), each folder by its id and bound to its tree node under
// a number of its own, and how far the folders, the files and the folders'
// dates have got.
struct TCvnKeptViews::FoldersAside {
    ViewStamp stamp;
    TreeBindings bindings;
    std::vector<FolderRun> runs;
    std::unordered_map<int32_t, const FolderRun*> runOfDir;
    ui::NodeList<TCvnUltraTreeShowDirectory> dirs;
    TCvnUltraTreeShowDirectory* lastDir = nullptr;
    std::unordered_map<int32_t, TCvnUltraTreeShowDirectory*> byId;
    int nextChild = 0;
    int nextEntry = 0;
    std::size_t nextDir = 0;
};

TCvnKeptViews::TCvnKeptViews(TCvnSongsManager& manager) : FManager(manager) {}

TCvnKeptViews::~TCvnKeptViews() = default;

// ---- Links between the tree and the browser -----------------------------------

void TCvnKeptViews::Bind(TTreeNode* treeNode, TCvnUltraTreeShowDirectory* dir) {
    treeNode->Data().Bind(FBound.view, dir);
    FBound.dirs[dir] = treeNode;
}

void TCvnKeptViews::Bind(TTreeNode* treeNode, TCvnUltraTreeShowArtist* artist) {
    treeNode->Data().Bind(FBound.view, artist);
    FBound.artists[artist] = treeNode;
}

TTreeNode* TCvnKeptViews::TreeNodeOf(const TCvnUltraTreeShowDirectory* dir) const {
    const auto it = FBound.dirs.find(dir);
    return it == FBound.dirs.end() ? nullptr : it->second;
}

TTreeNode* TCvnKeptViews::TreeNodeOf(const TCvnUltraTreeShowArtist* artist) const {
    const auto it = FBound.artists.find(artist);
    return it == FBound.artists.end() ? nullptr : it->second;
}

void TCvnKeptViews::Detach() {
    // Only the folders and artists views are shown again without a build.
    if (FShownView.view != TCvnCatalogShowType::mstNone && !FBound.Empty())
        FUnbound = std::move(FBound);
    // Under a new number no tree node hands out a browser node any more.
    FBound = FreshBindings();
}

TCvnKeptViews::TreeBindings TCvnKeptViews::FreshBindings() {
    TreeBindings bindings;
    bindings.view = ++FViewBuilds;
    return bindings;
}

void TCvnKeptViews::ForgetTreeBindings() {
    FBound = FreshBindings();
    FUnbound = {};
    FKeptFoldersBindings = {};
    FKeptArtistsBindings = {};
}

// ---- Keeping the folders and artists views between switches ---------------------

TCvnKeptViews::ViewStamp TCvnKeptViews::StampOf(TCvnCatalogShowType view) const {
    TCvnLocalManager& library = *FManager.LocalMan();
    const uint64_t revision =
        view == TCvnCatalogShowType::mstMyFolders ? library.FoldersRevision() : library.ArtistsRevision();
    return {view, revision, FManager.LibraryGeneration(), FManager.FileShowSorted()};
}

TCvnKeptViews::ViewStamp& TCvnKeptViews::KeptStampOf(TCvnCatalogShowType view) {
    return view == TCvnCatalogShowType::mstMyFolders ? FKeptFolders : FKeptArtists;
}

TCvnKeptViews::TreeBindings& TCvnKeptViews::KeptBindingsOf(TCvnCatalogShowType view) {
    return view == TCvnCatalogShowType::mstMyFolders ? FKeptFoldersBindings : FKeptArtistsBindings;
}

void TCvnKeptViews::DropKeptView(TCvnCatalogShowType view) {
    FManager.MediaBrowser()->DropKeptNodes(BrowserModeOf(view));
    KeptStampOf(view) = {};
    KeptBindingsOf(view) = {};
}

void TCvnKeptViews::ForgetViews() {
    FUnbound = {};
    FShownView = {};
    for (const TCvnCatalogShowType view :
         {TCvnCatalogShowType::mstMyFolders, TCvnCatalogShowType::mstMyArtists})
        DropKeptView(view);
}

// Only a view that still shows the library as it is now is worth keeping.
bool TCvnKeptViews::CanKeepShownView() const {
    if (FShownView.view != TCvnCatalogShowType::mstMyFolders &&
        FShownView.view != TCvnCatalogShowType::mstMyArtists)
        return false;
    return FShownView == StampOf(FShownView.view);
}

void TCvnKeptViews::RestampShown() {
    if (FShownView.view != TCvnCatalogShowType::mstNone)
        FShownView = StampOf(FShownView.view);
}

// A build would queue the album's cover again, so a cover for the kept
// artists view must not miss it.
TCvnUltraTreeShowArtist* TCvnKeptViews::KeptTopArtist() const {
    if (FKeptArtists.view == TCvnCatalogShowType::mstNone)
        return nullptr;
    return FManager.MediaBrowser()->KeptTopArtist();
}

void TCvnKeptViews::KeepOrFreeShown() {
    TCvnUltraTreeShow& browser = *FManager.MediaBrowser();
    if (CanKeepShownView()) {
        browser.KeepNodes();
        KeptStampOf(FShownView.view) = FShownView;
        KeptBindingsOf(FShownView.view) = std::move(FUnbound);
    } else {
        browser.ClearNodes();
    }
    FUnbound = {};
    FShownView = {};
}

// The kept nodes come back as a fresh build leaves them: at the top, nothing selected.
bool TCvnKeptViews::ReuseBuiltView(TCvnCatalogShowType view) {
    const ViewStamp now = StampOf(view);
    if (FShownView == now) {
        if (FBound.Empty())
            BindAgain(FUnbound);
        return true;
    }
    ViewStamp& kept = KeptStampOf(view);
    if (kept != now) {
        // Out of date for good: revisions only rise.
        DropKeptView(view);
        return false;
    }
    kept = {};
    TreeBindings bindings = std::move(KeptBindingsOf(view));
    KeptBindingsOf(view) = {};
    FManager.LeaveBrowserView();
    TCvnUltraTreeShow& browser = *FManager.MediaBrowser();
    browser.SetShowMode(BrowserModeOf(view));
    if (!browser.RestoreKeptNodes())
        return false;
    FShownView = now;
    BindAgain(bindings);
    browser.Invalidate();
    return true;
}

// The shown view's nodes bound again to the tree nodes they were bound to,
// all at once by showing their number again; a view that never had its pairs
// finds them by id.
void TCvnKeptViews::BindAgain(TreeBindings& bindings) {
    if (bindings.Empty()) {
        LinkTreeNodesToView(FShownView.view);
        return;
    }
    FBound = std::move(bindings);
    bindings = {};
}

// Binds every tree child of the view's root to the browser node of its id.
void TCvnKeptViews::LinkTreeNodesToView(TCvnCatalogShowType view) {
    const bool folders = view == TCvnCatalogShowType::mstMyFolders;
    TTreeNode* root = folders ? FManager.MyFoldersNode() : FManager.MyArtistsNode();
    const std::unordered_map<int32_t, TTreeNode*> byId = ChildrenById(*FManager.TreeLib(), root);
    const auto treeNodeOf = [&byId](int32_t id) {
        const auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second;
    };
    const TCvnUltraTreeShow& browser = *FManager.MediaBrowser();
    if (folders) {
        for (TCvnUltraTreeShowDirectory* dir = browser.TopDir(); dir != nullptr; dir = dir->Next())
            if (TTreeNode* node = treeNodeOf(dir->DirId()))
                Bind(node, dir);
    } else {
        for (TCvnUltraTreeShowArtist* artist = browser.TopArtist(); artist != nullptr;
             artist = artist->Next())
            if (TTreeNode* node = treeNodeOf(artist->ArtistId()))
                Bind(node, artist);
    }
}

// ---- The folders view built aside -------------------------------------------------

// Worth building only while the library is as it was at the start and no
// folders view is shown or kept.
bool TCvnKeptViews::FoldersAsideWanted(const ViewStamp& stamp) const {
    return FManager.MediaBrowser() != nullptr && FManager.TreeLib() != nullptr &&
           StampOf(TCvnCatalogShowType::mstMyFolders) == stamp &&
           FShownView.view != TCvnCatalogShowType::mstMyFolders &&
           FKeptFolders.view == TCvnCatalogShowType::mstNone;
}

void TCvnKeptViews::BeginFoldersViewAside() {
    BeginFoldersViewAside(FolderRunsOf(*FManager.LocalMan()));
}

void TCvnKeptViews::BeginFoldersViewAside(std::vector<FolderRun> runs) {
    FFoldersAside.reset();
    if (FManager.MediaBrowser() == nullptr)
        return;
    const ViewStamp stamp = StampOf(TCvnCatalogShowType::mstMyFolders);
    if (FKeptFolders.view != TCvnCatalogShowType::mstNone && FKeptFolders != stamp)
        DropKeptView(TCvnCatalogShowType::mstMyFolders);
    if (!FoldersAsideWanted(stamp))
        return;
    auto aside = std::make_unique<FoldersAside>();
    aside->stamp = stamp;
    aside->bindings = FreshBindings();
    aside->runs = std::move(runs);
    for (const FolderRun& run : aside->runs)
        aside->runOfDir.emplace(run.dirId, &run);
    FFoldersAside = std::move(aside);
}

void TCvnKeptViews::AbandonFoldersAside() {
    FFoldersAside.reset();
}

// Folder nodes for the next count children of My Folders that are folders
// of the library, in the tree's order.
void TCvnKeptViews::MakeFoldersAside(FoldersAside& aside, int count) {
    const LibraryTree& tree = *FManager.TreeLib();
    TTreeNode* root = FManager.MyFoldersNode();
    const int last = aside.nextChild + std::min(count, tree.ChildCount(root) - aside.nextChild);
    for (; aside.nextChild < last; ++aside.nextChild) {
        TTreeNode* node = tree.Child(root, aside.nextChild);
        const auto it = aside.runOfDir.find(node->Data().Id);
        if (it == aside.runOfDir.end())
            continue;
        const FolderRun& run = *it->second;
        TCvnUltraTreeShowDirectory* dir = aside.dirs.Adopt(
            std::make_unique<TCvnUltraTreeShowDirectory>(FManager.MediaBrowser(), run.title));
        aside.dirs.LinkAfter(aside.lastDir, dir);
        aside.lastDir = dir;
        dir->SetDirId(run.dirId);
        FManager.MarkIfShared(dir, run.directory);
        aside.byId.emplace(run.dirId, dir);
        // Unseen until the view is shown under this number.
        node->Data().Bind(aside.bindings.view, dir);
        aside.bindings.dirs.emplace(dir, node);
    }
}

bool TCvnKeptViews::ContinueFoldersViewAside() {
    if (!FFoldersAside)
        return false;
    FoldersAside& aside = *FFoldersAside;
    if (!FoldersAsideWanted(aside.stamp)) {
        FFoldersAside.reset();
        return false;
    }
    const int part = FManager.LoadPartSize();
    if (aside.nextChild < FManager.TreeLib()->ChildCount(FManager.MyFoldersNode())) {
        MakeFoldersAside(aside, PartOf(part, FolderCost));
        return true;
    }
    if (!aside.runs.empty()) {
        // The folder nodes are made: the folders read for them are no longer needed.
        aside.runOfDir = {};
        aside.runs = {};
    }
    const int entries = FManager.LocalMan()->FolderFilesListCount();
    if (aside.nextEntry < entries) {
        const int last = aside.nextEntry + std::min(PartOf(part, FileCost), entries - aside.nextEntry);
        FManager.AddFolderFiles(aside.byId, aside.nextEntry, last);
        aside.nextEntry = last;
        return true;
    }
    const std::vector<TCvnUltraTreeShowDirectory*>& dirs = aside.dirs.InOrder();
    if (aside.nextDir < dirs.size()) {
        const std::size_t last =
            std::min(dirs.size(), aside.nextDir + static_cast<std::size_t>(PartOf(part, DateCost)));
        for (; aside.nextDir < last; ++aside.nextDir)
            FManager.UpdateFolderNode(dirs[aside.nextDir]);
        return true;
    }
    FManager.MediaBrowser()->KeepDirsBuiltAside(aside.dirs);
    FKeptFolders = aside.stamp;
    FKeptFoldersBindings = std::move(aside.bindings);
    FFoldersAside.reset();
    return false;
}
