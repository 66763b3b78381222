// The library edits of the songs manager: renames, deletes, album art,
// sharing and saved playlists. User-interface thread only.

#include "ui/songsmanager/CvnSongsManager.h"

#include "ui/songsmanager/CvnKeptViews.h"
#include "audio/CvnFormat.h"
#include "core/CvnUtils.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/center/CvnMediaCenter.h"
#include "library/lists/CvnMyHabitsManager.h"
#include "library/lists/CvnPlaylistManager.h"
#include "library/handoffs/CvnShareMan.h"
#include "platform/ImageFile.h"
#include "platform/LegacyText.h"
#include "platform/SafeRename.h"
#include "platform/UiExecutor.h"
#include "ui/nowplaying/CvnUltraPlaylist.h"
#include "ui/nowplaying/CvnUltraPlaylistItem.h"
#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"
#include "ui/browser/CvnUltraTreeShowFile.h"
#include "ui/browser/CvnUltraTreeShowResource.h"
#include "ui/browser/CvnUltraTreeShowSong.h"
#include "ui/widgets/FlagScope.h"
#include "ui/songsmanager/ThreadPauseScope.h"

#include <QImage>

#include <algorithm>
#include <array>

namespace {

// Album covers are stored at this size.
constexpr int CoverSide = 100;
// Time for a repaint to reach the screen.
constexpr int SaveAfterRepaintMs = 50;

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The default branch answers for Failed and for whatever else is not listed, Renamed included, so
// this is to be asked after a rename that did not succeed. RenameLibraryFile also passes
// TargetExists itself when the library, rather than the disk, holds the name.
std::string RenameRefusal(platform::RenameResult result, const std::string& name) {
    switch (result) {
    case platform::RenameResult::TargetExists:
        return "A file named " + Quoted(name) + " already exists in this folder.";
    case platform::RenameResult::SourceMissing:
        return "The file no longer exists.";
    default:
        return "The file could not be renamed to " + Quoted(name) + ".";
    }
}

// The key is built from the display form of the name, not the stored one. RenameArtist files the
// new node under SortKey of that same display form, so a later rename or delete finds the entry
// again from the stored name.
std::string ArtistSortKey(const std::string& storedName) {
    return platform::SortKey(DisplayName(storedName));
}

// A library edit holds the workers paused, and updates the shown view in
// place, so that the view goes on showing the library without a build.
class LibraryEditScope {
public:
    // Deletes cascade from song to album to artist, and each step opens a scope of its own while
    // the outer one is still alive, so both members have to bear nesting.
    LibraryEditScope(TCvnSongsManager& manager, TCvnKeptViews& views) : FPause(manager), FInPlace(views) {}

private:
    // Declaration order matters: the pause is taken first and released last, so the in-place edit
    // begins and ends while the workers are still held.
    ThreadPauseScope FPause;
    TCvnKeptViews::InPlaceEdit FInPlace;
};

} // namespace

// Without a handler the refusal is dropped silently. The text goes to the user as it stands, so
// callers pass a full sentence.
void TCvnSongsManager::Refuse(const std::string& text) {
    if (OnEditRefused)
        OnEditRefused(this, text);
}

// The node is gone afterwards. The folder and artist edits therefore unbind it and take it out of
// their lookup caches first, since both hold the bare pointer.
void TCvnSongsManager::DeleteTreeNode(TTreeNode* node) {
    // Deleting a selected node changes the tree's selection, which must not
    // rebuild the browser in the middle of an edit.
    const FlagScope suppress(FGotoShow, true);
    FTreeLib->DeleteNode(node);
}

// Repeats in the browser the position that was found in the tree, so both show the folders in the
// same order. The folder must already be unlinked. With no neighbour, or one that has no browser
// folder, the call falls through to LinkDirAfter with null, even if insertBefore is set. Binding
// comes last and ties the new tree node to the old folder object.
void TCvnSongsManager::RelinkBrowserFolder(TTreeNode* treeNode, const TreePlace& place,
                                           TCvnUltraTreeShowDirectory* dir) {
    TCvnUltraTreeShowDirectory* neighbour =
        place.neighbour != nullptr ? BrowserFolderOf(place.neighbour) : nullptr;
    if (place.insertBefore && neighbour != nullptr)
        FMediaBrowser->LinkDirBefore(neighbour, dir);
    else
        FMediaBrowser->LinkDirAfter(neighbour, dir);
    FKeptViews->Bind(treeNode, dir);
}

// Works as RelinkBrowserFolder does, for artists: the artist must be unlinked beforehand, and a
// missing neighbour ends in LinkArtistAfter with null.
void TCvnSongsManager::RelinkBrowserArtist(TTreeNode* treeNode, const TreePlace& place,
                                           TCvnUltraTreeShowArtist* artist) {
    TCvnUltraTreeShowArtist* neighbour =
        place.neighbour != nullptr ? BrowserArtistOf(place.neighbour) : nullptr;
    if (place.insertBefore && neighbour != nullptr)
        FMediaBrowser->LinkArtistBefore(neighbour, artist);
    else
        FMediaBrowser->LinkArtistAfter(neighbour, artist);
    FKeptViews->Bind(treeNode, artist);
}

// ---- Renames ------------------------------------------------------------------

