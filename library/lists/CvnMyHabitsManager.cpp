#include "library/lists/CvnMyHabitsManager.h"

#include "core/CvnUtils.h"
#include "library/records/ListStore.h"
#include "library/records/RecordText.h"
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

std::string PlaylistFileName(int32_t position) {
    return std::string(PlaylistFilePrefix) + FormatIdKey(position) + std::string(PlaylistFileSuffix);
}

// The position of a playlist file's name ("Playlist" + eight digits + ".dat").
std::optional<int32_t> PlaylistFilePosition(std::string_view name) {
    if (!name.starts_with(PlaylistFilePrefix) || !name.ends_with(PlaylistFileSuffix))
        return std::nullopt;
    const std::string_view digits = name.substr(
        PlaylistFilePrefix.size(), name.size() - PlaylistFilePrefix.size() - PlaylistFileSuffix.size());
    int32_t position = 0;
    if (digits.size() != 8 || !ParseIdField(std::string(digits), position))
        return std::nullopt;
    return position;
}

// The position of a playlist file named by its place below the work path.
std::optional<int32_t> PlaylistNamePosition(std::string_view name) {
    if (!name.starts_with(PlaylistFolderName))
        return std::nullopt;
    return PlaylistFilePosition(name.substr(PlaylistFolderName.size()));
}

// The position of a "Title" + number key of the index.
std::optional<int32_t> TitlePosition(const std::string& key) {
    if (key.size() <= 5 || !platform::EqualsIgnoringAsciiCase(std::string_view(key).substr(0, 5), "Title"))
        return std::nullopt;
    return platform::ParseInt32(std::string_view(key).substr(5));
}

// A line break in a title would forge lines of the ini file.
std::string WithoutLineBreaks(std::string text) {
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

// The position of the first entry that matches; -1 when none does.
template <typename Entry, typename Match> int32_t IndexWhere(const THabitList<Entry>& list, Match matches) {
    for (int32_t i = 0; i < list.Count(); ++i)
        if (matches(*list.At(i)))
            return i;
    return -1;
}

// Inserts the counted entry behind every entry with as many plays or more.
template <typename Entry> Entry* InsertByHits(THabitList<Entry>& list, std::unique_ptr<Entry> entry) {
    int32_t position = 0;
    while (position < list.Count() && list.At(position)->HitCount() >= entry->HitCount())
        ++position;
    Entry* inserted = entry.get();
    list.Insert(position, std::move(entry));
    return inserted;
}

} // namespace

// --- entries ---------------------------------------------------------------

std::string TCvnRecentSongData::ToText() const {
    RecordWriter w;
    w.Id(FSongId);
    w.Id(FFileId);
    w.Text(FTitle);
    return w.Result();
}

bool TCvnRecentSongData::FromText(std::string text) {
    RecordReader r(std::move(text));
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
    const auto kept = static_cast<size_t>(std::max(FLimit + ReserveCount, 0));
    if (FEntries.size() > kept)
        FEntries.resize(kept);
}

template <typename Entry> std::unique_ptr<Entry> THabitList<Entry>::Take(int32_t position) {
    if (position < 0 || position >= Count())
        return nullptr;
    auto entry = std::move(FEntries[static_cast<size_t>(position)]);
    FEntries.erase(FEntries.begin() + position);
    return entry;
}

template <typename Entry> void THabitList<Entry>::Insert(int32_t position, std::unique_ptr<Entry> entry) {
    FEntries.insert(FEntries.begin() + position, std::move(entry));
}

template class THabitList<TCvnRecentSongData>;
template class THabitList<TCvnSongHitData>;
template class THabitList<TCvnArtistHitData>;

// --- the manager -----------------------------------------------------------

TCvnMyHabitsManager::TCvnMyHabitsManager(std::string workPath)
    : FWorkPath(platform::WithTrailingSlash(std::move(workPath))), FMaxPlaylistCount(DefaultPlaylistLimit) {
    FRecentlyPlayed.SetLimit(DefaultRecentlyPlayedLimit);
    FTopHitsSongs.SetLimit(DefaultTopHitsSongLimit);
    FTopHitsArtists.SetLimit(DefaultTopHitsArtistLimit);
}

TCvnMyHabitsManager::~TCvnMyHabitsManager() = default;

void TCvnMyHabitsManager::SetWorkPath(const std::string& path) {
    FWorkPath = platform::WithTrailingSlash(path);
}

