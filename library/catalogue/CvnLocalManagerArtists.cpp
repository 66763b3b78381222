// The artist side of the catalogue: artists, albums, songs, the artist-songs
// list and the album cover pictures.

#include "core/CvnUtils.h"
#include "core/UltraText.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/database/CvnMediaDatabase.h"
#include "library/records/RecordText.h"
#include "library/records/StoreWalks.h"
#include "platform/AtomicFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLocale>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// AlbumCoverFileName puts a file name straight after this folder name, so the closing slash has to
// stay.
const std::string CoverFolderName = "AlbumCovers/";
// HighestCoverIdInUse cuts this prefix and the suffix off file names to get the number back. If
// either constant changes, pictures already on disk are no longer found by AlbumCoverFileName or
// counted in that scan.
const std::string CoverFilePrefix = "AlbumCover";
const std::string CoverFileSuffix = ".bmp";
// Bounds what one cover picture may make the image reader allocate.
constexpr int CoverAllocationLimitMB = 64;

// One field that fails is enough to refuse the whole set, so the add methods can call this before
// they touch the database or a store. The views need to last just for the call.
bool AreStorable(std::initializer_list<std::string_view> fields) {
    for (std::string_view field : fields) {
        if (!IsStorableField(field))
            return false;
    }
    return true;
}

} // namespace

// The artist id is part of the key, so two artists can each have an album of the same name: "Live"
// by artist 7 and "Live" by artist 9 get different keys.
std::string TCvnLocalManager::AlbumNameKey(int32_t artistId, const std::string& albumName) {
    std::string key;
    AppendAlbumNameKey(key, artistId, albumName);
    return key;
}

// Appends without clearing out first, so a caller that reuses a buffer must empty it itself.
void TCvnLocalManager::AppendAlbumNameKey(std::string& out, int32_t artistId, std::string_view albumName) {
    AppendIdKey(out, artistId);
    out += FieldSeparator;
    out += albumName;
}

// The same song name on two albums gives two keys, because the artist and album ids go into the
// key along with the name. A look-up needs no file id, length or type.
std::string TCvnLocalManager::SongNameKey(const std::string& songName, int32_t artistId, int32_t albumId) {
    std::string key;
    AppendSongNameKey(key, songName, artistId, albumId);
    return key;
}

// A song record with only these fields set, the others at their defaults.
void TCvnLocalManager::AppendSongNameKey(std::string& out, std::string_view songName, int32_t artistId,
                                         int32_t albumId) {
    // These defaults become part of every song name key. If TCvnSongDetail's defaults change, the
    // new keys stop matching the name entries stored before.
    const TCvnSongDetail defaults;
    TCvnSongDetail::AppendRecord(out, songName, defaults.FileId(), artistId, albumId, defaults.SongLength(),
                                 defaults.SongType());
}

// AddArtist calls this while it already holds FLibraryLock, so the lock has to allow the same
// thread to take it again. Holding it until the new record is stored keeps two threads from being
// given the same id. The album and song versions work the same way.
int32_t TCvnLocalManager::NextArtistId() {
    std::lock_guard lock(FLibraryLock);
    OpenArtistCaches();
    return NextIdOf(*FArtistIdsCache);
}

int32_t TCvnLocalManager::NextAlbumId() {
    std::lock_guard lock(FLibraryLock);
    OpenAlbumCaches();
    return NextIdOf(*FAlbumIdsCache);
}

int32_t TCvnLocalManager::NextSongId() {
    std::lock_guard lock(FLibraryLock);
    OpenSongCaches();
    return NextIdOf(*FSongIdsCache);
}

