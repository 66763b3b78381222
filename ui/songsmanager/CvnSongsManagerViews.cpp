/*
 * Builds and refreshes what the library browser shows and ties it to the nodes of the library
 * tree. RefreshMediaBrowser picks the work by FShowType; the folders and artists builders leave
 * the old view, set the show mode, bring the tree's children up to date by id, add browser nodes
 * in tree order and bind the two through FKeptViews. The folders view can also be loaded in parts,
 * first its tree and then a view built aside. FGotoShow is shared by these paths: while it is set,
 * refreshing and detaching do nothing. The Find methods search the shown view alone and answer
 * null when another is shown.
 */
#include "ui/songsmanager/CvnSongsManager.h"

#include "ui/songsmanager/CvnGUILoadThread.h"
#include "ui/songsmanager/CvnKeptViews.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/lists/CvnMyHabitsManager.h"
#include "library/lists/CvnPlaylistManager.h"
#include "library/handoffs/CvnShareMan.h"
#include "library/center/CvnSongGetter.h"
#include "core/UltraText.h"
#include "platform/LegacyText.h"
#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"
#include "ui/browser/CvnUltraTreeShowFile.h"
#include "ui/browser/CvnUltraTreeShowResource.h"
#include "ui/browser/CvnUltraTreeShowSong.h"
#include "ui/songsmanager/FolderRuns.h"
#include "ui/widgets/FlagScope.h"

#include <QApplication>
#include <QDateTime>

#include <sys/stat.h>
#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <unordered_map>

namespace {

// One artist of the artist-songs list.
struct ArtistRun {
    int32_t artistId = 0;
    // The name as the library stores it; browser nodes get this one, tree nodes get the caption.
    std::string storedName;
    std::string caption;
    // Made from the caption, not from the stored name, so that the order matches what the tree
    // displays.
    std::string sortKey;
};

// Artists grouped by ArtistId, in caption order: the list orders the stored
// names with a joint after them, which can disagree with the order of the
// captions ("Various Artists" before "Various").
std::vector<ArtistRun> ArtistRunsOf(TCvnLocalManager& library) {
    std::vector<ArtistRun> runs;
    std::unordered_map<int32_t, size_t> seen;
    const int count = library.ArtistSongsListCount();
    for (int i = 0; i < count; ++i) {
        const TCvnArtistSongsListDetail* entry = library.ArtistSongsListItem(i);
        // emplace fails for an id already seen, so an artist's first entry alone makes a run:
        // entries of artists 7, 7, 3, 7 give two runs, 7 and 3.
        if (entry == nullptr || !seen.emplace(entry->ArtistId(), runs.size()).second)
            continue;
        std::string caption = DisplayName(entry->ArtistName());
        // The key is taken before caption is moved into the run; afterwards the string would be in
        // no usable state.
        std::string key = platform::SortKey(caption);
        runs.push_back({entry->ArtistId(), entry->ArtistName(), std::move(caption), std::move(key)});
    }
    // Stable, so artists with equal keys keep the order of the library's list and do not swap
    // places between builds.
    std::stable_sort(runs.begin(), runs.end(),
                     [](const ArtistRun& a, const ArtistRun& b) { return a.sortKey < b.sortKey; });
    return runs;
}

// Gives two answers: the type comes from the library's record, exists from the disk. A file or
// folder the library does not know gives uitFile with exists false, and callers set the type on a
// node only when exists is true.
TCvnUltraTreeShowItemType ItemTypeOfFile(TCvnLocalManager& library, int32_t fileId, bool& exists) {
    exists = false;
    TCvnSongFileDetail file;
    TCvnDirectoryDetail dir;
    if (!library.GetFileDetail(fileId, file) || !library.GetDirDetail(file.DirId(), dir))
        return TCvnUltraTreeShowItemType::uitFile;
    std::error_code error;
    // The two parts are joined without a separator, so the folder's record has to end with one.
    exists = std::filesystem::is_regular_file(dir.Directory() + file.FileName(), error);
    return TCvnUltraTreeShowResource::ItemTypeOfSongType(file.SongType());
}

// Indexes the linked list once, so that a long run of lookups need not walk it each time. The
// pointers are borrowed and hold only until the browser nodes are freed; of two nodes with one id
// the first is kept.
std::unordered_map<int32_t, TCvnUltraTreeShowArtist*> ArtistNodesById(TCvnUltraTreeShowArtist* first) {
    std::unordered_map<int32_t, TCvnUltraTreeShowArtist*> artists;
    for (TCvnUltraTreeShowArtist* artist = first; artist != nullptr; artist = artist->Next())
        artists.emplace(artist->ArtistId(), artist);
    return artists;
}

// Does not ask which view is shown, so it also serves artists of a view kept aside, as
// ApplyAlbumCovers needs.
TCvnUltraTreeShowAlbum* AlbumWithId(const TCvnUltraTreeShowArtist& artist, int32_t albumId) {
    for (TCvnUltraTreeShowAlbum* album : artist.Albums())
        if (album->AlbumId() == albumId)
            return album;
    return nullptr;
}

} // namespace

