/*
 * Empties the library with everything shown or queued from it, and measures what the library keeps
 * on disk. Clearing goes in a fixed order: playback and workers stop, the library generation moves
 * on, then the caches, lists and queue are emptied, then the tree, and the browser last. The two
 * measuring methods look into the same folder under the work path and answer 0 when it is not
 * there.
 */
#include "ui/songsmanager/CvnSongsManager.h"

#include "ui/songsmanager/CvnKeptViews.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/center/CvnMediaCenter.h"
#include "library/lists/CvnMyHabitsManager.h"
#include "library/lists/CvnPlaylistManager.h"
#include "ui/songsmanager/CvnPickSongsThread.h"
#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/widgets/FlagScope.h"

#include <filesystem>

namespace {

const char* const LibraryFolderName = "Librarys/";

} // namespace

void TCvnSongsManager::ClearLibrarys() {
    FMediaCenter->Stop();
    StopWorkerThreads();
    // Covers and scanner batches queued for the old library must not land in the new one.
    NewLibraryGeneration();

    FLocalMan->DeleteAllCaches();
    FDirExistCache.Clear();
    FDirSortCache.Clear();
    FArtistPositionsCache.Clear();
    FMyHabits->ClearHabits();
    FNowPlaying.Clear();
    FPickQueue.Clear();
    FPickQueue.DeletePickQueueFile();
    // OnProgress() hands back the callback and the second pair of brackets calls it, so listeners
    // hear of the emptied queue; an unset callback is skipped.
    if (FPickThread && FPickThread->OnProgress())
        FPickThread->OnProgress()();

    {
        // Deleting the selected node must not rebuild the browser midway.
        const FlagScope suppress(FGotoShow, true);
        const TreeUpdateScope update(*FTreeLib);
        // The bindings go before the children do, or a kept view would still point at deleted tree
        // nodes.
        FKeptViews->ForgetTreeBindings();
        for (TTreeNode* root : {FMyFoldersNode, FMyArtistsNode, FRecentlyPlayedNode, FTopHitsSongsNode,
                                FTopHitsArtistsNode, FMyFavoriteSongsNode, FPlaylistsNode})
            if (root != nullptr)
                FTreeLib->DeleteChildren(root);
        FTreeLib->Select(nullptr);
    }
    UpdateFoldersRootCaption();
    UpdateArtistsRootCaption();

    ClearBrowser();
    RelayoutBrowser();
    RepaintBrowser();
    RefreshNowPlaying();
}

int TCvnSongsManager::LibraryFileCount() const {
    const std::string folder = FWorkPath + LibraryFolderName;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return 0;
    int count = 0;
    // Counts the caches that have a file on disk: three cache names with two files present give 2.
    for (const std::string& name : FLocalMan->CacheNames())
        if (std::filesystem::exists(folder + TCvnLocalManager::CacheFileName(name), error))
            ++count;
    return count;
}

int64_t TCvnSongsManager::LibrarySize() {
    // Lists and library are written out first, so the sum includes changes that were still in
    // memory.
    SaveUserLists();
    FLocalMan->SaveLibrary();
    const std::string folder = FWorkPath + LibraryFolderName;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return 0;
    int64_t total = 0;
    // Only regular files count: folders, and entries that vanish or cannot be
    // read meanwhile, are passed over.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code entryError;
        if (!it->is_regular_file(entryError))
            continue;
        // On failure file_size gives the largest uintmax_t, hence the check of entryError before
        // anything is added.
        const std::uintmax_t size = it->file_size(entryError);
        if (!entryError)
            total += static_cast<int64_t>(size);
    }
    return total;
}

void TCvnSongsManager::SaveScanOptions() {
    FLocalMan->SaveScanOptions();
}