// An empty name is refused: the name store cannot key it, so the artist could
// never be found again.
int32_t TCvnLocalManager::AddArtist(const TCvnSongData& data) {
    std::lock_guard lock(FLibraryLock);
    const std::string& name = data.ArtistName();
    if (name.empty() || !IsStorableField(name))
        return 0;
    OpenArtistCaches();
    // With a database in use, it hands out the id and the stores below follow it; otherwise the id
    // comes from the id store. A result of zero or less leaves both stores untouched and goes back
    // to the caller as it is.
    const int32_t artistId = UseDatabase() ? FDatabase->AddArtist(data) : NextArtistId();
    if (artistId > 0) {
        // The two stores mirror each other, id to name and name to id, so every change to an
        // artist has to be made in both.
        FArtistIdsCache->Put(FormatIdKey(artistId), name);
        FArtistNamesCache->Put(name, FormatIdKey(artistId));
    }
    return artistId;
}

int32_t TCvnLocalManager::AddAlbum(const TCvnSongData& data) {
    std::lock_guard lock(FLibraryLock);
    // Name and genres are the fields that go into the record as free text; the release date is
    // parsed to a date first and the artist id is a number.
    if (!AreStorable({data.AlbumName(), data.Genres()}))
        return 0;
    OpenAlbumCaches();
    const int32_t albumId = UseDatabase() ? FDatabase->AddAlbum(data) : NextAlbumId();
    if (albumId > 0) {
        // The cover id is not set here, so the album starts with the record's default until
        // UpdateAlbum or SetAlbumCover gives it one.
        TCvnAlbumDetail album;
        TUltraText dateText;
        dateText.SetText(data.ReleaseDate());
        album.SetReleaseDate(dateText.ParseDate());
        album.SetArtistId(data.ArtistId());
        album.SetAlbumName(data.AlbumName());
        album.SetGenres(data.Genres());
        FAlbumIdsCache->Put(FormatIdKey(albumId), album.ToText());
        FAlbumNamesCache->Put(AlbumNameKey(data.ArtistId(), data.AlbumName()), FormatIdKey(albumId));
    }
    return albumId;
}

// Each local date-time conversion makes the C library re-check the zone file on
// disk; songs arrive album by album, so the previous answer nearly always serves.
QDateTime TCvnLocalManager::LocalMidnight(QDate date) {
    // An invalid result is not reused but worked out again, which also covers the state before the
    // first date is remembered. The remembered pair is shared and no lock is taken here, so the
    // caller must hold FLibraryLock, as AddSong does.
    if (date != FLastMidnightDate || !FLastMidnight.isValid()) {
        FLastMidnightDate = date;
        FLastMidnight = QDateTime(date, QTime(0, 0));
    }
    return FLastMidnight;
}

// The list entry takes the album's cover and date (identification has given
// the album the song's own date text already; the artists view reads the
// album's date from the entries); the caller's song data is left as it is.
int32_t TCvnLocalManager::AddSong(int32_t fileId, const TCvnSongData& data) {
    std::lock_guard lock(FLibraryLock);
    if (!AreStorable({data.SongName(), data.ArtistName(), data.AlbumName(), data.Genres()}))
        return 0;
    // For a song without an album this record stays at its defaults, and the list entry below
    // takes its cover id from those defaults.
    TCvnAlbumDetail album;
    if (data.AlbumId() > 0)
        GetAlbumDetail(data.AlbumId(), album);
    const QDate listDate = data.AlbumId() > 0 ? album.ReleaseDate() : NoReleaseDate();

    OpenSongCaches();
    const int32_t songId = UseDatabase() ? FDatabase->AddSong(fileId, data) : NextSongId();
    // A refused song leaves here before any store has changed.
    if (songId <= 0)
        return songId;
    TCvnSongDetail song;
    song.SetSongName(data.SongName());
    song.SetFileId(fileId);
    song.SetArtistId(data.ArtistId());
    song.SetAlbumId(data.AlbumId());
    song.SetSongType(data.SongType());
    song.SetSongLength(data.SongLength());
    // A song lives in three places: its record by id, its id by name key, and its entry in the
    // artist-songs list. RenameSong and DeleteSong have to reach all three.
    FSongIdsCache->Put(FormatIdKey(songId), song.ToText());
    FSongNamesCache->Put(SongNameKey(data.SongName(), data.ArtistId(), data.AlbumId()), FormatIdKey(songId));

    OpenArtistSongsListCache();
    TCvnArtistSongsListDetail entry(LocalMidnight(listDate));
    entry.SetSongId(songId);
    entry.SetSongName(data.SongName());
    entry.SetSongType(data.SongType());
    entry.SetSongLength(data.SongLength());
    entry.SetFileId(fileId);
    entry.SetArtistId(data.ArtistId());
    entry.SetArtistName(data.ArtistName());
    entry.SetAlbumId(data.AlbumId());
    entry.SetAlbumName(data.AlbumName());
    entry.SetCoverId(album.CoverId());
    entry.SetGenres(data.Genres());
    // The key is made from the artist name, album name and song id. Renaming an artist or album
    // therefore moves entries, while renaming a song does not; the id keeps songs of one album
    // apart.
    FArtistSongs.Put(ArtistSongsKey(data.ArtistName(), data.AlbumName(), songId), entry);
    return songId;
}