// Cuts at the last dot: "a.b.mp3" gives "a.b". A name without a dot, or with its only dot in
// front, such as ".mp3", stays whole, so the title of a non-empty name is never empty.
std::string TCvnSongsManager::FileTitle(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

// ---- Links between the tree and the browser -----------------------------------

void TCvnSongsManager::AddBrowserArtistFor(TTreeNode* treeNode, const TreePlace& place,
                                           const std::string& storedName) {
    // The tree place is carried over to the browser through the neighbour's binding. Without a
    // neighbour there the artist goes in by InsertArtistAfter(nullptr), the same call with which
    // BuildArtistsView starts its list.
    TCvnUltraTreeShowArtist* neighbour =
        place.neighbour != nullptr ? BrowserArtistOf(place.neighbour) : nullptr;
    TCvnUltraTreeShowArtist* artist = place.insertBefore && neighbour != nullptr
                                          ? FMediaBrowser->InsertArtistBefore(neighbour)
                                          : FMediaBrowser->InsertArtistAfter(neighbour);
    // The id is read from the tree node, so the caller must have set Data().Id before.
    artist->SetArtistId(treeNode->Data().Id);
    artist->SetArtistName(storedName);
    FKeptViews->Bind(treeNode, artist);
}

TCvnUltraTreeShowDirectory* TCvnSongsManager::BrowserFolderOf(const TTreeNode* node) const {
    // A tree node can hold a browser link per view number; the number of the shown view picks the
    // one that is valid now.
    return node->Data().Dir(FKeptViews->ShownNumber());
}

TCvnUltraTreeShowArtist* TCvnSongsManager::BrowserArtistOf(const TTreeNode* node) const {
    return node->Data().Artist(FKeptViews->ShownNumber());
}

TTreeNode* TCvnSongsManager::TreeNodeOf(const TCvnUltraTreeShowDirectory* dir) const {
    return FKeptViews->TreeNodeOf(dir);
}

TTreeNode* TCvnSongsManager::TreeNodeOf(const TCvnUltraTreeShowArtist* artist) const {
    return FKeptViews->TreeNodeOf(artist);
}

// Returns early while FGotoShow is set. ClearBrowser and LeaveBrowserView therefore lower the flag
// for their own scope first; without that, links to nodes about to go would stay behind.
void TCvnSongsManager::DetachTreeNodes() {
    if (FGotoShow || FTreeLib == nullptr)
        return;
    // These are bare pointers to browser folders of the playlists view, in playlist order, and
    // must not outlive it.
    FPlaylistsUSDir.clear();
    FKeptViews->Detach();
}

void TCvnSongsManager::ClearBrowser() {
    // No tree node, and none of the My Habits folder pointers, may keep a
    // browser node the browser is about to free.
    const FlagScope detach(FGotoShow, false);
    DetachTreeNodes();
    FMyFavoriteSongsUSDir = nullptr;
    FRecentlyPlayedUSDir = nullptr;
    FTopHitsSongsUSDir = nullptr;
    FTopHitsArtistsUSDir = nullptr;
    FMediaBrowser->ClearNodes();
    FKeptViews->ForgetViews();
}

// Covers queued while another view is shown (and the artists view is not
// kept aside), or for an album deleted meanwhile, find no node and are dropped.
// A cover keeps the album's size whatever the picture: no node moves, so only
// a cover in view is painted again, and only its place.
void TCvnSongsManager::ApplyAlbumCovers(const std::vector<TCvnDecodedAlbumCover>& covers) {
    if (FMediaBrowser == nullptr)
        return;
    // The covers go to the artists on show or, when another view is up, to those of the artists
    // view kept aside, so that view is complete when it comes back.
    const bool shown = IsShowing(TCvnCatalogShowType::mstMyArtists);
    const std::unordered_map<int32_t, TCvnUltraTreeShowArtist*> artists =
        ArtistNodesById(shown ? FMediaBrowser->TopArtist() : FKeptViews->KeptTopArtist());
    for (const TCvnDecodedAlbumCover& cover : covers) {
        const auto artist = artists.find(cover.Item.ArtistId());
        // Three reasons to drop a cover: the library was cleared after it was queued, it carries
        // no picture, or its artist has no node. The generation check matters because a new
        // library can give the same ids to other albums.
        if (cover.Item.Generation() != LibraryGeneration() || cover.Picture.isNull() ||
            artist == artists.end())
            continue;
        TCvnUltraTreeShowAlbum* album = AlbumWithId(*artist->second, cover.Item.AlbumId());
        if (album == nullptr)
            continue;
        album->SetCover(cover.Picture);
        if (shown)
            album->Picture().RepaintInView();
    }
}

// Has to run before the show mode changes or new nodes are added: it unties the tree from the
// shown nodes and then lets FKeptViews keep that view or free it.
void TCvnSongsManager::LeaveBrowserView() {
    const FlagScope detach(FGotoShow, false);
    DetachTreeNodes();
    FKeptViews->KeepOrFreeShown();
}

void TCvnSongsManager::RelayoutBrowser() {
    if (FMediaBrowser != nullptr)
        FMediaBrowser->Resize();
}

void TCvnSongsManager::RepaintBrowser() {
    if (FMediaBrowser == nullptr)
        return;
    // Painting uses the places of the last layout, so after nodes were added or removed
    // RelayoutBrowser comes first. Quick seek is told too, as the names it can find may have
    // changed.
    FMediaBrowser->Invalidate();
    QuickSeekViewChanged();
}

// ---- Switching views ----------------------------------------------------------

void TCvnSongsManager::RefreshMediaBrowser() {
    // Code that edits the tree raises FGotoShow around its changes, as PlaylistTreeNode does, so
    // that a selection moved by the edit does not rebuild the browser in the middle of it.
    if (FGotoShow)
        return;
    Debug("Enter RefreshMediaBrowser");
    switch (FShowType) {
    case TCvnCatalogShowType::mstMyFolders:
        ShowMyFolders();
        break;
    case TCvnCatalogShowType::mstMyArtists:
        ShowMyArtists();
        break;
    case TCvnCatalogShowType::mstMyFavoriteSongs:
    case TCvnCatalogShowType::mstRecentlyPlayed:
    case TCvnCatalogShowType::mstTopHitsSongs:
    case TCvnCatalogShowType::mstTopHitsArtists:
        RefreshHabitsView();
        break;
    case TCvnCatalogShowType::mstPlaylists:
        BuildPlaylistsView();
        break;
    // The My Habits root, the trash and mstNone land here and leave the browser as it is.
    default:
        break;
    }
    Debug("Exit RefreshMediaBrowser");
}

// Tries the cheapest way first: a view already built is reused, a load in parts that is underway
// is waited for behind an empty view, and only then is everything built at once.
void TCvnSongsManager::ShowMyFolders() {
    if (FKeptViews->ReuseBuiltView(TCvnCatalogShowType::mstMyFolders))
        return;
    if (FoldersLoadUnderway()) {
        AwaitFoldersView();
        return;
    }
    // Read before the build and handed to SetShown after it, so that a library change falling in
    // between leaves the view with the older stamp and not with one it does not match.
    const TCvnKeptViews::ViewStamp built = FKeptViews->StampOf(TCvnCatalogShowType::mstMyFolders);
    LeaveBrowserView();
    FMediaBrowser->SetShowMode(TCvnUltraTreeShowMode::usmFolder);
    // Folders first, files second: FillFolderFiles finds its folders by id among the browser nodes
    // made here.
    BuildFoldersView();
    FillFolderFiles();
    FKeptViews->SetShown(built);
    if (FMediaBrowser->TopDir() != nullptr) {
        UpdateFolderNodes();
        RelayoutBrowser();
        RepaintBrowser();
    }
}

// Unlike the folders view this one has no load in parts to wait for: it is either reused or built
// whole.
void TCvnSongsManager::ShowMyArtists() {
    Debug("Enter ShowMyArtists");
    if (FKeptViews->ReuseBuiltView(TCvnCatalogShowType::mstMyArtists))
        return;
    const TCvnKeptViews::ViewStamp built = FKeptViews->StampOf(TCvnCatalogShowType::mstMyArtists);
    LeaveBrowserView();
    FMediaBrowser->SetShowMode(TCvnUltraTreeShowMode::usmArtist);
    // Makes the artist nodes that AddSongsByArtists looks up by id; in the other order every song
    // would be passed over.
    BuildArtistsView();
    AddSongsByArtists();
    FKeptViews->SetShown(built);
    RelayoutBrowser();
    RepaintBrowser();
    Debug("Exit ShowMyArtists");
}

// ---- The folders view -----------------------------------------------------------

void TCvnSongsManager::BuildFoldersView() {
    // A whole build overtakes one in parts.
    FFolderTreeBuild.reset();
    // With the largest int as the part size each stage finishes in as few calls as it can; the
    // loop just walks from reading to inserting to images.
    FolderTreeBuild build;
    while (ContinueFolderTree(build, std::numeric_limits<int>::max())) {
    }
    if (!IsShowing(TCvnCatalogShowType::mstMyFolders) || FMediaBrowser == nullptr)
        return;
    // Browser folders follow the tree's order, one per folder of the library.
    TCvnUltraTreeShowDirectory* previous = nullptr;
    ForLibraryFoldersInTreeOrder(*FTreeLib, FMyFoldersNode, build.runs,
                                 [&](TTreeNode* node, const FolderRun& run) {
                                     // previous is both the node just made and the anchor for the
                                     // next one, which keeps the browser in the order of the walk.
                                     previous = FMediaBrowser->InsertDirAfter(previous, run.title);
                                     previous->SetDirId(run.dirId);
                                     MarkIfShared(previous, run.directory);
                                     FKeptViews->Bind(node, previous);
                                 });
}

// Does one part of one stage and returns true while another call is needed. The stages are reading
// the library's list, inserting the missing tree children, and setting the images. With parts at
// 100 and 250 children, the images take three calls, ending at 100, 200 and 250, and the third
// returns false.
bool TCvnSongsManager::ContinueFolderTree(FolderTreeBuild& build, int parts) {
    if (!build.read) {
        // Read answers true while list entries are left; the runs can be taken only once it
        // answers false.
        if (build.reader.Read(*FLocalMan, parts))
            return true;
        build.runs = build.reader.Take();
        build.read = true;
        // Done in the same call that ends the reading, so that missing is worked out before the
        // insert stage asks for its size.
        BindFolderTreeChildren(build);
        return true;
    }
    const TreeUpdateScope update(*FTreeLib);
    if (build.nextMissing < build.missing.size()) {
        InsertFolderTreeChildren(build, parts);
        return true;
    }
    // Counted anew on each call, since children can come or go between two parts. Should fewer
    // than nextImage be left, last falls below it, the loop does nothing and the build ends.
    const int count = FTreeLib->ChildCount(FMyFoldersNode);
    // The part is limited to what is left before it is added: nextImage + parts could overflow
    // when parts is the largest int.
    const int last = build.nextImage + std::min(parts, count - build.nextImage);
    for (; build.nextImage < last; ++build.nextImage)
        FTreeLib->SetImages(FTreeLib->Child(FMyFoldersNode, build.nextImage), FolderImage,
                            FolderSelectedImage);
    return build.nextImage < count;
}

// Existing children are bound again by id, never by position: a rename or a
// delete must reach the node of that very folder.
void TCvnSongsManager::BindFolderTreeChildren(FolderTreeBuild& build) {
    const std::unordered_map<int32_t, TTreeNode*> existing = ChildrenById(*FTreeLib, FMyFoldersNode);
    // Both caches are filled from scratch, here for the children that exist and in
    // InsertFolderTreeChildren for the new ones. One finds a node by its folder, the other by its
    // sort key.
    FDirExistCache.Clear();
    FDirSortCache.Clear();
    for (size_t i = 0; i < build.runs.size(); ++i) {
        const FolderRun& run = build.runs[i];
        const auto it = existing.find(run.dirId);
        if (it == existing.end()) {
            // Indexes into build.runs are kept, not copies, so runs must stay unchanged until the
            // last missing child is in.
            build.missing.push_back(i);
            continue;
        }
        FDirExistCache.Put(run.directory, {}, it->second);
        FDirSortCache.Put(run.sortKey, run.directory, it->second);
    }
}

void TCvnSongsManager::InsertFolderTreeChildren(FolderTreeBuild& build, int parts) {
    // Compared as size_t against what is left, so a part size larger than the list ends at its
    // last entry.
    const size_t last =
        build.nextMissing + std::min(static_cast<size_t>(parts), build.missing.size() - build.nextMissing);
    for (; build.nextMissing < last; ++build.nextMissing) {
        const FolderRun& run = build.runs[build.missing[build.nextMissing]];
        // PlaceInOrder reads the sort cache, so each new node has to be put there before the next
        // one is placed; otherwise two new neighbours could not be ordered against each other.
        const TreePlace place = PlaceInOrder(FMyFoldersNode, FDirSortCache, run.title);
        TTreeNode* node = InsertTreeChild(FMyFoldersNode, place, run.title);
        node->Data().Id = run.dirId;
        FDirExistCache.Put(run.directory, {}, node);
        FDirSortCache.Put(run.sortKey, run.directory, node);
    }
}

// ---- The folders view loaded in parts ----------------------------------------------

namespace {

// What one part of each kind costs against reading a list entry.
constexpr int TreeChildCost = 4;

} // namespace

// Only sets up the state; the work is done by repeated calls of ContinueFoldersLoad. The stamp
// remembers which state of the library this load belongs to.
void TCvnSongsManager::BeginFoldersLoad() {
    FFolderTreeBuild = std::make_unique<FolderTreeBuild>();
    FFolderTreeBuild->stamp = FKeptViews->StampOf(TCvnCatalogShowType::mstMyFolders);
}

// Runs one part and returns true while more is to come. The tree comes first, then the view built
// aside, and when that is done a folders view the browser is waiting for is shown.
bool TCvnSongsManager::ContinueFoldersLoad() {
    if (FFolderTreeBuild) {
        // The result is not needed, as the view aside still follows a finished tree. Inserting a
        // child costs more than reading an entry, so a part size of 100 reads 100 entries or
        // handles 100 / 4 + 1 = 26 children; the + 1 keeps a size below 4 from giving no children
        // at all.
        ContinueFolderTreeLoad(FLoadPartSize, FLoadPartSize / TreeChildCost + 1);
        return true;
    }
    const bool more = FKeptViews->ContinueFoldersViewAside();
    if (!more)
        ShowAwaitedFoldersView();
    return more;
}

bool TCvnSongsManager::ContinueFolderTreeLoad(int entries, int children) {
    // Tree changes made meanwhile rebuild nothing.
    const FlagScope quiet(FGotoShow, true);
    const TCvnKeptViews::ViewStamp now = FKeptViews->StampOf(TCvnCatalogShowType::mstMyFolders);
    // A library changed meanwhile is read again; the children made so far are kept by id.
    if (FFolderTreeBuild->stamp != now) {
        // A fresh build starts again with reading; the children already inserted are then found by
        // id and not added twice.
        FFolderTreeBuild = std::make_unique<FolderTreeBuild>();
        FFolderTreeBuild->stamp = now;
    }
    // The part size is chosen by the stage the build is in: list entries while reading, tree
    // children afterwards.
    if (ContinueFolderTree(*FFolderTreeBuild, FFolderTreeBuild->read ? children : entries))
        return true;
    // The runs move on to the view built aside before the build is dropped, so the list is not
    // read a second time.
    FKeptViews->BeginFoldersViewAside(std::move(FFolderTreeBuild->runs));
    FFolderTreeBuild.reset();
    return false;
}

// True during both phases, the tree and the view aside, which is what ShowMyFolders needs to know
// before it builds anything itself.
bool TCvnSongsManager::FoldersLoadUnderway() const {
    return FFolderTreeBuild != nullptr || FKeptViews->BuildingFoldersAside();
}

// Ends just the tree phase at once, for callers that need all the folder nodes; the view aside
// still goes on in parts. ContinueFolderTreeLoad drops the build when it is done, which ends the
// loop, and without a build nothing happens.
void TCvnSongsManager::FinishFolderTree() {
    const int all = std::numeric_limits<int>::max();
    while (FFolderTreeBuild && ContinueFolderTreeLoad(all, all)) {
    }
}

// Stopped with the start-up's worker: no part follows; a folders view left
// waiting is built by the next switch to it.
void TCvnSongsManager::StopFoldersLoad() {
    // Tree children inserted so far stay in the tree; a later build finds them by id.
    FFolderTreeBuild.reset();
    FKeptViews->AbandonFoldersAside();
}

// Meanwhile the browser shows an empty folders view; the view left behind is kept.
void TCvnSongsManager::AwaitFoldersView() {
    LeaveBrowserView();
    FMediaBrowser->SetShowMode(TCvnUltraTreeShowMode::usmFolder);
    RelayoutBrowser();
    RepaintBrowser();
}

void TCvnSongsManager::ShowAwaitedFoldersView() {
    // Nothing is done when the user has moved on to another view, when the folders are already on
    // show, or while parts are still to come, since ShowMyFolders would only start waiting again.
    if (!IsShowing(TCvnCatalogShowType::mstMyFolders) || FMediaBrowser == nullptr ||
        FKeptViews->ShowsBuiltView() || FoldersLoadUnderway())
        return;
    RefreshMediaBrowser();
    // Called after the refresh, so a listener finds the nodes of the folders view in place.
    if (OnAwaitedFoldersShown)
        OnAwaitedFoldersShown();
}

void TCvnSongsManager::MarkIfShared(TCvnUltraTreeShowDirectory* dir, const std::string& directory) const {
    if (FShareMan == nullptr || FShareMan->Kazaa()->Dirs()->IndexOf(directory) < 0)
        return;
    // Read, extended and written back, so that share types the folder already has are kept.
    TCvnShareDirTypes types = dir->ShareTypes();
    types.Include(TCvnShareDirType::sdtKazaa);
    dir->SetShareTypes(types);
}

void TCvnSongsManager::FillFolderFiles() {
    if (!IsShowing(TCvnCatalogShowType::mstMyFolders) || FMediaBrowser == nullptr)
        return;
    // The list names folders by id; the map spares a walk over the browser's folders for each
    // file.
    std::unordered_map<int32_t, TCvnUltraTreeShowDirectory*> dirs;
    for (TCvnUltraTreeShowDirectory* dir = FMediaBrowser->TopDir(); dir != nullptr; dir = dir->Next())
        dirs.emplace(dir->DirId(), dir);
    AddFolderFiles(dirs, 0, FLocalMan->FolderFilesListCount());
}

// Handles the entries from first up to but not including last, so ranges such as 0 to 500 and 500
// to 1000 join without a gap or a repeat. The folders come in as a map, which lets the same code
// fill nodes that are not on show.
void TCvnSongsManager::AddFolderFiles(const std::unordered_map<int32_t, TCvnUltraTreeShowDirectory*>& dirs,
                                      int first, int last) {
    for (int i = first; i < last; ++i) {
        const TCvnFolderFilesListDetail* entry = FLocalMan->FolderFilesListItem(i);
        if (entry == nullptr)
            continue;
        const auto it = dirs.find(entry->DirId());
        if (it == dirs.end()) {
            // The browser's folders do not match the library's list.
            QApplication::beep();
            continue;
        }
        TCvnUltraTreeShowDirectory* dir = it->second;
        const std::string caption = FileTitle(entry->FileName());
        // Sorted files find their own place; otherwise a file goes after the last one and the
        // folder keeps the order of the library's list.
        TCvnUltraTreeShowFile* file =
            FFileShowSorted ? dir->AddFileSorted(caption) : dir->AddFileAfter(dir->LastFileNode(), caption);
        file->SetFileId(entry->FileId());
        file->SetItemType(TCvnUltraTreeShowResource::ItemTypeOfSongType(entry->SongType()));
    }
}

void TCvnSongsManager::UpdateFolderNodes() {
    if (!IsShowing(TCvnCatalogShowType::mstMyFolders) || FMediaBrowser == nullptr)
        return;
    const int count = FTreeLib->ChildCount(FMyFoldersNode);
    // Goes by the tree's children; one without a browser folder in this view gives null and is
    // passed over.
    for (int i = 0; i < count; ++i)
        if (TCvnUltraTreeShowDirectory* dir = BrowserFolderOf(FTreeLib->Child(FMyFoldersNode, i)))
            UpdateFolderNode(dir);
    RepaintBrowser();
}

// Answers the time the folder was made, to the second. An invalid QDateTime means the folder could
// not be read, and UpdateFolderNode then leaves the node's time alone.
QDateTime TCvnSongsManager::DirCreateTime(const std::string& folder) {
    struct statx info {};
    if (statx(AT_FDCWD, folder.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BTIME | STATX_MTIME, &info) != 0)
        return {};
    // Not every file system records a birth time. stx_mask tells whether it was filled in; if not,
    // the time of the last change stands in.
    const statx_timestamp& stamp = (info.stx_mask & STATX_BTIME) != 0 ? info.stx_btime : info.stx_mtime;
    return QDateTime::fromSecsSinceEpoch(stamp.tv_sec);
}

void TCvnSongsManager::UpdateFolderNode(TCvnUltraTreeShowDirectory* dir) {
    // The count is set before the record is looked up, so a node without a folder record in the
    // library still gets its count.
    dir->SetFileCount(static_cast<int>(dir->Files().size()));
    TCvnDirectoryDetail record;
    if (!FLocalMan->GetDirDetail(dir->DirId(), record))
        return;
    const QDateTime created = DirCreateTime(record.Directory());
    if (created.isValid())
        dir->SetDirCreateTime(created);
}

TCvnUltraTreeShowDirectory* TCvnSongsManager::FindFolderNode(int32_t dirId) const {
    if (!IsShowing(TCvnCatalogShowType::mstMyFolders) || FMediaBrowser == nullptr)
        return nullptr;
    for (TCvnUltraTreeShowDirectory* dir = FMediaBrowser->TopDir(); dir != nullptr; dir = dir->Next())
        if (dir->DirId() == dirId)
            return dir;
    return nullptr;
}

// Asks the library for the file's folder and searches that folder alone, not the whole view. Null
// can mean an unknown file, a folder not on show, or a file that has no node yet.
TCvnUltraTreeShowFile* TCvnSongsManager::FindFileNode(int32_t fileId) const {
    TCvnSongFileDetail file;
    if (!FLocalMan->GetFileDetail(fileId, file))
        return nullptr;
    const TCvnUltraTreeShowDirectory* dir = FindFolderNode(file.DirId());
    if (dir == nullptr)
        return nullptr;
    for (TCvnUltraTreeShowFile* node : dir->Files())
        if (node->FileId() == fileId)
            return node;
    return nullptr;
}

// The counterpart of AddBrowserArtistFor for folders. The tree node must already carry its id,
// which is copied to the browser folder before the two are bound.
TCvnUltraTreeShowDirectory* TCvnSongsManager::AddBrowserFolderFor(TTreeNode* treeNode, const TreePlace& place,
                                                                  const std::string& title) {
    TCvnUltraTreeShowDirectory* neighbour =
        place.neighbour != nullptr ? BrowserFolderOf(place.neighbour) : nullptr;
    TCvnUltraTreeShowDirectory* dir = place.insertBefore && neighbour != nullptr
                                          ? FMediaBrowser->InsertDirBefore(neighbour, title)
                                          : FMediaBrowser->InsertDirAfter(neighbour, title);
    dir->SetDirId(treeNode->Data().Id);
    FKeptViews->Bind(treeNode, dir);
    return dir;
}

void TCvnSongsManager::AddFilesToFolder(const std::string& folder, const std::vector<std::string>& names,
                                        bool hintAtTop) {
    // The tree gets its folder node whatever view is shown; a browser folder is looked for in the
    // folders view only.
    TTreeNode* node = FindOrAddFolderTreeNode(folder);
    if (node == nullptr)
        return;
    TCvnUltraTreeShowDirectory* dir =
        IsShowing(TCvnCatalogShowType::mstMyFolders) ? BrowserFolderOf(node) : nullptr;
    TCvnUltraTreeShowFile* hint = nullptr;
    if (dir != nullptr)
        hint = hintAtTop ? dir->TopFile() : dir->LastFileNode();
    // The node returned for one name is the hint for the next, so new files A, B and C line up in
    // that order when the folder is not sorted.
    for (const std::string& name : names)
        hint = AddFileToFolderView(node, name, hint, dir);
}

// Shows one file the library already knows and queues it for the pick worker. Returns the node, as
// a hint for the next file, or null when the folder or file is unknown or no browser folder is
// given.
TCvnUltraTreeShowFile* TCvnSongsManager::AddFileToFolderView(TTreeNode* treeNode, const std::string& name,
                                                             TCvnUltraTreeShowFile* hint,
                                                             TCvnUltraTreeShowDirectory* dir) {
    const int32_t dirId = dir != nullptr ? dir->DirId() : treeNode->Data().Id;
    TCvnDirectoryDetail record;
    // Ids start above 0, so 0 or less means there is no such record; the same test guards the file
    // id below.
    if (dirId <= 0 || !FLocalMan->GetDirDetail(dirId, record))
        return nullptr;
    const int32_t fileId = FLocalMan->FindFileId(name, dirId);
    if (fileId <= 0)
        return nullptr;
    const std::string path = record.Directory() + name;
    if (dir == nullptr) {
        // Outside the folders view every reported file is read again.
        FPickQueue.AddToPickQueue(fileId, path);
        return nullptr;
    }
    // A file on show gets no second node. During an import its songs are deleted and it is queued
    // to be identified again; otherwise nothing is left to do.
    if (TCvnUltraTreeShowFile* shown = FindFileNode(fileId)) {
        if (FImporting) {
            DeleteSongsForReidentify(fileId);
            FPickQueue.AddToPickQueue(fileId, path);
        }
        return shown;
    }
    const std::string caption = FileTitle(name);
    TCvnUltraTreeShowFile* file =
        FFileShowSorted ? dir->AddFileSorted(caption) : dir->AddFileAfter(hint, caption);
    file->SetFileId(fileId);
    bool exists = false;
    const TCvnUltraTreeShowItemType type = ItemTypeOfFile(*FLocalMan, fileId, exists);
    // A file missing from the disk keeps the node's default type.
    if (exists)
        file->SetItemType(type);
    FPickQueue.AddToPickQueue(fileId, path);
    // The folder's count has to follow the node just added.
    UpdateFolderNode(dir);
    return file;
}

namespace {

// Lays the browser out again so that the first node that starts in view (top)
// keeps its distance from the top of the view.
template <typename Node> void RelayoutKeepingTop(TCvnUltraTreeShow& browser, Node* top) {
    // A node that starts above the edge of the view is partly scrolled away, so the next one,
    // which starts in view, becomes the anchor.
    if (top != nullptr && top->Top() < browser.VisiblePosY())
        top = top->Next();
    // Example: the view stands at 300 and the node starts at 340, a distance of 40. If the layout
    // moves the node to 500, the view goes to 460 and the node stays where the eye had it. Without
    // an anchor the view goes to 0.
    const int distance = top != nullptr ? top->Top() - browser.VisiblePosY() : 0;
    browser.Resize();
    browser.SetVisiblePosY(top != nullptr ? top->Top() - distance : 0);
}

} // namespace

void TCvnSongsManager::RefreshViewKeepTop() {
    // A hidden browser is left alone. The habits and playlists views are not handled here and
    // return without a repaint.
    if (FMediaBrowser == nullptr || !FMediaBrowser->Showing())
        return;
    if (IsShowing(TCvnCatalogShowType::mstMyFolders))
        RelayoutKeepingTop(*FMediaBrowser, FMediaBrowser->TopShowDir());
    else if (IsShowing(TCvnCatalogShowType::mstMyArtists))
        RelayoutKeepingTop(*FMediaBrowser, FMediaBrowser->TopShowArtist());
    else
        return;
    RepaintBrowser();
}

void TCvnSongsManager::RelayoutKeepTopFolder() {
    if (FMediaBrowser != nullptr)
        RelayoutKeepingTop(*FMediaBrowser, FMediaBrowser->TopShowDir());
}

// ---- The artists view -------------------------------------------------------------

void TCvnSongsManager::BuildArtistsView() {
    Debug("Enter AddArtists");
    // Must live to the end of the method, because runOfArtist below points into it.
    const std::vector<ArtistRun> runs = ArtistRunsOf(*FLocalMan);
    const TreeUpdateScope update(*FTreeLib);
    std::unordered_map<int32_t, TTreeNode*> existing = ChildrenById(*FTreeLib, FMyArtistsNode);
    FArtistPositionsCache.Clear();
    std::vector<size_t> missing;
    // Two passes: first the artists that have a tree node fill the position cache, then the
    // missing ones are placed by it. Placing while the cache is half full would put new artists in
    // the wrong spot.
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto it = existing.find(runs[i].artistId);
        if (it == existing.end())
            missing.push_back(i);
        else
            FArtistPositionsCache.Put(runs[i].sortKey, {}, it->second);
    }
    for (size_t i : missing) {
        const TreePlace place = PlaceInOrder(FMyArtistsNode, FArtistPositionsCache, runs[i].caption);
        TTreeNode* node = InsertTreeChild(FMyArtistsNode, place, runs[i].caption);
        node->Data().Id = runs[i].artistId;
        // Entered at once, so the next missing artist is ordered against this one as well.
        FArtistPositionsCache.Put(runs[i].sortKey, {}, node);
    }
    // The tree is brought up to date in any view; browser nodes are made only while the artists
    // view is on show.
    const bool inView = IsShowing(TCvnCatalogShowType::mstMyArtists) && FMediaBrowser != nullptr;
    std::unordered_map<int32_t, const ArtistRun*> runOfArtist;
    for (const ArtistRun& run : runs)
        runOfArtist.emplace(run.artistId, &run);
    TCvnUltraTreeShowArtist* previous = nullptr;
    const int count = FTreeLib->ChildCount(FMyArtistsNode);
    for (int i = 0; i < count; ++i) {
        TTreeNode* node = FTreeLib->Child(FMyArtistsNode, i);
        FTreeLib->SetImages(node, ArtistImage, ArtistSelectedImage);
        // A tree child whose id is no longer in the library's list gets its image but no browser
        // artist.
        const auto run = runOfArtist.find(node->Data().Id);
        if (!inView || run == runOfArtist.end())
            continue;
        // Browser artists follow the tree's order, one per artist of the library.
        previous = FMediaBrowser->InsertArtistAfter(previous);
        previous->SetArtistId(run->second->artistId);
        previous->SetArtistName(run->second->storedName);
        FKeptViews->Bind(node, previous);
    }
    Debug("Exit AddArtists");
}

