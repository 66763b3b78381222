/*
 * Answers artist, album, file and song queries from memory, while a key-ordered text list stays
 * the store of the entries. Each entry that parses gets a slot with its key and ids, and the maps
 * refer to slots by number. A change first unindexes the old entry while the list still holds it,
 * then alters the list, then indexes the new entry. Key searches rely on a slot being filled
 * before it joins a group and leaving its groups before it is cleared.
 */
#include "library/ArtistSongsIndex.h"

#include <algorithm>

// Only forgets the old state; the new list is indexed when a later call reaches EnsureBuilt. With
// a null list the maps stay empty and the queries find nothing.
void TArtistSongsIndex::Attach(TTextEngine* list) {
    FList = list;
    FBuilt = false;
    FSlots.clear();
    FFreeSlots.clear();
    FByArtist.clear();
    FByAlbum.clear();
    FByFile.clear();
}

void TArtistSongsIndex::EnsureBuilt() {
    if (FBuilt || !FList)
        return;
    FBuilt = true;
    std::string key;
    std::string value;
    for (int i = 0; i < FList->GetCount(); ++i) {
        if (FList->GetKeyValue(i, key, value) && FScratch.FromText(value))
            Index(key, FScratch);
    }
}

// The list is in key order, which for these keys is plain byte order.
TArtistSongsIndex::Group::const_iterator TArtistSongsIndex::FindInGroup(const Group& group,
                                                                        const std::string& key) const {
    // Gives the first slot whose key is not below the wanted one. That may be the end or a slot
    // with another key, so a caller needing an exact match compares the key itself: among A, C, E
    // a search for D lands on E.
    return std::lower_bound(group.begin(), group.end(), key,
                            [this](uint32_t slot, const std::string& k) { return FSlots[slot].Key < k; });
}

void TArtistSongsIndex::InsertInOrder(Group& group, uint32_t slot) {
    group.insert(FindInGroup(group, FSlots[slot].Key), slot);
}

void TArtistSongsIndex::EraseSlot(Group& group, uint32_t slot) {
    const auto at = std::find(group.begin(), group.end(), slot);
    if (at != group.end())
        group.erase(at);
}

void TArtistSongsIndex::Index(const std::string& key, const TCvnArtistSongsListDetail& entry) {
    uint32_t slot = 0;
    if (FFreeSlots.empty()) {
        slot = static_cast<uint32_t>(FSlots.size());
        FSlots.emplace_back();
    } else {
        // With ten slots of which number 4 was freed, the next entry goes into 4 and the deque
        // does not grow.
        slot = FFreeSlots.back();
        FFreeSlots.pop_back();
    }
    // The slot must hold its key before the two inserts below, which find its place by reading
    // that key.
    FSlots[slot] = Slot{key, entry.SongId(), entry.FileId(), entry.ArtistId(), entry.AlbumId()};
    InsertInOrder(FByArtist[entry.ArtistId()], slot);
    InsertInOrder(FByAlbum[entry.AlbumId()], slot);
    FByFile.emplace(entry.FileId(), slot);
}

// The entry's album group is found from its stored ids, and the slot within
// it by its key.
void TArtistSongsIndex::Unindex(const std::string& key) {
    // The album id comes from the text still in the list, so this must run before that text is
    // replaced or deleted. An entry that does not parse was never indexed and leaves nothing to
    // undo.
    std::string value;
    if (FList->Find(key, value) < 0 || !FScratch.FromText(value))
        return;
    const auto album = FByAlbum.find(FScratch.AlbumId());
    if (album == FByAlbum.end())
        return;
    const auto at = FindInGroup(album->second, key);
    if (at == album->second.end() || FSlots[*at].Key != key)
        return;
    // Copied out first, because the erase below invalidates the iterator.
    const uint32_t slot = *at;
    const Slot& gone = FSlots[slot];
    album->second.erase(at);
    if (album->second.empty())
        FByAlbum.erase(album);
    if (const auto artist = FByArtist.find(gone.ArtistId); artist != FByArtist.end()) {
        EraseSlot(artist->second, slot);
        if (artist->second.empty())
            FByArtist.erase(artist);
    }
    for (auto [it, end] = FByFile.equal_range(gone.FileId); it != end; ++it) {
        if (it->second == slot) {
            FByFile.erase(it);
            break;
        }
    }
    // Cleared last, since gone refers to this slot and its ids were needed above. The empty key
    // marks the slot as free for KeyOfSong.
    FSlots[slot] = Slot{};
    FFreeSlots.push_back(slot);
}