// The rename methods take a result above zero as a hit and anything else as a free name.
int32_t TCvnLocalManager::FindArtistId(const std::string& artistName) {
    std::lock_guard lock(FLibraryLock);
    OpenArtistCaches();
    return FindIdIn(*FArtistNamesCache, artistName);
}

int32_t TCvnLocalManager::FindAlbumId(int32_t artistId, const std::string& albumName) {
    std::lock_guard lock(FLibraryLock);
    OpenAlbumCaches();
    return FindIdIn(*FAlbumNamesCache, AlbumNameKey(artistId, albumName));
}

int32_t TCvnLocalManager::FindSongId(const std::string& songName, int32_t artistId, int32_t albumId) {
    std::lock_guard lock(FLibraryLock);
    OpenSongCaches();
    return FindIdIn(*FSongNamesCache, SongNameKey(songName, artistId, albumId));
}

// Gives the name exactly as stored, which is also its key in the name store; renaming and deleting
// must use this and not the display form from GetArtistName. It takes no lock, so the caller must
// hold FLibraryLock. RenameArtist reads an empty result as an unknown artist.
std::string TCvnLocalManager::StoredArtistName(int32_t artistId) {
    OpenArtistCaches();
    return ReadValue(*FArtistIdsCache, FormatIdKey(artistId));
}

std::string TCvnLocalManager::GetArtistName(int32_t artistId) {
    std::lock_guard lock(FLibraryLock);
    return DisplayName(StoredArtistName(artistId));
}

bool TCvnLocalManager::GetAlbumDetail(int32_t albumId, TCvnAlbumDetail& album) {
    std::lock_guard lock(FLibraryLock);
    OpenAlbumCaches();
    return ReadRecord(*FAlbumIdsCache, albumId, album);
}

bool TCvnLocalManager::GetSongDetail(int32_t songId, TCvnSongDetail& song) {
    std::lock_guard lock(FLibraryLock);
    OpenSongCaches();
    return ReadRecord(*FSongIdsCache, songId, song);
}

bool TCvnLocalManager::RenameArtist(int32_t artistId, const std::string& name) {
    std::lock_guard lock(FLibraryLock);
    const std::string oldName = StoredArtistName(artistId);
    if (oldName.empty() || name.empty() || !IsStorableField(name))
        return false;
    // A name held by another artist is refused, but the artist's own name is let through: if
    // artist 5 asks for a name held by 8 the answer is false, and if 5 holds it already the rename
    // goes on.
    const int32_t holder = FindArtistId(name);
    if (holder > 0 && holder != artistId)
        return false;
    // The database goes first, so when it refuses, the stores and the list still agree with it.
    if (UseDatabase() && !FDatabase->RenameArtist(artistId, name))
        return false;
    FArtistIdsCache->Put(FormatIdKey(artistId), name);
    // The old name has to go before the new one is put. When both are the same, the other order
    // would delete the entry just written and the artist could not be found by name.
    FArtistNamesCache->DeleteKey(oldName);
    FArtistNamesCache->Put(name, FormatIdKey(artistId));
    OpenArtistSongsListCache();
    // The artist name is part of the list keys, so the entries need new keys as well as a new name
    // field.
    FArtistSongs.Rename(FArtistSongs.PositionsOfArtist(artistId), TArtistSongsIndex::RenamedName::Artist,
                        name, &ArtistSongsKeyHead);
    return true;
}