// Adds an album to the artist and sees to its cover, which either waits for the loading worker or
// is read here and now. Needs an artist that is not null.
TCvnUltraTreeShowAlbum* TCvnSongsManager::NewAlbum(TCvnUltraTreeShowArtist* artist,
                                                   const TCvnArtistSongsListDetail& entry) {
    Debug("Enter NewAlbum");
    TCvnUltraTreeShowAlbum* album = artist->AddAlbum();
    album->SetAlbumId(entry.AlbumId());
    album->SetAlbumName(DisplayName(entry.AlbumName()));
    album->SetPubYear(entry.ReleaseDate());
    Debug("Cover Id " + std::to_string(entry.CoverId()));
    // An id of 0 or less stands for no cover, and the album stays without a picture.
    if (entry.CoverId() > 0) {
        // Once the loader has stopped (a rescan, a cleared library) nobody
        // would take a queued cover: it loads at once.
        if (FUseAlbumCoverCache && AlbumCoverLoaderRuns()) {
            TCvnAlbumCoverThreadData item;
            item.SetArtistId(entry.ArtistId());
            item.SetAlbumId(entry.AlbumId());
            item.SetCoverId(entry.CoverId());
            // Lets ApplyAlbumCovers tell whether the library was cleared between queueing and
            // decoding.
            item.SetGeneration(LibraryGeneration());
            // The queue is shared with the loading worker; the item is filled in before the lock
            // is taken, so the lock is held just for the append.
            std::lock_guard lock(FAlbumCoverLock);
            FAlbumCoverIds.push_back(item);
        } else {
            QImage cover;
            FLocalMan->LoadAlbumCover(entry.CoverId(), cover);
            if (!cover.isNull())
                album->SetCover(cover);
        }
    }
    Debug("Exit NewAlbum");
    return album;
}

