/*
 * Joins the library, the tree, the browser and the background workers on the user-interface
 * thread. Scanned files arrive as posted batches and become tree nodes, while identified songs
 * arrive through the tag-reading worker's hand-off and join the artists view; timers gather the
 * saves and redraws that follow. Deletes in the library are carried over to favourites, recent
 * plays and hits. Work that must not overlap with the workers is bracketed by PauseAllThreads and
 * ResumeAllThreads, which nest by depth. At start-up the loader thread runs the stages listed in
 * GUILoadStages in order.
 */
#include "ui/songsmanager/CvnSongsManager.h"

#include "ui/songsmanager/CvnInputWatch.h"
#include "ui/songsmanager/CvnKeptViews.h"
#include "core/CvnUtils.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/center/CvnMediaCenter.h"
#include "library/catalogue/CvnMediaLibrarys.h"
#include "library/lists/CvnMyHabitsManager.h"
#include "library/handoffs/CvnPlayWithManager.h"
#include "library/lists/CvnPlaylistManager.h"
#include "library/handoffs/CvnShareMan.h"
#include "library/center/CvnSongGetter.h"
#include "platform/DebugLog.h"
#include "platform/LegacyText.h"
#include "platform/UserNotices.h"
#include "ui/songsmanager/CvnGUILoadThread.h"
#include "ui/songsmanager/CvnPickSongsThread.h"
#include "ui/songsmanager/CvnSongsManSelectedSource.h"
#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/widgets/FlagScope.h"

#include <QImage>
#include <QMenu>

#include <chrono>
#include <filesystem>
#include <utility>

namespace {

// Longest the user-interface thread waits for the workers to acknowledge a pause.
constexpr std::chrono::milliseconds PauseBound{10000};
// The artists view is refreshed for the tag-reading worker at most this often.
constexpr std::chrono::milliseconds PickRefreshGap{500};
// Lets the artists view settle on screen before the folders view is built.
constexpr std::chrono::milliseconds ArtistsViewSettle{50};
// What the scan adds reaches the disk within this (a kill loses at most this
// much of it, which the next start's scan finds again).
constexpr int ScanSaveGapMs = 3000;
// The shown view takes in what the scan added at most this often.
constexpr int ScanRelayoutGapMs = 1000;

} // namespace

TCvnSongsManager::TCvnSongsManager(std::unique_ptr<TCvnPlayWithManager> playWith)
    : FKeptViews(std::make_unique<TCvnKeptViews>(*this)), FShareMan(std::make_unique<TCvnShareMan>()),
      FPlayWithManager(playWith ? std::move(playWith) : std::make_unique<TCvnPlayWithManager>()),
      FSelectedSource(std::make_unique<TCvnSongsManSelectedSource>(this)) {
    FPickQueue.OnQueued = [this] { ResumePickThread(); };
    FNowPlaying.OnMoved = [this] { RefreshNowPlaying(); };
    // The worker is made suspended and starts when the queue first fires OnQueued, which leads to
    // ResumePickThread.
    FPickThread = NewPickThread();
    FGUILoadThread =
        std::make_unique<TCvnGUILoadThread>(GUILoadStages(), AlbumCoverSource(), FGUILoadThreadPauseOk);
    FPlayWithManager->SetPlayWithType(TCvnPlayWithType::pwtWinamp);
}

TCvnSongsManager::~TCvnSongsManager() {
    // Workers stop before the timers: a hand-off completed during the wait can still run
    // ApplyIdentifiedSong, which arms the save timer again.
    StopWorkerThreads();
    StopScanTimers();
    platform::Ui().StopTimer(FQuickSeekMenusTimer);
    // The library outlives the manager in the main window: unhook its events.
    SetLocalMan(nullptr);
}

void TCvnSongsManager::SetWorkPath(const std::string& path) {
    FWorkPath = path;
    FShareMan->SetWorkPath(path);
    FPickQueue.SetWorkPath(path);
}

// A null center is allowed and clears the pointers taken from it. SetLocalMan comes before
// FNotifyMan and FMyHabits because both are read through FLocalMan.
void TCvnSongsManager::SetMediaCenter(TCvnMediaCenter* center) {
    FMediaCenter = center;
    TCvnMediaLibrarys* lib = center != nullptr ? center->Lib() : nullptr;
    SetLocalMan(lib != nullptr ? lib->LocalMan() : nullptr);
    FNotifyMan = FLocalMan != nullptr ? FLocalMan->NotifyMan() : nullptr;
    FMyHabits = FLocalMan != nullptr ? FLocalMan->MyHabits() : nullptr;
    FNowPlaying.SetList(lib != nullptr ? lib->Playlist() : nullptr);
    FPlayWithManager->SetMediaCenter(center);
    // The tag-reading worker reads for the media center it was made with.
    StopPickThread();
    FPickThread = NewPickThread();
}