bool TCvnLocalManager::RenameAlbum(int32_t albumId, const std::string& name) {
    std::lock_guard lock(FLibraryLock);
    TCvnAlbumDetail album;
    if (!IsStorableField(name) || !GetAlbumDetail(albumId, album))
        return false;
    // The clash is looked for among this artist's albums alone, since the name key starts with the
    // artist id.
    const int32_t holder = FindAlbumId(album.ArtistId(), name);
    if (holder > 0 && holder != albumId)
        return false;
    if (UseDatabase() && !FDatabase->RenameAlbum(albumId, name))
        return false;
    // A copy is taken because the next line overwrites the name, and the old one is still needed
    // to delete the old name key.
    const std::string oldName = album.AlbumName();
    album.SetAlbumName(name);
    FAlbumIdsCache->Put(FormatIdKey(albumId), album.ToText());
    FAlbumNamesCache->DeleteKey(AlbumNameKey(album.ArtistId(), oldName));
    FAlbumNamesCache->Put(AlbumNameKey(album.ArtistId(), name), FormatIdKey(albumId));
    // The entries take keys with the new name, so they sort with the album's later songs.
    OpenArtistSongsListCache();
    FArtistSongs.Rename(FArtistSongs.PositionsOfAlbum(albumId), TArtistSongsIndex::RenamedName::Album, name,
                        &ArtistSongsKeyHead);
    return true;
}

bool TCvnLocalManager::RenameSong(int32_t songId, const std::string& name) {
    std::lock_guard lock(FLibraryLock);
    TCvnSongDetail song;
    if (!IsStorableField(name) || !GetSongDetail(songId, song))
        return false;
    const int32_t holder = FindSongId(name, song.ArtistId(), song.AlbumId());
    if (holder > 0 && holder != songId)
        return false;
    if (UseDatabase() && !FDatabase->RenameSong(songId, name))
        return false;
    // This key is built from the record's present name, so the delete must come before
    // SetSongName. It must also come before the new Put, or renaming a song to its own name would
    // lose the entry.
    FSongNamesCache->DeleteKey(SongNameKey(song.SongName(), song.ArtistId(), song.AlbumId()));
    song.SetSongName(name);
    FSongIdsCache->Put(FormatIdKey(songId), song.ToText());
    FSongNamesCache->Put(SongNameKey(name, song.ArtistId(), song.AlbumId()), FormatIdKey(songId));

    OpenArtistSongsListCache();
    // The list key holds no song name, so the entry is rewritten under the same key and keeps its
    // place. If the song has no list entry, the two stores are still renamed and the result is
    // true.
    const std::string key = FArtistSongs.KeyOfSong(songId, false);
    TCvnArtistSongsListDetail entry;
    if (!key.empty() && FArtistSongs.Read(key, entry)) {
        entry.SetSongName(name);
        FArtistSongs.Put(key, entry);
    }
    return true;
}