void TCvnSongsManager::AddSongsByArtists() {
    if (!IsShowing(TCvnCatalogShowType::mstMyArtists) || FMediaBrowser == nullptr)
        return;
    Debug("Enter AddSongsByArtists");
    // Taken after BuildArtistsView has made the nodes. No artist is added or removed below, so the
    // pointers hold throughout.
    const std::unordered_map<int32_t, TCvnUltraTreeShowArtist*> artists =
        ArtistNodesById(FMediaBrowser->TopArtist());
    TCvnUltraTreeShowArtist* artist = nullptr;
    TCvnUltraTreeShowAlbum* album = nullptr;
    const int count = FLocalMan->ArtistSongsListCount();
    for (int i = 0; i < count; ++i) {
        const TCvnArtistSongsListDetail* entry = FLocalMan->ArtistSongsListItem(i);
        if (entry == nullptr)
            continue;
        // Bound by id: the list's order of artists need not be the browser's.
        if (artist == nullptr || artist->ArtistId() != entry->ArtistId()) {
            const auto it = artists.find(entry->ArtistId());
            artist = it == artists.end() ? nullptr : it->second;
            // The album goes with the artist: an album id is looked up within one artist, and a
            // compilation may stand under several artists with the same id.
            album = nullptr;
        }
        if (artist == nullptr)
            continue;
        if (album == nullptr || album->AlbumId() != entry->AlbumId()) {
            // Entries of one album need not follow each other, so the artist's albums are searched
            // before a new one is made; without this the album would show twice.
            album = FindAlbumNode(artist, entry->AlbumId());
            if (album == nullptr)
                album = NewAlbum(artist, *entry);
        }
        TCvnUltraTreeShowSong* song = album->AddSong();
        song->SetSongId(entry->SongId());
        song->SetSongName(entry->SongName());
        song->SetFileId(entry->FileId());
        // A song without a file keeps the node's default type.
        if (entry->FileId() > 0)
            song->SetItemType(TCvnUltraTreeShowResource::ItemTypeOfSongType(entry->SongType()));
    }
    Debug("Exit AddSongsByArtists");
}

