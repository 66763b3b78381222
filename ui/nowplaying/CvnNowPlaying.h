#pragma once

#include "audio/SongType.h"

#include <cstdint>
#include <functional>
#include <string>

class TCvnPlaylistItem;
class TCvnPlaylistManager;
class TCvnUltraPlaylist;
class TCvnUltraPlaylistItem;

// One song as a new Now Playing entry holds it.
struct TCvnNowPlayingSong {
    int32_t FileId = 0;
    // 0 for a file played as a file.
    int32_t SongId = 0;
    std::string Title;
    TCvnSongType SongType = TCvnSongType::mafNone;
    int32_t SongLength = 0;
};

// Now Playing is held twice: by the media center's list, which the player
// walks, and by the control that shows it. Every edit of the pair goes
// through here, so that entry i of the list stays entry i of the control (the
// list numbers its items from 0, the control its entries from 1). Without a
// control the edits reach the list alone.
//
// User-interface thread only.
class TCvnNowPlaying {
public:
    TCvnNowPlaying() = default;
    TCvnNowPlaying(const TCvnNowPlaying&) = delete;
    TCvnNowPlaying& operator=(const TCvnNowPlaying&) = delete;

    TCvnPlaylistManager* List() const { return FList; }
    void SetList(TCvnPlaylistManager* list) { FList = list; }
    TCvnUltraPlaylist* Control() const { return FControl; }
    // The list follows every entry the user drags to another place in the control.
    void SetControl(TCvnUltraPlaylist* control);

    // Appends the song to both; answers the list item's Id.
    int32_t Append(const TCvnNowPlayingSong& song);
    // As Append, but the list item takes the caption the control makes for
    // the entry as its title (song.Title without a control).
    int32_t AppendAsShown(const TCvnNowPlayingSong& song);
    // The entry leaves both; nothing for an entry the control does not hold.
    void Delete(const TCvnUltraPlaylistItem* entry);
    // The list position of a control entry; -1 for one the control does not hold.
    int IndexOf(const TCvnUltraPlaylistItem* entry) const;
    void Clear();
    // The control anew from the list, after the list was loaded.
    void FillControl();
    // The file was renamed: its entries keep their places, ids, songs and
    // lengths; those that show the file name show the new one.
    void TakeNewFileName(int32_t fileId, const std::string& caption, TCvnSongType type);
    // Every entry takes the title titleOf gives its list item (after a song
    // or its file was renamed); the control shows them anew.
    void Retitle(const std::function<std::string(const TCvnPlaylistItem&)>& titleOf);

    // After a drag moved an entry of both.
    std::function<void()> OnMoved;

private:
    TCvnUltraPlaylistItem* AppendEntry(const TCvnNowPlayingSong& song);
    int32_t AppendItem(const TCvnNowPlayingSong& song, const std::string& title);

    TCvnPlaylistManager* FList = nullptr;
    TCvnUltraPlaylist* FControl = nullptr;
};