void TCvnSongsManager::SetLocalMan(TCvnLocalManager* localMan) {
    // Handlers hold a pointer to this manager, so they are taken off the library being left.
    // Setting the same library again skips this and simply assigns them anew.
    if (FLocalMan != nullptr && FLocalMan != localMan) {
        FLocalMan->OnDeleteFile = nullptr;
        FLocalMan->OnDeleteDirectory = nullptr;
        FLocalMan->OnDeleteSong = nullptr;
        FLocalMan->OnDeleteAlbum = nullptr;
        FLocalMan->OnDeleteArtist = nullptr;
    }
    FLocalMan = localMan;
    FSystemMonitor = localMan != nullptr ? localMan->SystemMonitor() : nullptr;
    if (localMan == nullptr)
        return;
    localMan->OnDeleteFile = [this](TCvnLocalManager* s, int32_t id) { LocalDeleteFile(s, id); };
    localMan->OnDeleteDirectory = [this](TCvnLocalManager* s, int32_t id) { LocalDeleteDirectory(s, id); };
    localMan->OnDeleteSong = [this](TCvnLocalManager* s, int32_t id) { LocalDeleteSong(s, id); };
    localMan->OnDeleteAlbum = [this](TCvnLocalManager* s, int32_t artistId, int32_t albumId) {
        LocalDeleteAlbum(s, artistId, albumId);
    };
    localMan->OnDeleteArtist = [this](TCvnLocalManager* s, int32_t id) { LocalDeleteArtist(s, id); };
}

void TCvnSongsManager::SetPlayPanelVisibled(bool visible) {
    FPlayPanelVisibled = visible;
    if (OnPlayPanelVisibleChanged)
        OnPlayPanelVisibleChanged(this);
}

void TCvnSongsManager::Debug(const std::string& line) const {
    if (FDebugEnabled)
        platform::DebugLog(line);
}

size_t TCvnSongsManager::AlbumCoverCount() const {
    std::lock_guard lock(FAlbumCoverLock);
    return FAlbumCoverIds.size();
}

std::optional<TCvnAlbumCoverThreadData> TCvnSongsManager::TakeAlbumCover() {
    // The empty test and the removal share one lock, so two takers cannot get the same cover or
    // pop from an empty queue.
    std::lock_guard lock(FAlbumCoverLock);
    if (FAlbumCoverIds.empty())
        return std::nullopt;
    const TCvnAlbumCoverThreadData item = FAlbumCoverIds.front();
    FAlbumCoverIds.pop_front();
    return item;
}

void TCvnSongsManager::ClearAlbumCovers() {
    std::lock_guard lock(FAlbumCoverLock);
    FAlbumCoverIds.clear();
}

// ---- Start-up and shut-down -------------------------------------------------

void TCvnSongsManager::StartupLoad() {
    FLocalMan->OpenLibrary();
    LoadUserLists();
}

void TCvnSongsManager::LoadUserLists() {
    FLocalMan->OpenFolderFilesListCache();
    FLocalMan->OpenArtistSongsListCache();
    LoadHabits();
    FShareMan->Load();
}

void TCvnSongsManager::SaveAll() {
    // User lists are saved while the library is still open; closing it comes last.
    SaveUserLists();
    FLocalMan->CloseLibrary();
}

void TCvnSongsManager::SaveUserLists() {
    // A save reached again from within a running one returns at once instead of writing the same
    // lists twice.
    if (FSavingUserLists)
        return;
    const FlagScope guard(FSavingUserLists, true);
    SaveHabits();
    SaveNowPlaying();
    FShareMan->Save();
}

void TCvnSongsManager::LoadHabits() {
    FMyHabits->LoadHabits();
}

void TCvnSongsManager::SaveHabits() {
    platform::Notices().NoteSave(platform::SaveKind::Habits, FMyHabits->SaveHabits());
}

void TCvnSongsManager::SaveNowPlaying() {
    // Until the saved list has been loaded, the one in memory does not stand for it, and writing
    // it would replace the user's file.
    if (!FNowPlayingLoaded)
        return;
    // Before any playlist was saved the folder may not exist yet.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(NowPlayingPath()).parent_path(), error);
    // An empty list leaves no file behind, which loads as the same empty list.
    platform::Notices().NoteSave(platform::SaveKind::NowPlaying,
                                 FNowPlaying.List()->SaveToFile(NowPlayingPath()));
}

// ---- Habit sync on library deletes ---------------------------------------------

void TCvnSongsManager::LocalDeleteFile(TCvnLocalManager* /*sender*/, int32_t fileId) {
    RemoveFileFromHabits(fileId);
}

void TCvnSongsManager::LocalDeleteDirectory(TCvnLocalManager* /*sender*/, int32_t dirId) {
    std::vector<int> indexes;
    FLocalMan->GetFolderFilesIndexes(dirId, indexes);
    // File ids are copied out first, so the removal loop depends on plain numbers and not on
    // entries of the folder list.
    std::vector<int32_t> fileIds;
    for (int index : indexes)
        if (const TCvnFolderFilesListDetail* entry = FLocalMan->FolderFilesListItem(index))
            fileIds.push_back(entry->FileId());
    for (int32_t fileId : fileIds)
        RemoveFileFromHabits(fileId);
}