void TCvnSongsManager::RenameDirectory(TCvnUltraTreeShowDirectory* dir, const std::string& title) {
    // Changes the title and leaves the path alone. The store is asked first, so a refusal leaves
    // tree, browser and caches as they were. After that the tree node is deleted and made anew at
    // its sorted place, while the browser folder object is kept and moved.
    if (dir == nullptr || !IsShowing(TCvnCatalogShowType::mstMyFolders))
        return;
    const LibraryEditScope edit(*this, *FKeptViews);
    // Read before the store changes the title: the old title is part of the key under which
    // FDirSortCache holds the node. A rename from Alpha to Zeta removes the entry for Alpha with
    // this path and later puts one for Zeta with the same path.
    TCvnDirectoryDetail record;
    if (!FLocalMan->GetDirDetail(dir->DirId(), record))
        return;
    const std::string path = record.Directory();
    const std::string oldTitle = record.DirTitle();
    // Folder titles may repeat; only a title the store cannot hold is refused.
    if (!FLocalMan->RenameDirTitle(dir->DirId(), title)) {
        Refuse("The folder cannot be named " + Quoted(title) + ".");
        return;
    }
    // The caches hold pointers to the node, so their entries go before it is deleted. The folder
    // is unbound here as well and bound to its new node in RelinkBrowserFolder.
    if (TTreeNode* old = TreeNodeOf(dir)) {
        FDirExistCache.Remove(path);
        FDirSortCache.Remove(platform::SortKey(oldTitle), path);
        FKeptViews->Unbind(dir);
        DeleteTreeNode(old);
    }
    dir->Title().SetCaption(title);
    FMediaBrowser->UnlinkDir(dir);
    // Searched after the old node is gone, so the place cannot be given relative to a node that is
    // about to disappear.
    const TreePlace place = FindFolderTreeNode(title, path);
    TTreeNode* node = InsertTreeChild(FMyFoldersNode, place, title);
    FTreeLib->SetImages(node, FolderImage, FolderSelectedImage);
    node->Data().Id = dir->DirId();
    RelinkBrowserFolder(node, place, dir);
    // Both caches get the new node under the unchanged path; the sort cache takes the new title's
    // key, which the next rename or delete will look for.
    FDirExistCache.Put(path, {}, node);
    FDirSortCache.Put(platform::SortKey(title), path, node);
    RelayoutBrowser();
    RepaintBrowser();
    FTreeLib->Select(node);
    FLocalMan->SaveLibraryAside();
}

// Follows the same course as RenameDirectory: store first, then the old tree node out, the artist
// object unlinked, renamed and linked in at its new sorted place. A name the store turns down
// changes nothing in the view.
void TCvnSongsManager::RenameArtist(TCvnUltraTreeShowArtist* artist, const std::string& name) {
    if (artist == nullptr || !IsShowing(TCvnCatalogShowType::mstMyArtists))
        return;
    const LibraryEditScope edit(*this, *FKeptViews);
    // A copy, taken before SetArtistName overwrites it: the cache entry still sits under the old
    // name's key.
    const std::string oldName = artist->ArtistName();
    if (!FLocalMan->RenameArtist(artist->ArtistId(), name)) {
        Refuse("An artist named " + Quoted(name) + " already exists.");
        return;
    }
    if (TTreeNode* old = TreeNodeOf(artist)) {
        // The key carries no artist id, so two artists whose names sort alike meet in one key. The
        // entry is removed only if it points to this artist's node; otherwise it belongs to the
        // other one and has to stay.
        if (FArtistPositionsCache.Find(ArtistSortKey(oldName)) == old)
            FArtistPositionsCache.Remove(ArtistSortKey(oldName));
        FKeptViews->Unbind(artist);
        DeleteTreeNode(old);
    }
    FMediaBrowser->UnlinkArtist(artist);
    artist->SetArtistName(name);
    const std::string caption = DisplayName(name);
    const TreePlace place = FindArtistTreeNode(caption);
    TTreeNode* node = InsertTreeChild(FMyArtistsNode, place, caption);
    FTreeLib->SetImages(node, ArtistImage, ArtistSelectedImage);
    node->Data().Id = artist->ArtistId();
    RelinkBrowserArtist(node, place, artist);
    // SortKey of the caption equals ArtistSortKey of the stored name, which is what the removal in
    // a later edit computes.
    FArtistPositionsCache.Put(platform::SortKey(caption), {}, node);
    RelayoutBrowser();
    RepaintBrowser();
    FTreeLib->Select(node);
    SaveLibraryAfterRepaint();
}

// Packing a large library takes longer than a rename: the save waits for the
// rename's repaint, so the user sees the new name first, and the library's
// writer puts it on disk while the window goes on.
void TCvnSongsManager::SaveLibraryAfterRepaint() {
    // When the timer fires, the edit that asked for it has returned and its pause is over. The
    // lambda uses the manager at that later time, which is why it is wrapped by FLife.Guard
    // instead of being passed bare.
    platform::Ui().SingleShot(SaveAfterRepaintMs, FLife.Guard([this] { FLocalMan->SaveLibraryAside(); }));
}