bool TArtistSongsIndex::Put(const std::string& key, const TCvnArtistSongsListDetail& entry) {
    EnsureBuilt();
    if (!FList)
        return false;
    const std::string text = entry.ToText();
    if (FList->Find(key) >= 0) {
        Unindex(key);
    }
    if (!FList->Put(key, text))
        return false;
    // Reached only when the list accepted the text, so a new key that it refuses gets no slot.
    Index(key, entry);
    return true;
}

void TArtistSongsIndex::Remove(const std::string& key) {
    EnsureBuilt();
    if (!FList)
        return;
    const int index = FList->Find(key);
    if (index < 0)
        return;
    // Leaves the list itself alone, so index still points at the right entry for the Delete.
    Unindex(key);
    FList->Delete(index);
}

bool TArtistSongsIndex::Rekey(const std::string& oldKey, const std::string& newKey,
                              const TCvnArtistSongsListDetail& entry) {
    if (oldKey != newKey)
        Remove(oldKey);
    return Put(newKey, entry);
}

// Goes straight to the list, so it does not set off the building of the maps.
bool TArtistSongsIndex::Read(const std::string& key, TCvnArtistSongsListDetail& entry) {
    std::string value;
    return FList && FList->Find(key, value) >= 0 && entry.FromText(value);
}

const TArtistSongsIndex::Group* TArtistSongsIndex::GroupOf(const std::unordered_map<int32_t, Group>& map,
                                                           int32_t id) const {
    const auto found = map.find(id);
    return found == map.end() ? nullptr : &found->second;
}

std::vector<std::string> TArtistSongsIndex::KeysOf(const Group* group) const {
    std::vector<std::string> keys;
    if (group) {
        keys.reserve(group->size());
        for (uint32_t slot : *group)
            keys.push_back(FSlots[slot].Key);
    }
    return keys;
}

std::vector<std::string> TArtistSongsIndex::KeysOfArtist(int32_t artistId) {
    EnsureBuilt();
    return KeysOf(GroupOf(FByArtist, artistId));
}

std::vector<std::string> TArtistSongsIndex::KeysOfAlbum(int32_t albumId) {
    EnsureBuilt();
    return KeysOf(GroupOf(FByAlbum, albumId));
}

// Slots in the order of their keys, which is the list's order.
std::vector<uint32_t> TArtistSongsIndex::InListOrder(std::vector<uint32_t> picked) const {
    std::sort(picked.begin(), picked.end(),
              [this](uint32_t a, uint32_t b) { return FSlots[a].Key < FSlots[b].Key; });
    return picked;
}

// Scans the slots, as no map leads from a song to its entries. Freed slots carry song id 0 and an
// empty key, so the key test keeps them out of a search for 0.
std::string TArtistSongsIndex::KeyOfSong(int32_t songId, bool last) {
    EnsureBuilt();
    const std::string* found = nullptr;
    for (const Slot& slot : FSlots) {
        const bool better = !found || (last ? slot.Key > *found : slot.Key < *found);
        if (slot.SongId == songId && !slot.Key.empty() && better)
            found = &slot.Key;
    }
    return found ? *found : std::string{};
}

void TArtistSongsIndex::SongIdsOfFile(int32_t fileId, std::vector<int32_t>& songIds) {
    EnsureBuilt();
    std::vector<uint32_t> picked;
    for (auto [it, end] = FByFile.equal_range(fileId); it != end; ++it)
        picked.push_back(it->second);
    // The multimap holds a file's slots in no key order, so they are sorted before their songs are
    // added.
    for (uint32_t slot : InListOrder(std::move(picked)))
        songIds.push_back(FSlots[slot].SongId);
}

void TArtistSongsIndex::AlbumIdsOfArtist(int32_t artistId, std::vector<int32_t>& albumIds) {
    EnsureBuilt();
    const Group* group = GroupOf(FByArtist, artistId);
    if (!group)
        return;
    int32_t lastAdded = 0;
    // Only neighbours are compared: albums 4, 4, 7 give 4, 7.
    for (uint32_t slot : *group) {
        const int32_t albumId = FSlots[slot].AlbumId;
        if (albumId != lastAdded) {
            albumIds.push_back(albumId);
            lastAdded = albumId;
        }
    }
}

void TArtistSongsIndex::SongIdsOfAlbum(int32_t artistId, int32_t albumId, std::vector<int32_t>& songIds) {
    EnsureBuilt();
    const Group* group = GroupOf(FByAlbum, albumId);
    if (!group)
        return;
    for (uint32_t slot : *group) {
        if (FSlots[slot].ArtistId == artistId)
            songIds.push_back(FSlots[slot].SongId);
    }
}