TCvnUltraTreeShowArtist* TCvnSongsManager::FindArtistNode(int32_t artistId) const {
    if (!IsShowing(TCvnCatalogShowType::mstMyArtists) || FMediaBrowser == nullptr)
        return nullptr;
    for (TCvnUltraTreeShowArtist* artist = FMediaBrowser->TopArtist(); artist != nullptr;
         artist = artist->Next())
        if (artist->ArtistId() == artistId)
            return artist;
    return nullptr;
}

// Accepts a null artist, which lets FindSongNode pass the result of FindArtistNode straight in.
TCvnUltraTreeShowAlbum* TCvnSongsManager::FindAlbumNode(const TCvnUltraTreeShowArtist* artist,
                                                        int32_t albumId) const {
    if (artist == nullptr || !IsShowing(TCvnCatalogShowType::mstMyArtists))
        return nullptr;
    return AlbumWithId(*artist, albumId);
}

TCvnUltraTreeShowSong* TCvnSongsManager::FindSongNode(int32_t songId) const {
    TCvnSongDetail song;
    // The library's record tells where to look, so one artist and one album are searched and not
    // the whole view. A song without a valid artist or album id has no place in it.
    if (!IsShowing(TCvnCatalogShowType::mstMyArtists) || !FLocalMan->GetSongDetail(songId, song) ||
        song.ArtistId() <= 0 || song.AlbumId() <= 0)
        return nullptr;
    const TCvnUltraTreeShowAlbum* album = FindAlbumNode(FindArtistNode(song.ArtistId()), song.AlbumId());
    if (album == nullptr)
        return nullptr;
    for (TCvnUltraTreeShowSong* node : album->Songs())
        if (node->SongId() == songId)
            return node;
    return nullptr;
}