// The stored name and artist are kept whatever the record says: they are the
// album's name key, which only RenameAlbum changes. An album that is not in
// the catalogue is not created here (it would have no name key). An update
// that changes nothing writes nothing, so re-identifying songs leaves the
// stores as they are.
bool TCvnLocalManager::UpdateAlbum(int32_t albumId, const TCvnAlbumDetail& album) {
    std::lock_guard lock(FLibraryLock);
    TCvnAlbumDetail stored;
    if (!IsStorableField(album.Genres()) || !GetAlbumDetail(albumId, stored))
        return false;
    // An invalid date is turned into the "no date" value before the comparison. A second update
    // without a date then equals what the first one stored, and returns early.
    const QDate date = album.ReleaseDate().isValid() ? album.ReleaseDate() : NoReleaseDate();
    if (stored.ReleaseDate() == date && stored.Genres() == album.Genres() &&
        stored.CoverId() == album.CoverId())
        return true;
    stored.SetReleaseDate(date);
    stored.SetGenres(album.Genres());
    stored.SetCoverId(album.CoverId());
    // The database gets the merged record, which still has the stored name and artist even if the
    // caller's record differs in them.
    if (UseDatabase() && !FDatabase->UpdateAlbum(albumId, stored))
        return false;
    RewriteAlbumEntries(albumId, [&](TCvnArtistSongsListDetail& entry) {
        entry.SetReleaseDate(QDateTime(stored.ReleaseDate(), QTime(0, 0)));
        entry.SetGenres(stored.Genres());
        entry.SetCoverId(stored.CoverId());
    });
    // The album record is written after the list entries because the early return above compares
    // against it. If the work breaks off among the entries, the record still differs and the same
    // update runs again in full.
    FAlbumIdsCache->Put(FormatIdKey(albumId), stored.ToText());
    return true;
}

// Each delete raises its event before anything is removed: the handlers walk
// what is being deleted through the look-ups.
void TCvnLocalManager::DeleteSong(int32_t songId) {
    std::lock_guard lock(FLibraryLock);
    // The handler runs with FLibraryLock held. It can use the look-ups on this thread, since the
    // lock can be taken again, but other threads wait for the catalogue until it returns.
    if (OnDeleteSong)
        OnDeleteSong(this, songId);
    if (UseDatabase() && !FDatabase->DeleteSong(songId))
        return;
    OpenArtistSongsListCache();
    FArtistSongs.Remove(FArtistSongs.KeyOfSong(songId, true));
    TCvnSongDetail song;
    // The record supplies the name, artist and album that make up the name key, so it has to be
    // read before the id entry is deleted.
    if (GetSongDetail(songId, song))
        FSongNamesCache->DeleteKey(SongNameKey(song.SongName(), song.ArtistId(), song.AlbumId()));
    FSongIdsCache->DeleteKey(FormatIdKey(songId));
}

void TCvnLocalManager::DeleteAlbum(int32_t artistId, int32_t albumId, const std::vector<int32_t>& songIds) {
    std::lock_guard lock(FLibraryLock);
    if (OnDeleteAlbum)
        OnDeleteAlbum(this, artistId, albumId);
    // The listed songs go through DeleteSong, so each raises its own event and leaves the database
    // too. Ids of zero or less are passed over.
    for (int32_t songId : songIds) {
        if (songId > 0)
            DeleteSong(songId);
    }
    TCvnAlbumDetail album;
    // An album that is not in the catalogue ends the work here, after the listed songs have been
    // deleted.
    if (!GetAlbumDetail(albumId, album))
        return;
    if (UseDatabase() && !FDatabase->DeleteAlbum(albumId))
        return;
    OpenArtistSongsListCache();
    // This and ForgetSongs clear what songIds did not name. They do not go through DeleteSong, so
    // no OnDeleteSong is raised for those songs.
    for (const std::string& key : FArtistSongs.KeysOfAlbum(albumId))
        FArtistSongs.Remove(key);
    ForgetSongs([&](const TCvnSongDetail& song) { return song.AlbumId() == albumId; });
    FAlbumIdsCache->DeleteKey(FormatIdKey(albumId));
    FAlbumNamesCache->DeleteKey(AlbumNameKey(album.ArtistId(), album.AlbumName()));
}

