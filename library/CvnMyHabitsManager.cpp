/*
 * Keeps the listening habits in memory and moves them to and from files: recent plays, song and
 * artist hit counts, favourites, playlists and their limits. Plays go through the Add methods,
 * which cut the list, take out a matching entry and put it back at its new place. LoadHabits first
 * completes a save that was cut short and then reads each file; SaveHabits writes them as one
 * group. Files that could not be read are remembered at load, by path or by a lock flag, and the
 * save then refuses to replace them.
 */
#include "library/CvnMyHabitsManager.h"

#include "core/CvnUtils.h"
#include "library/ListStore.h"
#include "library/RecordText.h"
#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"
#include "platform/IniFile.h"
#include "platform/TextParsing.h"
#include "platform/ProgramPaths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

const std::string RecentlyPlayedFile = "RecentlyPlayed.dat";
const std::string TopHitsSongsFile = "TopHitsSongs.dat";
const std::string TopHitsArtistsFile = "TopHitsArtists.dat";
const std::string MyFavoriteSongsFile = "MyFavoriteSongs.dat";

// The limits file: an ini file that only the user or an installer creates.
const std::string LimitsFile = "MyFavorites.dat";
constexpr std::string_view LimitsSection = "MaxCount";
constexpr std::string_view RecentlyPlayedKey = "MaxRecentlyPlayedSongCount";
constexpr std::string_view TopHitsSongsKey = "MaxTopHitsSongCount";
constexpr std::string_view TopHitsArtistsKey = "MaxTopHitsArtistCount";
constexpr std::string_view PlaylistCountKey = "MaxPlaylistCount";
constexpr int32_t DefaultRecentlyPlayedLimit = 50;
constexpr int32_t DefaultTopHitsSongLimit = 50;
constexpr int32_t DefaultTopHitsArtistLimit = 20;
constexpr int32_t DefaultPlaylistLimit = 20;

// Saved playlists: titles in Playlists/Playlist.ini, items in one list file each.
const std::string PlaylistFolderName = "Playlists/";
const std::string PlaylistIndexFile = "Playlist.ini";
// Every habit file of one save lands together through this journal.
const std::string HabitsJournalFile = "HabitsSave.journal";
constexpr std::string_view PlaylistFilePrefix = "Playlist";
constexpr std::string_view PlaylistFileSuffix = ".dat";
constexpr std::string_view PlaylistSection = "Playlist";
constexpr std::string_view PlaylistCountName = "Count";
// A damaged Count must not make the load walk billions of positions.
constexpr int32_t MaxStoredPlaylists = 4096;

std::string TitleKey(int32_t position) {
    return "Title" + std::to_string(position);
}

// PlaylistFilePosition has to read back what this builds: the save removes leftover files by the
// position parsed from their names.
std::string PlaylistFileName(int32_t position) {
    return std::string(PlaylistFilePrefix) + FormatIdKey(position) + std::string(PlaylistFileSuffix);
}

// The position of a playlist file's name ("Playlist" + eight digits + ".dat").
std::optional<int32_t> PlaylistFilePosition(std::string_view name) {
    if (!name.starts_with(PlaylistFilePrefix) || !name.ends_with(PlaylistFileSuffix))
        return std::nullopt;
    // The lengths cannot go below zero: the prefix has no dot and the suffix starts with one, so
    // the two cannot overlap in a name that passed the test above. "Playlist.dat" leaves no digits
    // and is refused by the size check.
    const std::string_view digits = name.substr(
        PlaylistFilePrefix.size(), name.size() - PlaylistFilePrefix.size() - PlaylistFileSuffix.size());
    int32_t position = 0;
    if (digits.size() != 8 || !ParseIdField(std::string(digits), position))
        return std::nullopt;
    return position;
}

// The playlist files in folder, with their positions.
std::vector<std::pair<int32_t, std::string>> PlaylistFiles(const std::string& folder) {
    // A folder that is missing or cannot be opened sets error and gives an empty result. The files
    // come in whatever order the directory yields, so a caller that needs them by position sorts
    // them.
    std::vector<std::pair<int32_t, std::string>> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        if (const auto position = PlaylistFilePosition(it->path().filename().string()))
            files.emplace_back(*position, it->path().string());
    return files;
}

