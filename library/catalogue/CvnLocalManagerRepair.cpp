// Mending the catalogue after a store file was found damaged at load: the
// store started empty, so it is filled again from what the other stores
// hold, list entries whose records are gone are dropped, and a rebuilt id
// store hands out new ids only above every id of its kind still in use, so
// that no old reference ever points at a new record.

#include "core/CvnUtils.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/records/ListStore.h"
#include "library/records/RecordText.h"
#include "library/records/StoreWalks.h"
#include "platform/DebugLog.h"

#include <algorithm>

namespace {

// Calls take(key, value) for every entry of a store.
void ForEachEntry(TTextEngine& store,
                  const std::function<void(const std::string&, const std::string&)>& take) {
    // The two strings are reused for each entry, so take must copy what it wants to keep. It must
    // not add to or delete from the store being walked either, as that would shift the positions
    // still to come.
    std::string key;
    std::string value;
    for (int i = 0; i < store.GetCount(); ++i)
        if (store.GetKeyValue(i, key, value))
            take(key, value);
}

// Text that is no id gives 0, which the callers can pass on unchecked: putIfAbsent ignores ids
// that are not above 0, and raise starts from 0.
int32_t IdOf(const std::string& text) {
    int32_t id = 0;
    return ParseIdField(text, id) ? id : 0;
}

} // namespace

// A store is recognised by the address of its engine, so a store created anew after the load would
// no longer count as replaced.
bool TCvnLocalManager::WasReplaced(const StorePtr& store) const {
    return std::find(FReplacedStores.begin(), FReplacedStores.end(), store.get()) != FReplacedStores.end();
}

// The order of the steps matters: id stores are filled from lists and name stores, name stores are
// then turned round from the id stores, and lists are joined from the records. The stores must all
// be open, since they are used without a check for null.
void TCvnLocalManager::RepairReplacedStores() {
    if (FReplacedStores.empty())
        return;
    // The first record put under an id stays. The many list entries of one folder thus make a
    // single record, and a source read earlier wins over a later one.
    const auto putIfAbsent = [](TTextEngine& store, int32_t id, const std::string& value) {
        if (id > 0 && store.Find(FormatIdKey(id)) < 0)
            store.Put(FormatIdKey(id), value);
    };
    // Id stores first, from the lists (which carry whole records) and then the name stores.
    if (WasReplaced(FDirIdsCache)) {
        // The list goes first because its entries carry the folder's title as it was set, which
        // the path cannot tell.
        WalkList<TCvnFolderFilesListDetail>(*FFolderFilesListCache, false,
                                            [&](int, TCvnFolderFilesListDetail& e) {
                                                TCvnDirectoryDetail dir;
                                                dir.SetDirTitle(e.DirTitle());
                                                dir.SetDirectory(e.Directory());
                                                putIfAbsent(*FDirIdsCache, e.DirId(), dir.ToText());
                                                return true;
                                            });
        // Adds the folders that no list entry named, such as one without files. Just the path is
        // known here, so the title is derived from it: "/music/Rock/" gets "Rock", even if it had
        // been renamed.
        ForEachEntry(*FDirNamesCache, [&](const std::string& path, const std::string& id) {
            TCvnDirectoryDetail dir;
            dir.SetDirTitle(MakeDirTitle(path));
            dir.SetDirectory(path);
            putIfAbsent(*FDirIdsCache, IdOf(id), dir.ToText());
        });
    }
    // A list entry holds each field of a file record, type and length included, so the files
    // themselves need not be read again.
    if (WasReplaced(FFileIdsCache))
        WalkList<TCvnFolderFilesListDetail>(*FFolderFilesListCache, false,
                                            [&](int, TCvnFolderFilesListDetail& e) {
                                                TCvnSongFileDetail file;
                                                file.SetDirId(e.DirId());
                                                file.SetFileName(e.FileName());
                                                file.SetSongLength(e.SongLength());
                                                file.SetSongType(e.SongType());
                                                putIfAbsent(*FFileIdsCache, e.FileId(), file.ToText());
                                                return true;
                                            });
    if (WasReplaced(FArtistIdsCache)) {
        // An artist's record is the bare name. The list is asked first, and the name store then
        // adds artists that have no song in the list.
        WalkList<TCvnArtistSongsListDetail>(*FArtistSongsListCache, false,
                                            [&](int, TCvnArtistSongsListDetail& e) {
                                                putIfAbsent(*FArtistIdsCache, e.ArtistId(), e.ArtistName());
                                                return true;
                                            });
        ForEachEntry(*FArtistNamesCache, [&](const std::string& name, const std::string& id) {
            putIfAbsent(*FArtistIdsCache, IdOf(id), name);
        });
    }
    // Songs of one album repeat its fields; the first entry met supplies the record.
    if (WasReplaced(FAlbumIdsCache))
        WalkList<TCvnArtistSongsListDetail>(*FArtistSongsListCache, false,
                                            [&](int, TCvnArtistSongsListDetail& e) {
                                                TCvnAlbumDetail album;
                                                album.SetArtistId(e.ArtistId());
                                                album.SetAlbumName(e.AlbumName());
                                                album.SetCoverId(e.CoverId());
                                                album.SetGenres(e.Genres());
                                                // The entry carries a date with a time, the album
                                                // record a date alone. RebuildLists goes the other
                                                // way and adds midnight.
                                                album.SetReleaseDate(e.ReleaseDate().date());
                                                putIfAbsent(*FAlbumIdsCache, e.AlbumId(), album.ToText());
                                                return true;
                                            });
    // The song record refers to its file, artist and album by id. Those ids are copied as they
    // stand, so the records rebuilt above must keep their old ids too, which putIfAbsent sees to.
    if (WasReplaced(FSongIdsCache))
        WalkList<TCvnArtistSongsListDetail>(*FArtistSongsListCache, false,
                                            [&](int, TCvnArtistSongsListDetail& e) {
                                                TCvnSongDetail song;
                                                song.SetSongName(e.SongName());
                                                song.SetFileId(e.FileId());
                                                song.SetArtistId(e.ArtistId());
                                                song.SetAlbumId(e.AlbumId());
                                                song.SetSongLength(e.SongLength());
                                                song.SetSongType(e.SongType());
                                                putIfAbsent(*FSongIdsCache, e.SongId(), song.ToText());
                                                return true;
                                            });
    RebuildNameStores();
    RebuildLists();
    // Has to wait until the id stores are filled: measured against a store that is still empty,
    // the whole list would look dangling and be deleted.
    DropDanglingListEntries();
    // Runs after the dropping, so ids that stood just in dropped entries no longer count, while
    // those in rebuilt entries do.
    RaiseIdFloors();
    // Cleared last, because the steps above ask WasReplaced to tell which stores need work.
    FReplacedStores.clear();
}

