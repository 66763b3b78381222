#pragma once

#include "core/StringPool.h"
#include "core/TextEngine.h"
#include "core/TextEngineTokens.h"
#include "library/records/IdSlotTable.h"
#include "library/records/LibraryRecords.h"

#include <QDateTime>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <unordered_map>
#include <vector>

// The artist-songs list together with every entry parsed once, and maps that
// find an entry by its file, its artist or its album without walking the
// list. Every change to the list goes through here, so the parsed entries and
// the maps stay in step with it.
//
// Each map's entries are kept in list order, so a query reads them as a walk
// of the whole list would meet them. Entries that cannot be read are left
// out, as a walk skips them.
//
// Build parses the list; the library calls it while it opens, so that no
// view pays for it at its first question. One thread at a time, under the
// library lock.
class TArtistSongsIndex {
public:
    // Works on list from now on (nullptr: no list), keeping its texts in the
    // list's own pool, so that each name is held once; Build must follow
    // before the first question.
    void Attach(TTextEngine* list);
    // Parses every entry of the list once, from its packed form (whose texts
    // are already numbers in the pool); nothing when already built.
    void Build();

    // Stores entry under key (replacing what the key held) and indexes it;
    // false when the list refuses it.
    bool Put(const std::string& key, const TCvnArtistSongsListDetail& entry);
    // Removes the key's entry, when there is one.
    void Remove(const std::string& key);
    // The name of the entries that a rename changes.
    enum class RenamedName { Artist, Album };
    // The head of an entry's key, before "||||" and its song id, for the
    // entry's artist's and album's names.
    using KeyHeadOf = std::function<std::string(std::string_view artistName, std::string_view albumName)>;
    // Gives the entries at positions (ascending, each once) name and the keys
    // their names then make, as a Remove of each and a Put of it renamed
    // would leave them, but the list and the maps are changed once for all:
    // renaming an artist moves every one of its songs. Each stored value
    // keeps its bytes but the name's, where they are what the renamed entry
    // would be written as; an entry that held a new key is replaced, and of
    // entries that take one key the last one wins.
    void Rename(const std::vector<int>& positions, RenamedName renamed, const std::string& name,
                const KeyHeadOf& keyHeadOf);
    // Fills entry from the key's list entry; false when absent or unreadable.
    bool Read(const std::string& key, TCvnArtistSongsListDetail& entry);
    // The same for the entry at list position index.
    bool ReadAt(int index, TCvnArtistSongsListDetail& entry);

    // Keys in list order.
    std::vector<std::string> KeysOfArtist(int32_t artistId);
    std::vector<std::string> KeysOfAlbum(int32_t albumId);
    // List positions, ascending.
    std::vector<int> PositionsOfArtist(int32_t artistId);
    std::vector<int> PositionsOfAlbum(int32_t albumId);
    // The key of the first (or last) entry in list order that holds the song.
    std::string KeyOfSong(int32_t songId, bool last);

    // The three questions the views ask, answered as a walk of the list would.
    void SongIdsOfFile(int32_t fileId, std::vector<int32_t>& songIds);
    // Each album once, an album added only when it differs from the one added last.
    void AlbumIdsOfArtist(int32_t artistId, std::vector<int32_t>& albumIds);
    void SongIdsOfAlbum(int32_t artistId, int32_t albumId, std::vector<int32_t>& songIds);

private:
    // One parsed entry; its texts are numbers in FTexts. The key is its head
    // (artist and album) and the song id after the last joint, or all of it
    // in KeyHead when its end is no plain number (KeyTail NoTail).
    struct Slot {
        uint32_t KeyHead = 0;
        int32_t KeyTail = 0;
        int32_t SongId = 0;
        int32_t FileId = 0;
        int32_t ArtistId = 0;
        int32_t AlbumId = 0;
        int32_t SongLength = 0;
        int32_t CoverId = 0;
        int32_t ResSongId = 0;
        int32_t ResArtistId = 0;
        int32_t ResAlbumId = 0;
        TCvnSongType SongType = TCvnSongType::mafNone;
        uint32_t SongName = 0;
        uint32_t ArtistName = 0;
        uint32_t AlbumName = 0;
        uint32_t Genres = 0;
        QDateTime ReleaseDate;
    };
    using Group = std::vector<uint32_t>;
    // In FSlotAt for an entry that cannot be read.
    static constexpr uint32_t NoSlot = UINT32_MAX;
    static constexpr int32_t NoTail = -1;
    // The song id of a freed slot, which no entry holds.
    static constexpr int32_t FreeSongId = INT32_MIN;
    bool IsFree(uint32_t slot) const { return FSlots[slot].SongId == FreeSongId; }

    std::string KeyOf(uint32_t slot) const;
    std::string KeyOf(const Slot& slot) const;
    bool KeyBefore(uint32_t slot, const std::string& key) const;
    bool Holds(uint32_t slot, const std::string& key) const;