TCvnRecentSongData* TCvnMyHabitsManager::AddRecentlyPlayed(int32_t fileId, int32_t songId) {
    FRecentlyPlayed.CutToReserve();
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
    auto entry = FTopHitsSongs.Take(IndexOfSongHit(fileId));
    if (!entry) {
        entry = std::make_unique<TCvnSongHitData>();
        entry->SetFileId(fileId);
        entry->SetSongId(songId);
    }
    entry->SetHitCount(entry->HitCount() + 1);
    entry->SetHitTime(QDateTime::currentDateTime());
    return InsertByHits(FTopHitsSongs, std::move(entry));
}

TCvnArtistHitData* TCvnMyHabitsManager::AddArtistHit(int32_t artistId) {
    FTopHitsArtists.CutToReserve();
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
    FPlaylists.push_back(std::make_unique<TCvnPlaylistManager>());
    return FPlaylists.back().get();
}

TCvnPlaylistManager* TCvnMyHabitsManager::GetPlaylist(int32_t position) const {
    if (position < 0 || position >= GetPlaylistCount())
        return nullptr;
    return FPlaylists[static_cast<size_t>(position)].get();
}

void TCvnMyHabitsManager::DeletePlaylist(int32_t position) {
    if (position >= 0 && position < GetPlaylistCount())
        FPlaylists.erase(FPlaylists.begin() + position);
}

void TCvnMyHabitsManager::ClearHabits() {
    FRecentlyPlayed.Clear();
    FTopHitsSongs.Clear();
    FTopHitsArtists.Clear();
    ClearPlaylists();
    ClearFavoriteSongs();
}

// --- the load and the save without the files ------------------------------

void TCvnMyHabitsManager::NoteDamaged(const std::string& name, const std::string& kind, bool copied) {
    FDamagedFiles.push_back({name, kind, copied});
}

// Entries that do not parse are left out of the list, but the file keeps
// them as a copy set aside: the next save rewrites the file without them (or
// deletes it, should none parse), and the user's data must not go with it.
// A file whose entries have another list's number of fields is that list's
// copy: none of it is taken, and it is set aside whole. Recently played songs
// and favourites have the same fields, so one cannot be told from the other.
template <typename Entry, typename Take>
void TCvnMyHabitsManager::LoadEntries(const THabitFiles& files, const std::string& name, Take take) {
    const auto found = files.find(name);
    if (found == files.end())
        return;
    const auto read = [&take](const std::string& value) {
        auto entry = std::make_unique<Entry>();
        if (!entry->FromText(value))
            return false;
        take(std::move(entry));
        return true;
    };
    switch (ParseListStore(found->second, read, Entry::StoredFields)) {
    case TListReading::Whole:
        break;
    case TListReading::EntriesLeftOut:
        NoteDamaged(name, "habit list", true);
        break;
    case TListReading::Damaged:
        NoteDamaged(name, "list file", false);
        break;
    case TListReading::Foreign:
        NoteDamaged(name, "habit list of another kind", false);
        break;
    }
}

template <typename Entry>
void TCvnMyHabitsManager::LoadHabitList(const THabitFiles& files, const std::string& name,
                                        THabitList<Entry>& list) {
    LoadEntries<Entry>(files, name, [&list](std::unique_ptr<Entry> entry) { list.Append(std::move(entry)); });
}

void TCvnMyHabitsManager::LoadHabitsFrom(const THabitFiles& files, const std::set<std::string>& unreadable) {
    ClearHabits();
    FUnreadableFiles = unreadable;
    FDamagedFiles.clear();
    FPlaylistsLocked = false;
    LoadHabitList(files, RecentlyPlayedFile, FRecentlyPlayed);
    LoadHabitList(files, TopHitsSongsFile, FTopHitsSongs);
    LoadHabitList(files, TopHitsArtistsFile, FTopHitsArtists);
    LoadPlaylists(files);
    LoadEntries<TCvnMyFavoriteSongData>(files, MyFavoriteSongsFile,
                                        [this](std::unique_ptr<TCvnMyFavoriteSongData> entry) {
                                            FMyFavoriteSongs.push_back(std::move(entry));
                                        });
    LoadLimits(files);
}

// A list file that was there but could not be read is neither replaced nor
// deleted; an empty list deletes its file.
void TCvnMyHabitsManager::AddListFile(THabitsSave& save, const std::string& name,
                                      const std::vector<std::string>& values) const {
    if (FUnreadableFiles.contains(name)) {
        platform::DebugLog("list file " + FWorkPath + name +
                           " could not be read at load; it is not replaced");
        save.Complete = false;
        return;
    }
    if (values.empty()) {
        save.Changes.push_back({name, std::nullopt});
        return;
    }
    bool allStored = true;
    save.Changes.push_back({name, ListStoreBytes(values, allStored)});
    save.Complete = save.Complete && allStored;
}

