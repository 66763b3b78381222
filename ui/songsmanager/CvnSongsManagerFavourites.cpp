/*
 * Keeps the favourites list in step with its browser folder, and sends files from the now playing
 * list or the browser to an outside player. Favourites are added through AddFavorite, which leaves
 * saving to its callers. The play actions reduce what is selected or listed to a vector of file
 * ids and pass it to PlayFilesWithWinamp, which opens the player, hands the files over and
 * finishes in PlayWithEnded. FPlayingWith and FPlayWithNext, shared by these steps, let one
 * request run while at most one other waits.
 */
#include "ui/songsmanager/CvnSongsManager.h"

#include "library/catalogue/CvnLocalManager.h"
#include "library/lists/CvnMyHabitsManager.h"
#include "library/handoffs/CvnPlayWithManager.h"
#include "library/lists/CvnPlaylistManager.h"
#include "library/handoffs/CvnWinampAPI.h"
#include "ui/nowplaying/CvnUltraPlaylistItem.h"
#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"
#include "ui/browser/CvnUltraTreeShowFile.h"
#include "ui/browser/CvnUltraTreeShowSong.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr const char* NoPlayerProgramText =
    "No player program was found for Play With. Name one (a path, or a program on PATH) as the default value "
    "of the key Software\\Winamp in registry/HKEY_CURRENT_USER.ini of the data folder.";

// A null album gives an empty list, which PlayFilesWithWinamp ignores, so callers can pass a
// missing selection straight in.
std::vector<int32_t> AlbumFiles(const TCvnUltraTreeShowAlbum* album) {
    std::vector<int32_t> fileIds;
    if (album != nullptr)
        for (const TCvnUltraTreeShowSong* song : album->Songs())
            fileIds.push_back(song->FileId());
    return fileIds;
}

// Files come out album by album, in song order within each: albums holding files 4, 5 and 9 give
// 4, 5, 9.
std::vector<int32_t> ArtistFiles(const TCvnUltraTreeShowArtist* artist) {
    std::vector<int32_t> fileIds;
    if (artist != nullptr)
        for (const TCvnUltraTreeShowAlbum* album : artist->Albums())
            std::ranges::copy(AlbumFiles(album), std::back_inserter(fileIds));
    return fileIds;
}

// Takes the folder's own files and does not descend into subfolders.
std::vector<int32_t> FolderFiles(const TCvnUltraTreeShowDirectory* dir) {
    std::vector<int32_t> fileIds;
    if (dir != nullptr)
        for (const TCvnUltraTreeShowFile* file : dir->Files())
            fileIds.push_back(file->FileId());
    return fileIds;
}

// The file ids of the nodes of a browser selection of one kind of node.
template <typename Node> std::vector<int32_t> SelectedFiles(const TCvnUltraTreeShowSelItems& selection) {
    std::vector<int32_t> fileIds;
    // A selection can hold nodes of other kinds; the cast yields null for those and they are
    // skipped, while the rest keep their selection order.
    for (int i = 0; i < selection.Count(); ++i)
        if (const auto* node = dynamic_cast<const Node*>(selection.Items(i)))
            fileIds.push_back(node->FileId());
    return fileIds;
}

} // namespace

// ---- My Favorite Songs --------------------------------------------------------

void TCvnSongsManager::AddFavorite(int32_t songId, int32_t fileId) {
    // This test has to come before AddFavoriteSong, which puts the entry in the list before it is
    // filled in; a later return would leave a blank favourite behind.
    if (fileId <= 0)
        return;
    TCvnMyFavoriteSongData* favourite = FMyHabits->AddFavoriteSong();
    favourite->SetFileId(fileId);
    favourite->SetSongId(songId);
    // A file without a catalogue song has a song id of 0 or less, so its title comes from the file
    // name instead.
    if (songId > 0) {
        TCvnSongDetail song;
        FLocalMan->GetSongDetail(songId, song);
        favourite->SetTitle(song.SongName());
    } else {
        TCvnSongFileDetail file;
        FLocalMan->GetFileDetail(fileId, file);
        favourite->SetTitle(FileTitle(file.FileName()));
    }
}