    // The slot of a key and entry, their texts put in the pool.
    Slot SlotOf(const std::string& key, const TCvnArtistSongsListDetail& entry);
    // Sets the slot's KeyHead and KeyTail from key.
    void SetKey(Slot& slot, std::string_view key);
    // The same read from the list's packed entry at index; false when its
    // form is one the plain texts must decide (see TextEngineTokens.h).
    bool PackedSlotAt(int index, Slot& slot);
    bool ReadPackedKey(std::string_view packed, Slot& slot);
    bool ReadPackedValue(std::string_view packed, Slot& slot);
    // The date of a stored text, parsed once per pooled text while the list
    // is built: a date is set per album and asks the time zone for each parse.
    bool ReadPackedDate(text_tokens::TPackedFields& fields, QDateTime& date);
    // Where an entry goes in its groups: after all others (the list is read
    // in key order), or at its place by key.
    enum class Placement { AtEnd, InKeyOrder };
    uint32_t Index(const Slot& entry, Placement placement);
    // Takes slots out of the maps and frees them, each group walked once.
    void UnindexMany(const std::vector<uint32_t>& taken);
    void ForgetFileAndFree(uint32_t slot);
    // A renamed entry: its slot, the slot as the rename leaves it, and its
    // position before the rename.
    struct Renamed {
        uint32_t Number;
        Slot After;
        int OldPosition;
    };
    std::vector<Renamed> RenamedSlots(const std::vector<int>& positions, RenamedName renamed,
                                      const std::string& name, const KeyHeadOf& keyHeadOf);
    // The entries as the list takes them: each stored value with the name's
    // field replaced, or the renamed entry written afresh.
    TTextEnginePackedBatch RenamedEntries(const std::vector<Renamed>& renamed, RenamedName field,
                                          const std::string& name);
    // Compares packed fields with the texts ToText writes.
    class WrittenCheck;
    // The field of a packed value that holds what ToText writes for slot in
    // every field, as a range of its bytes; nullopt for any other value.
    std::optional<std::pair<size_t, size_t>> WrittenField(std::string_view packed, const Slot& slot,
                                                          size_t wanted, WrittenCheck& written) const;
    // Where the new keys land in the list as it is before the rename.
    struct Landing {
        // The old positions of the renamed entries and those of entries
        // holding their new keys, ascending, each once.
        std::vector<int> Doomed;
        // For each new key, the position of the first entry that does not sort before it.
        std::vector<size_t> At;
        // Whether each new key sorts after the one before.
        bool Ascending = true;
    };
    Landing LandingOf(const std::vector<Renamed>& renamed, const TTextEnginePackedBatch& batch) const;
    // The list position of each renamed entry once the list has taken the
    // batch (negative for one it did not take), stayed entries staying.
    std::vector<int> NewPositions(const Landing& landing, const TTextEnginePackedBatch& batch,
                                  size_t stayed) const;
    // The renamed slots put at their new list positions among the slots that
    // stayed, which keep their order; a renamed entry the list did not take
    // leaves the maps.
    void PlaceRenamed(const std::vector<Renamed>& renamed, const std::vector<int>& positions,
                      std::vector<uint32_t> stayed);
    // Puts the groups that the slots joined back in list order.
    void Reorder(const std::vector<uint32_t>& joined);
    void Fill(const Slot& slot, TCvnArtistSongsListDetail& entry);
    void InsertInOrder(Group& group, uint32_t slot);
    Group::const_iterator FindInGroup(const Group& group, const std::string& key) const;
    std::vector<uint32_t> InListOrder(std::vector<uint32_t> slots) const;
    std::vector<std::string> KeysOf(const Group* group) const;
    std::vector<int> PositionsOf(const Group* group) const;
    const Group* GroupOf(const std::unordered_map<int32_t, Group>& map, int32_t id) const;

    TTextEngine* FList = nullptr;
    bool FBuilt = false;
    // Slots never move, so groups can name them by number; freed ones are reused.
    std::deque<Slot> FSlots;
    std::vector<uint32_t> FFreeSlots;
    // The slot of each list position, in step with the list.
    std::vector<uint32_t> FSlotAt;
    std::shared_ptr<TStringPool> FTexts = std::make_shared<TStringPool>();
    // Artist and album groups are kept in key order; a file's few entries are
    // put in order when asked for.
    std::unordered_map<int32_t, Group> FByArtist;
    std::unordered_map<int32_t, Group> FByAlbum;
    TIdSlotTable FByFile;
    // Reused for reading entries, so a read builds no record.
    TCvnArtistSongsListDetail FScratch;
    // The packed key head read last and its number in the pool: a list's
    // entries come in runs of one artist and album.
    std::string FLastPackedHead;
    uint32_t FLastHead = 0;
    // Dates parsed while building, by their number in the pool; dropped once built.
    std::unordered_map<uint32_t, QDateTime> FDateOfText;
};