template <typename Entry>
void TCvnMyHabitsManager::AddHabitList(THabitsSave& save, const std::string& name,
                                       const THabitList<Entry>& list) const {
    std::vector<std::string> values;
    values.reserve(static_cast<size_t>(list.Count()));
    for (int32_t i = 0; i < list.Count(); ++i)
        values.push_back(list.At(i)->ToText());
    AddListFile(save, name, values);
}

// In the unit's order: the lists, the playlists with their index, the
// favourites, the limits.
THabitsSave TCvnMyHabitsManager::HabitsSave() const {
    THabitsSave save;
    if (FHabitsLocked) {
        platform::DebugLog("the habits' last save could not be finished; they are not saved this session");
        save.Complete = false;
        return save;
    }
    AddHabitList(save, RecentlyPlayedFile, FRecentlyPlayed);
    AddHabitList(save, TopHitsSongsFile, FTopHitsSongs);
    AddHabitList(save, TopHitsArtistsFile, FTopHitsArtists);
    AddPlaylists(save);
    std::vector<std::string> favourites;
    for (const auto& entry : FMyFavoriteSongs)
        favourites.push_back(entry->ToText());
    AddListFile(save, MyFavoriteSongsFile, favourites);
    AddLimits(save);
    return save;
}

void TCvnMyHabitsManager::LoadLimits(const THabitFiles& files) {
    const auto found = files.find(LimitsFile);
    FLimitsText = found != files.end() ? std::optional<std::string>(found->second) : std::nullopt;
    const platform::IniFile ini = platform::IniFile::FromBytes(FLimitsText.value_or(""));
    FRecentlyPlayed.SetLimit(ini.ReadInteger(LimitsSection, RecentlyPlayedKey, DefaultRecentlyPlayedLimit));
    FTopHitsSongs.SetLimit(ini.ReadInteger(LimitsSection, TopHitsSongsKey, DefaultTopHitsSongLimit));
    FTopHitsArtists.SetLimit(ini.ReadInteger(LimitsSection, TopHitsArtistsKey, DefaultTopHitsArtistLimit));
    FMaxPlaylistCount = ini.ReadInteger(LimitsSection, PlaylistCountKey, DefaultPlaylistLimit);
}

// The limits file is only updated, never created.
void TCvnMyHabitsManager::AddLimits(THabitsSave& save) const {
    if (FUnreadableFiles.contains(LimitsFile)) {
        save.Complete = false;
        return;
    }
    if (!FLimitsText)
        return;
    platform::IniFile ini = platform::IniFile::FromBytes(*FLimitsText);
    ini.WriteInteger(LimitsSection, RecentlyPlayedKey, FRecentlyPlayed.Limit());
    ini.WriteInteger(LimitsSection, TopHitsSongsKey, FTopHitsSongs.Limit());
    ini.WriteInteger(LimitsSection, TopHitsArtistsKey, FTopHitsArtists.Limit());
    ini.WriteInteger(LimitsSection, PlaylistCountKey, FMaxPlaylistCount);
    save.Changes.push_back({LimitsFile, ini.Bytes()});
}

// Without an index that names them, the playlist files would be overwritten
// by the next save's positions: they are kept aside instead.
void TCvnMyHabitsManager::SetPlaylistFilesAside(const std::string& reason) {
    for (const std::string& name : FPlaylistFileNames)
        NoteDamaged(name, reason, false);
    FPlaylistFileNames.clear();
}

// A damaged playlist file is set aside, and its playlist starts empty. One
// with entries that cannot be read keeps the others and is copied aside, as
// the next save drops those entries.
TStoreFileState TCvnMyHabitsManager::LoadPlaylistFile(const THabitFiles& files, const std::string& name,
                                                      TCvnPlaylistManager& playlist) {
    if (FUnreadableFiles.contains(name)) {
        platform::DebugLog("playlist file " + FWorkPath + name + " cannot be read; playlists are not saved");
        FPlaylistsLocked = true;
        return TStoreFileState::Unreadable;
    }
    const auto found = files.find(name);
    if (found == files.end())
        return TStoreFileState::Missing;
    const TListReading reading = ParseListStore(
        found->second, [&playlist](const std::string& value) { return playlist.AddItemFromText(value); });
    if (reading == TListReading::EntriesLeftOut)
        NoteDamaged(name, "playlist file", true);
    if (reading == TListReading::Whole || reading == TListReading::EntriesLeftOut)
        return TStoreFileState::Loaded;
    NoteDamaged(name, "list file", false);
    FPlaylistFileNames.erase(name);
    return TStoreFileState::Damaged;
}