// The position of a "Title" + number key of the index.
std::optional<int32_t> TitlePosition(const std::string& key) {
    // The name is matched without regard to case, so "title7" gives 7 just as "Title7" does. A
    // bare "Title" has no number and gives nothing.
    if (key.size() <= 5 || !platform::EqualsIgnoringAsciiCase(std::string_view(key).substr(0, 5), "Title"))
        return std::nullopt;
    return platform::ParseInt32(std::string_view(key).substr(5));
}

// A line break in a title would forge lines of the ini file.
std::string WithoutLineBreaks(std::string text) {
    // Both characters are dropped, not replaced by a space: "A", a line break and "B" become "AB".
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

// The position of the first entry that matches; -1 when none does.
template <typename Entry, typename Match> int32_t IndexWhere(const THabitList<Entry>& list, Match matches) {
    // The -1 for no match can be passed straight to THabitList::Take, which answers it with null;
    // the Add methods rely on that.
    for (int32_t i = 0; i < list.Count(); ++i)
        if (matches(*list.At(i)))
            return i;
    return -1;
}

// Inserts the counted entry behind every entry with as many plays or more.
template <typename Entry> Entry* InsertByHits(THabitList<Entry>& list, std::unique_ptr<Entry> entry) {
    // Expects the list in falling order of plays and the entry already taken out of it. With
    // counts 5, 3, 3, 1 an entry that reaches 3 goes to position 3, behind its equals, so a song
    // has to pass another's count to overtake it.
    int32_t position = 0;
    while (position < list.Count() && list.At(position)->HitCount() >= entry->HitCount())
        ++position;
    // Fetched before the move, which empties entry. The list owns the object from then on, and the
    // pointer is valid until the entry is cut or cleared.
    Entry* inserted = entry.get();
    list.Insert(position, std::move(entry));
    return inserted;
}

} // namespace

// --- entries ---------------------------------------------------------------

std::string TCvnRecentSongData::ToText() const {
    // FromText must read the fields in this same order. The order is part of the file format, and
    // it differs between the entry types: favourites put the file id first.
    RecordWriter w;
    w.Id(FSongId);
    w.Id(FFileId);
    w.Text(FTitle);
    return w.Result();
}

bool TCvnRecentSongData::FromText(std::string text) {
    RecordReader r(std::move(text));
    // The members are filled as the fields are read, so a failure at the second id can leave the
    // first one already changed. LoadEntries throws such an entry away.
    if (!r.Id(FSongId) || !r.Id(FFileId))
        return false;
    FTitle = r.Text();
    return true;
}

std::string TCvnSongHitData::ToText() const {
    RecordWriter w;
    w.Id(FSongId);
    w.Id(FFileId);
    w.Number(FHitCount);
    w.DateTime(FHitTime);
    w.Text(FTitle);
    return w.Result();
}

bool TCvnSongHitData::FromText(std::string text) {
    RecordReader r(std::move(text));
    if (!r.Id(FSongId) || !r.Id(FFileId) || !r.Number(FHitCount) || !r.DateTime(FHitTime))
        return false;
    FTitle = r.Text();
    return true;
}

std::string TCvnArtistHitData::ToText() const {
    RecordWriter w;
    w.Id(FArtistId);
    // The count goes through Id here, while song hits use Number. The reader below makes the same
    // choice, and changing one side alone would break the reading of stored files.
    w.Id(FHitCount);
    w.DateTime(FHitTime);
    w.Text(FTitle);
    return w.Result();
}

bool TCvnArtistHitData::FromText(std::string text) {
    RecordReader r(std::move(text));
    if (!r.Id(FArtistId) || !r.Id(FHitCount) || !r.DateTime(FHitTime))
        return false;
    FTitle = r.Text();
    return true;
}

std::string TCvnMyFavoriteSongData::ToText() const {
    RecordWriter w;
    w.Id(FFileId);
    w.Id(FSongId);
    w.Text(FTitle);
    return w.Result();
}

bool TCvnMyFavoriteSongData::FromText(std::string text) {
    // An empty entry is no favourite.
    if (text.empty())
        return false;
    RecordReader r(std::move(text));
    if (!r.Id(FFileId) || !r.Id(FSongId))
        return false;
    FTitle = r.Text();
    return true;
}

// --- the reserve rule ------------------------------------------------------