// A name store is the inverse of its id store.
void TCvnLocalManager::RebuildNameStores() {
    // nameKey turns a record's text into its name key, or into an empty string if the text does
    // not parse; such a record gets no name entry.
    const auto rebuild = [this](StorePtr& ids, StorePtr& names,
                                const std::function<std::string(const std::string& value)>& nameKey) {
        // A name store that loaded whole is left as it is, even if its id store had to be rebuilt.
        if (!WasReplaced(names))
            return;
        ForEachEntry(*ids, [&](const std::string& id, const std::string& value) {
            const std::string key = nameKey(value);
            if (!key.empty())
                names->Put(key, id);
        });
        if (platform::DebugLogEnabled())
            platform::DebugLog("library store " + names->FileName() + " rebuilt with " +
                               std::to_string(names->GetCount()) + " entries");
    };
    rebuild(FDirIdsCache, FDirNamesCache, [](const std::string& value) {
        TCvnDirectoryDetail dir;
        return dir.FromText(value) ? dir.Directory() : std::string();
    });
    // The key comes from the same FileNameKey that FindFileId uses; a key put together in another
    // way would leave the file in the store but not to be found by name.
    rebuild(FFileIdsCache, FFileNamesCache, [](const std::string& value) {
        TCvnSongFileDetail file;
        return file.FromText(value) ? FileNameKey(file.DirId(), file.FileName()) : std::string();
    });
    rebuild(FArtistIdsCache, FArtistNamesCache, [](const std::string& value) { return value; });
    rebuild(FAlbumIdsCache, FAlbumNamesCache, [](const std::string& value) {
        TCvnAlbumDetail album;
        return album.FromText(value) ? AlbumNameKey(album.ArtistId(), album.AlbumName()) : std::string();
    });
    // A song's key takes the artist and album ids along with the name, so songs of the same name
    // on different albums keep separate entries.
    rebuild(FSongIdsCache, FSongNamesCache, [](const std::string& value) {
        TCvnSongDetail song;
        return song.FromText(value) ? SongNameKey(song.SongName(), song.ArtistId(), song.AlbumId())
                                    : std::string();
    });
}