// The titles went with a damaged index, but the playlist files are whole:
// each one that parses is a playlist again, in file order, titled by its
// number. One that does not parse is set aside.
void TCvnMyHabitsManager::RebuildPlaylistsFromFiles(const THabitFiles& files) {
    const std::set<std::string> names = FPlaylistFileNames; // in position order: the digits are fixed
    for (const std::string& name : names) {
        auto playlist = std::make_unique<TCvnPlaylistManager>();
        if (LoadPlaylistFile(files, name, *playlist) != TStoreFileState::Loaded)
            continue;
        playlist->SetTitle("Playlist " + std::to_string(GetPlaylistCount() + 1));
        FPlaylists.push_back(std::move(playlist));
    }
    platform::DebugLog("the playlists were rebuilt from " + std::to_string(GetPlaylistCount()) +
                       " playlist files without their titles");
}

// The index names the playlists: positions from 0 below its Count, each with
// a title or a list file (an empty playlist is its title alone). Files of
// other positions are not loaded, and are set aside.
void TCvnMyHabitsManager::LoadPlaylists(const THabitFiles& files) {
    FPlaylistIndexText.clear();
    FPlaylistFileNames.clear();
    for (const std::string& name : FUnreadableFiles)
        if (PlaylistNamePosition(name))
            FPlaylistFileNames.insert(name);
    for (const auto& [name, bytes] : files)
        if (PlaylistNamePosition(name))
            FPlaylistFileNames.insert(name);
    const std::string indexName = PlaylistFolderName + PlaylistIndexFile;
    if (FUnreadableFiles.contains(indexName)) {
        platform::DebugLog("playlist index " + FWorkPath + indexName +
                           " cannot be read; playlists are not saved");
        FPlaylistsLocked = true;
        return;
    }
    const auto index = files.find(indexName);
    if (index == files.end()) {
        SetPlaylistFilesAside("playlist file without an index");
        return;
    }
    const platform::IniFile ini = platform::IniFile::FromBytes(index->second);
    const auto countText = ini.ReadValue(PlaylistSection, PlaylistCountName);
    const auto count = countText ? platform::ParseInt32(*countText) : std::nullopt;
    if (!count || *count < 0 || *count > MaxStoredPlaylists) {
        NoteDamaged(indexName, "playlist index", false);
        RebuildPlaylistsFromFiles(files);
        return;
    }
    FPlaylistIndexText = index->second;
    for (int32_t i = 0; i < *count; ++i) {
        const std::string name = PlaylistFolderName + PlaylistFileName(i);
        const auto title = ini.ReadValue(PlaylistSection, TitleKey(i));
        if (!title && !FPlaylistFileNames.contains(name))
            continue;
        TCvnPlaylistManager* playlist = AddPlaylist();
        playlist->SetTitle(title.value_or(""));
        LoadPlaylistFile(files, name, *playlist);
    }
    SetFilesBeyondTheCountAside(indexName, *count);
}

// A playlist file at or beyond the index's Count is not loaded, but a Count
// one too low (a wrong digit) must not make the next save delete it: it is
// set aside, and the index copied with it for the titles it holds.
void TCvnMyHabitsManager::SetFilesBeyondTheCountAside(const std::string& indexName, int32_t count) {
    bool setAside = false;
    for (auto name = FPlaylistFileNames.begin(); name != FPlaylistFileNames.end();) {
        if (PlaylistNamePosition(*name).value_or(0) < count) {
            ++name;
            continue;
        }
        NoteDamaged(*name, "playlist file beyond the index's count", false);
        FUnreadableFiles.erase(*name);
        name = FPlaylistFileNames.erase(name);
        setAside = true;
    }
    if (setAside)
        NoteDamaged(indexName, "playlist index", true);
}

