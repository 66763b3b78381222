/*
 * Fills the Now Playing list, starts playback from it, loads it from its file and records plays in
 * the user's habits. Adding an artist or album comes down to one append per song, either from
 * browser nodes or, for the id versions, from library records alone, which needs no node. The add
 * methods do not call RefreshNowPlaying themselves. RecordPlayedSong stores and saves a play first
 * and then updates the habits views if one of them is showing.
 */
#include "ui/songsmanager/CvnSongsManager.h"

#include "library/catalogue/CvnLocalManager.h"
#include "library/center/CvnMediaCenter.h"
#include "library/lists/CvnMyHabitsManager.h"
#include "library/lists/CvnPlaylistManager.h"
#include "platform/Opener.h"
#include "ui/nowplaying/CvnUltraPlaylist.h"
#include "ui/nowplaying/CvnUltraPlaylistItem.h"
#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"
#include "ui/browser/CvnUltraTreeShowFile.h"
#include "ui/browser/CvnUltraTreeShowSong.h"

#include <filesystem>

// ---- Filling Now Playing --------------------------------------------------------

void TCvnSongsManager::ClearNowPlaying() {
    FNowPlaying.Clear();
    RefreshNowPlaying();
}

// Marks the playing row and repaints. No row is marked (-1) while the media center has no file
// name.
void TCvnSongsManager::RefreshNowPlaying() {
    TCvnUltraPlaylist* control = FNowPlaying.Control();
    if (control == nullptr)
        return;
    const TCvnPlaylistManager* list = FNowPlaying.List();
    const bool playing = FMediaCenter != nullptr && list != nullptr && !FMediaCenter->FileName().empty();
    const int32_t index = playing ? list->CurrIndex() : -1;
    // The index comes from the list but is checked against the control's rows: with 5 rows, index
    // 4 is marked, while 5 becomes -1.
    control->SetPlayIndex(index < control->Count() ? index : -1);
    control->Resize();
    control->Invalidate();
}

int32_t TCvnSongsManager::AddFileToNowPlaying(const TCvnUltraTreeShowFile* file) {
    // A record that is gone leaves the record's defaults: no type, no length.
    TCvnSongFileDetail record;
    FLocalMan->GetFileDetail(file->FileId(), record);
    // The song id 0 marks an entry added as a file; GetPlayTitle and RecordPlayedSong treat such
    // an entry by its file id.
    return FNowPlaying.Append(
        {file->FileId(), 0, file->Title().Caption(), record.SongType(), record.SongLength()});
}

int32_t TCvnSongsManager::AddSongToNowPlaying(const TCvnUltraTreeShowSong* song) {
    TCvnSongDetail record;
    FLocalMan->GetSongDetail(song->SongId(), record);
    // File id and name come from the node, so a missing record costs only the type and length.
    return FNowPlaying.Append(
        {song->FileId(), song->SongId(), song->SongName(), record.SongType(), record.SongLength()});
}

// Needs no browser node: all but the song id comes from the record. The result of the lookup is
// not checked, so an unknown id is still appended, with the record's defaults.
int32_t TCvnSongsManager::AddSongIdToNowPlaying(int32_t songId) {
    TCvnSongDetail record;
    FLocalMan->GetSongDetail(songId, record);
    return FNowPlaying.AppendAsShown(
        {record.FileId(), songId, record.SongName(), record.SongType(), record.SongLength()});
}

void TCvnSongsManager::AddFolderToNowPlaying(const TCvnUltraTreeShowDirectory* dir) {
    for (const TCvnUltraTreeShowFile* file : dir->Files())
        AddFileToNowPlaying(file);
}

void TCvnSongsManager::AddAlbumToNowPlaying(const TCvnUltraTreeShowAlbum* album) {
    for (const TCvnUltraTreeShowSong* song : album->Songs())
        AddSongToNowPlaying(song);
}

void TCvnSongsManager::AddArtistToNowPlaying(const TCvnUltraTreeShowArtist* artist) {
    for (const TCvnUltraTreeShowAlbum* album : artist->Albums())
        AddAlbumToNowPlaying(album);
}

// Returns the id of the first entry added, or -1 when the album has no songs.
int32_t TCvnSongsManager::AddAlbumIdToNowPlaying(int32_t artistId, int32_t albumId) {
    std::vector<int32_t> songIds;
    FLocalMan->GetSongIdsOfAlbum(artistId, albumId, songIds);
    int32_t first = -1;
    for (int32_t songId : songIds) {
        const int32_t id = AddSongIdToNowPlaying(songId);
        if (first < 0)
            first = id;
    }
    return first;
}