// The tree gets its artist in any view. Null therefore does not mean failure: outside the artists
// view the tree node is there, but no browser node goes with it.
TCvnUltraTreeShowArtist* TCvnSongsManager::FindOrAddArtistNode(int32_t artistId, const std::string& name) {
    TTreeNode* node = FindOrAddArtistTreeNode(artistId, name);
    return node != nullptr && IsShowing(TCvnCatalogShowType::mstMyArtists) ? BrowserArtistOf(node) : nullptr;
}

// An album found gets its date again from the library's record, which may have changed since it
// was shown; a new one takes it from the picked data. The artist must not be null, as
// AddPickedSongToArtistsView makes sure.
TCvnUltraTreeShowAlbum* TCvnSongsManager::FindOrAddAlbumNode(TCvnUltraTreeShowArtist* artist, int32_t albumId,
                                                             const TCvnSongData& data) {
    if (TCvnUltraTreeShowAlbum* album = FindAlbumNode(artist, albumId)) {
        TCvnAlbumDetail record;
        if (FLocalMan->GetAlbumDetail(albumId, record))
            album->SetPubYear(QDateTime(record.ReleaseDate(), QTime(0, 0)));
        return album;
    }
    TCvnUltraTreeShowAlbum* album = artist->AddAlbum();
    album->SetAlbumId(albumId);
    album->SetAlbumName(DisplayName(data.AlbumName()));
    // No date is stored as the NoPubYear mark, so the text parser is not asked to read an empty
    // string.
    if (data.ReleaseDate().empty()) {
        album->SetPubYear(TCvnUltraTreeShowAlbum::NoPubYear());
    } else {
        TUltraText date;
        date.SetText(data.ReleaseDate());
        // Only the day is known, so the time is set to midnight.
        album->SetPubYear(QDateTime(date.ParseDate(), QTime(0, 0)));
    }
    return album;
}

