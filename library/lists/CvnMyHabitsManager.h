#pragma once

#include "core/CvnComponent.h"
#include "library/lists/CvnPlaylistManager.h"
#include "library/records/ListStore.h"
#include "platform/ProgramPaths.h"

#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The fields of every habit entry that stands for a song.
class THabitSongFields {
public:
    int32_t FileId() const { return FFileId; }
    void SetFileId(int32_t v) { FFileId = v; }
    int32_t SongId() const { return FSongId; }
    void SetSongId(int32_t v) { FSongId = v; }
    const std::string& Title() const { return FTitle; }
    // A title beyond what a record holds is cut, so the entry is always stored.
    void SetTitle(std::string v) {
        CutToStoredField(v);
        FTitle = std::move(v);
    }

protected:
    int32_t FFileId = 0;
    int32_t FSongId = 0;
    std::string FTitle;
};

// How often and when an entry was last played; the time is now at construction.
class THabitHitFields {
public:
    int32_t HitCount() const { return FHitCount; }
    void SetHitCount(int32_t v) { FHitCount = v; }
    const QDateTime& HitTime() const { return FHitTime; }
    void SetHitTime(QDateTime v) { FHitTime = std::move(v); }

protected:
    int32_t FHitCount = 0;
    QDateTime FHitTime = QDateTime::currentDateTime();
};

// A recently played song.
class TCvnRecentSongData : public THabitSongFields {
public:
    // SongId, FileId, Title.
    static constexpr size_t StoredFields = 3;
    std::string ToText() const;
    bool FromText(std::string text);
};

// A song the user marked as a favourite.
class TCvnMyFavoriteSongData : public THabitSongFields {
public:
    // FileId, SongId, Title: the ids in the other order than a recent song's.
    static constexpr size_t StoredFields = 3;
    std::string ToText() const;
    bool FromText(std::string text);
};

// A song with its plays.
class TCvnSongHitData : public THabitSongFields, public THabitHitFields {
public:
    // SongId, FileId, HitCount as plain decimal, HitTime, Title.
    static constexpr size_t StoredFields = 5;
    std::string ToText() const;
    bool FromText(std::string text);
};

// An artist with its plays.
class TCvnArtistHitData : public THabitHitFields {
public:
    int32_t ArtistId() const { return FArtistId; }
    void SetArtistId(int32_t v) { FArtistId = v; }
    const std::string& Title() const { return FTitle; }
    // A title beyond what a record holds is cut, so the entry is always stored.
    void SetTitle(std::string v) {
        CutToStoredField(v);
        FTitle = std::move(v);
    }

    // ArtistId, HitCount as an id text, HitTime, Title.
    static constexpr size_t StoredFields = 4;
    std::string ToText() const;
    bool FromText(std::string text);

private:
    int32_t FArtistId = 0;
    std::string FTitle;
};

// A list of habit entries with a limit L and a hidden reserve: up to 16
// entries beyond L are kept so that entries deleted from the visible part are
// replaced by older ones. Before each addition the list is cut to L + 16
// entries; L + 1 entries show once the reserve is full.
template <typename Entry> class THabitList {
public:
    static constexpr int32_t ReserveCount = 16;

    int32_t Limit() const { return FLimit; }
    void SetLimit(int32_t limit) { FLimit = limit; }
    int32_t Count() const { return static_cast<int32_t>(FEntries.size()); }
    int32_t VisibleCount() const;
    // The entry at a visible position, nullptr beyond.
    Entry* Visible(int32_t position) const;
    Entry* At(int32_t position) const { return FEntries[static_cast<size_t>(position)].get(); }
    void CutToReserve();
    // Takes the entry out of the whole list; nothing outside it.
    std::unique_ptr<Entry> Take(int32_t position);
    void Insert(int32_t position, std::unique_ptr<Entry> entry);
    void Append(std::unique_ptr<Entry> entry) { FEntries.push_back(std::move(entry)); }
    void Clear() { FEntries.clear(); }

private:
    std::vector<std::unique_ptr<Entry>> FEntries;
    int32_t FLimit;
};

// The habit files by name below the work path ("RecentlyPlayed.dat",
// "Playlists/Playlist.ini", ...) with their bytes.
using THabitFiles = std::map<std::string, std::string>;