void TCvnSongsManager::LocalDeleteSong(TCvnLocalManager* /*sender*/, int32_t songId) {
    RemoveSongFromHabits(songId);
}

void TCvnSongsManager::LocalDeleteAlbum(TCvnLocalManager* /*sender*/, int32_t artistId, int32_t albumId) {
    RemoveAlbumFromHabits(artistId, albumId);
}

// Works downwards: the artist's albums, each album's songs, each song's file. The library must
// still hold these links when the event arrives, since they are looked up here.
void TCvnSongsManager::LocalDeleteArtist(TCvnLocalManager* /*sender*/, int32_t artistId) {
    std::vector<int32_t> albumIds;
    FLocalMan->GetAlbumIdsOfArtist(artistId, albumIds);
    for (int32_t albumId : albumIds)
        RemoveAlbumFromHabits(artistId, albumId);
}

void TCvnSongsManager::RemoveAlbumFromHabits(int32_t artistId, int32_t albumId) {
    std::vector<int32_t> songIds;
    FLocalMan->GetSongIdsOfAlbum(artistId, albumId, songIds);
    for (int32_t songId : songIds)
        RemoveSongFromHabits(songId);
}

void TCvnSongsManager::RemoveSongFromHabits(int32_t songId) {
    TCvnSongDetail song;
    // A song the library cannot describe has no known file, so there is nothing to remove from the
    // habits.
    if (!FLocalMan->GetSongDetail(songId, song))
        return;
    // A file being identified again keeps its favourites and plays.
    if (song.FileId() == FReidentifyingFileId)
        return;
    RemoveFileFromHabits(song.FileId());
}

void TCvnSongsManager::RemoveFileFromHabits(int32_t fileId) {
    if (fileId <= 0 || FMyHabits == nullptr)
        return;
    // Runs backwards because a deletion shifts the entries behind it: after deleting index 1 of
    // three, index 0 is still in place and none is skipped.
    for (int32_t i = FMyHabits->GetFavoriteSongCount() - 1; i >= 0; --i)
        if (FMyHabits->GetFavoriteSong(i)->FileId() == fileId)
            FMyHabits->DeleteFavoriteSong(i);
    RecountHabitsFolders();
    // The whole lists: an entry left in the hidden reserve would come back
    // into view, naming a file that no longer exists or a reused id.
    for (int32_t i = FMyHabits->IndexOfRecentlyPlayedFile(fileId); i >= 0;
         i = FMyHabits->IndexOfRecentlyPlayedFile(fileId))
        FMyHabits->DeleteRecentlyPlayed(i);
    RecountHabitsFolders();
    // The position is looked up again after each deletion, since the old index may now belong to
    // another entry. A negative index ends the loop.
    for (int32_t i = FMyHabits->IndexOfSongHit(fileId); i >= 0; i = FMyHabits->IndexOfSongHit(fileId))
        FMyHabits->DeleteTopHitsSong(i);
    RecountHabitsFolders();
}

// ---- Tree order and the position caches ---------------------------------------

TCvnSongsManager::TreePlace TCvnSongsManager::PlaceInOrder(TTreeNode* root, const TreePositionCache& order,
                                                           const std::string& caption) const {
    // With Abba, Queen and Queen in the tree, a new Queen goes before the first Queen, and a new
    // Abel before them too, while Zappa finds no later key and goes behind the last child.
    // Captions are compared by SortKey, not by their raw text.
    TreePlace place;
    const std::string key = platform::SortKey(caption);
    if (TTreeNode* first = order.FirstAtOrAfter(key)) {
        // The cache orders equal captions by path; the new node goes before the whole run.
        TTreeNode* previous = FTreeLib->PrevSibling(first);
        while (previous != nullptr && platform::SortKey(FTreeLib->Caption(previous)) == key) {
            first = previous;
            previous = FTreeLib->PrevSibling(first);
        }
        place.neighbour = first;
        place.insertBefore = true;
        return place;
    }
    const int count = FTreeLib->ChildCount(root);
    // Under an empty root the place keeps no neighbour, and InsertTreeChild then adds the node as
    // the first child.
    if (count > 0)
        place.neighbour = FTreeLib->Child(root, count - 1);
    return place;
}

TCvnSongsManager::TreePlace TCvnSongsManager::FindFolderTreeNode(const std::string& title,
                                                                 const std::string& path) const {
    TreePlace place;
    // Looked up by path first, then by title key and path together. When both miss, the place
    // returned has no found node and tells where to insert one.
    place.found = FDirExistCache.Find(path);
    if (place.found == nullptr)
        place.found = FDirSortCache.Find(platform::SortKey(title), path);
    if (place.found != nullptr)
        return place;
    return PlaceInOrder(FMyFoldersNode, FDirSortCache, title);
}