void TCvnLocalManager::DeleteArtist(int32_t artistId, const std::vector<int32_t>& albumIds,
                                    const std::vector<int32_t>& songIds) {
    std::lock_guard lock(FLibraryLock);
    if (OnDeleteArtist)
        OnDeleteArtist(this, artistId);
    // Albums go before the artist, each through DeleteAlbum with its own event. Whatever the two
    // lists leave out is cleared further down, by artist id.
    for (int32_t albumId : albumIds) {
        if (albumId > 0)
            DeleteAlbum(artistId, albumId, songIds);
    }
    if (UseDatabase() && !FDatabase->DeleteArtist(artistId))
        return;
    OpenArtistSongsListCache();
    for (const std::string& key : FArtistSongs.KeysOfArtist(artistId))
        FArtistSongs.Remove(key);
    ForgetSongs([&](const TCvnSongDetail& song) { return song.ArtistId() == artistId; });
    ForgetAlbumsOfArtist(artistId);
    // The name must be read while the id entry still exists, because it is the key of the name
    // entry.
    const std::string name = StoredArtistName(artistId);
    FArtistIdsCache->DeleteKey(FormatIdKey(artistId));
    // The name entry is removed only if it still leads to this artist. When it leads to another
    // id, it belongs to that artist and has to stay.
    if (!name.empty() && FindIdIn(*FArtistNamesCache, name) == artistId)
        FArtistNamesCache->DeleteKey(name);
}

// The songs and albums that a delete's caller did not list go with their
// album or artist: left behind, their name entries would answer for the
// songs and albums of whoever takes the freed id next.
void TCvnLocalManager::ForgetSongs(const std::function<bool(const TCvnSongDetail&)>& match) {
    OpenSongCaches();
    // The second callback gets the record being removed, and its fields rebuild the name key;
    // without it the name entry would outlive the song. The caller must hold FLibraryLock.
    RemoveRecords<TCvnSongDetail>(*FSongIdsCache, match, [&](const TCvnSongDetail& song) {
        FSongNamesCache->DeleteKey(SongNameKey(song.SongName(), song.ArtistId(), song.AlbumId()));
    });
}

// Clears the album id and name stores only; DeleteArtist deals with the songs and list entries
// itself.
void TCvnLocalManager::ForgetAlbumsOfArtist(int32_t artistId) {
    OpenAlbumCaches();
    RemoveRecords<TCvnAlbumDetail>(
        *FAlbumIdsCache, [&](const TCvnAlbumDetail& album) { return album.ArtistId() == artistId; },
        [&](const TCvnAlbumDetail& album) {
            FAlbumNamesCache->DeleteKey(AlbumNameKey(artistId, album.AlbumName()));
        });
}

int TCvnLocalManager::ArtistSongsListCount() {
    std::lock_guard lock(FLibraryLock);
    OpenArtistSongsListCache();
    return FArtistSongsListCache->GetCount();
}

// The result points at one shared member, so the caller must not free it and should copy what it
// needs: the next call, from any thread, overwrites it. An index that cannot be read gives null.
TCvnArtistSongsListDetail* TCvnLocalManager::ArtistSongsListItem(int i) {
    std::lock_guard lock(FLibraryLock);
    OpenArtistSongsListCache();
    return FArtistSongs.ReadAt(i, FArtistSongsDetail) ? &FArtistSongsDetail : nullptr;
}

void TCvnLocalManager::GetSongIdsOfFile(int32_t fileId, std::vector<int32_t>& songIds) {
    std::lock_guard lock(FLibraryLock);
    OpenArtistSongsListCache();
    FArtistSongs.SongIdsOfFile(fileId, songIds);
}

// The artist's entries are sorted by album name, so each album comes once, in
// that order, while an album's entries lie together.
void TCvnLocalManager::GetAlbumIdsOfArtist(int32_t artistId, std::vector<int32_t>& albumIds) {
    std::lock_guard lock(FLibraryLock);
    OpenArtistSongsListCache();
    FArtistSongs.AlbumIdsOfArtist(artistId, albumIds);
}