template <typename Entry> int32_t THabitList<Entry>::VisibleCount() const {
    // Once the list holds limit plus reserve entries, its last ReserveCount entries are hidden; a
    // shorter list shows at most the limit. With a limit of 50, 30 entries all show. The limit
    // comes from an ini file and may be negative, which the max below turns into nothing visible.
    const int32_t visible =
        Count() >= FLimit + ReserveCount ? Count() - ReserveCount : std::min(Count(), FLimit);
    return std::max(visible, 0);
}

template <typename Entry> Entry* THabitList<Entry>::Visible(int32_t position) const {
    if (position < 0 || position >= VisibleCount())
        return nullptr;
    return At(position);
}

template <typename Entry> void THabitList<Entry>::CutToReserve() {
    // Held at zero or above before the cast, as a negative sum would become a huge size_t and
    // nothing would be cut.
    const auto kept = static_cast<size_t>(std::max(FLimit + ReserveCount, 0));
    if (FEntries.size() > kept)
        FEntries.resize(kept);
}

template <typename Entry> std::unique_ptr<Entry> THabitList<Entry>::Take(int32_t position) {
    // A position outside the list gives null and changes nothing, which the Add methods read as
    // "not in the list yet".
    if (position < 0 || position >= Count())
        return nullptr;
    auto entry = std::move(FEntries[static_cast<size_t>(position)]);
    FEntries.erase(FEntries.begin() + position);
    return entry;
}

template <typename Entry> void THabitList<Entry>::Insert(int32_t position, std::unique_ptr<Entry> entry) {
    FEntries.insert(FEntries.begin() + position, std::move(entry));
}

// The member templates are defined in this source file, so each entry type needs its instantiation
// here for other sources to link. A new kind of habit list needs a line of its own.
template class THabitList<TCvnRecentSongData>;
template class THabitList<TCvnSongHitData>;
template class THabitList<TCvnArtistHitData>;

// --- the manager -----------------------------------------------------------

TCvnMyHabitsManager::TCvnMyHabitsManager()
    : FWorkPath(platform::WorkPath()), FMaxPlaylistCount(DefaultPlaylistLimit) {
    // These defaults make the lists usable before LoadHabits has run; LoadLimits later sets all
    // four limits again.
    FRecentlyPlayed.SetLimit(DefaultRecentlyPlayedLimit);
    FTopHitsSongs.SetLimit(DefaultTopHitsSongLimit);
    FTopHitsArtists.SetLimit(DefaultTopHitsArtistLimit);
}

TCvnMyHabitsManager::~TCvnMyHabitsManager() = default;

void TCvnMyHabitsManager::SetWorkPath(const std::string& path) {
    // File names are appended to FWorkPath without a separator, so it has to end in a slash.
    FWorkPath = platform::WithTrailingSlash(path);
}

TCvnRecentSongData* TCvnMyHabitsManager::AddRecentlyPlayed(int32_t fileId, int32_t songId) {
    // The cut comes before the insertion, so the list can end up one entry longer than limit plus
    // reserve until the next play. It also comes before the search, so an entry that falls to the
    // cut is created afresh.
    FRecentlyPlayed.CutToReserve();
    // File and song must both match. A repeated play moves the existing entry to the front with
    // its title kept; a new entry comes back without one, for the caller to fill in through the
    // returned pointer.
    auto entry = FRecentlyPlayed.Take(IndexOfRecentlyPlayed(fileId, songId));
    if (!entry) {
        entry = std::make_unique<TCvnRecentSongData>();
        entry->SetFileId(fileId);
        entry->SetSongId(songId);
    }
    TCvnRecentSongData* added = entry.get();
    FRecentlyPlayed.Insert(0, std::move(entry));
    return added;
}

TCvnSongHitData* TCvnMyHabitsManager::AddSongHit(int32_t fileId, int32_t songId) {
    FTopHitsSongs.CutToReserve();
    // Matched by file alone, so an entry found here keeps the song id it was created with, and
    // songId serves only a new one. An entry lost to the cut above starts again at one play.
    auto entry = FTopHitsSongs.Take(IndexOfSongHit(fileId));
    if (!entry) {
        entry = std::make_unique<TCvnSongHitData>();
        entry->SetFileId(fileId);
        entry->SetSongId(songId);
    }
    // Counted while the entry is out of the list, because InsertByHits picks its place by the new
    // count. A song going from 3 to 4 plays moves ahead of those with 3.
    entry->SetHitCount(entry->HitCount() + 1);
    entry->SetHitTime(QDateTime::currentDateTime());
    return InsertByHits(FTopHitsSongs, std::move(entry));
}