void TCvnSongsManager::AddToMyFavoriteSongs(int32_t songId, int32_t fileId) {
    AddFavorite(songId, fileId);
    SaveHabits();
}

void TCvnSongsManager::AddNowPlayingToFavorites() {
    // An empty list returns here, so the habits are not saved when nothing was added.
    if (FNowPlaying.List()->Count() == 0)
        return;
    // Saved once for the whole list rather than once per entry.
    for (int32_t i = 0; i < FNowPlaying.List()->Count(); ++i) {
        const TCvnPlaylistItem* item = FNowPlaying.List()->GetItem(i);
        AddFavorite(item->SongId(), item->FileId());
    }
    SaveHabits();
}

void TCvnSongsManager::AddNowPlayingItemToFavorites(const TCvnUltraPlaylistItem* entry) {
    AddToMyFavoriteSongs(entry->SongId(), entry->FileId());
}

// Does nothing while a view outside the habits group is showing, unlike ClearFavorites, which
// refreshes whatever the view.
void TCvnSongsManager::RefreshFavoritesIfHabits() {
    if (!IsMyHabitsShowType(FShowType))
        return;
    RefreshMyFavoriteSongsView();
    RecountHabitsFolders();
}

void TCvnSongsManager::ClearFavorites() {
    FMyHabits->ClearFavoriteSongs();
    RefreshMyFavoriteSongsView();
    RecountHabitsFolders();
}

void TCvnSongsManager::DeleteFromFavorites(const TCvnUltraTreeShowFile* file) {
    if (FMyFavoriteSongsUSDir == nullptr || file == nullptr)
        return;
    // The folder shows the list entry for entry, so a file's place in the
    // folder is its favourite's place in the list.
    const std::vector<TCvnUltraTreeShowFile*>& files = FMyFavoriteSongsUSDir->Files();
    const int32_t fileId = file->FileId();
    const auto found = std::find_if(files.begin(), files.end(),
                                    [fileId](const auto* node) { return node->FileId() == fileId; });
    if (found == files.end())
        return;
    // The position is worked out before DeleteFile changes the folder's files, since found may not
    // be usable afterwards. With file ids 7, 9, 12, removing 9 gives position 1, and entry 1 then
    // leaves the favourites list too.
    const auto position = static_cast<int32_t>(found - files.begin());
    FMyFavoriteSongsUSDir->DeleteFile(*found);
    FMyHabits->DeleteFavoriteSong(position);
    RecountHabitsFolders();
}

TCvnCatalogShowType TCvnSongsManager::ShowTypeOfHabitsDir(const TCvnUltraTreeShowDirectory* dir) const {
    using enum TCvnCatalogShowType;
    // Null is ruled out first because a folder field can itself be null, and a null dir would then
    // match it and report the wrong type.
    if (dir == nullptr)
        return mstNone;
    if (dir == FRecentlyPlayedUSDir)
        return mstRecentlyPlayed;
    if (dir == FMyFavoriteSongsUSDir)
        return mstMyFavoriteSongs;
    if (dir == FTopHitsSongsUSDir)
        return mstTopHitsSongs;
    if (dir == FTopHitsArtistsUSDir)
        return mstTopHitsArtists;
    return mstNone;
}

// ---- Playing with the outside player --------------------------------------------