void TCvnLocalManager::GetSongIdsOfAlbum(int32_t artistId, int32_t albumId, std::vector<int32_t>& songIds) {
    std::lock_guard lock(FLibraryLock);
    OpenArtistSongsListCache();
    FArtistSongs.SongIdsOfAlbum(artistId, albumId, songIds);
}

int TCvnLocalManager::GetArtistCount() {
    std::lock_guard lock(FLibraryLock);
    OpenArtistCaches();
    return FArtistIdsCache->GetCount();
}

int TCvnLocalManager::GetAlbumCount() {
    std::lock_guard lock(FLibraryLock);
    OpenAlbumCaches();
    return FAlbumIdsCache->GetCount();
}

// Counts the entries of the artist-songs list, not the song records, so it gives the same number
// as ArtistSongsListCount.
int TCvnLocalManager::GetSongCount() {
    std::lock_guard lock(FLibraryLock);
    OpenArtistSongsListCache();
    return FArtistSongsListCache->GetCount();
}

// Writes back every list entry of the album after change has altered it; the
// keys stay, so the entries keep their places.
void TCvnLocalManager::RewriteAlbumEntries(int32_t albumId,
                                           const std::function<void(TCvnArtistSongsListDetail&)>& change) {
    OpenArtistSongsListCache();
    TCvnArtistSongsListDetail entry;
    for (const std::string& key : FArtistSongs.KeysOfAlbum(albumId)) {
        // An entry that cannot be read is left alone, so that a record holding the previous
        // entry's data is not written under its key.
        if (!FArtistSongs.Read(key, entry))
            continue;
        // The change must not touch the artist name, album name or song id. The entry goes back
        // under its old key, which was made from them.
        change(entry);
        FArtistSongs.Put(key, entry);
    }
}

// FWorkPath is joined as it stands and needs its own closing slash: "/data/" gives
// "/data/AlbumCovers/".
std::string TCvnLocalManager::CoverFolder() const {
    return FWorkPath + CoverFolderName;
}

std::string TCvnLocalManager::AlbumCoverFileName(int32_t coverId) const {
    return CoverFolder() + CoverFilePrefix + FormatIdKey(coverId) + CoverFileSuffix;
}

// Raises the shared maximum without a lock and never lowers it. A failed exchange reloads seen,
// and the loop tests again: with seen 4 and coverId 9, if another thread stores 12 first, seen
// becomes 12, the loop ends and 12 stays.
void TCvnLocalManager::RaiseMaxCoverId(int32_t coverId) {
    int32_t seen = FMaxCoverId.load();
    while (seen < coverId && !FMaxCoverId.compare_exchange_weak(seen, coverId)) {
    }
}

// Takes no FLibraryLock, so decoding a picture does not hold up the catalogue; the one shared
// value it changes is the atomic maximum.
void TCvnLocalManager::LoadAlbumCover(int32_t coverId, QImage& picture) {
    std::error_code error;
    std::filesystem::create_directories(CoverFolder(), error);
    // Cleared first, so that an id of zero or a failed read gives a null picture instead of the
    // one the caller had before.
    picture = QImage();
    if (coverId > 0) {
        QImageReader reader(QFile::decodeName(AlbumCoverFileName(coverId).c_str()));
        // A picture that needs more than the limit is not read: 5000 by 5000 pixels at 4 bytes
        // each take about 95 MB, so the caller gets a null picture.
        reader.setAllocationLimit(CoverAllocationLimitMB);
        reader.read(&picture);
    }
    // Counted even when the picture could not be read, so SetAlbumCover will not hand that number
    // out again.
    RaiseMaxCoverId(coverId);
}