TCvnSongsManager::TreePlace TCvnSongsManager::FindArtistTreeNode(const std::string& name) const {
    TreePlace place;
    // Matches on the sort key of the name alone, so names with equal keys lead to the same node.
    place.found = FArtistPositionsCache.Find(platform::SortKey(name));
    if (place.found != nullptr)
        return place;
    return PlaceInOrder(FMyArtistsNode, FArtistPositionsCache, name);
}

TTreeNode* TCvnSongsManager::FindArtistTreeNodeById(int32_t artistId) const {
    if (FTreeLib == nullptr || FMyArtistsNode == nullptr)
        return nullptr;
    // No cache is keyed by artist id, so the children are searched one by one; the cost grows with
    // the number of artists.
    const int count = FTreeLib->ChildCount(FMyArtistsNode);
    for (int i = 0; i < count; ++i) {
        TTreeNode* child = FTreeLib->Child(FMyArtistsNode, i);
        if (child->Data().Id == artistId)
            return child;
    }
    return nullptr;
}

TTreeNode* TCvnSongsManager::InsertTreeChild(TTreeNode* root, const TreePlace& place,
                                             const std::string& caption) {
    // The tree's selection change must not rebuild the browser under us.
    const FlagScope suppress(FGotoShow, true);
    // Without a neighbour to go before, the new node is the last child.
    if (place.neighbour == nullptr || !place.insertBefore)
        return FTreeLib->AddChild(root, caption);
    return FTreeLib->InsertBefore(place.neighbour, caption);
}

void TCvnSongsManager::UpdateArtistsRootCaption() {
    FTreeLib->SetCaption(FMyArtistsNode,
                         "My Artists ( " + std::to_string(FLocalMan->GetArtistCount()) + " Artists )");
    NotifyLibrarysChanged();
}

void TCvnSongsManager::UpdateFoldersRootCaption() {
    FTreeLib->SetCaption(FMyFoldersNode,
                         "My Folders ( " + std::to_string(FLocalMan->GetDirCount()) + " Folders )");
    NotifyLibrarysChanged();
}

void TCvnSongsManager::NotifyLibrarysChanged() {
    if (OnLibrarysChanged)
        OnLibrarysChanged(this);
}

// ---- Inserting while the program runs -----------------------------------------

void TCvnSongsManager::PostScannedFiles(TCvnScannedFiles batch) {
    // A batch found in a library that was cleared meanwhile names files it no longer holds.
    platform::Ui().Post(FLife.Guard([this, batch = std::move(batch), generation = LibraryGeneration()] {
        // The captured number dates from the posting and is compared when the batch runs, so a
        // NewLibraryGeneration call in between drops the whole batch.
        if (generation == LibraryGeneration())
            AddScannedFiles(batch);
    }));
}

void TCvnSongsManager::AddScannedFiles(const TCvnScannedFiles& batch) {
    // Batches come in two shapes: with FirstFile set, Files belongs to the folder CurrPath and is
    // added in one go; otherwise each element is a full path and finds its own folder.
    if (batch.FirstFile) {
        if (!batch.CurrPath.empty())
            AddFilesToFolder(batch.CurrPath, batch.Files, true);
    } else {
        for (const std::string& path : batch.Files)
            AddFileByPath(path);
    }
    ScheduleScanSave();
    ScheduleScanRelayout();
}

// The window thread only packs the library; the library's writer puts it on disk.
void TCvnSongsManager::ScheduleScanSave() {
    // A pending timer is left to run and not restarted, so a steady stream of batches cannot
    // postpone the save: batches at 0, 1000 and 2000 ms share one save at about 3000 ms.
    if (FScanSaveTimer != 0)
        return;
    FScanSaveTimer = platform::Ui().SingleShot(ScanSaveGapMs, FLife.Guard([this] {
        // Cleared before the work, so that anything added from here on can arm a new timer.
        FScanSaveTimer = 0;
        if (FLocalMan != nullptr)
            FLocalMan->SaveLibraryAside();
    }));
}

void TCvnSongsManager::ScheduleScanRelayout() {
    // Works like the save timer with a shorter gap, so several batches within a second cost one
    // relayout.
    if (FScanRelayoutTimer != 0)
        return;
    FScanRelayoutTimer = platform::Ui().SingleShot(ScanRelayoutGapMs, FLife.Guard([this] {
        FScanRelayoutTimer = 0;
        RefreshViewKeepTop();
    }));
}

void TCvnSongsManager::StopScanTimers() {
    // Setting the ids back to 0 matters as much as stopping the timers: a stale id would make the
    // schedule methods believe that one is still pending.
    platform::Ui().StopTimer(std::exchange(FScanSaveTimer, 0));
    platform::Ui().StopTimer(std::exchange(FScanRelayoutTimer, 0));
}