void TCvnSongsManager::AddPickedSongToArtistsView(int32_t fileId, TCvnSongGetter& getter) {
    const TCvnSongData& data = getter.Data();
    // All three ids are needed, since the song is placed by artist, then album, then song; picked
    // data lacking one of them changes nothing.
    if (data.ArtistId() <= 0 || data.AlbumId() <= 0 || data.SongId() <= 0)
        return;
    TCvnUltraTreeShowArtist* artist = FindOrAddArtistNode(data.ArtistId(), data.ArtistName());
    if (artist == nullptr)
        return;
    TCvnUltraTreeShowAlbum* album = FindOrAddAlbumNode(artist, data.AlbumId(), data);
    // No check for a node with the same song id is made here, so the old node has to be gone
    // before a file is added again.
    TCvnUltraTreeShowSong* song = album->AddSong();
    song->SetSongId(data.SongId());
    song->SetFileId(fileId);
    song->SetSongName(data.SongName());
    bool exists = false;
    const TCvnUltraTreeShowItemType type = ItemTypeOfFile(*FLocalMan, fileId, exists);
    if (exists)
        song->SetItemType(type);
}

// ---- My Habits --------------------------------------------------------------------

void TCvnSongsManager::RefreshHabitsView() {
    // The four lists are folders of one view, so all are refreshed whichever of them is selected.
    // The recount comes last because it counts the files just filled in.
    RefreshMyFavoriteSongsView();
    RefreshRecentlyPlayedView();
    RefreshTopHitsSongsView();
    RefreshTopHitsArtistsView();
    RecountHabitsFolders();
}

namespace {

// Appends one file node per habit entry; files that exist show their type flag.
template <typename Entry>
void FillHabitFolder(TCvnUltraTreeShowDirectory* dir, TCvnLocalManager& library, int32_t count,
                     const std::function<Entry*(int32_t)>& entryAt,
                     const std::function<std::string(const Entry&)>& captionOf) {
    // Emptied first, so that a repeated refresh replaces the entries and does not double them.
    dir->ClearFiles();
    for (int32_t i = 0; i < count; ++i) {
        const Entry* entry = entryAt(i);
        if (entry == nullptr)
            continue;
        TCvnUltraTreeShowFile* file = dir->AddFileAfter(dir->LastFileNode(), captionOf(*entry));
        file->SetFileId(entry->FileId());
        bool exists = false;
        const TCvnUltraTreeShowItemType type = ItemTypeOfFile(library, entry->FileId(), exists);
        if (exists)
            file->SetItemType(type);
    }
}

// Hits of 12 with the title "Intro" give "[12] Intro".
std::string HitCaption(int32_t hits, const std::string& title) {
    return "[" + std::to_string(hits) + "] " + title;
}

} // namespace