// Returns true when the file carries the new name at the end, also if it had it already. A missing
// record or a file absent from the disk gives false without a message; the other failures past the
// first check go through Refuse. The test for a null Dir() keeps a file without a folder from
// matching an FTopHitsArtistsUSDir that is itself null.
bool TCvnSongsManager::RenameLibraryFile(TCvnUltraTreeShowFile* file, const std::string& newName) {
    // A Top Hits Artists entry carries an artist id where files carry theirs.
    if (file == nullptr || (file->Dir() != nullptr && file->Dir() == FTopHitsArtistsUSDir))
        return false;
    // Checked before any path is built, because the name is simply appended to the folder's path
    // below.
    if (!platform::IsPlainFileName(newName)) {
        Refuse(Quoted(newName) + " is not a valid file name.");
        return false;
    }
    const LibraryEditScope edit(*this, *FKeptViews);
    const int32_t fileId = file->FileId();
    TCvnSongFileDetail record;
    TCvnDirectoryDetail folder;
    if (!FLocalMan->GetFileDetail(fileId, record) || !FLocalMan->GetDirDetail(record.DirId(), folder))
        return false;
    // Nothing is put between the two parts, so the stored folder path has to end with its
    // separator: "/music/" and "a.mp3" give "/music/a.mp3".
    const std::string oldPath = folder.Directory() + record.FileName();
    if (!IsExistingFile(oldPath))
        return false;
    // An unchanged name counts as success and returns before playback is stopped or anything is
    // saved.
    if (newName == record.FileName())
        return true;
    // A positive id means that a record in this folder already has the name. If it is the id of
    // the file being renamed, that is no clash and the rename goes on.
    const int32_t holder = FLocalMan->FindFileId(newName, record.DirId());
    if (!IsStorableField(newName) || (holder > 0 && holder != fileId)) {
        Refuse(RenameRefusal(platform::RenameResult::TargetExists, newName));
        return false;
    }
    const std::string newPath = folder.Directory() + newName;
    // Has to come before the rename on disk. The result is kept because both the failing and the
    // succeeding way out must start playback again if it was stopped here.
    const bool wasPlaying = StopIfPlaying(fileId);
    // The disk goes first and the record second, so the record is not changed for a rename that
    // the disk refuses.
    platform::RenameResult result = platform::RenameNoReplace(oldPath, newPath);
    if (result == platform::RenameResult::Renamed && !FLocalMan->RenameFile(fileId, newPath)) {
        // The record could not follow: the file goes back to the name it has there.
        platform::RenameNoReplace(newPath, oldPath);
        // Turns a rename that was undone into an ordinary failure, so the block below restarts
        // playback and tells the user.
        result = platform::RenameResult::Failed;
    }
    if (result != platform::RenameResult::Renamed) {
        if (wasPlaying)
            FMediaCenter->PlayCurrent();
        Refuse(RenameRefusal(result, newName));
        return false;
    }
    file->Title().SetCaption(FileTitle(newName));
    FLocalMan->SaveLibrary();
    RelayoutBrowser();
    RepaintBrowser();
    // The song type is worked out from the new extension, since a rename may change that too: from
    // "a.mp3" to "a.wma", the playing list needs the other type along with the new title.
    TCvnFormat format;
    format.SetExtension(FileExtension(newPath));
    // Comes before PlayCurrent, so that the playing list has the new title and type when playback
    // starts again.
    FNowPlaying.TakeNewFileName(fileId, file->Title().Caption(), format.SongType());
    if (wasPlaying)
        FMediaCenter->PlayCurrent();
    return true;
}

// Stops playback when the entry being played is of the file: the engine holds
// it open under its old name.
bool TCvnSongsManager::StopIfPlaying(int32_t fileId) {
    // Any state but mpsNone counts as playing, so a paused file is stopped too. True means that
    // playback was stopped and the caller has to start it again with PlayCurrent.
    if (FMediaCenter == nullptr || FNowPlaying.List() == nullptr ||
        FMediaCenter->PlayState() == TCvnPlayState::mpsNone)
        return false;
    const TCvnPlaylistItem* current = FNowPlaying.List()->GetItem(FMediaCenter->CurrPlayIndex());
    if (current == nullptr || current->FileId() != fileId)
        return false;
    FMediaCenter->Stop();
    return true;
}

// The song keeps its place in the album, so nothing is unlinked or moved and the tree is not
// touched. The shown name changes only once the store has accepted it.
void TCvnSongsManager::RenameSong(TCvnUltraTreeShowSong* song, const std::string& name) {
    if (song == nullptr || !IsShowing(TCvnCatalogShowType::mstMyArtists))
        return;
    const LibraryEditScope edit(*this, *FKeptViews);
    if (!FLocalMan->RenameSong(song->SongId(), name)) {
        Refuse("This album already holds a song named " + Quoted(name) + ".");
        return;
    }
    song->SetSongName(name);
    RelayoutBrowser();
    RepaintBrowser();
    SaveLibraryAfterRepaint();
}

// Like RenameSong, this changes the name where the album stands, without moving it, and leaves the
// save until the repaint has had its time.
void TCvnSongsManager::RenameAlbum(TCvnUltraTreeShowAlbum* album, const std::string& name) {
    if (album == nullptr || !IsShowing(TCvnCatalogShowType::mstMyArtists))
        return;
    const LibraryEditScope edit(*this, *FKeptViews);
    if (!FLocalMan->RenameAlbum(album->AlbumId(), name)) {
        Refuse("This artist already has an album named " + Quoted(name) + ".");
        return;
    }
    album->SetAlbumName(name);
    RelayoutBrowser();
    RepaintBrowser();
    SaveLibraryAfterRepaint();
}