void TCvnSongsManager::AddFileByPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "/music/a.mp3" splits into "/music/" and "a.mp3". A path without a slash has no folder and
    // one ending in a slash has no file name; both are ignored.
    if (slash == std::string::npos || slash + 1 == path.size())
        return;
    AddFilesToFolder(path.substr(0, slash + 1), {path.substr(slash + 1)}, false);
}

TTreeNode* TCvnSongsManager::FindOrAddFolderTreeNode(const std::string& folder) {
    // Has to precede the lookup, whose place is used for the insertion below.
    FinishFolderTree();
    const std::string title = TCvnLocalManager::MakeDirTitle(folder);
    const TreePlace place = FindFolderTreeNode(title, folder);
    if (place.found != nullptr)
        return place.found;
    const int32_t dirId = FLocalMan->FindDirId(folder);
    // A folder the library has no id for gets no node, and the caller receives null.
    if (dirId <= 0)
        return nullptr;
    TTreeNode* node = InsertTreeChild(FMyFoldersNode, place, title);
    FTreeLib->SetImages(node, FolderImage, FolderSelectedImage);
    node->Data().Id = dirId;
    // The browser gets the same place as the tree, so both show the folder at the same position.
    if (IsShowing(TCvnCatalogShowType::mstMyFolders))
        AddBrowserFolderFor(node, place, title);
    // Both caches need the new node: the first answers by path, the second also gives the order
    // that PlaceInOrder relies on. Missing from either, it could be added twice or upset later
    // insertions.
    FDirExistCache.Put(folder, {}, node);
    FDirSortCache.Put(platform::SortKey(title), folder, node);
    UpdateFoldersRootCaption();
    return node;
}

TTreeNode* TCvnSongsManager::FindOrAddArtistTreeNode(int32_t artistId, const std::string& name) {
    const std::string caption = DisplayName(name);
    // The lookup uses the caption as displayed, not the id. A node found this way keeps the id it
    // was made with.
    const TreePlace place = FindArtistTreeNode(caption);
    if (place.found != nullptr)
        return place.found;
    TTreeNode* node = InsertTreeChild(FMyArtistsNode, place, caption);
    FTreeLib->SetImages(node, ArtistImage, ArtistSelectedImage);
    node->Data().Id = artistId;
    if (IsShowing(TCvnCatalogShowType::mstMyArtists) && FMediaBrowser != nullptr)
        AddBrowserArtistFor(node, place, name);
    // Stored under the key of the caption, the same key FindArtistTreeNode searches by; the raw
    // name could differ from it.
    FArtistPositionsCache.Put(platform::SortKey(caption), {}, node);
    UpdateArtistsRootCaption();
    return node;
}

void TCvnSongsManager::DeleteSongsForReidentify(int32_t fileId) {
    std::vector<int32_t> songIds;
    FLocalMan->GetSongIdsOfFile(fileId, songIds);
    // Deleting a song reaches RemoveSongFromHabits through OnDeleteSong, which skips the file
    // named here. The mark goes back to 0 afterwards so that ordinary deletes clean the habits
    // again.
    FReidentifyingFileId = fileId;
    for (int32_t songId : songIds)
        FLocalMan->DeleteSong(songId);
    FReidentifyingFileId = 0;
}

void TCvnSongsManager::ImportFiles(const std::vector<std::string>& paths) {
    bool added = false;
    {
        // The inner block ends the tree update and the suppressed selection before the queue is
        // saved below.
        const FlagScope suppress(FGotoShow, true);
        PauseAllThreads();
        const FlagScope importing(FImporting, true);
        const TreeUpdateScope update(*FTreeLib);
        try {
            for (const std::string& path : paths) {
                // A result of 0 or less means there is no library file to show, so that path gets
                // no tree node and does not count as added.
                if (FLocalMan->AddFileByPath(path) > 0) {
                    added = true;
                    AddFileByPath(path);
                }
            }
            if (IsShowing(TCvnCatalogShowType::mstMyFolders))
                RelayoutBrowser();
        } catch (...) {
            // The pause has to be released on the failing way out too, or FPauseDepth would stay
            // raised and the workers would remain held.
            ResumeAllThreads();
            throw;
        }
        ResumeAllThreads();
    }
    if (!added)
        return;
    // Saved before the reload below, which replaces the queue in memory with the file's lines:
    // entries not yet on disk would be lost in the other order.
    FPickQueue.SavePickQueue();
    // A stopped worker (a cleared library) takes nothing more: a new one does.
    if (FPickThread->Terminated()) {
        FPickThread = NewPickThread();
        // Loading also fires OnQueued, and that is what starts the new worker.
        FPickQueue.LoadPickQueue();
    }
}

void TCvnSongsManager::ApplyPickedTags(int32_t fileId, TCvnSongGetter& getter) {
    getter.AddIdentifiedSong(fileId);
}

// ---- The workers' side --------------------------------------------------------