TCvnArtistHitData* TCvnMyHabitsManager::AddArtistHit(int32_t artistId) {
    FTopHitsArtists.CutToReserve();
    // Works like AddSongHit, with the artist id as the only identity.
    auto entry = FTopHitsArtists.Take(IndexOfArtistHit(artistId));
    if (!entry) {
        entry = std::make_unique<TCvnArtistHitData>();
        entry->SetArtistId(artistId);
    }
    entry->SetHitCount(entry->HitCount() + 1);
    entry->SetHitTime(QDateTime::currentDateTime());
    return InsertByHits(FTopHitsArtists, std::move(entry));
}

int32_t TCvnMyHabitsManager::IndexOfRecentlyPlayed(int32_t fileId, int32_t songId) const {
    return IndexWhere(FRecentlyPlayed, [&](const TCvnRecentSongData& e) {
        return e.FileId() == fileId && e.SongId() == songId;
    });
}

int32_t TCvnMyHabitsManager::IndexOfRecentlyPlayedFile(int32_t fileId) const {
    return IndexWhere(FRecentlyPlayed, [&](const TCvnRecentSongData& e) { return e.FileId() == fileId; });
}

int32_t TCvnMyHabitsManager::IndexOfSongHit(int32_t fileId) const {
    return IndexWhere(FTopHitsSongs, [&](const TCvnSongHitData& e) { return e.FileId() == fileId; });
}

int32_t TCvnMyHabitsManager::IndexOfArtistHit(int32_t artistId) const {
    return IndexWhere(FTopHitsArtists, [&](const TCvnArtistHitData& e) { return e.ArtistId() == artistId; });
}

TCvnMyFavoriteSongData* TCvnMyHabitsManager::AddFavoriteSong() {
    // The new favourite goes in front and is blank until the caller fills it through the returned
    // pointer. No search for an equal one is made here, so a caller that wants no duplicates looks
    // first.
    FMyFavoriteSongs.insert(FMyFavoriteSongs.begin(), std::make_unique<TCvnMyFavoriteSongData>());
    return FMyFavoriteSongs.front().get();
}

TCvnMyFavoriteSongData* TCvnMyHabitsManager::GetFavoriteSong(int32_t position) const {
    if (position < 0 || position >= GetFavoriteSongCount())
        return nullptr;
    return FMyFavoriteSongs[static_cast<size_t>(position)].get();
}

void TCvnMyHabitsManager::DeleteFavoriteSong(int32_t position) {
    if (position >= 0 && position < GetFavoriteSongCount())
        FMyFavoriteSongs.erase(FMyFavoriteSongs.begin() + position);
}

TCvnPlaylistManager* TCvnMyHabitsManager::AddPlaylist() {
    // Appends without looking at FMaxPlaylistCount, so a caller that wants the limit kept checks
    // it beforehand. The playlist's place in this vector decides its file name at the next save.
    FPlaylists.push_back(std::make_unique<TCvnPlaylistManager>());
    return FPlaylists.back().get();
}

TCvnPlaylistManager* TCvnMyHabitsManager::GetPlaylist(int32_t position) const {
    if (position < 0 || position >= GetPlaylistCount())
        return nullptr;
    return FPlaylists[static_cast<size_t>(position)].get();
}

void TCvnMyHabitsManager::DeletePlaylist(int32_t position) {
    // Later playlists move down by one. Their files follow at the next save, which writes each
    // playlist under its current position and removes the files past the end.
    if (position >= 0 && position < GetPlaylistCount())
        FPlaylists.erase(FPlaylists.begin() + position);
}

// Empties the lists only. The limits, the lock flags and the set of unreadable files keep their
// values, and nothing on disk changes.
void TCvnMyHabitsManager::ClearHabits() {
    FRecentlyPlayed.Clear();
    FTopHitsSongs.Clear();
    FTopHitsArtists.Clear();
    ClearPlaylists();
    ClearFavoriteSongs();
}

void TCvnMyHabitsManager::NoteUnreadable(const std::string& path, TStoreFileState state) {
    // SaveList looks the path up by its exact text, so load and save have to build it in the same
    // way.
    if (state == TStoreFileState::Unreadable)
        FUnreadableFiles.insert(path);
}