// ---- Deletes ------------------------------------------------------------------

void TCvnSongsManager::NotifyIfPlaying(int32_t fileId) {
    // Reports and does no more: stopping or moving on is left to the handler. It looks at the
    // entry of the playing list's control, and a negative play index means there is none to
    // compare.
    if (FNowPlaying.Control() == nullptr || FNowPlaying.Control()->PlayIndex() < 0)
        return;
    TCvnUltraPlaylistItem* entry = FNowPlaying.Control()->GetItem(FNowPlaying.Control()->PlayIndex());
    if (entry != nullptr && entry->FileId() == fileId && OnDeletePlayedSong)
        OnDeletePlayedSong(this, entry);
}

// Also the second step of a cascade: DeleteSong calls it once the last song is out, and then the
// list of song ids is empty. The artist and the ids are read first, because the album node must
// not be used after RemoveAlbum.
void TCvnSongsManager::DeleteAlbum(TCvnUltraTreeShowAlbum* album) {
    if (album == nullptr || !IsShowing(TCvnCatalogShowType::mstMyArtists))
        return;
    const LibraryEditScope edit(*this, *FKeptViews);
    TCvnUltraTreeShowArtist* artist = album->Artist();
    std::vector<int32_t> songIds;
    for (const TCvnUltraTreeShowSong* song : album->Songs())
        songIds.push_back(song->SongId());
    FLocalMan->DeleteAlbum(artist->ArtistId(), album->AlbumId(), songIds);
    artist->RemoveAlbum(album);
    // An artist without albums does not stay in the view. The artist pointer is dead after this
    // call and is not used below.
    if (artist->AlbumCount() == 0)
        DeleteArtist(artist);
    FLocalMan->SaveLibrary();
    RelayoutBrowser();
    RepaintBrowser();
    NotifyLibrarysChanged();
}

// Reached from the user's delete and from DeleteAlbum when the last album has gone; in the latter
// case both id lists stay empty and just the artist is deleted.
void TCvnSongsManager::DeleteArtist(TCvnUltraTreeShowArtist* artist) {
    if (artist == nullptr || !IsShowing(TCvnCatalogShowType::mstMyArtists))
        return;
    const LibraryEditScope edit(*this, *FKeptViews);
    TTreeNode* node = TreeNodeOf(artist);
    // Worked out while the artist object still exists. It serves both as the way to find an
    // unbound node and as the key of the cache entry to remove.
    const std::string key = ArtistSortKey(artist->ArtistName());
    if (node == nullptr)
        node = FArtistPositionsCache.Find(key);
    // Removes the entry only if it leads to this node, since another artist with the same sort key
    // may own it.
    if (node != nullptr && FArtistPositionsCache.Find(key) == node)
        FArtistPositionsCache.Remove(key);
    std::vector<int32_t> albumIds;
    std::vector<int32_t> songIds;
    for (const TCvnUltraTreeShowAlbum* album : artist->Albums()) {
        albumIds.push_back(album->AlbumId());
        for (const TCvnUltraTreeShowSong* song : album->Songs())
            songIds.push_back(song->SongId());
    }
    FLocalMan->DeleteArtist(artist->ArtistId(), albumIds, songIds);
    // The binding goes before the artist object it refers to. The tree node was fetched above for
    // the same reason: after Unbind it could no longer be looked up through the artist.
    FKeptViews->Unbind(artist);
    FMediaBrowser->DeleteArtist(artist);
    if (node != nullptr)
        DeleteTreeNode(node);
    FLocalMan->SaveLibrary();
    RelayoutBrowser();
    RepaintBrowser();
    UpdateArtistsRootCaption();
}

// Removes the folder from caches, library, browser and tree, in that order. DeleteLibraryFile may
// call it for a folder it has just emptied; the id list is then empty, and that caller reports the
// played file itself.
void TCvnSongsManager::DeleteDirectory(TCvnUltraTreeShowDirectory* dir) {
    if (dir == nullptr || !IsShowing(TCvnCatalogShowType::mstMyFolders))
        return;
    const LibraryEditScope edit(*this, *FKeptViews);
    TCvnDirectoryDetail record;
    // The path is known only to the record, so the cache entries must be cleared before the
    // library deletes the folder.
    if (FLocalMan->GetDirDetail(dir->DirId(), record)) {
        FDirExistCache.Remove(record.Directory());
        FDirSortCache.Remove(platform::SortKey(dir->Title().Caption()), record.Directory());
    }
    // Copied out because the file nodes go with the folder, while the ids are needed once more at
    // the end to report a file being played.
    std::vector<int32_t> fileIds;
    for (const TCvnUltraTreeShowFile* file : dir->Files())
        fileIds.push_back(file->FileId());
    FLocalMan->DeleteDirectory(dir->DirId(), fileIds);
    FLocalMan->SaveLibrary();
    // The node is looked up before Unbind, which cuts the link from folder to node, and deleted
    // after the browser folder.
    TTreeNode* node = TreeNodeOf(dir);
    FKeptViews->Unbind(dir);
    FMediaBrowser->DeleteDir(dir);
    if (node != nullptr)
        DeleteTreeNode(node);
    // The files left the library with their folder: one being played is
    // handed to the main window like a deleted file.
    for (int32_t fileId : fileIds)
        NotifyIfPlaying(fileId);
    RelayoutBrowser();
    RepaintBrowser();
    UpdateFoldersRootCaption();
}

