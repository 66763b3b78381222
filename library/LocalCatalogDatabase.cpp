// The catalogue's database mode: the id and name stores filled from the
// database back end's tables.

#include "core/CvnUtils.h"
#include "library/CvnLocalManager.h"
#include "library/CvnMediaDatabase.h"
#include "library/CvnMediaLibrarys.h"
#include "platform/DebugLog.h"

#include <string>
#include <utility>
#include <vector>

bool TCvnLocalManager::UseDatabase() const {
    return FDatabase != nullptr && FMediaLibs != nullptr && FMediaLibs->LocalUseDatabase();
}

// The in-memory stores have no file of their own: the database is their copy on disk.
bool TCvnLocalManager::KeptInDatabase(const StorePtr* store) const {
    return UseDatabase() && store != &FFolderFilesListCache && store != &FArtistSongsListCache;
}

bool TCvnLocalManager::OpenPairFromDatabase(StorePtr& ids, const std::string& idsName, StorePtr& names,
                                            const std::string& namesName, TTextEngine::KeyCase namesKeyCase,
                                            void (TCvnLocalManager::*load)()) {
    if (!UseDatabase())
        return false;
    if (ids && names)
        return true;
    ids = std::make_unique<TTextEngine>(TTextEngine::KeyCase::FoldAsciiLetters, FStoreTexts);
    ids->New(idsName);
    names = std::make_unique<TTextEngine>(namesKeyCase, FStoreTexts);
    names->New(namesName);
    (this->*load)();
    return true;
}

// Rows that the catalogue could not have written (no id, a name that is no
// key, a text that would split its record) are skipped.
namespace {

// The entries a loader reads for one store, put in at once: the rows come in
// id order, which is no order of the name stores.
using Entries = std::vector<std::pair<std::string, std::string>>;

} // namespace

void TCvnLocalManager::LoadDirCachesFromDatabase() {
    Entries ids;
    Entries names;
    FDatabase->ReadFolders([&](const TCvnDirectoryDetail& dir) {
        if (dir.DirId() <= 0 || dir.Directory().empty() || !IsStorableField(dir.Directory()) ||
            !IsStorableField(dir.DirTitle()))
            return;
        std::string id = FormatIdKey(dir.DirId());
        ids.emplace_back(id, dir.ToText());
        names.emplace_back(dir.Directory(), std::move(id));
    });
    FDirIdsCache->PutMany(ids);
    FDirNamesCache->PutMany(names);
}

void TCvnLocalManager::LoadFileCachesFromDatabase() {
    Entries ids;
    Entries names;
    FDatabase->ReadFiles([&](const TCvnSongFileDetail& file) {
        if (file.FileId() <= 0 || file.DirId() <= 0 || IsEmptyText(file.FileName()) ||
            !IsStorableField(file.FileName()))
            return;
        std::string id = FormatIdKey(file.FileId());
        ids.emplace_back(id, file.ToText());
        names.emplace_back(FileNameKey(file.DirId(), file.FileName()), std::move(id));
    });
    FFileIdsCache->PutMany(ids);
    FFileNamesCache->PutMany(names);
}

void TCvnLocalManager::LoadArtistCachesFromDatabase() {
    Entries ids;
    Entries names;
    FDatabase->ReadArtists([&](int32_t artistId, const std::string& name) {
        if (artistId <= 0 || name.empty() || !IsStorableField(name))
            return;
        std::string id = FormatIdKey(artistId);
        ids.emplace_back(id, name);
        names.emplace_back(name, std::move(id));
    });
    FArtistIdsCache->PutMany(ids);
    FArtistNamesCache->PutMany(names);
}

void TCvnLocalManager::LoadAlbumCachesFromDatabase() {
    Entries ids;
    Entries names;
    FDatabase->ReadAlbums([&](const TCvnAlbumDetail& album) {
        if (album.AlbumId() <= 0 || !IsStorableField(album.AlbumName()) || !IsStorableField(album.Genres()))
            return;
        std::string id = FormatIdKey(album.AlbumId());
        ids.emplace_back(id, album.ToText());
        names.emplace_back(AlbumNameKey(album.ArtistId(), album.AlbumName()), std::move(id));
    });
    FAlbumIdsCache->PutMany(ids);
    FAlbumNamesCache->PutMany(names);
}

void TCvnLocalManager::LoadSongCachesFromDatabase() {
    Entries ids;
    Entries names;
    FDatabase->ReadSongs([&](const TCvnSongDetail& song) {
        if (song.SongId() <= 0 || !IsStorableField(song.SongName()))
            return;
        std::string id = FormatIdKey(song.SongId());
        ids.emplace_back(id, song.ToText());
        names.emplace_back(SongNameKey(song.SongName(), song.ArtistId(), song.AlbumId()), std::move(id));
    });
    FSongIdsCache->PutMany(ids);
    FSongNamesCache->PutMany(names);
}

// A save point of the database that failed took back every operation since
// the last one: the caches follow the database again and the lists go back
// to their files of the last save, so that nothing shows what is not kept.
bool TCvnLocalManager::CommitDatabase() {
    if (!UseDatabase() || FDatabase->Commit())
        return true;
    platform::DebugLog("the library database could not keep the changes since the last save; they are undone");
    const auto reload = [this](StorePtr& ids, StorePtr& names, void (TCvnLocalManager::*load)()) {
        if (!ids || !names)
            return;
        ids->Reset();
        names->Reset();
        (this->*load)();
    };
    reload(FDirIdsCache, FDirNamesCache, &TCvnLocalManager::LoadDirCachesFromDatabase);
    reload(FFileIdsCache, FFileNamesCache, &TCvnLocalManager::LoadFileCachesFromDatabase);
    reload(FArtistIdsCache, FArtistNamesCache, &TCvnLocalManager::LoadArtistCachesFromDatabase);
    reload(FAlbumIdsCache, FAlbumNamesCache, &TCvnLocalManager::LoadAlbumCachesFromDatabase);
    reload(FSongIdsCache, FSongNamesCache, &TCvnLocalManager::LoadSongCachesFromDatabase);
    if (FCacheLoaded) {
        FFolderFilesListCache.reset();
        FArtistSongsListCache.reset();
        OpenFolderFilesListCache();
        OpenArtistSongsListCache();
        DropDanglingListEntries();
        AttachListIndexes();
    }
    return false;
}