void TCvnSongsManager::PauseAllThreads() {
    // Nested pauses (an edit inside the Options dialog's pause) only count:
    // releasing the workers is the outermost resume's job. A pause made by
    // work that the outer pause's own wait runs still waits: the workers may
    // not have stopped yet.
    if (FPauseDepth++ > 0) {
        if (!FPauseHeld)
            WaitForPauseAcknowledgements();
        return;
    }
    using enum TCvnSongsManagerPauseThreadType;
    // All three workers are asked before the one wait, so they come to rest side by side and share
    // a single PauseBound.
    RequestGUILoadPause();
    FScanPauseIssued = false;
    if (FPauseThreadTypes.Contains(ptScanMyComputer) && FLocalMan != nullptr) {
        // The acknowledgement is cleared before the scan is asked. In the other order a quick
        // answer could be wiped out and the wait would last until its bound.
        FLocalMan->SetFileScanThreadPauseOk(false);
        TCvnScanFileThread* scan = FLocalMan->ThreadScanAudioFiles();
        if (scan != nullptr && scan->Running()) {
            FLocalMan->PauseScan();
            FScanPauseIssued = true;
        } else {
            FLocalMan->SetFileScanThreadPauseOk(true);
        }
    }
    RequestPickPause();
    WaitForPauseAcknowledgements();
    // Set once the wait is over, also when PauseBound ran out; nested pauses from here on return
    // without waiting.
    FPauseHeld = true;
}

void TCvnSongsManager::WaitForPauseAcknowledgements() {
    // Only the executor's queue runs meanwhile (it carries the workers'
    // hand-offs): a general event loop would re-enter tree clicks and timers
    // in the middle of the pause.
    platform::Ui().RunUntil(
        [this] { return GUILoadPauseAcknowledged() && ScanPauseAcknowledged() && PickPauseAcknowledged(); },
        PauseBound);
}

// Mirrors the scan's request: clear the acknowledgement, then ask a busy loader or answer in place
// of an idle one. FGUILoadPauseIssued records whether there is a request to take back.
void TCvnSongsManager::RequestGUILoadPause() {
    FGUILoadPauseIssued = false;
    if (!FPauseThreadTypes.Contains(TCvnSongsManagerPauseThreadType::ptLoadGUI))
        return;
    SetGUILoadThreadPauseOk(false);
    if (FGUILoadThread && FGUILoadThread->Busy()) {
        FGUILoadThread->SetPauseRequested(true);
        FGUILoadPauseIssued = true;
    } else {
        SetGUILoadThreadPauseOk(true);
    }
}

// Read afresh on every turn of the wait: the worker's first stage, run by the
// wait itself, takes it out of the pause protocol.
bool TCvnSongsManager::GUILoadPauseAcknowledged() const {
    return !FPauseThreadTypes.Contains(TCvnSongsManagerPauseThreadType::ptLoadGUI) ||
           GUILoadThreadPauseOk() || !FGUILoadThread || !FGUILoadThread->Busy();
}

void TCvnSongsManager::RequestPickPause() {
    FPickPauseIssued = false;
    if (!FPickThread)
        return;
    // Cleared first, so that an acknowledgement seen later belongs to this request and not to an
    // earlier pause.
    FPickThread->SetPauseOk(false);
    if (FPauseThreadTypes.Contains(TCvnSongsManagerPauseThreadType::ptPickSongs) && FPickThread->Running()) {
        FPickThread->SetPauseRequested(true);
        FPickPauseIssued = true;
    } else {
        FPickThread->SetPauseOk(true);
    }
}

bool TCvnSongsManager::PickSongsThreadPauseOk() const {
    return FPickThread && FPickThread->PauseOk();
}

bool TCvnSongsManager::PickPauseAcknowledged() const {
    // A worker that is missing or no longer running counts as stopped, so one that ends during the
    // wait cannot hold it up.
    return PickSongsThreadPauseOk() || !FPickThread || !FPickThread->Running();
}

bool TCvnSongsManager::ScanPauseAcknowledged() const {
    // With no request made to the scan there is nothing to wait for, and the library manager is
    // not consulted.
    if (!FScanPauseIssued || FLocalMan->FileScanThreadPauseOk())
        return true;
    // A scan that has ended will never acknowledge; it holds nothing either.
    TCvnScanFileThread* scan = FLocalMan->ThreadScanAudioFiles();
    return scan == nullptr || !scan->Running();
}

void TCvnSongsManager::ResumeAllThreads() {
    // A resume without a pause is ignored. With a depth of 2 the inner resume leaves 1 and
    // returns; the next one reaches 0 and lets the workers go.
    if (FPauseDepth == 0 || --FPauseDepth > 0)
        return;
    FPauseHeld = false;
    // Released by what was issued, not by what runs now: a worker that started
    // meanwhile was never paused, one that was paused must always be let go
    // (also when it has left the pause protocol since).
    if (FGUILoadPauseIssued) {
        FGUILoadPauseIssued = false;
        if (FGUILoadThread)
            FGUILoadThread->SetPauseRequested(false);
    }
    if (FScanPauseIssued) {
        FScanPauseIssued = false;
        FLocalMan->ResumeScan();
    }
    if (FPickPauseIssued) {
        FPickPauseIssued = false;
        if (FPickThread)
            FPickThread->SetPauseRequested(false);
    }
}