void TCvnSongsManager::DeleteLibraryFile(TCvnUltraTreeShowFile* file) {
    if (file == nullptr || !IsShowing(TCvnCatalogShowType::mstMyFolders))
        return;
    const LibraryEditScope edit(*this, *FKeptViews);
    // The id and the folder are taken now, as the file node must not be used after DeleteFile on
    // its folder.
    const int32_t fileId = file->FileId();
    TCvnUltraTreeShowDirectory* dir = file->Dir();
    // The songs are looked up through the file, so this has to happen before the file's own record
    // is deleted.
    if (FDelSongWhenDelFile) {
        std::vector<int32_t> songIds;
        FLocalMan->GetSongIdsOfFile(fileId, songIds);
        for (int32_t songId : songIds)
            FLocalMan->DeleteSong(songId);
    }
    FLocalMan->DeleteFile(fileId);
    dir->DeleteFile(file);
    // The folder's node is brought up to date before the check below, which may delete the folder
    // together with that node.
    UpdateFolderNode(dir);
    if (FDelDirectoryIfFileNull && dir->TopFile() == nullptr)
        DeleteDirectory(dir);
    NotifyIfPlaying(fileId);
    FLocalMan->SaveLibrary();
    RelayoutBrowser();
    RepaintBrowser();
    // The counts changed whether or not a root caption did.
    NotifyLibrarysChanged();
}

// Can cascade: deleting the one song of an artist's one album runs DeleteAlbum and, from there,
// DeleteArtist.
void TCvnSongsManager::DeleteSong(TCvnUltraTreeShowSong* song) {
    if (song == nullptr || !IsShowing(TCvnCatalogShowType::mstMyArtists))
        return;
    const LibraryEditScope edit(*this, *FKeptViews);
    TCvnSongDetail record;
    // Fetched before the song record is deleted, because the playing entry is matched by file and
    // not by song. A song without a record gives 0.
    const int32_t fileId = FLocalMan->GetSongDetail(song->SongId(), record) ? record.FileId() : 0;
    FLocalMan->DeleteSong(song->SongId());
    // Read from the song before RemoveSong, after which the song node must not be used. In the
    // same way the album is not used after DeleteAlbum.
    TCvnUltraTreeShowAlbum* album = song->Album();
    album->RemoveSong(song);
    if (album->SongCount() == 0)
        DeleteAlbum(album);
    NotifyIfPlaying(fileId);
    FLocalMan->SaveLibrary();
    RelayoutBrowser();
    RepaintBrowser();
    NotifyLibrarysChanged();
}

// ---- Album art and sharing ----------------------------------------------------------

bool TCvnSongsManager::ChangeAlbumArt(TCvnUltraTreeShowAlbum* album, const std::string& picturePath) {
    // Returns true only when the cover is stored and shown. The node takes the picture after the
    // library has accepted it, so a failed store leaves the old cover in view.
    if (album == nullptr || !IsShowing(TCvnCatalogShowType::mstMyArtists))
        return false;
    const LibraryEditScope edit(*this, *FKeptViews);
    std::string error;
    QImage picture = platform::ReadImageFile(picturePath, platform::DefaultImageAllocationLimitMB, &error);
    if (picture.isNull()) {
        Refuse("The picture " + Quoted(picturePath) + " cannot be read: " + error);
        return false;
    }
    // A 300 by 200 picture ends up 100 by 100, reduced to a third across and to half down. One
    // that is already 100 by 100 is converted but not scaled.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    // Stretched to the square, not letterboxed: every cover fills its frame.
    if (picture.size() != QSize(CoverSide, CoverSide))
        picture = picture.scaled(CoverSide, CoverSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!FLocalMan->SetAlbumCover(album->AlbumId(), picture)) {
        Refuse("The album cover could not be stored.");
        return false;
    }
    album->SetCover(picture);
    FLocalMan->SaveLibrary();
    RelayoutBrowser();
    RepaintBrowser();
    return true;
}

// Works on the browser's selected folder and turns its sharing on or off. The library is only read
// here, so no LibraryEditScope is opened.
void TCvnSongsManager::ToggleShareWithKazaa() {
    TCvnUltraTreeShowDirectory* dir = FMediaBrowser != nullptr ? FMediaBrowser->SelDir() : nullptr;
    if (dir == nullptr)
        return;
    TCvnDirectoryDetail record;
    if (!FLocalMan->GetDirDetail(dir->DirId(), record))
        return;
    const std::string path = record.Directory();
    TCvnShareKazaa& kazaa = *FShareMan->Kazaa();
    TCvnShareDirTypes types = dir->ShareTypes();
    // The share list decides, not the folder's mark: a rebuilt folder may not carry it.
    if (TCvnShareDirItem* shared = kazaa.Dirs()->Item(kazaa.Dirs()->IndexOf(path))) {
        // The client is told first, because it is handed the very item that the next line deletes
        // from the list.
        kazaa.RemoveDirFromClient(*shared);
        kazaa.Dirs()->Delete(*shared);
        types.Exclude(TCvnShareDirType::sdtKazaa);
    } else {
        TCvnShareDirItem* item = kazaa.Dirs()->Add();
        // Id and path are filled in before the item is passed to the client.
        item->SetDirId(dir->DirId());
        item->SetDirectory(path);
        kazaa.AddDirToClient(*item);
        types.Include(TCvnShareDirType::sdtKazaa);
    }
    dir->SetShareTypes(types);
    RelayoutBrowser();
    RepaintBrowser();
    FShareMan->Save();
}

