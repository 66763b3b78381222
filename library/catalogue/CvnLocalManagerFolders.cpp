// The folder side of the catalogue: folders, files and the folder-files list.

#include "audio/CvnFormat.h"
#include "audio/CvnFormats.h"
#include "core/CvnUtils.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/database/CvnMediaDatabase.h"
#include "library/records/RecordText.h"
#include "library/records/StoreWalks.h"
#include "platform/DebugLog.h"
#include "platform/LegacyText.h"
#include "platform/UserNotices.h"

namespace {

// Between the parts of a list key.
const std::string ListKeyJoint = "||||";

// Splits a path after its last "/": the folder keeps the "/".
void SplitPath(const std::string& path, std::string& folder, std::string& fileName) {
    // "/a/b/c.mp3" has its last slash at 4, so it gives "/a/b/" and "c.mp3". Without a slash the
    // folder comes out empty, and with a slash at the end the name does.
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    fileName = slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Goes through AppendFileNameKey, which the database loader uses as well, so a key looked up here
// has the same bytes as one loaded in bulk.
std::string TCvnLocalManager::FileNameKey(int32_t dirId, const std::string& fileName) {
    std::string key;
    AppendFileNameKey(key, dirId, fileName);
    return key;
}

// A file record with only these fields set, the others at their defaults.
void TCvnLocalManager::AppendFileNameKey(std::string& out, int32_t dirId, std::string_view fileName) {
    // The real length and type must stay out of the key: FindFileId knows just folder and name,
    // and could not build a key that held them.
    const TCvnSongFileDetail defaults;
    TCvnSongFileDetail::AppendRecord(out, dirId, fileName, defaults.SongLength(), defaults.SongType());
}

// The title's sort key leads, so the list is ordered by title; the id keeps entries apart when two
// folders share one. The key holds the title but not the file name, which is why RenameDirTitle
// has to give entries new keys and RenameFile does not.
std::string TCvnLocalManager::FolderFilesKey(const std::string& dirTitle, int32_t fileId) {
    return platform::SortKey(dirTitle) + ListKeyJoint + FormatIdKey(fileId);
}

// The song id is written as plain decimal here, while FolderFilesKey uses FormatIdKey; the two
// forms are not interchangeable.
std::string TCvnLocalManager::ArtistSongsKey(const std::string& artistName, const std::string& albumName,
                                             int32_t songId) {
    return ArtistSongsKeyHead(artistName, albumName) + ListKeyJoint + std::to_string(songId);
}

std::string TCvnLocalManager::ArtistSongsKeyHead(std::string_view artistName, std::string_view albumName) {
    return platform::SortKey(artistName) + ListKeyJoint + platform::SortKey(albumName);
}

// "/music/Rock/" becomes "Rock". For "/" nothing is left after the slash is taken off, so the
// folder itself serves as its title.
std::string TCvnLocalManager::MakeDirTitle(const std::string& folder) {
    std::string path = folder;
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is taken.
    const std::string title = path.substr(path.rfind('/') + 1);
    return title.empty() ? folder : title;
}

// The caller should store the record before it lets go of FLibraryLock, as AddFolder does, so that
// no other thread asks for an id in between.
int32_t TCvnLocalManager::NextDirId() {
    std::lock_guard lock(FLibraryLock);
    OpenDirCaches();
    return NextIdOf(*FDirIdsCache);
}

int32_t TCvnLocalManager::NextFileId() {
    std::lock_guard lock(FLibraryLock);
    OpenFileCaches();
    return NextIdOf(*FFileIdsCache);
}

// A path whose folder or name is empty or cannot be stored is refused before
// anything is stored, so no half-added folder or file is left behind.
int32_t TCvnLocalManager::AddFileByPath(const std::string& path, std::optional<int32_t> knownLength) {
    // The methods called below lock FLibraryLock again on the same thread, so it has to be a
    // recursive mutex.
    std::lock_guard lock(FLibraryLock);
    std::string folder;
    std::string fileName;
    SplitPath(path, folder, fileName);
    if (folder.empty() || IsEmptyText(fileName))
        return 0;
    // Unlike a path without a folder or name, which is refused silently, a name that cannot be
    // stored is noted, so that the user can be told of it.
    if (!IsStorableField(folder) || !IsStorableField(fileName)) {
        NoteLeftOutFile(path);
        return 0;
    }
    const std::string title = MakeDirTitle(folder);
    int32_t dirId = FindDirId(folder);
    if (dirId <= 0)
        dirId = AddFolder(folder, title);
    if (dirId <= 0)
        return 0;
    // A file already in the catalogue keeps its record as it is: knownLength is ignored and
    // neither type nor length is read again.
    int32_t fileId = FindFileId(fileName, dirId);
    if (fileId > 0)
        return fileId;

    TCvnSongFileDetail file;
    file.SetDirId(dirId);
    file.SetFileName(fileName);
    // AddFile fills in type and length and writes the name entry, but leaves the id entry to this
    // method. The record can therefore be turned into text only after this call.
    fileId = AddFile(folder, file, knownLength);
    if (fileId <= 0)
        return 0;
    FFileIdsCache->Put(FormatIdKey(fileId), file.ToText());

    OpenFolderFilesListCache();
    TCvnFolderFilesListDetail entry;
    entry.SetFileId(fileId);
    entry.SetFileName(fileName);
    entry.SetSongType(file.SongType());
    entry.SetSongLength(file.SongLength());
    entry.SetDirId(dirId);
    entry.SetDirTitle(title);
    entry.SetDirectory(folder);
    // The entry goes in through FFolderFiles and not straight into the list, so that the positions
    // kept there stay in step.
    FFolderFiles.Put(FolderFilesKey(title, fileId), entry);
    if (UseDatabase()) {
        // AddFile returned the id without setting it in the record, so it is set before the
        // database gets the whole file.
        file.SetFileId(fileId);
        FDatabase->AddFullFile(title, folder, file);
    }
    return fileId;
}

// The set tells whether a path was noted before, and the vector keeps the order in which paths
// came.
void TCvnLocalManager::NoteLeftOutFile(const std::string& path) {
    std::lock_guard lock(FLibraryLock);
    if (FLeftOutFileSet.contains(path))
        return;
    platform::DebugLog("file left out, its name cannot be stored: " + path);
    // Past the limit a path is just logged. It does not enter the set either, so it is logged
    // again when it turns up again.
    if (FLeftOutFiles.size() >= MaxLeftOutFilesNamed)
        return;
    FLeftOutFiles.push_back(path);
    FLeftOutFileSet.insert(path);
    platform::Notices().NoteLeftOut(path);
}

std::vector<std::string> TCvnLocalManager::LeftOutFiles() const {
    std::lock_guard lock(FLibraryLock);
    return FLeftOutFiles;
}

// Does not check whether the folder is already there: callers ask FindDirId first, as
// AddFileByPath does. The result is 0 if the path or title is refused.
int32_t TCvnLocalManager::AddFolder(const std::string& folder, const std::string& title) {
    std::lock_guard lock(FLibraryLock);
    if (folder.empty() || !IsStorableField(folder) || !IsStorableField(title))
        return 0;
    OpenDirCaches();
    // In database mode the database hands out the id, and the stores must take that same id to
    // agree with its rows.
    const int32_t dirId = UseDatabase() ? FDatabase->AddFolder(folder, title) : NextDirId();
    if (dirId > 0) {
        TCvnDirectoryDetail dir;
        dir.SetDirTitle(title);
        dir.SetDirectory(folder);
        // The two entries are inverses, path to id and id to record, and have to be written
        // together: FindDirId reads the first, GetDirDetail the second.
        FDirNamesCache->Put(folder, FormatIdKey(dirId));
        FDirIdsCache->Put(FormatIdKey(dirId), dir.ToText());
    }
    return dirId;
}

int32_t TCvnLocalManager::AddFile(const std::string& folder, TCvnSongFileDetail& file,
                                  std::optional<int32_t> knownLength) {
    std::lock_guard lock(FLibraryLock);
    if (IsEmptyText(file.FileName()) || file.DirId() <= 0 || !IsStorableField(file.FileName()))
        return 0;
    const std::string path = folder + file.FileName();
    // A known length stands in for a look at the disk, so the file need not be reachable. A known
    // length of 0 counts too, since the test is whether the optional holds a value.
    if (knownLength || IsExistingFile(path)) {
        TCvnFormat format;
        format.SetExtension(FileExtension(path));
        file.SetSongType(format.SongType());
        file.SetSongLength(knownLength ? *knownLength : ReadSongLength(path));
    } else {
        file.SetSongType(TCvnSongType::mafNone);
        file.SetSongLength(0);
    }
    OpenFileCaches();
    const int32_t fileId = UseDatabase() ? FDatabase->AddFile(file) : NextFileId();
    if (fileId > 0)
        FFileNamesCache->Put(FileNameKey(file.DirId(), file.FileName()), FormatIdKey(fileId));
    return fileId;
}

// The folder must end in "/", as SplitPath leaves it, because the path is the key. Callers take a
// result of 0 or less as not found.
int32_t TCvnLocalManager::FindDirId(const std::string& folder) {
    std::lock_guard lock(FLibraryLock);
    OpenDirCaches();
    return FindIdIn(*FDirNamesCache, folder);
}

int32_t TCvnLocalManager::FindFileId(const std::string& fileName, int32_t dirId) {
    std::lock_guard lock(FLibraryLock);
    OpenFileCaches();
    return FindIdIn(*FFileNamesCache, FileNameKey(dirId, fileName));
}

// A queue kept on disk may outlive a library save that a kill lost: its id
// then names another file, or none, and the path decides.
int32_t TCvnLocalManager::FileIdOfPath(int32_t fileId, const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return 0;
    const std::string folder = path.substr(0, slash + 1);
    const std::string name = path.substr(slash + 1);
    std::lock_guard lock(FLibraryLock);
    TCvnSongFileDetail file;
    TCvnDirectoryDetail dir;
    // The id counts only if its record and that of its folder spell out exactly this path. If id 7
    // was queued for "/a/x.mp3" and now belongs to "y.mp3", the lookup below finds the present id
    // of "x.mp3" in "/a/", or gives 0.
    if (GetFileDetail(fileId, file) && file.FileName() == name && GetDirDetail(file.DirId(), dir) &&
        dir.Directory() == folder)
        return fileId;
    const int32_t dirId = FindDirId(folder);
    return dirId > 0 ? FindFileId(name, dirId) : 0;
}

bool TCvnLocalManager::GetFileDetail(int32_t fileId, TCvnSongFileDetail& file) {
    std::lock_guard lock(FLibraryLock);
    OpenFileCaches();
    return ReadRecord(*FFileIdsCache, fileId, file);
}

bool TCvnLocalManager::GetDirDetail(int32_t dirId, TCvnDirectoryDetail& dir) {
    std::lock_guard lock(FLibraryLock);
    OpenDirCaches();
    return ReadRecord(*FDirIdsCache, dirId, dir);
}

// Folder titles are no keys (two folders may share one), so no title is refused
// for being taken.
bool TCvnLocalManager::RenameDirTitle(int32_t dirId, const std::string& title) {
    std::lock_guard lock(FLibraryLock);
    TCvnDirectoryDetail dir;
    if (!IsStorableField(title) || !GetDirDetail(dirId, dir))
        return false;
    // The database is asked before the stores change, so a refusal leaves both with the old title.
    if (UseDatabase() && !FDatabase->RenameDirTitle(dirId, title))
        return false;
    dir.SetDirTitle(title);
    FDirIdsCache->Put(FormatIdKey(dirId), dir.ToText());

    OpenFolderFilesListCache();
    // Each list entry carries a copy of its folder's title, in its record and in its key, so all
    // entries of the folder are rewritten.
    WalkList<TCvnFolderFilesListDetail>(
        *FFolderFilesListCache, false, [&](int i, TCvnFolderFilesListDetail& entry) {
            if (entry.DirId() == dirId) {
                entry.SetDirTitle(title);
                FFolderFilesListCache->ReplaceAt(i, FolderFilesKey(title, entry.FileId()), entry.ToText());
            }
            return true;
        });
    // ReplaceAt left the new keys at the old positions to keep the walk's indexes valid; the order
    // by key is restored just once, here.
    FFolderFilesListCache->Sort();
    // The entries moved to their new keys.
    FFolderFiles.Attach(FFolderFilesListCache.get());
    FFolderFiles.Build();
    return true;
}

// The file stays in its folder: the stores take just the name part of newPath, while the database
// is given the whole path.
bool TCvnLocalManager::RenameFile(int32_t fileId, const std::string& newPath) {
    std::lock_guard lock(FLibraryLock);
    std::string newFolder;
    std::string newName;
    SplitPath(newPath, newFolder, newName);
    TCvnSongFileDetail file;
    if (IsEmptyText(newName) || !IsStorableField(newName) || !GetFileDetail(fileId, file))
        return false;
    // If the name already leads to this same file, the rename may go on; another file holding it
    // in the folder stops it.
    const int32_t holder = FindFileId(newName, file.DirId());
    if (holder > 0 && holder != fileId)
        return false;
    if (UseDatabase() && !FDatabase->RenameFile(fileId, newPath))
        return false;

    // The old key is built from the record, so it goes before SetFileName overwrites the name.
    // Deleting first also matters when both keys are equal: the other way round, the new entry
    // would be lost.
    FFileNamesCache->DeleteKey(FileNameKey(file.DirId(), file.FileName()));
    file.SetFileName(newName);
    FFileIdsCache->Put(FormatIdKey(fileId), file.ToText());
    FFileNamesCache->Put(FileNameKey(file.DirId(), newName), FormatIdKey(fileId));

    // The entry keeps its key, so it stays where it is.
    OpenFolderFilesListCache();
    const int position = FFolderFiles.LastPositionOfFile(file.DirId(), fileId);
    // This points at the shared FFolderFilesDetail, which the next FolderFilesListItem call
    // overwrites. It is null if the list has no readable entry at that position.
    TCvnFolderFilesListDetail* entry = FolderFilesListItem(position);
    if (entry) {
        entry->SetFileName(newName);
        std::string key;
        FFolderFilesListCache->GetKey(position, key);
        FFolderFilesListCache->ReplaceAt(position, key, entry->ToText());
    }
    return true;
}

// The event comes first: its handlers read the folder's records to find what
// to take out of their own lists.
void TCvnLocalManager::DeleteDirectory(int32_t dirId, const std::vector<int32_t>& fileIds) {
    std::lock_guard lock(FLibraryLock);
    if (OnDeleteDirectory)
        OnDeleteDirectory(this, dirId);
    if (UseDatabase() && !FDatabase->DeleteFolder(dirId))
        return;
    // DeleteFile raises its own event for each file and removes it from disk when that is switched
    // on; ids of 0 or less are passed over.
    for (int32_t fileId : fileIds) {
        if (fileId > 0)
            DeleteFile(fileId);
    }
    OpenFolderFilesListCache();
    for (int position : FFolderFiles.PositionsOfFolder(dirId))
        FFolderFiles.RemoveAt(position);
    ForgetFilesOfFolder(dirId);
    TCvnDirectoryDetail dir;
    // The path is the key of the name entry and is taken from the record, so the record has to be
    // read before the id entry is deleted.
    if (GetDirDetail(dirId, dir))
        FDirNamesCache->DeleteKey(dir.Directory());
    FDirIdsCache->DeleteKey(FormatIdKey(dirId));
}

// Files of the folder that the caller did not list would otherwise stay
// behind: once a new folder takes the freed id, their name entries would
// answer for its files and their records would point into it.
// The folder's name entries lie together: their keys start with its id.
void TCvnLocalManager::ForgetFilesOfFolder(int32_t dirId) {
    OpenFileCaches();
    // The separator closes the id, so the head cannot match a longer id that begins with the same
    // characters.
    const std::string head = FormatIdKey(dirId) + std::string(FieldSeparator);
    const int found = FFileNamesCache->Find(head);
    // The bare head is normally no key itself, so a miss is expected and carries the place where
    // it would stand: -5 means 5. Place 0 needs a code of its own, because -0 would look like a
    // hit at 0.
    const int first = found >= 0 ? found : (found == TTextEngine::NotFoundAtStart ? 0 : -found);
    std::string key;
    std::string fileId;
    int end = first;
    while (FFileNamesCache->GetKey(end, key) && key.starts_with(head))
        ++end;
    // Goes backwards because a deletion moves up the entries behind it: with first 5 and end 8 it
    // takes 7, 6 and 5.
    for (int i = end - 1; i >= first; --i) {
        FFileNamesCache->GetValue(i, fileId);
        TCvnSongFileDetail file;
        int32_t id = 0;
        // The name entry goes in any case, but the record only if it still names this folder,
        // since the id may by now belong to a file elsewhere.
        if (ParseIdField(fileId, id) && ReadRecord(*FFileIdsCache, id, file) && file.DirId() == dirId)
            FFileIdsCache->DeleteKey(fileId);
        FFileNamesCache->Delete(i);
    }
}

void TCvnLocalManager::DeleteFile(int32_t fileId) {
    std::lock_guard lock(FLibraryLock);
    // Handlers run while the lock is held and before anything is removed, so they can still read
    // the file's record.
    if (OnDeleteFile)
        OnDeleteFile(this, fileId);
    TCvnSongFileDetail file;
    const bool known = GetFileDetail(fileId, file);
    if (known && FLocalFileDeleted) {
        TCvnDirectoryDetail dir;
        GetDirDetail(file.DirId(), dir);
        const std::string path = dir.Directory() + file.FileName();
        // A file already gone from disk does not stop the deletion. One that is there and cannot
        // be removed does, so the catalogue goes on listing it.
        if (IsExistingFile(path) && !FFileRemover(path))
            return;
    }
    if (UseDatabase() && !FDatabase->DeleteFile(fileId))
        return;
    OpenFolderFilesListCache();
    // The lookup in FFolderFiles needs the folder id, which comes from the record; without a
    // record the slower walk takes its place.
    FFolderFiles.RemoveAt(known ? FFolderFiles.LastPositionOfFile(file.DirId(), fileId)
                                : LastListPositionOfFile(fileId));
    FFileIdsCache->DeleteKey(FormatIdKey(fileId));
    // The key is made of the record's fields, so without the record there is nothing to build it
    // from.
    if (known)
        FFileNamesCache->DeleteKey(FileNameKey(file.DirId(), file.FileName()));
}

// A file without its record can only be found by a walk of the list.
int TCvnLocalManager::LastListPositionOfFile(int32_t fileId) {
    // The caller must have opened the list. The first match ends the walk, as the callback then
    // returns false; -1 means no entry has this id.
    int position = -1;
    WalkList<TCvnFolderFilesListDetail>(*FFolderFilesListCache, true,
                                        [&](int i, TCvnFolderFilesListDetail& entry) {
                                            if (entry.FileId() == fileId)
                                                position = i;
                                            return position < 0;
                                        });
    return position;
}

int TCvnLocalManager::FolderFilesListCount() {
    std::lock_guard lock(FLibraryLock);
    OpenFolderFilesListCache();
    return FFolderFilesListCache->GetCount();
}

// The result is one shared record, so a caller that needs two entries at once must copy the first.
// It is null for a position without an entry or a text that does not parse.
TCvnFolderFilesListDetail* TCvnLocalManager::FolderFilesListItem(int i) {
    std::lock_guard lock(FLibraryLock);
    OpenFolderFilesListCache();
    std::string value;
    if (!FFolderFilesListCache->GetValue(i, value) || !FFolderFilesDetail.FromText(value))
        return nullptr;
    return &FFolderFilesDetail;
}

// Adds to what indexes already holds. The positions are good until the list next changes.
void TCvnLocalManager::GetFolderFilesIndexes(int32_t dirId, std::vector<int>& indexes) {
    std::lock_guard lock(FLibraryLock);
    OpenFolderFilesListCache();
    const std::vector<int> positions = FFolderFiles.PositionsOfFolder(dirId);
    indexes.insert(indexes.end(), positions.begin(), positions.end());
}

int TCvnLocalManager::GetDirCount() {
    std::lock_guard lock(FLibraryLock);
    OpenDirCaches();
    return FDirIdsCache->GetCount();
}

// Counts list entries, as FolderFilesListCount does, not the records of the id store.
int TCvnLocalManager::GetFileCount() {
    std::lock_guard lock(FLibraryLock);
    OpenFolderFilesListCache();
    return FFolderFilesListCache->GetCount();
}