// A worker started inside a held pause starts paused: the pause covers it.
template <class TWorker>
void TCvnSongsManager::StartWorker(TWorker& worker, TCvnSongsManagerPauseThreadType type, bool& pauseIssued) {
    // A worker already started is left alone, so this may be called for each queued file without
    // starting anything twice.
    if (!worker.Suspended())
        return;
    if (FPauseDepth > 0 && FPauseThreadTypes.Contains(type)) {
        // Requested before Resume, so the worker meets the pause on its first turn. Recording it
        // in pauseIssued makes ResumeAllThreads release a worker that was not running when the
        // pause began.
        worker.SetPauseRequested(true);
        pauseIssued = true;
    }
    worker.Resume();
}

void TCvnSongsManager::ResumePickThread() {
    if (FPickThread)
        StartWorker(*FPickThread, TCvnSongsManagerPauseThreadType::ptPickSongs, FPickPauseIssued);
}

std::unique_ptr<TCvnPickSongsThread> TCvnSongsManager::NewPickThread() {
    return std::make_unique<TCvnPickSongsThread>(
        FPickQueue, FMediaCenter, [this](const std::string& entry, int32_t fileId, TCvnSongGetter& getter) {
            return ApplyIdentifiedSong(entry, fileId, getter);
        });
}

bool TCvnSongsManager::ApplyIdentifiedSong(const std::string& entry, int32_t queuedId,
                                           TCvnSongGetter& getter) {
    // Removed before the early return below, so an entry that leads to no file is not taken again,
    // and the later test for an empty queue no longer counts this one.
    FPickQueue.RemovePickEntry(entry);
    const std::optional<TCvnPickEntry> parsed = ParsePickEntry(entry);
    // An entry that cannot be parsed gives 0 and is dropped. Otherwise the library resolves the
    // queued id together with the path, and without a library the queued id is used as it is.
    const int32_t fileId = !parsed                ? 0
                           : FLocalMan != nullptr ? FLocalMan->FileIdOfPath(queuedId, parsed->Path)
                                                  : queuedId;
    if (fileId <= 0)
        return false;
    ApplyPickedTags(fileId, getter);
    ScheduleScanSave();
    --FPickCountdown;
    AddPickedSongToArtistsView(fileId, getter);
    // A song joining an artist already shown changes no root caption, yet the
    // library's song count moved.
    NotifyLibrarysChanged();
    bool saveDue = false;
    if (IsShowing(TCvnCatalogShowType::mstMyArtists)) {
        // When the last entry has gone the view is refreshed regardless of count and gap, so the
        // final songs are not left waiting for a round that would not fill up.
        const bool queueEmpty = !FPickQueue.PickQueueHead().has_value();
        const auto now = std::chrono::steady_clock::now();
        // A refresh in mid-queue needs both a used-up countdown and 500 ms since the last one. If
        // the countdown runs out 300 ms after a refresh, this round passes and the next chance
        // comes after another PickRefreshEvery songs.
        const bool due = FPickCountdown <= 0 && now - FLastPickRefresh >= PickRefreshGap;
        if (due || queueEmpty) {
            FLastPickRefresh = now;
            RefreshViewKeepTop();
            // A save is asked for along with a refresh in mid-queue, which limits how often the
            // worker rewrites the queue file; an emptied queue asks for none here.
            saveDue = !queueEmpty;
        }
    }
    // Refilled whether or not the view was refreshed, so the count starts over in other views as
    // well.
    if (FPickCountdown <= 0)
        FPickCountdown = PickRefreshEvery;
    return saveDue;
}

void TCvnSongsManager::StopWorkerThreads() {
    // A loader that was not started has nothing to end. For a started one, the staging and the
    // folder load are wound up after WaitFor, when it can no longer run a stage.
    if (FGUILoadThread && !FGUILoadThread->Suspended()) {
        FGUILoadThread->Terminate();
        FGUILoadThread->WaitFor();
        // Stopped between its first stages, it could not take itself back.
        EndGUILoadStaging();
        StopFoldersLoad();
    }
    StopPickThread();
}

void TCvnSongsManager::StopPickThread() {
    // A suspended worker is left untouched: released with termination requested and an empty
    // queue, Work would delete the saved queue file.
    if (FPickThread && !FPickThread->Suspended()) {
        FPickThread->Terminate();
        FPickThread->WaitFor();
    }
}

void TCvnSongsManager::RestartPickThread() {
    StopPickThread();
    // The new worker stays suspended until something is queued or loaded.
    FPickThread = NewPickThread();
    if (FLocalMan != nullptr)
        FLocalMan->StopScan();
}

void TCvnSongsManager::ResumeGUILoadThread() {
    StartWorker(*FGUILoadThread, TCvnSongsManagerPauseThreadType::ptLoadGUI, FGUILoadPauseIssued);
}