void TCvnSongsManager::RefreshMyFavoriteSongsView() {
    // The folder pointer is null while the view has no such folder, for instance after
    // ClearBrowser.
    if (!IsMyHabitsShowType(FShowType) || FMyFavoriteSongsUSDir == nullptr)
        return;
    // The entry type is spelled out because it cannot be deduced from a lambda passed as a
    // std::function.
    FillHabitFolder<TCvnMyFavoriteSongData>(
        FMyFavoriteSongsUSDir, *FLocalMan, FMyHabits->GetFavoriteSongCount(),
        [this](int32_t i) { return FMyHabits->GetFavoriteSong(i); },
        [](const TCvnMyFavoriteSongData& e) { return e.Title(); });
}

void TCvnSongsManager::RefreshRecentlyPlayedView() {
    if (!IsMyHabitsShowType(FShowType) || FRecentlyPlayedUSDir == nullptr)
        return;
    FillHabitFolder<TCvnRecentSongData>(
        FRecentlyPlayedUSDir, *FLocalMan, FMyHabits->GetRecentlyPlayedCount(),
        [this](int32_t i) { return FMyHabits->GetRecentlyPlayed(i); },
        [](const TCvnRecentSongData& e) { return e.Title(); });
}

void TCvnSongsManager::RefreshTopHitsSongsView() {
    if (!IsMyHabitsShowType(FShowType) || FTopHitsSongsUSDir == nullptr)
        return;
    FillHabitFolder<TCvnSongHitData>(
        FTopHitsSongsUSDir, *FLocalMan, FMyHabits->GetTopHitsSongCount(),
        [this](int32_t i) { return FMyHabits->GetTopHitsSong(i); },
        [](const TCvnSongHitData& e) { return HitCaption(e.HitCount(), e.Title()); });
}

void TCvnSongsManager::RefreshTopHitsArtistsView() {
    if (!IsMyHabitsShowType(FShowType) || FTopHitsArtistsUSDir == nullptr)
        return;
    // FillHabitFolder does not fit here: it stores a file id and takes the type from that file's
    // record, while these entries stand for artists.
    TCvnUltraTreeShowDirectory* dir = FTopHitsArtistsUSDir;
    dir->ClearFiles();
    const int32_t count = FMyHabits->GetTopHitsArtistCount();
    for (int32_t i = 0; i < count; ++i) {
        const TCvnArtistHitData* entry = FMyHabits->GetTopHitsArtist(i);
        if (entry == nullptr)
            continue;
        // The file id slot carries the artist: playing the entry plays the artist's songs.
        TCvnUltraTreeShowFile* file =
            dir->AddFileAfter(dir->LastFileNode(), HitCaption(entry->HitCount(), entry->Title()));
        file->SetFileId(entry->ArtistId());
        // The type is what tells this node's id apart from a real file id.
        file->SetItemType(TCvnUltraTreeShowItemType::uitArtist);
    }
}

void TCvnSongsManager::RecountHabitsFolders() {
    if (FMediaBrowser == nullptr || !IsMyHabitsShowType(FShowType))
        return;
    // The counts are set before the layout and the repaint, so both work with the new numbers.
    for (TCvnUltraTreeShowDirectory* dir = FMediaBrowser->TopDir(); dir != nullptr; dir = dir->Next())
        dir->SetFileCount(static_cast<int>(dir->Files().size()));
    RelayoutBrowser();
    RepaintBrowser();
}

// ---- My Playlists -------------------------------------------------------------------

// With one child per playlist the children are the playlists' by position.
// Otherwise some playlists have none yet (a playlist saved after a restart,
// before the view was first built, got its child at the end): a child that
// already stands for playlist index is kept, and a new one goes before it.
TTreeNode* TCvnSongsManager::PlaylistTreeNode(int32_t index, const TCvnPlaylistManager* playlist,
                                              bool oneChildEach) {
    // Example: the playlists are A, B, C and only C has a child. Index 0 meets C and puts A before
    // it, index 1 meets C again and puts B before it, index 2 finds C and keeps it. This relies on
    // the caller walking the indexes upwards. Past the last child the new one is added at the end.
    TTreeNode* child = FTreeLib->Child(FPlaylistsNode, index);
    if (child != nullptr && (oneChildEach || child->Data().Playlist == playlist))
        return child;
    // Adding a child can move the selection; with the flag set, RefreshMediaBrowser ignores that
    // and the running build is not started again from within.
    const FlagScope suppress(FGotoShow, true);
    return child != nullptr ? FTreeLib->InsertBefore(child, playlist->Title())
                            : FTreeLib->AddChild(FPlaylistsNode, playlist->Title());
}

void TCvnSongsManager::BuildPlaylistsView() {
    // Built anew on each visit, without asking for a kept view. Leaving the old view also empties
    // FPlaylistsUSDir, which is filled again below.
    LeaveBrowserView();
    FMediaBrowser->SetShowMode(TCvnUltraTreeShowMode::usmFolder);
    const int32_t count = FMyHabits->GetPlaylistCount();
    // Worked out before the loop, because the loop adds children and the comparison would change
    // its answer on the way.
    const bool oneChildEach = FTreeLib->ChildCount(FPlaylistsNode) == count;
    TCvnUltraTreeShowDirectory* previous = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        TCvnPlaylistManager* playlist = FMyHabits->GetPlaylist(i);
        TTreeNode* node = PlaylistTreeNode(i, playlist, oneChildEach);
        previous = FMediaBrowser->InsertDirAfter(previous, playlist->Title());
        // Pushed in playlist order, so the index of a playlist is also the index of its browser
        // folder.
        FPlaylistsUSDir.push_back(previous);
        FTreeLib->SetImages(node, PlaylistImage, PlaylistSelectedImage);
        // PlaylistTreeNode compares this pointer on the next build to see whose child it has met.
        node->Data().Playlist = playlist;
        FKeptViews->Bind(node, previous);
        for (int32_t j = 0; j < playlist->Count(); ++j) {
            const TCvnPlaylistItem* item = playlist->GetItem(j);
            TCvnUltraTreeShowFile* file = previous->AddFileAfter(previous->LastFileNode(), item->Title());
            file->SetFileId(item->FileId());
            file->SetItemType(TCvnUltraTreeShowResource::ItemTypeOfSongType(item->SongType()));
        }
        // Comes after the files, as it takes the count from them.
        UpdateFolderNode(previous);
    }
    RelayoutBrowser();
    RepaintBrowser();
}