// A list is the join of records: each file with its folder, each song with
// its artist and album (whose date and cover the entry carries).
void TCvnLocalManager::RebuildLists() {
    // Needs both id stores: a file whose record does not parse, or whose folder has no record,
    // gets no entry, as title and path would be lacking.
    if (WasReplaced(FFolderFilesListCache))
        ForEachEntry(*FFileIdsCache, [&](const std::string& id, const std::string& value) {
            TCvnSongFileDetail file;
            TCvnDirectoryDetail dir;
            if (!file.FromText(value) || !ReadRecord(*FDirIdsCache, file.DirId(), dir))
                return;
            TCvnFolderFilesListDetail entry;
            // The record's text does not supply its own id here; the id is the key of the store
            // entry.
            entry.SetFileId(IdOf(id));
            entry.SetFileName(file.FileName());
            entry.SetSongType(file.SongType());
            entry.SetSongLength(file.SongLength());
            entry.SetDirId(file.DirId());
            entry.SetDirTitle(dir.DirTitle());
            entry.SetDirectory(dir.Directory());
            FFolderFilesListCache->Put(FolderFilesKey(dir.DirTitle(), entry.FileId()), entry.ToText());
        });
    if (WasReplaced(FArtistSongsListCache))
        ForEachEntry(*FSongIdsCache, [&](const std::string& id, const std::string& value) {
            TCvnSongDetail song;
            // A song that does not parse and a song whose artist has no stored name end up alike
            // with an empty name, and both are left out.
            const std::string artistName = song.FromText(value) ? StoredArtistName(song.ArtistId()) : "";
            if (artistName.empty())
                return;
            TCvnAlbumDetail album;
            // A missing album does not keep the song out of the list. The result is not checked
            // because album then keeps its defaults, and the entry and its key are built with
            // those.
            ReadRecord(*FAlbumIdsCache, song.AlbumId(), album);
            TCvnArtistSongsListDetail entry(QDateTime(album.ReleaseDate(), QTime(0, 0)));
            entry.SetSongId(IdOf(id));
            entry.SetSongName(song.SongName());
            entry.SetSongType(song.SongType());
            entry.SetSongLength(song.SongLength());
            entry.SetFileId(song.FileId());
            entry.SetArtistId(song.ArtistId());
            entry.SetArtistName(artistName);
            entry.SetAlbumId(song.AlbumId());
            entry.SetAlbumName(album.AlbumName());
            entry.SetCoverId(album.CoverId());
            entry.SetGenres(album.Genres());
            // The key must be built from the same artist and album names that the entry carries,
            // as it decides where the song stands in the list.
            FArtistSongsListCache->Put(ArtistSongsKey(artistName, album.AlbumName(), entry.SongId()),
                                       entry.ToText());
        });
}

// A list entry whose file or song record is gone would show, and play, what
// is not in the catalogue.
void TCvnLocalManager::DropDanglingListEntries() {
    // Works on either list; dangling gets an entry's text and says whether it has to go.
    const auto drop = [](TTextEngine& list, const std::function<bool(const std::string& value)>& dangling) {
        int dropped = 0;
        std::string value;
        // From the end, so that a deletion does not shift entries still to be looked at. With
        // entries 3 and 4 both dangling, a forward walk would delete 3, find the old 4 in its
        // place and step past it.
        for (int i = list.GetCount() - 1; i >= 0; --i) {
            if (list.GetValue(i, value) && dangling(value)) {
                // This deletes from the list directly and not through FFolderFiles, which is why
                // CommitDatabase calls AttachListIndexes only after this method.
                list.Delete(i);
                ++dropped;
            }
        }
        if (dropped > 0 && platform::DebugLogEnabled())
            platform::DebugLog("library store " + list.FileName() + ": " + std::to_string(dropped) +
                               " entries dropped whose records are gone");
    };
    // An entry whose own text does not parse is dropped as well. Just the file's record is looked
    // for; whether the folder still has one is not asked.
    drop(*FFolderFilesListCache, [this](const std::string& value) {
        TCvnFolderFilesListDetail entry;
        return !entry.FromText(value) || FFileIdsCache->Find(FormatIdKey(entry.FileId())) < 0;
    });
    drop(*FArtistSongsListCache, [this](const std::string& value) {
        TCvnArtistSongsListDetail entry;
        return !entry.FromText(value) || FSongIdsCache->Find(FormatIdKey(entry.SongId())) < 0;
    });
}