// ---- Saved playlists --------------------------------------------------------------

bool TCvnSongsManager::FileItem(int32_t fileId, const std::string& caption, TCvnPlaylistItem& item) {
    // Fills an entry for a plain file and returns false, with the item untouched, when the library
    // has no such file. The title is the caller's caption, not something from the record.
    TCvnSongFileDetail record;
    if (!FLocalMan->GetFileDetail(fileId, record))
        return false;
    item.SetFileId(fileId);
    // An entry made from a file has no song behind it and says so with song id 0; SongItem sets
    // the real id.
    item.SetSongId(0);
    item.SetSongType(record.SongType());
    item.SetSongLength(record.SongLength());
    item.SetTitle(caption);
    return true;
}

// The counterpart of FileItem for a song: file, type, length and title all come from the song's
// record. False leaves the item untouched, and the callers here then skip the song.
bool TCvnSongsManager::SongItem(int32_t songId, TCvnPlaylistItem& item) {
    TCvnSongDetail record;
    if (!FLocalMan->GetSongDetail(songId, record))
        return false;
    item.SetFileId(record.FileId());
    item.SetSongId(songId);
    item.SetSongType(record.SongType());
    item.SetSongLength(record.SongLength());
    item.SetTitle(record.SongName());
    return true;
}

// Every song of the artist: albums in the library's order, songs of each album.
void TCvnSongsManager::AppendArtistSongs(int32_t artistId, std::vector<TCvnPlaylistItem>& items) {
    std::vector<int32_t> albumIds;
    FLocalMan->GetAlbumIdsOfArtist(artistId, albumIds);
    for (int32_t albumId : albumIds) {
        // A fresh list for each album, so ids of an earlier album cannot be added twice.
        std::vector<int32_t> songIds;
        FLocalMan->GetSongIdsOfAlbum(artistId, albumId, songIds);
        for (int32_t songId : songIds)
            if (TCvnPlaylistItem item; SongItem(songId, item))
                items.push_back(std::move(item));
    }
}

namespace {

using TFileNodes = std::vector<const TCvnUltraTreeShowFile*>;
using TSongNodes = std::vector<const TCvnUltraTreeShowSong*>;

// Keeps the selection's order and passes over items that are not of the wanted node type, which
// dynamic_cast turns into null.
template <typename Node> std::vector<const Node*> SelectedNodes(const TCvnUltraTreeShowSelItems& selection) {
    std::vector<const Node*> nodes;
    for (int i = 0; i < selection.Count(); ++i)
        if (const auto* node = dynamic_cast<const Node*>(selection.Items(i)))
            nodes.push_back(node);
    return nodes;
}

// A null folder gives an empty list, which SaveAsNewPlaylist later treats as nothing to save. The
// two iterators come from separate calls of Files(), so it has to give out the same list both
// times.
TFileNodes FilesOf(const TCvnUltraTreeShowDirectory* dir) {
    return dir != nullptr ? TFileNodes(dir->Files().begin(), dir->Files().end()) : TFileNodes();
}

TSongNodes SongsOf(const TCvnUltraTreeShowAlbum* album) {
    return album != nullptr ? TSongNodes(album->Songs().begin(), album->Songs().end()) : TSongNodes();
}

} // namespace

// Adds the playlist to the tree in every view, but to the browser only while the playlists are
// shown. Null therefore means that there is no browser folder to fill, not that something failed.
TCvnUltraTreeShowDirectory* TCvnSongsManager::NewPlaylistNode(TCvnPlaylistManager* playlist,
                                                              const std::string& title) {
    TTreeNode* node = nullptr;
    {
        // Keeps a change of selection during the insert from rebuilding the browser, as in
        // DeleteTreeNode.
        const FlagScope suppress(FGotoShow, true);
        node = FTreeLib->AddChild(FPlaylistsNode, title);
    }
    FTreeLib->SetImages(node, PlaylistImage, PlaylistSelectedImage);
    node->Data().Playlist = playlist;
    if (!IsShowing(TCvnCatalogShowType::mstPlaylists) || FMediaBrowser == nullptr)
        return nullptr;
    TCvnUltraTreeShowDirectory* dir =
        FMediaBrowser->InsertDirAfter(FPlaylistsUSDir.empty() ? nullptr : FPlaylistsUSDir.back(), title);
    // PlaylistIndexOf takes the position in this vector as the playlist's index in FMyHabits, so
    // the two must stay in the same order.
    FPlaylistsUSDir.push_back(dir);
    FKeptViews->Bind(node, dir);
    return dir;
}