// Part of the habits' unit: files of positions that no longer exist go only
// after the new index is in place, and titles of those positions leave the index.
void TCvnMyHabitsManager::AddPlaylists(THabitsSave& save) const {
    if (FPlaylistsLocked) {
        save.Complete = false;
        return;
    }
    platform::IniFile ini = platform::IniFile::FromBytes(FPlaylistIndexText);
    const int32_t count = GetPlaylistCount();
    ini.WriteInteger(PlaylistSection, PlaylistCountName, count);
    for (const std::string& key : ini.KeyNames(PlaylistSection))
        if (const auto position = TitlePosition(key); position && *position >= count)
            ini.DeleteKey(PlaylistSection, key);
    for (int32_t i = 0; i < count; ++i) {
        const TCvnPlaylistManager& playlist = *FPlaylists[static_cast<size_t>(i)];
        ini.WriteString(PlaylistSection, TitleKey(i), WithoutLineBreaks(playlist.Title()));
        AddListFile(save, PlaylistFolderName + PlaylistFileName(i), playlist.ItemTexts());
    }
    save.Changes.push_back({PlaylistFolderName + PlaylistIndexFile, ini.Bytes()});
    for (const std::string& name : FPlaylistFileNames)
        if (const auto position = PlaylistNamePosition(name); position && *position >= count)
            save.Changes.push_back({name, std::nullopt});
}

// --- the files -------------------------------------------------------------

void TCvnMyHabitsManager::LoadHabits() {
    FHabitsLocked = false;
    FinishInterruptedSave();
    THabitFiles files;
    std::set<std::string> unreadable;
    ReadHabitFiles(files, unreadable);
    LoadHabitsFrom(files, unreadable);
    SetDamagedFilesAside();
}

// Every habit file there is, the playlist files found by their names.
void TCvnMyHabitsManager::ReadHabitFiles(THabitFiles& files, std::set<std::string>& unreadable) const {
    std::vector<std::string> names{RecentlyPlayedFile, TopHitsSongsFile,
                                   TopHitsArtistsFile, MyFavoriteSongsFile,
                                   LimitsFile,         PlaylistFolderName + PlaylistIndexFile};
    std::error_code error;
    for (std::filesystem::directory_iterator it(PlaylistFolder(), error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        if (const std::string name = it->path().filename().string(); PlaylistFilePosition(name))
            names.push_back(PlaylistFolderName + name);
    for (const std::string& name : names) {
        std::string bytes;
        switch (ReadStoreBytes(FWorkPath + name, bytes)) {
        case platform::FileReadState::Read:
            files.emplace(name, std::move(bytes));
            break;
        case platform::FileReadState::Unreadable:
            platform::DebugLog("habit file " + FWorkPath + name +
                               " exists but cannot be read; it is left as it is");
            unreadable.insert(name);
            break;
        case platform::FileReadState::Missing:
            break;
        }
    }
}

void TCvnMyHabitsManager::SetDamagedFilesAside() const {
    for (const TDamagedHabitFile& damaged : FDamagedFiles) {
        if (damaged.Copied)
            CopyDamagedFileAside(FWorkPath + damaged.Name, damaged.Kind);
        else
            MoveDamagedFileAside(FWorkPath + damaged.Name, damaged.Kind);
    }
}

// One unit: a save cut short leaves every habit file of the previous save
// or every one of this save, never recent plays of one and favourites of the
// other. A file that could not be written keeps the whole set back.
bool TCvnMyHabitsManager::SaveHabits() {
    if (FHabitsLocked) {
        platform::DebugLog("the habits' last save could not be finished; they are not saved this session");
        return false;
    }
    const THabitsSave save = HabitsSave();
    platform::FileGroup group(HabitsJournalPath());
    bool written = true;
    for (const THabitFileChange& change : save.Changes) {
        const std::string path = FWorkPath + change.Name;
        if (!change.Bytes) {
            written = platform::RemoveFileAtomically(path) && written;
            continue;
        }
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        written = platform::WriteFileAtomically(path, *change.Bytes) && written;
    }
    if (!group.Commit() || !written)
        return false;
    NoteSaved(save);
    return save.Complete;
}

// The files on disk are now the save's: the next save updates and removes from there.
void TCvnMyHabitsManager::NoteSaved(const THabitsSave& save) {
    for (const THabitFileChange& change : save.Changes) {
        if (change.Name == PlaylistFolderName + PlaylistIndexFile)
            FPlaylistIndexText = change.Bytes.value_or("");
        else if (change.Name == LimitsFile)
            FLimitsText = change.Bytes;
        else if (PlaylistNamePosition(change.Name) && change.Bytes)
            FPlaylistFileNames.insert(change.Name);
        else if (PlaylistNamePosition(change.Name))
            FPlaylistFileNames.erase(change.Name);
    }
}

std::string TCvnMyHabitsManager::PlaylistFolder() const {
    return FWorkPath + PlaylistFolderName;
}

std::string TCvnMyHabitsManager::HabitsJournalPath() const {
    return FWorkPath + HabitsJournalFile;
}

void TCvnMyHabitsManager::FinishInterruptedSave() {
    if (!platform::RollForwardJournal(HabitsJournalPath()))
        FHabitsLocked = true;
}
