// The catalogue's database mode: the id and name stores filled from the
// database back end's tables.

#include "core/CvnUtils.h"
#include "core/TextEngine.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/database/CvnMediaDatabase.h"
#include "library/catalogue/CvnMediaLibrarys.h"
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
    ids = std::make_unique<TTextEngine>(TTextEngine::KeyCase::FoldAsciiLetters, FStoreTexts);
    ids->New(idsName);
    names = std::make_unique<TTextEngine>(namesKeyCase, FStoreTexts);
    names->New(namesName);
    (this->*load)();
    return true;
}

// Rows that the catalogue could not have written (no id, a name that is no
// key, a text that would split its record) are skipped.
//
// Each loader writes a row's two entries straight into one batch per store,
// put in at once: the rows come in id order, which is no order of the name
// stores, and a string per entry would cost more than the rest of the load.
namespace {

class PairBatch {
public:
    // The id store's entry (id key, then the record that writeRecord
    // appends) and the name store's (the key that writeNameKey appends, then
    // the id key).
    template <typename WriteRecord, typename WriteNameKey>
    void Add(int32_t id, WriteRecord writeRecord, WriteNameKey writeNameKey) {
        AppendIdKey(FIds.Bytes(), id);
        FIds.EndKey();
        writeRecord(FIds.Bytes());
        FIds.EndEntry();
        writeNameKey(FNames.Bytes());
        FNames.EndKey();
        AppendIdKey(FNames.Bytes(), id);
        FNames.EndEntry();
    }
    void PutInto(TTextEngine& ids, TTextEngine& names) const {
        ids.PutMany(FIds);
        names.PutMany(FNames);
    }

private:
    TTextEngineBatch FIds;
    TTextEngineBatch FNames;
};

} // namespace

void TCvnLocalManager::LoadDirCachesFromDatabase() {
    PairBatch batch;
    FDatabase->ReadFolders([&](const TCvnDirectoryDetail& dir) {
        if (dir.DirId() <= 0 || dir.Directory().empty() || !IsStorableField(dir.Directory()) ||
            !IsStorableField(dir.DirTitle()))
            return;
        batch.Add(
            dir.DirId(), [&](std::string& out) { dir.AppendText(out); },
            [&](std::string& out) { out += dir.Directory(); });
    });
    batch.PutInto(*FDirIdsCache, *FDirNamesCache);
}

void TCvnLocalManager::LoadFileCachesFromDatabase() {
    PairBatch batch;
    FDatabase->ReadFiles([&](const TCvnSongFileDetail& file) {
        if (file.FileId() <= 0 || file.DirId() <= 0 || IsEmptyText(file.FileName()) ||
            !IsStorableField(file.FileName()))
            return;
        batch.Add(
            file.FileId(), [&](std::string& out) { file.AppendText(out); },
            [&](std::string& out) { AppendFileNameKey(out, file.DirId(), file.FileName()); });
    });
    batch.PutInto(*FFileIdsCache, *FFileNamesCache);
}

void TCvnLocalManager::LoadArtistCachesFromDatabase() {
    PairBatch batch;
    FDatabase->ReadArtists([&](int32_t artistId, const std::string& name) {
        if (artistId <= 0 || name.empty() || !IsStorableField(name))
            return;
        const auto writeName = [&](std::string& out) { out += name; };
        batch.Add(artistId, writeName, writeName);
    });
    batch.PutInto(*FArtistIdsCache, *FArtistNamesCache);
}

void TCvnLocalManager::LoadAlbumCachesFromDatabase() {
    PairBatch batch;
    FDatabase->ReadAlbums([&](const TCvnAlbumDetail& album) {
        if (album.AlbumId() <= 0 || !IsStorableField(album.AlbumName()) || !IsStorableField(album.Genres()))
            return;
        batch.Add(
            album.AlbumId(), [&](std::string& out) { album.AppendText(out); },
            [&](std::string& out) { AppendAlbumNameKey(out, album.ArtistId(), album.AlbumName()); });
    });
    batch.PutInto(*FAlbumIdsCache, *FAlbumNamesCache);
}

void TCvnLocalManager::LoadSongCachesFromDatabase() {
    PairBatch batch;
    FDatabase->ReadSongs([&](const TCvnSongDetail& song) {
        if (song.SongId() <= 0 || !IsStorableField(song.SongName()))
            return;
        batch.Add(
            song.SongId(), [&](std::string& out) { song.AppendText(out); },
            [&](std::string& out) {
                AppendSongNameKey(out, song.SongName(), song.ArtistId(), song.AlbumId());
            });
    });
    batch.PutInto(*FSongIdsCache, *FSongNamesCache);
}

// A save point of the database that failed took back every operation since
// the last one: the caches follow the database again and the lists go back
// to their files of the last save, so that nothing shows what is not kept.
bool TCvnLocalManager::CommitDatabase() {
    if (!UseDatabase() || FDatabase->Commit())
        return true;
    platform::DebugLog(
        "the library database could not keep the changes since the last save; they are undone");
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