// The highest id of each kind that any store still holds, in keys, values
// and the records inside them.
void TCvnLocalManager::RaiseIdFloors() {
    // All start at 0, so a kind of which no id is found gets the floor 0.
    struct Highest {
        int32_t Dir = 0, File = 0, Artist = 0, Album = 0, Song = 0;
    } highest;
    const auto raise = [](int32_t& to, int32_t id) { to = std::max(to, id); };
    ForEachEntry(*FDirIdsCache,
                 [&](const std::string& k, const std::string&) { raise(highest.Dir, IdOf(k)); });
    ForEachEntry(*FDirNamesCache,
                 [&](const std::string&, const std::string& v) { raise(highest.Dir, IdOf(v)); });
    // A file record also names its folder, and that reference may outlive the folder's own record.
    // If the rebuilt folder store ends at 5 but a file still names folder 9, the floor becomes 9;
    // otherwise a new folder could be given 9 and take over that file.
    ForEachEntry(*FFileIdsCache, [&](const std::string& k, const std::string& v) {
        raise(highest.File, IdOf(k));
        TCvnSongFileDetail file;
        if (file.FromText(v))
            raise(highest.Dir, file.DirId());
    });
    // Name entries may still hold ids whose records were lost with the id store, so their values
    // count too.
    ForEachEntry(*FFileNamesCache,
                 [&](const std::string&, const std::string& v) { raise(highest.File, IdOf(v)); });
    ForEachEntry(*FArtistIdsCache,
                 [&](const std::string& k, const std::string&) { raise(highest.Artist, IdOf(k)); });
    ForEachEntry(*FArtistNamesCache,
                 [&](const std::string&, const std::string& v) { raise(highest.Artist, IdOf(v)); });
    ForEachEntry(*FAlbumIdsCache, [&](const std::string& k, const std::string& v) {
        raise(highest.Album, IdOf(k));
        TCvnAlbumDetail album;
        if (album.FromText(v))
            raise(highest.Artist, album.ArtistId());
    });
    ForEachEntry(*FAlbumNamesCache,
                 [&](const std::string&, const std::string& v) { raise(highest.Album, IdOf(v)); });
    // Songs refer to three other kinds, so one song record can raise four floors.
    ForEachEntry(*FSongIdsCache, [&](const std::string& k, const std::string& v) {
        raise(highest.Song, IdOf(k));
        TCvnSongDetail song;
        if (song.FromText(v)) {
            raise(highest.File, song.FileId());
            raise(highest.Artist, song.ArtistId());
            raise(highest.Album, song.AlbumId());
        }
    });
    ForEachEntry(*FSongNamesCache,
                 [&](const std::string&, const std::string& v) { raise(highest.Song, IdOf(v)); });
    // The lists are read as well, since their entries repeat the ids of the records they were
    // joined from.
    WalkList<TCvnFolderFilesListDetail>(*FFolderFilesListCache, false,
                                        [&](int, TCvnFolderFilesListDetail& e) {
                                            raise(highest.File, e.FileId());
                                            raise(highest.Dir, e.DirId());
                                            return true;
                                        });
    WalkList<TCvnArtistSongsListDetail>(*FArtistSongsListCache, false,
                                        [&](int, TCvnArtistSongsListDetail& e) {
                                            raise(highest.Song, e.SongId());
                                            raise(highest.File, e.FileId());
                                            raise(highest.Artist, e.ArtistId());
                                            raise(highest.Album, e.AlbumId());
                                            return true;
                                        });
    // Holds pointers to the store members, since a StorePtr owns its engine and cannot be copied
    // into the table.
    const std::pair<StorePtr*, int32_t> floors[] = {{&FDirIdsCache, highest.Dir},
                                                    {&FFileIdsCache, highest.File},
                                                    {&FArtistIdsCache, highest.Artist},
                                                    {&FAlbumIdsCache, highest.Album},
                                                    {&FSongIdsCache, highest.Song}};
    for (const auto& [store, floor] : floors) {
        // Just rebuilt stores get a floor: their own highest entry may lie below ids that other
        // stores still refer to.
        if (!WasReplaced(*store))
            continue;
        // The floor is filed under the engine's address, so it belongs to this engine and not to
        // the member that holds it.
        FIdFloors[store->get()] = floor;
        // A damaged library repairs several stores at each start: their notes are built only when logged.
        if (platform::DebugLogEnabled())
            platform::DebugLog("library store " + (*store)->FileName() + " rebuilt with " +
                               std::to_string((*store)->GetCount()) + " entries; new ids start above " +
                               std::to_string(floor));
    }
}