// The player is spoken to off the window thread, and a player that has to be
// started comes up seconds later: the files go over then, and the window
// answers meanwhile. Actions asked for while one is under way are not stacked
// up behind a player that hangs: only the latest goes next.
void TCvnSongsManager::PlayFilesWithWinamp(const std::vector<int32_t>& fileIds) {
    // Tested before FPlayingWith, so an empty request cannot replace one that is waiting.
    if (fileIds.empty())
        return;
    if (FPlayingWith) {
        // Overwrites any list already waiting: if B and then C are asked for while A is under way,
        // C follows A and B is dropped.
        FPlayWithNext = fileIds;
        return;
    }
    FPlayingWith = true;
    // The list is captured by copy because the callback can run after the caller's vector is gone.
    // Every path through it must reach PlayWithEnded, directly or through HandFilesToPlayer;
    // otherwise FPlayingWith stays set and later requests only wait.
    FPlayWithManager->Open([this, fileIds](TWLaunch launched) {
        if (launched == TWLaunch::wlRunning) {
            HandFilesToPlayer(fileIds);
            return;
        }
        // Nothing else would tell the user why nothing plays.
        if (launched == TWLaunch::wlNoProgram)
            Refuse(NoPlayerProgramText);
        PlayWithEnded();
    });
}

void TCvnSongsManager::HandFilesToPlayer(const std::vector<int32_t>& fileIds) {
    TCvnPlayWithManager& player = *FPlayWithManager;
    // Drops the files of the previous request, which would otherwise be played along with these.
    player.Clear();
    for (int32_t fileId : fileIds)
        if (TCvnPlayWithFileItem* item = player.AddFile())
            item->SetFileId(fileId);
    player.Play([this](const std::string& error) {
        // The player went away since it was found: the user is told why nothing plays.
        if (!error.empty())
            Refuse(error);
        PlayWithEnded();
    });
}

// Ends a request, whether it succeeded or failed, and starts the waiting one if there is one.
void TCvnSongsManager::PlayWithEnded() {
    // Cleared before PlayFilesWithWinamp is called below, which would otherwise put the list back
    // in FPlayWithNext instead of starting it.
    FPlayingWith = false;
    if (!FPlayWithNext)
        return;
    const std::vector<int32_t> next = std::move(*FPlayWithNext);
    // Moving the vector out leaves the optional engaged, so it is reset here; without this the
    // next PlayWithEnded would take it for another waiting request.
    FPlayWithNext.reset();
    PlayFilesWithWinamp(next);
}

void TCvnSongsManager::PlayNowPlayingWithWinamp() {
    std::vector<int32_t> fileIds;
    fileIds.reserve(static_cast<size_t>(FNowPlaying.List()->Count()));
    for (int32_t i = 0; i < FNowPlaying.List()->Count(); ++i)
        fileIds.push_back(FNowPlaying.List()->GetItem(i)->FileId());
    PlayFilesWithWinamp(fileIds);
}

void TCvnSongsManager::PlaySongWithWinamp() {
    // The song selection counts only while the artists view is showing; in other views the action
    // does nothing.
    if (IsShowing(TCvnCatalogShowType::mstMyArtists) && FMediaBrowser != nullptr)
        PlayFilesWithWinamp(SelectedFiles<TCvnUltraTreeShowSong>(FMediaBrowser->SongSelection()));
}

void TCvnSongsManager::PlayAlbumWithWinamp() {
    if (IsShowing(TCvnCatalogShowType::mstMyArtists) && FMediaBrowser != nullptr)
        PlayFilesWithWinamp(AlbumFiles(FMediaBrowser->SelAlbum()));
}

void TCvnSongsManager::PlayArtistWithWinamp() {
    if (IsShowing(TCvnCatalogShowType::mstMyArtists) && FMediaBrowser != nullptr)
        PlayFilesWithWinamp(ArtistFiles(FMediaBrowser->SelArtist()));
}

void TCvnSongsManager::PlayDirWithWinamp() {
    if (IsShowing(TCvnCatalogShowType::mstMyFolders) && FMediaBrowser != nullptr)
        PlayFilesWithWinamp(FolderFiles(FMediaBrowser->SelDir()));
}

void TCvnSongsManager::PlayFileWithWinamp() {
    if (IsShowing(TCvnCatalogShowType::mstMyFolders) && FMediaBrowser != nullptr)
        PlayFilesWithWinamp(SelectedFiles<TCvnUltraTreeShowFile>(FMediaBrowser->FileSelection()));
}
