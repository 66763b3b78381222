#include "library/CvnMyHabitsManager.h"

#include "core/CvnUtils.h"
#include "library/ListStore.h"
#include "library/RecordText.h"
#include "platform/IniFile.h"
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
constexpr std::string_view PlaylistSection = "Playlist";
constexpr std::string_view PlaylistCountName = "Count";
// A damaged Count must not make the load walk billions of positions.
constexpr int32_t MaxStoredPlaylists = 4096;

std::string TitleKey(int32_t position) {
    return "Title" + std::to_string(position);
}

std::string PlaylistFileName(int32_t position) {
    return "Playlist" + FormatIdKey(position) + ".dat";
}

// A line break in a title would forge lines of the ini file.
std::string WithoutLineBreaks(std::string text) {
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

template <typename Entry> bool SaveHabitList(const std::string& path, const THabitList<Entry>& list) {
    std::vector<std::string> values;
    values.reserve(static_cast<size_t>(list.Count()));
    for (int32_t i = 0; i < list.Count(); ++i)
        values.push_back(list.At(i)->ToText());
    return SaveListStore(path, values);
}

template <typename Entry> void LoadHabitList(const std::string& path, THabitList<Entry>& list) {
    LoadListStore(path, [&list](const std::string& value) {
        auto entry = std::make_unique<Entry>();
        if (entry->FromText(value))
            list.Append(std::move(entry));
    });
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

TCvnMyHabitsManager::TCvnMyHabitsManager()
    : FWorkPath(platform::WorkPath()), FMaxPlaylistCount(DefaultPlaylistLimit) {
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

void TCvnMyHabitsManager::LoadHabits() {
    ClearHabits();
    LoadHabitList(FWorkPath + RecentlyPlayedFile, FRecentlyPlayed);
    LoadHabitList(FWorkPath + TopHitsSongsFile, FTopHitsSongs);
    LoadHabitList(FWorkPath + TopHitsArtistsFile, FTopHitsArtists);
    LoadPlaylists();
    LoadFavoriteSongs();
    LoadLimits();
}

bool TCvnMyHabitsManager::SaveHabits() {
    bool saved = SaveHabitList(FWorkPath + RecentlyPlayedFile, FRecentlyPlayed);
    saved = SaveHabitList(FWorkPath + TopHitsSongsFile, FTopHitsSongs) && saved;
    saved = SaveHabitList(FWorkPath + TopHitsArtistsFile, FTopHitsArtists) && saved;
    saved = SavePlaylists() && saved;
    saved = SaveFavoriteSongs() && saved;
    return SaveLimits() && saved;
}

void TCvnMyHabitsManager::LoadFavoriteSongs() {
    LoadListStore(FWorkPath + MyFavoriteSongsFile, [this](const std::string& value) {
        auto entry = std::make_unique<TCvnMyFavoriteSongData>();
        if (entry->FromText(value))
            FMyFavoriteSongs.push_back(std::move(entry));
    });
}

bool TCvnMyHabitsManager::SaveFavoriteSongs() const {
    std::vector<std::string> values;
    for (const auto& entry : FMyFavoriteSongs)
        values.push_back(entry->ToText());
    return SaveListStore(FWorkPath + MyFavoriteSongsFile, values);
}

void TCvnMyHabitsManager::LoadLimits() {
    const platform::IniFile ini(FWorkPath + LimitsFile);
    FRecentlyPlayed.SetLimit(ini.ReadInteger(LimitsSection, RecentlyPlayedKey, DefaultRecentlyPlayedLimit));
    FTopHitsSongs.SetLimit(ini.ReadInteger(LimitsSection, TopHitsSongsKey, DefaultTopHitsSongLimit));
    FTopHitsArtists.SetLimit(ini.ReadInteger(LimitsSection, TopHitsArtistsKey, DefaultTopHitsArtistLimit));
    FMaxPlaylistCount = ini.ReadInteger(LimitsSection, PlaylistCountKey, DefaultPlaylistLimit);
}

// The limits file is only updated, never created.
bool TCvnMyHabitsManager::SaveLimits() const {
    const std::string path = FWorkPath + LimitsFile;
    if (!IsExistingFile(path))
        return true;
    platform::IniFile ini(path);
    ini.WriteInteger(LimitsSection, RecentlyPlayedKey, FRecentlyPlayed.Limit());
    ini.WriteInteger(LimitsSection, TopHitsSongsKey, FTopHitsSongs.Limit());
    ini.WriteInteger(LimitsSection, TopHitsArtistsKey, FTopHitsArtists.Limit());
    ini.WriteInteger(LimitsSection, PlaylistCountKey, FMaxPlaylistCount);
    return ini.Close();
}

std::string TCvnMyHabitsManager::PlaylistFolder() const {
    return FWorkPath + PlaylistFolderName;
}

// A position makes a playlist when it has a title or a list file: an empty
// playlist is stored as its title alone and keeps its place.
void TCvnMyHabitsManager::LoadPlaylists() {
    const std::string folder = PlaylistFolder();
    const platform::IniFile ini(folder + PlaylistIndexFile);
    const int32_t count =
        std::min(ini.ReadInteger(PlaylistSection, PlaylistCountName, 0), MaxStoredPlaylists);
    for (int32_t i = 0; i < count; ++i) {
        const std::string file = folder + PlaylistFileName(i);
        const auto title = ini.ReadValue(PlaylistSection, TitleKey(i));
        if (!title && !IsExistingFile(file))
            continue;
        TCvnPlaylistManager* playlist = AddPlaylist();
        playlist->SetTitle(title.value_or(""));
        playlist->LoadFromFile(file);
    }
}

bool TCvnMyHabitsManager::SavePlaylists() {
    const std::string folder = PlaylistFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    platform::IniFile ini(folder + PlaylistIndexFile);
    ini.WriteInteger(PlaylistSection, PlaylistCountName, GetPlaylistCount());
    bool saved = true;
    for (int32_t i = 0; i < GetPlaylistCount(); ++i) {
        const TCvnPlaylistManager& playlist = *FPlaylists[static_cast<size_t>(i)];
        ini.WriteString(PlaylistSection, TitleKey(i), WithoutLineBreaks(playlist.Title()));
        saved = playlist.SaveToFile(folder + PlaylistFileName(i)) && saved;
    }
    return ini.Close() && saved;
}