void TCvnSongsManager::RestartScan() {
    if (FLocalMan != nullptr) {
        // The scan's progress marks are reset before StartScanThread, so the new scan does not
        // begin with those of the last one.
        FLocalMan->SetQuickSearched(false);
        FLocalMan->SetMyComputerScanned(false);
        FLocalMan->SetSkipLast(false);
        FLocalMan->SetLastPath("");
        FLocalMan->StartScanThread();
    }
    // A tag-reading worker that was running writes what is left of its queue as it ends. The load
    // below reads that file back, and its OnQueued starts the replacement.
    StopWorkerThreads();
    FPickThread = NewPickThread();
    FPickQueue.LoadPickQueue();
}

void TCvnSongsManager::NewLibraryGeneration() {
    // Batches already posted carry the old number and are dropped by PostScannedFiles when they
    // run; covers waiting to be decoded are discarded directly.
    FLibraryGeneration.fetch_add(1, std::memory_order_acq_rel);
    ClearAlbumCovers();
}

void TCvnSongsManager::BeginGUILoad() {
    // While the loader is out of the pause types, a pause neither asks it to stop nor waits for
    // it. A pause taken by work inside the first stages therefore cannot end up waiting for the
    // loader that is running them.
    FPauseThreadTypes.Exclude(TCvnSongsManagerPauseThreadType::ptLoadGUI);
    FGUILoadStaging = true;
    FShowType = TCvnCatalogShowType::mstNone;
}

void TCvnSongsManager::EndGUILoadStaging() {
    // Reached both from the loader's own stage and from StopWorkerThreads; the flag makes the
    // second call do nothing.
    if (!FGUILoadStaging)
        return;
    FGUILoadStaging = false;
    FPauseThreadTypes.Include(TCvnSongsManagerPauseThreadType::ptLoadGUI);
}

bool TCvnSongsManager::AlbumCoverLoaderRuns() const {
    // A loader not yet started counts too, since it is still to come; one that is neither
    // suspended nor busy does not.
    return FGUILoadThread && (FGUILoadThread->Suspended() || FGUILoadThread->Busy());
}

std::vector<TCvnGUILoadStage> TCvnSongsManager::GUILoadStages() {
    // The order matters. The first stage takes the loader out of the pause protocol and the fourth
    // brings it back, so the stages between them build the views unpaused. Root captions, playlist
    // and queue follow, and loading the queue starts the tag-reading worker through OnQueued. The
    // scan is started last, when the tree its batches add nodes to has been built.
    return {
        {.Run = [this] { BeginGUILoad(); }, .WaitsWhilePaused = false},
        // The tree's change handler switches to the artists view and builds it.
        {.Run = [this] { FTreeLib->Select(FMyArtistsNode); },
         .Done = "My Artists Loaded!",
         .WaitsWhilePaused = false,
         .Settle = ArtistsViewSettle},
        {.Run = [this] { BeginFoldersLoad(); },
         .Slice = [this] { return ContinueFoldersLoad(); },
         .Done = "My Directories Loaded!"},
        // The pause takes the worker in again, whether or not the views were built.
        {.Run = [this] { EndGUILoadStaging(); }, .WaitsWhilePaused = false, .RunsAfterFailure = true},
        {.Run = [this] { RefreshMediaBrowser(); }},
        {.Run = [this] { UpdateArtistsRootCaption(); }},
        {.Run = [this] { UpdateFoldersRootCaption(); },
         .Done = "Artist root and directory root information updated!"},
        {.Run = [this] { LoadNowPlaying(); }, .Done = "Playlist loaded!"},
        {.Run = [this] { FPickQueue.LoadPickQueue(); }, .Done = "Pick Song Filename list loaded!"},
        {.Run = [this] { StartFolderWatch(); }, .Done = "System monitor loaded!"},
        {.Run =
             [this] {
                 if (FLocalMan != nullptr)
                     FLocalMan->StartScanThread();
             },
         .Done = "Global threads startup!"},
    };
}

TCvnAlbumCoverSource TCvnSongsManager::AlbumCoverSource() {
    // Gives the loader its access to covers as callbacks, so it needs no knowledge of this class.
    // Count, Take and Clear go through FAlbumCoverLock, and each of them holds it just for its own
    // step.
    return {
        .Count = [this] { return AlbumCoverCount(); },
        .Take = [this] { return TakeAlbumCover(); },
        .Clear = [this] { ClearAlbumCovers(); },
        .Decode =
            [this](int32_t coverId, QImage& picture) {
                // Without a library there is nowhere to read the cover from; the picture is left
                // untouched.
                if (FLocalMan == nullptr)
                    return false;
                FLocalMan->LoadAlbumCover(coverId, picture);
                return true;
            },
        .Apply = [this](const std::vector<TCvnDecodedAlbumCover>& covers) { ApplyAlbumCovers(covers); },
        .Used = [this] { return FUseAlbumCoverCache; },
    };
}
