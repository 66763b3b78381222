/*
 * Restores the now-playing list from its file and mirrors it into the playlist control. The
 * control is rebuilt from scratch, one entry per playlist item in the same order.
 */
#include "ui/CvnSongsManager.h"

#include "library/CvnPlaylistManager.h"
#include "ui/CvnUltraPlaylist.h"
#include "ui/CvnUltraPlaylistItem.h"

#include <filesystem>

void TCvnSongsManager::FillNowPlayingControl() {
    if (FUltraPlaylist == nullptr || FMCPlaylist == nullptr)
        return;
    FUltraPlaylist->Clear();
    for (int32_t i = 0; i < FMCPlaylist->Count(); ++i) {
        const TCvnPlaylistItem* item = FMCPlaylist->GetItem(i);
        TCvnUltraPlaylistItem* entry = FUltraPlaylist->AddItem();
        entry->SetFileId(item->FileId());
        entry->SetSongId(item->SongId());
        entry->RefreshCaption();
        entry->SetSongLength(item->SongLength());
    }
    FUltraPlaylist->Resize();
    FUltraPlaylist->Invalidate();
}

void TCvnSongsManager::LoadNowPlaying() {
    // Set before the file check, so a missing file counts as loaded too.
    FNowPlayingLoaded = true;
    const std::string path = NowPlayingPath();
    std::error_code error;
    // With the error code overload a failed lookup gives false instead of throwing.
    if (!std::filesystem::is_regular_file(path, error))
        return;
    FMCPlaylist->LoadFromFile(path);
    FillNowPlayingControl();
}
