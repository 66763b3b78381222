/*
 * Re-syncs one folder: if the path is still a folder, records whose files are gone are removed
 * first and the disk is then walked for unknown audio files; if not, the folder's node is deleted
 * as a whole. Each path changes the library and the browser through the songs manager and notes
 * this in FChanged, so one run refreshes the view at most once. The manager and the directory must
 * be set before SyncFolder, which otherwise returns at once.
 */
#include "ui/songsmanager/CvnSongsSoldier.h"

#include "audio/CvnFormat.h"
#include "core/CvnUtils.h"
#include "library/catalogue/CvnLocalManager.h"
#include "ui/songsmanager/CvnSongsManager.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"
#include "ui/browser/CvnUltraTreeShowFile.h"

#include <filesystem>

namespace {

// The error_code form does not throw: a path that is missing or cannot be examined gives false.
bool IsFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// Paths here are joined by plain concatenation, so "/music/rock" must become "/music/rock/" before
// a file name follows.
std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

void TCvnSongsSoldier::SetSongsMan(TCvnSongsManager* manager) {
    FSongsMan = manager;
    FLocalMan = manager != nullptr ? manager->LocalMan() : nullptr;
}

void TCvnSongsSoldier::SyncFolder() {
    if (FSongsMan == nullptr || FLocalMan == nullptr || FDirectory.empty())
        return;
    FChanged = false;
    if (IsFolder(FDirectory)) {
        RemoveVanishedFiles();
        AddNewFiles(FDirectory);
    } else {
        RemoveVanishedFolder();
    }
    if (FChanged)
        FSongsMan->RefreshViewKeepTop();
}

void TCvnSongsSoldier::RemoveVanishedFolder() {
    const int32_t dirId = FLocalMan->FindDirId(FDirectory);
    // An id of zero or less means that the library does not know the folder.
    if (dirId <= 0)
        return;
    if (TCvnUltraTreeShowDirectory* dir = FSongsMan->FindFolderNode(dirId))
        FSongsMan->DeleteDirectory(dir);
    FChanged = true;
}

void TCvnSongsSoldier::RemoveVanishedFiles() {
    const int32_t dirId = FLocalMan->FindDirId(FDirectory);
    TCvnUltraTreeShowDirectory* dir = dirId > 0 ? FSongsMan->FindFolderNode(dirId) : nullptr;
    if (dir == nullptr)
        return;
    for (TCvnUltraTreeShowFile* file = dir->TopFile(); file != nullptr;) {
        // Taken first: the delete frees the node (and, with the last file, the folder).
        TCvnUltraTreeShowFile* next = file->Next();
        TCvnSongFileDetail record;
        // A node whose record cannot be read stays; only a record that was read and has no file on
        // disk is deleted.
        if (FLocalMan->GetFileDetail(file->FileId(), record) &&
            !IsExistingFile(FDirectory + record.FileName())) {
            FSongsMan->DeleteLibraryFile(file);
            FChanged = true;
        }
        file = next;
    }
}

void TCvnSongsSoldier::AddNewFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    // With error codes, an unreadable folder or a failed step ends the walk quietly, and files
    // added so far stay.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // is_symlink looks at the link and is_directory at its target, so a link to a file passes
        // on to the format test.
        if (it->is_symlink(typeError) && it->is_directory(typeError))
            continue;
        if (it->is_directory(typeError)) {
            if (FSubFoldersIncluded && name.front() != '.')
                AddNewFiles(WithTrailingSlash(folder + name));
            continue;
        }
        TCvnFormat format;
        format.SetExtension(FileExtension(name));
        if (format.SongType() == TCvnSongType::mafNone || format.IsPlaylist())
            continue;
        const int32_t dirId = FLocalMan->FindDirId(folder);
        if (dirId > 0 && FLocalMan->FindFileId(name, dirId) > 0)
            continue;
        // The manager gets the file only once the library has given it an id above zero.
        if (FLocalMan->AddFileByPath(folder + name) > 0) {
            FSongsMan->AddFileByPath(folder + name);
            FChanged = true;
        }
    }
}