// The common end of the save commands below: they gather entries, and this makes the playlist.
// With no entries nothing is created, so a selection that yields nothing leaves no empty playlist
// behind.
void TCvnSongsManager::SaveAsNewPlaylist(const std::string& title,
                                         const std::vector<TCvnPlaylistItem>& items) {
    if (items.empty())
        return;
    TCvnPlaylistManager* playlist = FMyHabits->AddPlaylist();
    playlist->SetTitle(title);
    TCvnUltraTreeShowDirectory* dir = NewPlaylistNode(playlist, title);
    for (const TCvnPlaylistItem& source : items) {
        TCvnPlaylistItem* item = playlist->AddItem();
        // The id that the playlist gave the new item is put back after the copy, so the source's
        // id does not stay in it.
        const int32_t id = item->Id();
        source.AssignTo(*item);
        item->SetId(id);
        if (dir == nullptr)
            continue;
        TCvnUltraTreeShowFile* file = dir->AddFileAfter(dir->LastFileNode(), item->Title());
        file->SetFileId(item->FileId());
        file->SetItemType(TCvnUltraTreeShowResource::ItemTypeOfSongType(item->SongType()));
    }
    // Saved once, after the playlist has its entries.
    SaveHabits();
    if (dir != nullptr) {
        UpdateFolderNode(dir);
        RelayoutBrowser();
        RepaintBrowser();
    }
}

// Keeps the order of the nodes and leaves out files whose record is gone. The shown caption
// becomes the entry's title, whereas AppendSongItems takes the name from the song's record.
void TCvnSongsManager::AppendFileItems(const std::vector<const TCvnUltraTreeShowFile*>& nodes,
                                       std::vector<TCvnPlaylistItem>& items) {
    for (const TCvnUltraTreeShowFile* node : nodes)
        if (TCvnPlaylistItem item; FileItem(node->FileId(), node->Title().Caption(), item))
            items.push_back(std::move(item));
}

void TCvnSongsManager::AppendSongItems(const std::vector<const TCvnUltraTreeShowSong*>& nodes,
                                       std::vector<TCvnPlaylistItem>& items) {
    for (const TCvnUltraTreeShowSong* node : nodes)
        if (TCvnPlaylistItem item; SongItem(node->SongId(), item))
            items.push_back(std::move(item));
}

// FMediaBrowser is used without a check here and in the similar commands below, so they need a
// browser to exist when they are called.
void TCvnSongsManager::SaveSelectedFilesAsNewPlaylist(const std::string& title) {
    std::vector<TCvnPlaylistItem> items;
    AppendFileItems(SelectedNodes<TCvnUltraTreeShowFile>(FMediaBrowser->FileSelection()), items);
    SaveAsNewPlaylist(title, items);
}

void TCvnSongsManager::SaveSelectedSongsAsNewPlaylist(const std::string& title) {
    std::vector<TCvnPlaylistItem> items;
    AppendSongItems(SelectedNodes<TCvnUltraTreeShowSong>(FMediaBrowser->SongSelection()), items);
    SaveAsNewPlaylist(title, items);
}

void TCvnSongsManager::SaveFolderAsNewPlaylist(const std::string& title) {
    std::vector<TCvnPlaylistItem> items;
    AppendFileItems(FilesOf(FMediaBrowser->SelDir()), items);
    SaveAsNewPlaylist(title, items);
}

void TCvnSongsManager::SaveAlbumAsNewPlaylist(const std::string& title) {
    std::vector<TCvnPlaylistItem> items;
    AppendSongItems(SongsOf(FMediaBrowser->SelAlbum()), items);
    SaveAsNewPlaylist(title, items);
}

// Takes the albums and songs as the browser shows them, unlike AppendArtistSongs, which asks the
// library for them by artist id.
void TCvnSongsManager::SaveArtistAsNewPlaylist(const TCvnUltraTreeShowArtist* artist,
                                               const std::string& title) {
    if (artist == nullptr)
        return;
    std::vector<TCvnPlaylistItem> items;
    for (const TCvnUltraTreeShowAlbum* album : artist->Albums())
        AppendSongItems(SongsOf(album), items);
    SaveAsNewPlaylist(title, items);
}

void TCvnSongsManager::SaveMyHabitsDirectoryAsNewPlaylist(const std::string& title) {
    const TCvnUltraTreeShowDirectory* dir = FMediaBrowser->SelDir();
    if (dir == nullptr)
        return;
    // The entries of this folder carry artist ids. Read as file ids they would pick unrelated
    // files, so the folder takes its own path.
    if (dir == FTopHitsArtistsUSDir) {
        SaveTopHitsArtistsAsNewPlaylist(title);
        return;
    }
    std::vector<TCvnPlaylistItem> items;
    AppendFileItems(FilesOf(dir), items);
    SaveAsNewPlaylist(title, items);
}

// A selection may mix both kinds. A file entry adds one item, an artist entry adds the artist's
// songs at that point, and the order of the selection is kept.
void TCvnSongsManager::SaveMyHabitsSelectedAsNewPlaylist(const std::string& title) {
    std::vector<TCvnPlaylistItem> items;
    for (const TCvnUltraTreeShowFile* node :
         SelectedNodes<TCvnUltraTreeShowFile>(FMediaBrowser->FileSelection())) {
        // A Top Hits Artists entry carries the artist in its file id.
        if (node->Dir() == FTopHitsArtistsUSDir)
            AppendArtistSongs(node->FileId(), items);
        else
            AppendFileItems({node}, items);
    }
    SaveAsNewPlaylist(title, items);
}