int32_t TCvnSongsManager::AddArtistIdToNowPlaying(int32_t artistId) {
    std::vector<int32_t> albumIds;
    FLocalMan->GetAlbumIdsOfArtist(artistId, albumIds);
    int32_t first = -1;
    for (int32_t albumId : albumIds) {
        const int32_t id = AddAlbumIdToNowPlaying(artistId, albumId);
        // An album without songs gives -1 and does not count as the first: results -1, 12, 20
        // return 12.
        if (first < 0)
            first = id;
    }
    return first;
}

// ---- Playing ------------------------------------------------------------------

void TCvnSongsManager::PlayNowPlayingIndex(int32_t index) {
    // Needs a media center and a list. PlayCurrent takes no index, so the list's current index
    // must be set before it; the index is passed on unchecked.
    FMediaCenter->Stop();
    FNowPlaying.List()->SetCurrIndex(index);
    FMediaCenter->PlayCurrent();
}

// Plays the first entry with this song id: for a song at 2 and 5, entry 2 starts. A song not in
// the list changes nothing.
void TCvnSongsManager::PlaySongInNowPlaying(const TCvnUltraTreeShowSong* song) {
    for (int32_t i = 0; i < FNowPlaying.List()->Count(); ++i) {
        if (FNowPlaying.List()->GetItem(i)->SongId() == song->SongId()) {
            PlayNowPlayingIndex(i);
            return;
        }
    }
}

bool TCvnSongsManager::LocateFolder(const std::string& folder) {
    return platform::OpenFolder(folder);
}

// ---- Persistence ----------------------------------------------------------------

void TCvnSongsManager::FillNowPlayingControl() {
    // The rows must exist before the refresh, which would otherwise find the current index beyond
    // the row count and mark none.
    FNowPlaying.FillControl();
    RefreshNowPlaying();
}

void TCvnSongsManager::LoadNowPlaying() {
    // Set before the file is looked for, so a missing file also counts as loaded.
    FNowPlayingLoaded = true;
    const std::string path = NowPlayingPath();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return;
    FNowPlaying.List()->LoadFromFile(path);
    FillNowPlayingControl();
}

// ---- Recording plays -------------------------------------------------------------

std::string TCvnSongsManager::GetPlayTitle(int32_t songId, int32_t fileId) const {
    // Without a file id the title is empty, even when a song id is given. Otherwise a song gives
    // its name and a plain file its file name.
    if (fileId <= 0)
        return {};
    if (songId >= 1) {
        TCvnSongDetail song;
        FLocalMan->GetSongDetail(songId, song);
        return song.SongName();
    }
    TCvnSongFileDetail file;
    FLocalMan->GetFileDetail(fileId, file);
    return file.FileName();
}

void TCvnSongsManager::RecordPlayedSong(int32_t songId, int32_t fileId) {
    // Taken before the song id may be replaced below: file 12 played as a file, with songs 40 and
    // 41, counts for song 40 but keeps its file name as title.
    const std::string title = GetPlayTitle(songId, fileId);
    if (songId <= 0) {
        // A file played as a file counts for its first song, when it has one.
        std::vector<int32_t> songIds;
        FLocalMan->GetSongIdsOfFile(fileId, songIds);
        songId = songIds.empty() ? 0 : songIds.front();
    }
    int32_t artistId = 0;
    TCvnSongDetail song;
    if (songId > 0 && FLocalMan->GetSongDetail(songId, song))
        artistId = song.ArtistId();

    if (TCvnRecentSongData* recent = FMyHabits->AddRecentlyPlayed(fileId, songId))
        recent->SetTitle(title);
    if (TCvnSongHitData* hit = FMyHabits->AddSongHit(fileId, songId))
        hit->SetTitle(title);
    // Without a known artist the play still counts for the song, just not for an artist.
    if (artistId > 0)
        if (TCvnArtistHitData* hit = FMyHabits->AddArtistHit(artistId))
            hit->SetTitle(DisplayName(FLocalMan->GetArtistName(artistId)));
    // Saved ahead of the view check, so a play is kept whichever view is showing.
    SaveHabits();

    if (!IsMyHabitsShowType(FShowType))
        return;
    if (FMediaBrowser != nullptr)
        FMediaBrowser->ClearSelection();
    RefreshRecentlyPlayedView();
    RefreshTopHitsSongsView();
    RefreshTopHitsArtistsView();
    RecountHabitsFolders();
}
