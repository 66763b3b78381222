// The catalogue's database mode: the id and name stores filled from the
// database back end's tables.

#include "core/CvnUtils.h"
#include "core/TextEngine.h"
#include "library/CvnLocalManager.h"
#include "library/CvnMediaDatabase.h"
#include "library/CvnMediaLibrarys.h"
#include "platform/DebugLog.h"

#include <string>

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
    ids = std::make_unique<TTextEngine>(TTextEngine::KeyCase::FoldAsciiLetters);
    ids->SharePool(FStoreTexts);
    ids->New(idsName);
    names = std::make_unique<TTextEngine>(namesKeyCase);
    names->SharePool(FStoreTexts);
    names->New(namesName);
    (this->*load)();
    return true;
}

// Rows that the catalogue could not have written (no id, a name that is no
// key, a text that would split its record) are skipped.
//
// Each loader writes a row's entries straight into one batch per store, put
// in at once: the rows come in id order, which is no order of the name
// stores, and a string per entry would cost more than the rest of the load.
namespace {

void AddIdKey(TTextEngineBatch& batch, int32_t id) {
    AppendIdKey(batch.Bytes(), id);
    batch.EndKey();
}

void AddIdValue(TTextEngineBatch& batch, int32_t id) {
    AppendIdKey(batch.Bytes(), id);
    batch.EndEntry();
}

} // namespace

void TCvnLocalManager::LoadDirCachesFromDatabase() {
    TTextEngineBatch ids;
    TTextEngineBatch names;
    FDatabase->ReadFolders([&](const TCvnDirectoryDetail& dir) {
        if (dir.DirId() <= 0 || dir.Directory().empty() || !IsStorableField(dir.Directory()) ||
            !IsStorableField(dir.DirTitle()))
            return;
        AddIdKey(ids, dir.DirId());
        dir.AppendText(ids.Bytes());
        ids.EndEntry();
        names.Bytes() += dir.Directory();
        names.EndKey();
        AddIdValue(names, dir.DirId());
    });
    FDirIdsCache->PutMany(ids);
    FDirNamesCache->PutMany(names);
}

void TCvnLocalManager::LoadFileCachesFromDatabase() {
    TTextEngineBatch ids;
    TTextEngineBatch names;
    FDatabase->ReadFiles([&](const TCvnSongFileDetail& file) {
        if (file.FileId() <= 0 || file.DirId() <= 0 || IsEmptyText(file.FileName()) ||
            !IsStorableField(file.FileName()))
            return;
        AddIdKey(ids, file.FileId());
        file.AppendText(ids.Bytes());
        ids.EndEntry();
        AppendFileNameKey(names.Bytes(), file.DirId(), file.FileName());
        names.EndKey();
        AddIdValue(names, file.FileId());
    });
    FFileIdsCache->PutMany(ids);
    FFileNamesCache->PutMany(names);
}

void TCvnLocalManager::LoadArtistCachesFromDatabase() {
    TTextEngineBatch ids;
    TTextEngineBatch names;
    FDatabase->ReadArtists([&](int32_t artistId, const std::string& name) {
        if (artistId <= 0 || name.empty() || !IsStorableField(name))
            return;
        AddIdKey(ids, artistId);
        ids.Bytes() += name;
        ids.EndEntry();
        names.Bytes() += name;
        names.EndKey();
        AddIdValue(names, artistId);
    });
    FArtistIdsCache->PutMany(ids);
    FArtistNamesCache->PutMany(names);
}

void TCvnLocalManager::LoadAlbumCachesFromDatabase() {
    TTextEngineBatch ids;
    TTextEngineBatch names;
    FDatabase->ReadAlbums([&](const TCvnAlbumDetail& album) {
        if (album.AlbumId() <= 0 || !IsStorableField(album.AlbumName()) || !IsStorableField(album.Genres()))
            return;
        AddIdKey(ids, album.AlbumId());
        album.AppendText(ids.Bytes());
        ids.EndEntry();
        AppendAlbumNameKey(names.Bytes(), album.ArtistId(), album.AlbumName());
        names.EndKey();
        AddIdValue(names, album.AlbumId());
    });
    FAlbumIdsCache->PutMany(ids);
    FAlbumNamesCache->PutMany(names);
}

void TCvnLocalManager::LoadSongCachesFromDatabase() {
    TTextEngineBatch ids;
    TTextEngineBatch names;
    FDatabase->ReadSongs([&](const TCvnSongDetail& song) {
        if (song.SongId() <= 0 || !IsStorableField(song.SongName()))
            return;
        AddIdKey(ids, song.SongId());
        song.AppendText(ids.Bytes());
        ids.EndEntry();
        AppendSongNameKey(names.Bytes(), song.SongName(), song.ArtistId(), song.AlbumId());
        names.EndKey();
        AddIdValue(names, song.SongId());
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