// The highest cover number any album holds or any cover file carries: a new
// cover never takes the number of a picture that is still on disk.
int32_t TCvnLocalManager::HighestCoverIdInUse() {
    // Starts from the highest number seen in this run and lets the album records and the files
    // raise it. With 5 seen, 7 in a record and 9 on disk the result is 9, and the next cover
    // becomes 10. The caller must hold FLibraryLock.
    int32_t highest = FMaxCoverId.load();
    OpenAlbumCaches();
    std::string value;
    for (int i = 0; i < FAlbumIdsCache->GetCount(); ++i) {
        TCvnAlbumDetail album;
        if (FAlbumIdsCache->GetValue(i, value) && album.FromText(value))
            highest = std::max(highest, album.CoverId());
    }
    std::error_code error;
    // The error_code forms do not throw. A missing or unreadable folder ends the loop, and the
    // result rests on the other two sources.
    for (std::filesystem::directory_iterator it(CoverFolder(), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The length test makes sure at least one character lies between prefix and suffix.
        // "AlbumCover.bmp" has 14 characters, exactly the two together, and is skipped;
        // "AlbumCover12.bmp" has 16 and leaves "12".
        if (name.size() <= CoverFilePrefix.size() + CoverFileSuffix.size() ||
            !name.starts_with(CoverFilePrefix) || !name.ends_with(CoverFileSuffix))
            continue;
        const std::string digits = name.substr(CoverFilePrefix.size(),
                                               name.size() - CoverFilePrefix.size() - CoverFileSuffix.size());
        int32_t coverId = 0;
        // Files whose middle part is not a number, such as "AlbumCoverOld.bmp", do not count.
        if (ParseIdField(digits, coverId))
            highest = std::max(highest, coverId);
    }
    return highest;
}

// The picture is written (through a temporary file) before any record points
// at it, so a failed write leaves the album as it was.
bool TCvnLocalManager::SetAlbumCover(int32_t albumId, const QImage& picture) {
    std::lock_guard lock(FLibraryLock);
    TCvnAlbumDetail album;
    if (!GetAlbumDetail(albumId, album))
        return false;
    std::error_code error;
    std::filesystem::create_directories(CoverFolder(), error);
    const int32_t highest = HighestCoverIdInUse();
    // Adding one to the largest int32_t would overflow, so no cover can be added once that number
    // is in use.
    if (highest == INT32_MAX)
        return false;
    // A fresh number is taken even if the album has a cover already. The former picture file is
    // neither overwritten nor deleted here.
    const int32_t coverId = highest + 1;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The picture is encoded in memory first, so the file is written in one go from complete data.
    // A null picture cannot be saved and ends here with false.
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "BMP") ||
        !platform::WriteFileAtomically(
            AlbumCoverFileName(coverId),
            std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))))
        return false;
    // The number counts as used as soon as the file exists, so if the database refuses the album
    // below, a later cover still gets a new one.
    RaiseMaxCoverId(coverId);

    album.SetCoverId(coverId);
    if (UseDatabase() && !FDatabase->UpdateAlbum(albumId, album))
        return false;
    FAlbumIdsCache->Put(FormatIdKey(albumId), album.ToText());
    RewriteAlbumEntries(albumId, [&](TCvnArtistSongsListDetail& entry) { entry.SetCoverId(coverId); });
    return true;
}

std::string TCvnLocalManager::ReleaseDateToText(const QDate& date) {
    // Years up to 1900 count as having no date: 1 January 1900 gives an empty text, 1 January 1901
    // gives "1901".
    if (!date.isValid() || date.year() <= 1900)
        return {};
    // 1 January is shown as the year alone, so 1 January 1994 gives "1994", also for an album that
    // really came out on that day. Other days are written in the long form of the default locale.
    if (date.month() == 1 && date.day() == 1)
        return date.toString(QStringLiteral("yyyy")).toStdString();
    return QLocale().toString(date, QLocale::LongFormat).toStdString();
}