// One file of a habits save: its new bytes, or none when the save removes it.
struct THabitFileChange {
    std::string Name;
    std::optional<std::string> Bytes;
};

// What a save does to the habit files, in the order the unit lists them.
// Complete is false when something was held back: a file that could not be
// read at the load, a value that could not be stored, locked habits.
struct THabitsSave {
    std::vector<THabitFileChange> Changes;
    bool Complete = true;
};

// A habit file that a load found damaged, to be kept aside before any save
// can replace it: moved away when nothing of it is used, copied when its
// readable entries are.
struct TDamagedHabitFile {
    std::string Name;
    std::string Kind;
    bool Copied = false;
};

// What the user listened to and chose: recently played songs, the most played
// songs and artists, favourite songs and the saved playlists, each in its own
// file under WorkPath. The three played lists follow THabitList's rule.
// User-interface thread only.
class TCvnMyHabitsManager : public TCvnComponent {
public:
    // The work path is the program's own unless given (its owner has read it already).
    explicit TCvnMyHabitsManager(std::string workPath = platform::WorkPath());
    ~TCvnMyHabitsManager() override;

    // The folder of the habit files; ends with "/".
    const std::string& WorkPath() const { return FWorkPath; }
    void SetWorkPath(const std::string& path);

    // The entry of the song, now at the front; the caller sets its Title.
    TCvnRecentSongData* AddRecentlyPlayed(int32_t fileId, int32_t songId);
    // The song's entry counted once more and moved behind the entries with
    // as many or more plays. A song is matched by its file alone and keeps the
    // SongId it was first counted with.
    TCvnSongHitData* AddSongHit(int32_t fileId, int32_t songId);
    TCvnArtistHitData* AddArtistHit(int32_t artistId);
    // Positions in the whole list, -1 when absent.
    int32_t IndexOfRecentlyPlayed(int32_t fileId, int32_t songId) const;
    int32_t IndexOfSongHit(int32_t fileId) const;
    // The first recently played entry of the file, whatever its song; -1 when none.
    int32_t IndexOfRecentlyPlayedFile(int32_t fileId) const;
    int32_t IndexOfArtistHit(int32_t artistId) const;

    int32_t GetRecentlyPlayedCount() const { return FRecentlyPlayed.VisibleCount(); }
    int32_t GetTopHitsSongCount() const { return FTopHitsSongs.VisibleCount(); }
    int32_t GetTopHitsArtistCount() const { return FTopHitsArtists.VisibleCount(); }
    TCvnRecentSongData* GetRecentlyPlayed(int32_t position) const {
        return FRecentlyPlayed.Visible(position);
    }
    TCvnSongHitData* GetTopHitsSong(int32_t position) const { return FTopHitsSongs.Visible(position); }
    TCvnArtistHitData* GetTopHitsArtist(int32_t position) const { return FTopHitsArtists.Visible(position); }
    // Positions in the whole list, the hidden reserve included.
    void DeleteRecentlyPlayed(int32_t position) { FRecentlyPlayed.Take(position); }
    void DeleteTopHitsSong(int32_t position) { FTopHitsSongs.Take(position); }
    // The whole lists, the reserve included, as they are saved.
    int32_t RecentlyPlayedTotal() const { return FRecentlyPlayed.Count(); }
    int32_t TopHitsSongsTotal() const { return FTopHitsSongs.Count(); }
    int32_t TopHitsArtistsTotal() const { return FTopHitsArtists.Count(); }

    int32_t MaxRecentlyPlayedSongCount() const { return FRecentlyPlayed.Limit(); }
    void SetMaxRecentlyPlayedSongCount(int32_t limit) { FRecentlyPlayed.SetLimit(limit); }
    int32_t MaxTopHitsSongCount() const { return FTopHitsSongs.Limit(); }
    void SetMaxTopHitsSongCount(int32_t limit) { FTopHitsSongs.SetLimit(limit); }
    int32_t MaxTopHitsArtistCount() const { return FTopHitsArtists.Limit(); }
    void SetMaxTopHitsArtistCount(int32_t limit) { FTopHitsArtists.SetLimit(limit); }
    // Kept with the other limits; nothing applies it.
    int32_t MaxPlaylistCount() const { return FMaxPlaylistCount; }
    void SetMaxPlaylistCount(int32_t limit) { FMaxPlaylistCount = limit; }

