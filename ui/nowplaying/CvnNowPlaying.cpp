/*
 * Applies each edit of Now Playing to the media center's list and to the control by position, so
 * the two stay aligned. Appending is split into a control half and a list half, and deletion first
 * turns an entry into a shared index. Drags run the other way: the control announces the move and
 * the list follows. Both pointers are borrowed; nothing here deletes them.
 */
#include "ui/nowplaying/CvnNowPlaying.h"

#include "library/lists/CvnPlaylistManager.h"
#include "ui/nowplaying/CvnUltraPlaylist.h"
#include "ui/nowplaying/CvnUltraPlaylistItem.h"

void TCvnNowPlaying::SetControl(TCvnUltraPlaylist* control) {
    // A control being replaced must lose its callback, or its moves would still reorder the list.
    // Passing null detaches the old control and binds none.
    if (FControl != nullptr)
        FControl->OnBeforeMoved = nullptr;
    FControl = control;
    if (FControl == nullptr)
        return;
    // The control moves its entry by the same rule once the list has.
    FControl->OnBeforeMoved = [this](TCvnUltraPlaylist*, int from, int to) {
        if (FList != nullptr)
            FList->MoveItem(from, to);
        if (OnMoved)
            OnMoved();
    };
}

TCvnUltraPlaylistItem* TCvnNowPlaying::AppendEntry(const TCvnNowPlayingSong& song) {
    if (FControl == nullptr)
        return nullptr;
    TCvnUltraPlaylistItem* entry = FControl->AddItem();
    entry->SetFileId(song.FileId);
    entry->SetSongId(song.SongId);
    // The caption is made from the entry, so both ids have to be in place before it is refreshed.
    entry->RefreshCaption();
    entry->SetSongLength(song.SongLength);
    return entry;
}

// Needs a list to be set, with or without a control. The title is passed apart from the song
// because AppendAsShown replaces it.
int32_t TCvnNowPlaying::AppendItem(const TCvnNowPlayingSong& song, const std::string& title) {
    TCvnPlaylistItem* item = FList->AddItem();
    item->SetFileId(song.FileId);
    item->SetSongId(song.SongId);
    item->SetTitle(title);
    item->SetSongType(song.SongType);
    item->SetSongLength(song.SongLength);
    return item->Id();
}

int32_t TCvnNowPlaying::Append(const TCvnNowPlayingSong& song) {
    AppendEntry(song);
    return AppendItem(song, song.Title);
}

int32_t TCvnNowPlaying::AppendAsShown(const TCvnNowPlayingSong& song) {
    // The control's half goes first here, because its caption becomes the title of the list item.
    const TCvnUltraPlaylistItem* entry = AppendEntry(song);
    return AppendItem(song, entry != nullptr ? entry->Caption() : song.Title);
}

// The control numbers its entries from 1 in list order.
int TCvnNowPlaying::IndexOf(const TCvnUltraPlaylistItem* entry) const {
    if (entry == nullptr || FControl == nullptr)
        return -1;
    // Entry Id 1 is index 0.
    const int index = entry->Id() - 1;
    // The pointer comparison rejects an entry that merely has a matching number, such as one from
    // another control.
    return FControl->GetItem(index) == entry ? index : -1;
}

void TCvnNowPlaying::Delete(const TCvnUltraPlaylistItem* entry) {
    // Found before either side changes, since the same index must serve both deletions.
    const int index = IndexOf(entry);
    if (index < 0)
        return;
    FControl->DeleteItem(index);
    if (FList != nullptr)
        FList->DeleteItem(index);
}

void TCvnNowPlaying::Clear() {
    if (FList != nullptr)
        FList->Clear();
    if (FControl != nullptr)
        FControl->Clear();
}

void TCvnNowPlaying::FillControl() {
    if (FControl == nullptr || FList == nullptr)
        return;
    FControl->Clear();
    for (int32_t i = 0; i < FList->Count(); ++i) {
        const TCvnPlaylistItem* item = FList->GetItem(i);
        // AppendEntry and not Append: adding to the list while walking it would raise Count with
        // each pass, and the loop would not end.
        AppendEntry({item->FileId(), item->SongId(), item->Title(), item->SongType(), item->SongLength()});
    }
}

void TCvnNowPlaying::TakeNewFileName(int32_t fileId, const std::string& caption, TCvnSongType type) {
    // Runs through the whole list without stopping at a match, because the same file may be queued
    // more than once.
    for (int32_t i = 0; FList != nullptr && i < FList->Count(); ++i) {
        TCvnPlaylistItem* item = FList->GetItem(i);
        if (item->FileId() != fileId)
            continue;
        // Only an item played as a file takes the new caption as its title; one with a song id
        // keeps the song's title. The type changes for both.
        if (item->SongId() <= 0)
            item->SetTitle(caption);
        item->SetSongType(type);
    }
    if (FControl == nullptr)
        return;
    for (int i = 0; i < FControl->Count(); ++i)
        if (TCvnUltraPlaylistItem* entry = FControl->GetItem(i); entry->FileId() == fileId)
            entry->RefreshCaption();
    FControl->Invalidate();
}

// Titles are set in the list first, then the control's captions are refreshed. titleOf must hold a
// callable, as calling an empty std::function throws.
void TCvnNowPlaying::Retitle(const std::function<std::string(const TCvnPlaylistItem&)>& titleOf) {
    for (int32_t i = 0; FList != nullptr && i < FList->Count(); ++i) {
        TCvnPlaylistItem& item = *FList->GetItem(i);
        item.SetTitle(titleOf(item));
    }
    for (int i = 0; FControl != nullptr && i < FControl->Count(); ++i)
        FControl->GetItem(i)->RefreshCaption();
}