// Entries that do not parse are left out of the list, but the file keeps
// them as a copy set aside: the next save rewrites the file without them (or
// deletes it, should none parse), and the user's data must not go with it.
template <typename Entry, typename Take>
void TCvnMyHabitsManager::LoadEntries(const std::string& path, Take take) {
    // Counts entries that have text but do not parse. One is enough to have the whole file copied
    // aside, and the entries that did parse are still loaded.
    int32_t unparsed = 0;
    const TStoreFileState state = LoadListStore(path, [&take, &unparsed](const std::string& value) {
        auto entry = std::make_unique<Entry>();
        if (entry->FromText(value))
            take(std::move(entry));
        else if (!value.empty()) // an empty entry is a gap, not damage
            ++unparsed;
    });
    NoteUnreadable(path, state);
    if (unparsed > 0)
        CopyDamagedFileAside(path, "habit list");
}

template <typename Entry>
void TCvnMyHabitsManager::LoadHabitList(const std::string& path, THabitList<Entry>& list) {
    // Appending keeps the order of the file. For the hit lists that is the falling order
    // InsertByHits needs, as it was saved; nothing sorts them again after loading.
    LoadEntries<Entry>(path, [&list](std::unique_ptr<Entry> entry) { list.Append(std::move(entry)); });
}

bool TCvnMyHabitsManager::SaveList(const std::string& path, const std::vector<std::string>& values) const {
    // A file that could not be read left its list empty or short in memory. Writing that list
    // would replace the user's stored entries with it.
    if (FUnreadableFiles.contains(path)) {
        platform::DebugLog("list file " + path + " could not be read at load; it is not replaced");
        return false;
    }
    return SaveListStore(path, values);
}

template <typename Entry>
bool TCvnMyHabitsManager::SaveHabitList(const std::string& path, const THabitList<Entry>& list) const {
    std::vector<std::string> values;
    values.reserve(static_cast<size_t>(list.Count()));
    // Runs over Count, not VisibleCount, so the hidden reserve entries are saved as well and can
    // come back into view later.
    for (int32_t i = 0; i < list.Count(); ++i)
        values.push_back(list.At(i)->ToText());
    return SaveList(path, values);
}

void TCvnMyHabitsManager::LoadHabits() {
    // Everything is reset first, so a second load neither doubles the entries nor inherits the
    // locks of the first.
    ClearHabits();
    FUnreadableFiles.clear();
    FHabitsLocked = false;
    FPlaylistsLocked = false;
    // Must come before any file is read, because finishing the earlier save can still replace the
    // files loaded below.
    FinishInterruptedSave();
    LoadHabitList(FWorkPath + RecentlyPlayedFile, FRecentlyPlayed);
    LoadHabitList(FWorkPath + TopHitsSongsFile, FTopHitsSongs);
    LoadHabitList(FWorkPath + TopHitsArtistsFile, FTopHitsArtists);
    LoadPlaylists();
    LoadFavoriteSongs();
    // The lists load in full whatever the limits say. A lowered limit only changes what is
    // visible, until the next Add call cuts the list.
    LoadLimits();
}

// One unit: a save cut short leaves every habit file of the previous save
// or every one of this save, never recent plays of one and favourites of the
// other. A file that could not be written keeps the whole set back.
bool TCvnMyHabitsManager::SaveHabits() {
    if (FHabitsLocked) {
        platform::DebugLog("the habits' last save could not be finished; they are not saved this session");
        return false;
    }
    // Has to exist before the first file is written, so that the writes below belong to the group.
    // Commit closes it after the last one.
    platform::FileGroup save(HabitsJournalPath());
    bool saved = SaveHabitList(FWorkPath + RecentlyPlayedFile, FRecentlyPlayed);
    // The call stands left of "&& saved" so that it runs even after an earlier failure. Turned
    // round, one refused list would keep all later ones from being saved.
    saved = SaveHabitList(FWorkPath + TopHitsSongsFile, FTopHitsSongs) && saved;
    saved = SaveHabitList(FWorkPath + TopHitsArtistsFile, FTopHitsArtists) && saved;
    saved = SavePlaylists() && saved;
    saved = SaveFavoriteSongs() && saved;
    saved = SaveLimits() && saved;
    // Commit is called whatever saved says, so a list refused by SaveList does not hold back the
    // files that were written. The result is true only if every part and the commit succeeded.
    return save.Commit() && saved;
}

void TCvnMyHabitsManager::LoadFavoriteSongs() {
    LoadEntries<TCvnMyFavoriteSongData>(FWorkPath + MyFavoriteSongsFile,
                                        [this](std::unique_ptr<TCvnMyFavoriteSongData> entry) {
                                            FMyFavoriteSongs.push_back(std::move(entry));
                                        });
}

