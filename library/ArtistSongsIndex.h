#pragma once

#include "core/TextEngine.h"
#include "library/LibraryRecords.h"

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

// The artist-songs list together with maps that find an entry by its file,
// its artist or its album without walking the list. Every change to the list
// goes through here, so the maps stay in step with it.
//
// The maps hold each entry's key and ids (ids inside an entry never change;
// only an artist rename changes keys). Each map's entries are kept in list
// order, so a query reads them as a walk of the whole list would meet them.
// Entries that cannot be read are left out, as a walk skips them.
//
// The maps are built from the list by the first call that needs them, so
// opening the library does not pay for them. One thread at a time, under
// the library lock.
class TArtistSongsIndex {
public:
    // Works on list from now on (nullptr: no list); the maps are rebuilt.
    void Attach(TTextEngine* list);

    // Stores entry under key (replacing what the key held) and indexes it;
    // false when the list refuses it.
    bool Put(const std::string& key, const TCvnArtistSongsListDetail& entry);
    // Removes the key's entry, when there is one.
    void Remove(const std::string& key);
    // Moves an entry to a new key: the list stays in key order.
    bool Rekey(const std::string& oldKey, const std::string& newKey, const TCvnArtistSongsListDetail& entry);
    // Fills entry from the key's list entry; false when absent or unreadable.
    bool Read(const std::string& key, TCvnArtistSongsListDetail& entry);

    // Keys in list order.
    std::vector<std::string> KeysOfArtist(int32_t artistId);
    std::vector<std::string> KeysOfAlbum(int32_t albumId);
    // The key of the first (or last) entry in list order that holds the song.
    std::string KeyOfSong(int32_t songId, bool last);

    // The three questions the views ask, answered as a walk of the list would.
    void SongIdsOfFile(int32_t fileId, std::vector<int32_t>& songIds);
    // Each album once, an album added only when it differs from the one added last.
    void AlbumIdsOfArtist(int32_t artistId, std::vector<int32_t>& albumIds);
    void SongIdsOfAlbum(int32_t artistId, int32_t albumId, std::vector<int32_t>& songIds);

private:
    struct Slot {
        std::string Key;
        int32_t SongId = 0;
        int32_t FileId = 0;
        int32_t ArtistId = 0;
        int32_t AlbumId = 0;
    };
    using Group = std::vector<uint32_t>;

    void EnsureBuilt();
    void Index(const std::string& key, const TCvnArtistSongsListDetail& entry);
    void Unindex(const std::string& key);
    void InsertInOrder(Group& group, uint32_t slot);
    static void EraseSlot(Group& group, uint32_t slot);
    Group::const_iterator FindInGroup(const Group& group, const std::string& key) const;
    std::vector<uint32_t> InListOrder(std::vector<uint32_t> slots) const;
    std::vector<std::string> KeysOf(const Group* group) const;
    const Group* GroupOf(const std::unordered_map<int32_t, Group>& map, int32_t id) const;

    TTextEngine* FList = nullptr;
    bool FBuilt = false;
    // Slots never move, so groups can name them by number; freed ones are reused.
    std::deque<Slot> FSlots;
    std::vector<uint32_t> FFreeSlots;
    // Artist and album groups are kept in key order; a file's few entries are
    // put in order when asked for.
    std::unordered_map<int32_t, Group> FByArtist;
    std::unordered_map<int32_t, Group> FByAlbum;
    std::unordered_multimap<int32_t, uint32_t> FByFile;
    // Reused for reading entries, so a read builds no record.
    TCvnArtistSongsListDetail FScratch;
};