    // A new empty favourite at the front; the caller fills it.
    TCvnMyFavoriteSongData* AddFavoriteSong();
    int32_t GetFavoriteSongCount() const { return static_cast<int32_t>(FMyFavoriteSongs.size()); }
    TCvnMyFavoriteSongData* GetFavoriteSong(int32_t position) const;
    void DeleteFavoriteSong(int32_t position);
    void ClearFavoriteSongs() { FMyFavoriteSongs.clear(); }

    // A new empty saved playlist at the end.
    TCvnPlaylistManager* AddPlaylist();
    int32_t GetPlaylistCount() const { return static_cast<int32_t>(FPlaylists.size()); }
    TCvnPlaylistManager* GetPlaylist(int32_t position) const;
    void DeletePlaylist(int32_t position);
    void ClearPlaylists() { FPlaylists.clear(); }

    void ClearHabits();
    // Replaces every list with what the files hold, after finishing a save
    // that was cut short; entries that cannot be read are skipped, and their
    // file is copied aside first.
    void LoadHabits();
    // The load without the files: files holds every habit file that was
    // read, unreadable the names of those that are there but could not be.
    // The files to keep aside are left in DamagedFiles().
    void LoadHabitsFrom(const THabitFiles& files, const std::set<std::string>& unreadable);
    const std::vector<TDamagedHabitFile>& DamagedFiles() const { return FDamagedFiles; }
    // Writes every list, the playlists and the limits as one unit; false when
    // any file could not be written (then none is). A file that was there but
    // could not be read at the last load is never replaced or deleted; the
    // saved playlists are then not saved at all.
    bool SaveHabits();
    // The save without the files: what SaveHabits writes and removes.
    THabitsSave HabitsSave() const;

    std::string PlaylistFolder() const;
    // Every habit file of a save lands together through a journal at this
    // path, which the next load finishes before it reads any of them.
    std::string HabitsJournalPath() const;
    void FinishInterruptedSave();

private:
    void ReadHabitFiles(THabitFiles& files, std::set<std::string>& unreadable) const;
    void SetDamagedFilesAside() const;
    void NoteDamaged(const std::string& name, const std::string& kind, bool copied);
    void NoteSaved(const THabitsSave& save);
    template <typename Entry, typename Take>
    void LoadEntries(const THabitFiles& files, const std::string& name, Take take);
    template <typename Entry>
    void LoadHabitList(const THabitFiles& files, const std::string& name, THabitList<Entry>& list);
    template <typename Entry>
    void AddHabitList(THabitsSave& save, const std::string& name, const THabitList<Entry>& list) const;
    void AddListFile(THabitsSave& save, const std::string& name,
                     const std::vector<std::string>& values) const;
    TStoreFileState LoadPlaylistFile(const THabitFiles& files, const std::string& name,
                                     TCvnPlaylistManager& playlist);
    void SetPlaylistFilesAside(const std::string& reason);
    void SetFilesBeyondTheCountAside(const std::string& indexName, int32_t count);
    void LoadPlaylists(const THabitFiles& files);
    void RebuildPlaylistsFromFiles(const THabitFiles& files);
    void AddPlaylists(THabitsSave& save) const;
    void LoadLimits(const THabitFiles& files);
    void AddLimits(THabitsSave& save) const;

    std::string FWorkPath;
    THabitList<TCvnRecentSongData> FRecentlyPlayed;
    THabitList<TCvnSongHitData> FTopHitsSongs;
    THabitList<TCvnArtistHitData> FTopHitsArtists;
    std::vector<std::unique_ptr<TCvnPlaylistManager>> FPlaylists;
    std::vector<std::unique_ptr<TCvnMyFavoriteSongData>> FMyFavoriteSongs;
    int32_t FMaxPlaylistCount;
    // Names of the files that were there but could not be read at the last load.
    std::set<std::string> FUnreadableFiles;
    std::vector<TDamagedHabitFile> FDamagedFiles;
    // The files a save updates rather than replaces, as the last load or
    // save left them; no limits file is created.
    std::string FPlaylistIndexText;
    std::optional<std::string> FLimitsText;
    // The playlist files there are, which a save removes beyond its count.
    std::set<std::string> FPlaylistFileNames;
    bool FPlaylistsLocked = false;
    // A save whose journal could not be finished: saving now would mix generations.
    bool FHabitsLocked = false;
};