bool TCvnMyHabitsManager::SaveFavoriteSongs() const {
    std::vector<std::string> values;
    for (const auto& entry : FMyFavoriteSongs)
        values.push_back(entry->ToText());
    return SaveList(FWorkPath + MyFavoriteSongsFile, values);
}

void TCvnMyHabitsManager::LoadLimits() {
    const platform::IniFile ini(FWorkPath + LimitsFile);
    // A key that is absent takes the same default the constructor uses.
    FRecentlyPlayed.SetLimit(ini.ReadInteger(LimitsSection, RecentlyPlayedKey, DefaultRecentlyPlayedLimit));
    FTopHitsSongs.SetLimit(ini.ReadInteger(LimitsSection, TopHitsSongsKey, DefaultTopHitsSongLimit));
    FTopHitsArtists.SetLimit(ini.ReadInteger(LimitsSection, TopHitsArtistsKey, DefaultTopHitsArtistLimit));
    FMaxPlaylistCount = ini.ReadInteger(LimitsSection, PlaylistCountKey, DefaultPlaylistLimit);
}

// The limits file is only updated, never created.
bool TCvnMyHabitsManager::SaveLimits() const {
    const std::string path = FWorkPath + LimitsFile;
    // No limits file counts as success, or every save would report failure for users who never
    // made one.
    if (!IsExistingFile(path))
        return true;
    platform::IniFile ini(path);
    ini.WriteInteger(LimitsSection, RecentlyPlayedKey, FRecentlyPlayed.Limit());
    ini.WriteInteger(LimitsSection, TopHitsSongsKey, FTopHitsSongs.Limit());
    ini.WriteInteger(LimitsSection, TopHitsArtistsKey, FTopHitsArtists.Limit());
    ini.WriteInteger(LimitsSection, PlaylistCountKey, FMaxPlaylistCount);
    // The result of Close is the result of the save, so the ini must be closed here and not left
    // to its destructor.
    return ini.Close();
}

std::string TCvnMyHabitsManager::PlaylistFolder() const {
    return FWorkPath + PlaylistFolderName;
}

std::string TCvnMyHabitsManager::HabitsJournalPath() const {
    return FWorkPath + HabitsJournalFile;
}

void TCvnMyHabitsManager::FinishInterruptedSave() {
    // The journal path is the same for every save, so a new save would collide with the unfinished
    // one. The flag blocks SaveHabits until a later LoadHabits clears it and tries again.
    if (!platform::RollForwardJournal(HabitsJournalPath()))
        FHabitsLocked = true;
}

// Without an index that names them, the playlist files would be overwritten
// by the next save's positions: they are kept aside instead.
void TCvnMyHabitsManager::SetPlaylistFilesAside(const std::string& reason) {
    // The list of files is complete before the first one is moved, so the moves do not disturb a
    // running directory walk.
    for (const auto& [position, path] : PlaylistFiles(PlaylistFolder()))
        MoveDamagedFileAside(path, reason);
}

// The titles went with a damaged index, but the playlist files are whole:
// each one that parses is a playlist again, in file order, titled by its
// number. One that does not parse is set aside by its load.
void TCvnMyHabitsManager::RebuildPlaylistsFromFiles() {
    auto files = PlaylistFiles(PlaylistFolder());
    // Directory order is arbitrary; the pairs sort by position first, which brings back the saved
    // order of the playlists.
    std::sort(files.begin(), files.end());
    for (const auto& [position, path] : files) {
        auto playlist = std::make_unique<TCvnPlaylistManager>();
        const TStoreFileState state = playlist->LoadFromFile(path);
        if (state == TStoreFileState::Unreadable) {
            platform::DebugLog("playlist file " + path + " cannot be read; playlists are not saved");
            // The next save would number the rebuilt playlists from 0 and remove files past the
            // last one, and the unread file could be among those it replaces. Locking keeps it on
            // disk.
            FPlaylistsLocked = true;
        }
        if (state != TStoreFileState::Loaded)
            continue;
        // Numbered by the playlists recovered so far, not by file position: if only the files 0
        // and 2 load, they become "Playlist 1" and "Playlist 2".
        playlist->SetTitle("Playlist " + std::to_string(GetPlaylistCount() + 1));
        FPlaylists.push_back(std::move(playlist));
    }
    platform::DebugLog("the playlists were rebuilt from " + std::to_string(GetPlaylistCount()) +
                       " playlist files without their titles");
}