void TCvnSongsManager::SaveNowPlayingAsNewPlaylist(const std::string& title) {
    std::vector<TCvnPlaylistItem> items;
    for (int32_t i = 0; FNowPlaying.List() != nullptr && i < FNowPlaying.List()->Count(); ++i) {
        TCvnPlaylistItem item;
        // Copies the whole entry, its id included; SaveAsNewPlaylist replaces that id with one of
        // the new playlist.
        FNowPlaying.List()->GetItem(i)->AssignTo(item);
        items.push_back(std::move(item));
    }
    SaveAsNewPlaylist(title, items);
}

// Needs a habits view with the top artists folder in it and otherwise does nothing. Entries whose
// id is not positive name no artist and are skipped.
void TCvnSongsManager::SaveTopHitsArtistsAsNewPlaylist(const std::string& title) {
    if (!IsMyHabitsShowType(FShowType) || FTopHitsArtistsUSDir == nullptr)
        return;
    std::vector<TCvnPlaylistItem> items;
    for (const TCvnUltraTreeShowFile* node : FilesOf(FTopHitsArtistsUSDir))
        if (node->FileId() > 0)
            AppendArtistSongs(node->FileId(), items);
    SaveAsNewPlaylist(title, items);
}

// Gives -1 for null or for a folder that is not a playlist, which the edits below take as the sign
// to do nothing.
int TCvnSongsManager::PlaylistIndexOf(const TCvnUltraTreeShowDirectory* folder) const {
    const auto it = std::find(FPlaylistsUSDir.begin(), FPlaylistsUSDir.end(), folder);
    return it == FPlaylistsUSDir.end() ? -1 : static_cast<int>(it - FPlaylistsUSDir.begin());
}

// Saves the habits and builds the view from them again. Folder and file pointers from before the
// call should be taken as stale, so the edits make it their last step.
void TCvnSongsManager::RebuildPlaylistsAfterEdit() {
    SaveHabits();
    BuildPlaylistsView();
}

void TCvnSongsManager::DeletePlaylist(TCvnUltraTreeShowDirectory* folder) {
    const int index = PlaylistIndexOf(folder);
    if (index < 0)
        return;
    // The rebuild keeps the tree's children, so the playlist's node has to be removed here or it
    // would stay in the tree.
    if (TTreeNode* node = TreeNodeOf(folder))
        DeleteTreeNode(node);
    FMyHabits->DeletePlaylist(index);
    RebuildPlaylistsAfterEdit();
}

void TCvnSongsManager::RenamePlaylist(TCvnUltraTreeShowDirectory* folder, const std::string& title) {
    const int index = PlaylistIndexOf(folder);
    if (index < 0)
        return;
    FMyHabits->GetPlaylist(index)->SetTitle(title);
    // The tree keeps its children across the rebuild: the caption follows here.
    if (TTreeNode* node = TreeNodeOf(folder))
        FTreeLib->SetCaption(node, title);
    RebuildPlaylistsAfterEdit();
}

void TCvnSongsManager::DeletePlaylistFile(TCvnUltraTreeShowDirectory* folder,
                                          const TCvnUltraTreeShowFile* file) {
    const int index = PlaylistIndexOf(folder);
    if (index < 0 || file == nullptr)
        return;
    TCvnPlaylistManager* playlist = FMyHabits->GetPlaylist(index);
    playlist->DeleteItem(playlist->IndexOfFileId(file->FileId()));
    // An emptied playlist is deleted, in keeping with SaveAsNewPlaylist, which does not create one
    // without entries. DeletePlaylist saves and rebuilds by itself, hence the return.
    if (playlist->Count() == 0) {
        DeletePlaylist(folder);
        return;
    }
    RebuildPlaylistsAfterEdit();
}

// ---- Tree images ----------------------------------------------------------------

std::vector<QImage> TCvnSongsManager::LoadTreeImages() const {
    // The place in this list is the image's index. The "_on" pictures do not follow the order of
    // the plain ones: tree_Artist is 0 and its partner 8, tree_Folder is 1 and its partner 7. No
    // fixed offset leads from one to the other, and a new picture belongs at the end.
    static const std::array<const char*, 16> Files = {
        "tree_Artist.bmp",       "tree_Folder.bmp",       "tree_Fav.bmp",        "tree_Played.bmp",
        "tree_TopPlayed.bmp",    "tree_TopArtist.bmp",    "tree_Playlist.bmp",   "tree_Folder_on.bmp",
        "tree_Artist_on.bmp",    "tree_Playlist_on.bmp",  "tree_Fav_on.bmp",     "tree_Played_on.bmp",
        "tree_TopPlayed_on.bmp", "tree_TopArtist_on.bmp", "tree_MyFavorite.bmp", "tree_MyFavoriteOn.bmp"};
    std::vector<QImage> images;
    images.reserve(Files.size());
    for (const char* name : Files) {
        QImage image = platform::ReadImageFile(platform::FindFileIgnoringCase(FImageWorkPath, name));
        if (image.isNull()) {
            // The indexes are fixed: a missing picture still takes its place.
            image = QImage(TreeImageSize, TreeImageSize, QImage::Format_ARGB32);
            // A new QImage has undefined pixels until it is filled.
            image.fill(Qt::transparent);
        } else if (image.size() != QSize(TreeImageSize, TreeImageSize)) {
            image =
                image.scaled(TreeImageSize, TreeImageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        images.push_back(std::move(image));
    }
    return images;
}
