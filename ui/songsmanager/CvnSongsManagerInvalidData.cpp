/*
 * Drops the entries of the folders or artists view whose audio file is no longer on the disk. It
 * works in two passes: first it walks the browser's nodes and collects the ids of files or songs
 * that fail the disk check, then it finds each node again by id and deletes it. Only what the
 * browser holds in the current view is checked, not the whole library.
 */
#include "ui/songsmanager/CvnSongsManager.h"

#include "library/catalogue/CvnLocalManager.h"
#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"
#include "ui/browser/CvnUltraTreeShowFile.h"
#include "ui/browser/CvnUltraTreeShowSong.h"

#include <filesystem>

namespace {

// The library file's audio file is still on the disk.
bool AudioFileExists(TCvnLocalManager& library, int32_t fileId) {
    TCvnSongFileDetail file;
    TCvnDirectoryDetail dir;
    if (!library.GetFileDetail(fileId, file) || !library.GetDirDetail(file.DirId(), dir))
        return false;
    std::error_code error;
    // The two parts are joined without a separator, so the stored directory must end in one:
    // "/music/" and "a.mp3" give "/music/a.mp3". With the error argument a failed check does not
    // throw but returns false, so the file counts as missing.
    return std::filesystem::is_regular_file(dir.Directory() + file.FileName(), error);
}

} // namespace

void TCvnSongsManager::ClearInvalidData() {
    if (FMediaBrowser == nullptr)
        return;
    std::vector<int32_t> fileIds;
    std::vector<int32_t> songIds;
    // At most one of the two lists is filled; in any other view both stay empty and nothing is
    // deleted.
    if (IsShowing(TCvnCatalogShowType::mstMyFolders)) {
        for (const TCvnUltraTreeShowDirectory* dir = FMediaBrowser->TopDir(); dir != nullptr;
             dir = dir->Next())
            for (const TCvnUltraTreeShowFile* file : dir->Files())
                if (!AudioFileExists(*FLocalMan, file->FileId()))
                    fileIds.push_back(file->FileId());
    } else if (IsShowing(TCvnCatalogShowType::mstMyArtists)) {
        for (const TCvnUltraTreeShowArtist* artist = FMediaBrowser->TopArtist(); artist != nullptr;
             artist = artist->Next())
            for (const TCvnUltraTreeShowAlbum* album : artist->Albums())
                for (const TCvnUltraTreeShowSong* song : album->Songs())
                    if (!AudioFileExists(*FLocalMan, song->FileId()))
                        songIds.push_back(song->SongId());
    }
    // Ids, not nodes, are collected: each delete may free other nodes (an
    // emptied album or folder), so every node is looked up again.
    for (int32_t songId : songIds)
        if (TCvnUltraTreeShowSong* song = FindSongNode(songId))
            DeleteSong(song);
    for (int32_t fileId : fileIds)
        if (TCvnUltraTreeShowFile* file = FindFileNode(fileId))
            DeleteLibraryFile(file);
}