// The index names the playlists: positions from 0 below its Count, each with
// a title or a list file (an empty playlist is its title alone). Files of
// other positions are leftovers and stay unread.
void TCvnMyHabitsManager::LoadPlaylists() {
    const std::string folder = PlaylistFolder();
    const std::string indexPath = folder + PlaylistIndexFile;
    const platform::IniFile ini(indexPath);
    // Tested ahead of existence, because an index that is there but cannot be read must not be
    // treated as missing or damaged. The playlist files stay where they are, and the lock stops
    // SavePlaylists from writing over them.
    if (ini.Unreadable()) {
        platform::DebugLog("playlist index " + indexPath + " cannot be read; playlists are not saved");
        FPlaylistsLocked = true;
        return;
    }
    if (!IsExistingFile(indexPath)) {
        SetPlaylistFilesAside("playlist file without an index");
        return;
    }
    const auto countText = ini.ReadValue(PlaylistSection, PlaylistCountName);
    const auto count = countText ? platform::ParseInt32(*countText) : std::nullopt;
    // A Count that is missing, not a number, negative or above 4096 makes the whole index count as
    // damaged. It is moved away first and the playlists are then recovered from their files.
    if (!count || *count < 0 || *count > MaxStoredPlaylists) {
        MoveDamagedFileAside(indexPath, "playlist index");
        RebuildPlaylistsFromFiles();
        return;
    }
    for (int32_t i = 0; i < *count; ++i) {
        const std::string file = folder + PlaylistFileName(i);
        const auto title = ini.ReadValue(PlaylistSection, TitleKey(i));
        // Gaps are skipped and the playlists close up. With a Count of 3 and nothing stored for
        // position 1, the playlists of 0 and 2 load as 0 and 1, and the next save renames their
        // files to match.
        if (!title && !std::filesystem::exists(file))
            continue;
        TCvnPlaylistManager* playlist = AddPlaylist();
        playlist->SetTitle(title.value_or(""));
        // Unlike in the rebuild, the playlist stays in the list with its title, so the user still
        // sees it. The lock keeps its file from being replaced by an empty one.
        if (playlist->LoadFromFile(file) == TStoreFileState::Unreadable) {
            platform::DebugLog("playlist file " + file + " cannot be read; playlists are not saved");
            FPlaylistsLocked = true;
        }
    }
}

// Part of the habits' unit: files of positions that no longer exist go only
// after the new index is in place, and titles of those positions leave the index.
bool TCvnMyHabitsManager::SavePlaylists() {
    // Returning false makes SaveHabits report failure, while the other habit files are still
    // written.
    if (FPlaylistsLocked)
        return false;
    const std::string folder = PlaylistFolder();
    std::error_code error;
    // The error is not looked at here; a folder that could not be made shows when the index and
    // the playlist files are written.
    std::filesystem::create_directories(folder, error);
    platform::IniFile ini(folder + PlaylistIndexFile);
    const int32_t count = GetPlaylistCount();
    ini.WriteInteger(PlaylistSection, PlaylistCountName, count);
    // With three playlists, Title3 and above are deleted and Title0 to Title2 are rewritten below.
    // Keys that are not "Title" plus a number give no position and are left alone.
    for (const std::string& key : ini.KeyNames(PlaylistSection))
        if (const auto position = TitlePosition(key); position && *position >= count)
            ini.DeleteKey(PlaylistSection, key);
    bool saved = true;
    for (int32_t i = 0; i < count; ++i) {
        const TCvnPlaylistManager& playlist = *FPlaylists[static_cast<size_t>(i)];
        ini.WriteString(PlaylistSection, TitleKey(i), WithoutLineBreaks(playlist.Title()));
        // SaveToFile stands first so that every playlist is written even when an earlier one
        // failed.
        saved = playlist.SaveToFile(folder + PlaylistFileName(i)) && saved;
    }
    saved = ini.Close() && saved;
    // Looks at what is in the folder rather than at the old Count, so leftovers from earlier saves
    // go too. Files whose names do not fit the playlist pattern are never touched.
    for (const auto& [position, path] : PlaylistFiles(folder))
        if (position >= count)
            platform::RemoveFileAtomically(path);
    return saved;
}
