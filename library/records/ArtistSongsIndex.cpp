/*
 * Keeps a decoded copy of a key-sorted song list, so that entries can be found by artist, album or
 * file without parsing their texts again. The first call that needs it turns each readable list
 * entry into a slot; FSlotAt maps list positions to slot numbers, and the artist and album groups
 * hold slot numbers in key order. Texts are held as references into the string pool shared with
 * the list. Edits go through here and change the list and these tables together, because a list
 * edited elsewhere would leave FSlotAt pointing at the wrong entries. A rename rewrites the packed
 * entries in one batch and keeps their slot numbers.
 */
#include "library/records/ArtistSongsIndex.h"

#include "core/CvnUtils.h"
#include "core/TextEngineTokens.h"
#include "library/records/RecordText.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace {

// Between the parts of a list key.
constexpr std::string_view KeyJoint = "||||";
// A list position whose slot is still to be given.
constexpr uint32_t Unplaced = UINT32_MAX - 1;

} // namespace

// Goes back to the unbuilt state; the slots are made by the next call that needs them. The pool
// has to be the list's own, since packed entries are decoded against it. Without a list an empty
// pool stands in, so FTexts is never null.
void TArtistSongsIndex::Attach(TTextEngine* list) {
    FList = list;
    FBuilt = false;
    FSlots.clear();
    FFreeSlots.clear();
    FSlotAt.clear();
    FTexts = list ? list->Pool() : std::make_shared<TStringPool>();
    FByArtist.clear();
    FByAlbum.clear();
    FByFile.Clear();
    // The cached head goes with a reference into the former pool, so equal bytes from the new list
    // must not match it.
    FLastPackedHead.clear();
}

// An entry whose packed form leaves a doubt is read from its plain text, as every entry once was.
void TArtistSongsIndex::Build() {
    // Runs once per attached list. Without a list nothing is built and the maps stay empty, so
    // queries find nothing.
    if (FBuilt || !FList)
        return;
    FBuilt = true;
    std::string key;
    std::string value;
    Slot slot;
    FSlotAt.reserve(static_cast<size_t>(FList->GetCount()));
    FByFile.Reserve(static_cast<size_t>(FList->GetCount()));
    for (int i = 0; i < FList->GetCount(); ++i) {
        // The same slot variable serves all entries. A successful packed read sets each of its
        // fields and the fallback replaces it whole, so nothing is carried over from the entry
        // before or from a failed packed read.
        bool readable = PackedSlotAt(i, slot);
        if (!readable && FList->GetKeyValue(i, key, value) && FScratch.FromText(value)) {
            slot = SlotOf(key, FScratch);
            readable = true;
        }
        // An unreadable entry still gets an element, NoSlot, because FSlotAt must have one per
        // list position. Appending to the groups is enough here: the walk follows the list, so
        // each slot's key comes after those already placed.
        FSlotAt.push_back(readable ? Index(slot, Placement::AtEnd) : NoSlot);
    }
    // The parsed dates are of use only while the whole list is being read; this gives their memory
    // back.
    FDateOfText = {};
}

// False does not mean the entry is unreadable, only that Build has to try its plain text.
bool TArtistSongsIndex::PackedSlotAt(int index, Slot& slot) {
    std::string_view key;
    std::string_view value;
    return FList->GetPacked(index, key, value) && ReadPackedKey(key, slot) && ReadPackedValue(value, slot);
}

// A key that ends in "||||" and a plain number: its head, held once per run.
bool TArtistSongsIndex::ReadPackedKey(std::string_view packed, Slot& slot) {
    const text_tokens::LastToken tail = text_tokens::ReadLastToken(packed);
    if (tail.Before != text_tokens::Joint::ListKey || tail.Last.HeldAs != text_tokens::Form::Decimal)
        return false;
    const std::string_view head = packed.substr(0, tail.Start);
    // An empty FLastPackedHead means that nothing is cached yet, so it must not count as a match
    // for an empty head.
    if (FLastPackedHead.empty() || head != FLastPackedHead) {
        std::string text;
        text_tokens::Unpack(head, *FTexts, text);
        // The head as cut still ends in the joint: "a||||b||||" loses its last four bytes and is
        // interned as "a||||b", the form KeyOf expects.
        text.resize(text.size() - KeyJoint.size());
        FLastHead = FTexts->Intern(text);
        FLastPackedHead.assign(head);
    }
    slot.KeyHead = FLastHead;
    slot.KeyTail = static_cast<int32_t>(tail.Last.Number);
    return true;
}

// The fields in the order TCvnArtistSongsListDetail::ToText writes them.
bool TArtistSongsIndex::ReadPackedValue(std::string_view packed, Slot& slot) {
    text_tokens::TPackedFields fields(packed, *FTexts);
    bool read = true;
    // A field that fails gives 0 and clears read, but the walk goes on; the single test at the end
    // refuses the record.
    const auto number = [&](int32_t& value) {
        const auto held = fields.Next() ? fields.HeldNumber() : std::nullopt;
        read = read && held.has_value();
        value = held.value_or(0);
    };
    // A text the pool already holds is taken over by its reference; one spelled out in the packed
    // bytes is interned first.
    const auto text = [&](uint32_t& ref) {
        fields.Next();
        const auto pooled = fields.PooledText();
        ref = pooled ? *pooled : FTexts->Intern(fields.Text());
    };
    int32_t type = 0;
    number(slot.SongId);
    text(slot.SongName);
    number(type);
    number(slot.SongLength);
    number(slot.FileId);
    number(slot.ResSongId);
    number(slot.ArtistId);
    text(slot.ArtistName);
    number(slot.ResArtistId);
    number(slot.AlbumId);
    text(slot.AlbumName);
    number(slot.CoverId);
    // After an earlier failure the date is neither stepped to nor parsed. The fields read after it
    // are then out of place, which does not matter because the slot is refused below.
    read = read && fields.Next() && ReadPackedDate(fields, slot.ReleaseDate);
    text(slot.Genres);
    number(slot.ResAlbumId);
    // The type is checked as a number before the cast, so a slot never gets an enum value beyond
    // mafNone.
    if (!read || type < 0 || type > static_cast<int32_t>(TCvnSongType::mafNone))
        return false;
    slot.SongType = static_cast<TCvnSongType>(type);
    return true;
}

// Songs that share a date text have it parsed once: the result is kept under the text's pool
// reference. A date that is not pooled has no such reference and is parsed each time.
bool TArtistSongsIndex::ReadPackedDate(text_tokens::TPackedFields& fields, QDateTime& date) {
    const auto pooled = fields.PooledText();
    if (!pooled)
        return ParseStoredDateTime(fields.Text(), date);
    // One lookup both finds a known date and makes the place for a new one, which is then parsed
    // straight into it.
    const auto [parsed, added] = FDateOfText.try_emplace(*pooled);
    if (added && !ParseStoredDateTime(fields.Text(), parsed->second)) {
        // The failed text is taken out again. Left in, the next entry with the same text would
        // find it and accept an empty date.
        FDateOfText.erase(parsed);
        return false;
    }
    date = parsed->second;
    return true;
}

std::string TArtistSongsIndex::KeyOf(uint32_t slot) const {
    return KeyOf(FSlots[slot]);
}

// Undoes SetKey: head "a||||b" with tail 42 gives "a||||b||||42". With NoTail the head is the
// whole key. The text is built anew at each call, so comparing slots by key costs far more than
// comparing numbers.
std::string TArtistSongsIndex::KeyOf(const Slot& slot) const {
    std::string key(FTexts->View(slot.KeyHead));
    if (slot.KeyTail != NoTail)
        key.append(KeyJoint).append(std::to_string(slot.KeyTail));
    return key;
}

// The list is in key order, which for these keys is plain byte order.
bool TArtistSongsIndex::KeyBefore(uint32_t slot, const std::string& key) const {
    // Tails compare as text too: "10" comes before "9". Comparing KeyTail as a number would break
    // the order that the groups share with the list.
    return KeyOf(slot) < key;
}

bool TArtistSongsIndex::Holds(uint32_t slot, const std::string& key) const {
    return KeyOf(slot) == key;
}

// Binary search for the first slot whose key is not before key, or the end. It relies on the group
// being in key order, and each step builds one key text.
TArtistSongsIndex::Group::const_iterator TArtistSongsIndex::FindInGroup(const Group& group,
                                                                        const std::string& key) const {
    return std::lower_bound(group.begin(), group.end(), key,
                            [this](uint32_t slot, const std::string& k) { return KeyBefore(slot, k); });
}

// The slot's entry must already be stored in FSlots, as its key is read from there.
void TArtistSongsIndex::InsertInOrder(Group& group, uint32_t slot) {
    group.insert(FindInGroup(group, KeyOf(slot)), slot);
}

// Splits a key at its last joint into a pooled head and a number, so the songs of one album share
// a single head text.
void TArtistSongsIndex::SetKey(Slot& slot, std::string_view key) {
    const size_t joint = key.rfind(KeyJoint);
    const std::string tail(joint == std::string::npos ? std::string_view()
                                                      : key.substr(joint + KeyJoint.size()));
    int32_t songId = 0;
    // Only a tail that std::to_string gives back unchanged is split off, so KeyOf restores the key
    // byte for byte. "7" is split; "007", a negative number or a key without a joint stays whole
    // in the head.
    const bool plainTail = ParseIdField(tail, songId) && songId >= 0 && std::to_string(songId) == tail;
    slot.KeyHead = FTexts->Intern(plainTail ? key.substr(0, joint) : key);
    slot.KeyTail = plainTail ? songId : NoTail;
}

TArtistSongsIndex::Slot TArtistSongsIndex::SlotOf(const std::string& key,
                                                  const TCvnArtistSongsListDetail& entry) {
    // The values go in by position, so they must follow the order of Slot's members; two swapped
    // int32_t values would compile without a word. The first two are placeholders that SetKey
    // fills below.
    Slot slot{0,
              NoTail,
              entry.SongId(),
              entry.FileId(),
              entry.ArtistId(),
              entry.AlbumId(),
              entry.SongLength(),
              entry.CoverId(),
              entry.ResSongId(),
              entry.ResArtistId(),
              entry.ResAlbumId(),
              entry.SongType(),
              FTexts->Intern(entry.SongName()),
              FTexts->Intern(entry.ArtistName()),
              FTexts->Intern(entry.AlbumName()),
              FTexts->Intern(entry.Genres()),
              entry.ReleaseDate()};
    SetKey(slot, key);
    return slot;
}

// Stores the entry in a slot, a freed one if there is one, and enters the slot in the artist,
// album and file tables. FSlotAt is left to the caller, who knows the list position.
uint32_t TArtistSongsIndex::Index(const Slot& entry, Placement placement) {
    uint32_t slot = 0;
    if (FFreeSlots.empty()) {
        slot = static_cast<uint32_t>(FSlots.size());
        FSlots.emplace_back();
    } else {
        slot = FFreeSlots.back();
        FFreeSlots.pop_back();
    }
    // Must come before the loop: InsertInOrder reads the slot's key from FSlots.
    FSlots[slot] = entry;
    for (Group* group : {&FByArtist[entry.ArtistId], &FByAlbum[entry.AlbumId]}) {
        // AtEnd is right only when the slot's key follows all those in the group, as while Build
        // walks the list.
        if (placement == Placement::AtEnd)
            group->push_back(slot);
        else
            InsertInOrder(*group, slot);
    }
    FByFile.Add(entry.FileId, slot);
    return slot;
}

// Takes many slots out at once, sweeping each group they touch a single time instead of once per
// slot. NoSlot entries are passed over. FSlotAt is not changed; the caller has to drop or replace
// the numbers there.
void TArtistSongsIndex::UnindexMany(const std::vector<uint32_t>& taken) {
    std::vector<uint32_t> gone;
    std::unordered_set<int32_t> artists;
    std::unordered_set<int32_t> albums;
    for (uint32_t slot : taken) {
        if (slot == NoSlot)
            continue;
        gone.push_back(slot);
        // The ids are gathered now, while the slots still hold their entries; ForgetFileAndFree
        // blanks them at the end.
        artists.insert(FSlots[slot].ArtistId);
        albums.insert(FSlots[slot].AlbumId);
    }
    // Sorted for the binary search that drop makes for each member of a group.
    std::sort(gone.begin(), gone.end());
    const auto drop = [&gone](std::unordered_map<int32_t, Group>& map,
                              const std::unordered_set<int32_t>& ids) {
        for (int32_t id : ids) {
            const auto group = map.find(id);
            if (group == map.end())
                continue;
            std::erase_if(group->second, [&gone](uint32_t slot) {
                return std::binary_search(gone.begin(), gone.end(), slot);
            });
            // An emptied group is removed, so GroupOf answers nullptr for an id that has lost its
            // last entry.
            if (group->second.empty())
                map.erase(group);
        }
    };
    drop(FByAlbum, albums);
    drop(FByArtist, artists);
    for (uint32_t slot : gone)
        ForgetFileAndFree(slot);
}

void TArtistSongsIndex::ForgetFileAndFree(uint32_t slot) {
    // Needs the slot's FileId, so it comes before the slot is blanked.
    FByFile.Remove(FSlots[slot].FileId, slot);
    FSlots[slot] = Slot{};
    // Freed slots stay in FSlots, and KeyOfSong walks over them; this id marks them as holding no
    // entry.
    FSlots[slot].SongId = FreeSongId;
    FFreeSlots.push_back(slot);
}

bool TArtistSongsIndex::Put(const std::string& key, const TCvnArtistSongsListDetail& entry) {
    Build();
    if (!FList)
        return false;
    // Asked before the list is changed: afterwards the key is found whether it was new or not.
    const int held = FList->Find(key);
    // When the list refuses the entry, the index has not been touched and still matches it.
    if (!FList->Put(key, entry.ToText()))
        return false;
    if (held >= 0) {
        // The old entry is taken out and the new one indexed afresh, since its artist, album or
        // file id may differ. The key is the same, so the list position stays and only the slot
        // number there is replaced.
        UnindexMany({FSlotAt[static_cast<size_t>(held)]});
        FSlotAt[static_cast<size_t>(held)] = Index(SlotOf(key, entry), Placement::InKeyOrder);
        return true;
    }
    // A new key moves later entries up by one, so FSlotAt gets its element at the very position
    // where the list put the key.
    const auto position = static_cast<size_t>(FList->Find(key));
    FSlotAt.insert(FSlotAt.begin() + static_cast<std::ptrdiff_t>(position),
                   Index(SlotOf(key, entry), Placement::InKeyOrder));
    return true;
}

// Build comes first, so that FSlotAt matches the list before the entry goes from both at the same
// position. An unknown key changes nothing.
void TArtistSongsIndex::Remove(const std::string& key) {
    Build();
    if (!FList)
        return;
    const int index = FList->Find(key);
    if (index < 0)
        return;
    UnindexMany({FSlotAt[static_cast<size_t>(index)]});
    FSlotAt.erase(FSlotAt.begin() + index);
    FList->Delete(index);
}

// Gives the entries at these list positions a new artist or album name, both in the name field and
// in the key. The new slots, the packed entries and the landing places are all worked out while
// the list is unchanged, because they read it by old position. Only then are entries deleted and
// put back, and last the slot tables are brought in line.
void TArtistSongsIndex::Rename(const std::vector<int>& positions, RenamedName renamed,
                               const std::string& name, const KeyHeadOf& keyHeadOf) {
    Build();
    if (!FList || positions.empty())
        return;
    const std::vector<Renamed> renamedSlots = RenamedSlots(positions, renamed, name, keyHeadOf);
    const TTextEnginePackedBatch batch = RenamedEntries(renamedSlots, renamed, name);
    const Landing landing = LandingOf(renamedSlots, batch);
    const std::vector<int>& doomed = landing.Doomed;
    // Entries that held a new key leave the maps; the renamed ones stay in
    // them under the same slots, their groups and files unchanged.
    std::vector<uint32_t> holders;
    // The slots at untouched positions, in list order, NoSlot included. With positions 1 and 3 of
    // five renamed and a new key already held at 4, the doomed are 1, 3 and 4, stayed takes the
    // slots of 0 and 2, and holders takes the slot of 4.
    std::vector<uint32_t> stayed;
    stayed.reserve(FSlotAt.size());
    auto next = doomed.begin();
    // Moves along with position, so the renamed entries must come in ascending old position; one
    // out of order would be taken for a holder and freed.
    auto own = renamedSlots.begin();
    for (size_t position = 0; position < FSlotAt.size(); ++position) {
        if (next == doomed.end() || static_cast<size_t>(*next) != position) {
            stayed.push_back(FSlotAt[position]);
            continue;
        }
        ++next;
        if (own != renamedSlots.end() && static_cast<size_t>(own->OldPosition) == position)
            ++own;
        else
            holders.push_back(FSlotAt[position]);
    }
    UnindexMany(holders);
    // Doomed positions count in the list as it was, so they are deleted before the batch shifts
    // anything.
    FList->DeleteMany(doomed);
    FList->PutMany(batch);
    // Not earlier: RenamedEntries checks the stored fields against the old slots.
    for (const Renamed& entry : renamedSlots)
        FSlots[entry.Number] = entry.After;
    const std::vector<int> positionsNow = NewPositions(landing, batch, stayed.size());
    PlaceRenamed(renamedSlots, positionsNow, std::move(stayed));
}

// Works out what each slot will hold after the rename without changing FSlots. Entries that could
// not be read are left out and so keep their old name and key.
std::vector<TArtistSongsIndex::Renamed> TArtistSongsIndex::RenamedSlots(const std::vector<int>& positions,
                                                                        RenamedName renamed,
                                                                        const std::string& name,
                                                                        const KeyHeadOf& keyHeadOf) {
    const uint32_t nameRef = FTexts->Intern(name);
    std::vector<Renamed> taken;
    taken.reserve(positions.size());
    // An artist's or album's songs come in runs of one album: its key head is made once.
    std::pair<uint32_t, uint32_t> headNames{NoSlot, NoSlot};
    std::string head;
    for (const int position : positions) {
        const uint32_t slot = FSlotAt[static_cast<size_t>(position)];
        if (slot == NoSlot)
            continue;
        Slot after = FSlots[slot];
        (renamed == RenamedName::Artist ? after.ArtistName : after.AlbumName) = nameRef;
        // Compares pool references, not texts. The starting pair of NoSlot makes the first entry
        // build its head.
        if (headNames != std::pair{after.ArtistName, after.AlbumName}) {
            headNames = {after.ArtistName, after.AlbumName};
            head = keyHeadOf(FTexts->View(after.ArtistName), FTexts->View(after.AlbumName));
        }
        // The new key always has the form head, joint, song id, whatever the old key looked like.
        // Two entries with one head and one song id therefore get the same key; PlaceRenamed
        // settles which stays.
        SetKey(after, head + std::string(KeyJoint) + std::to_string(after.SongId));
        taken.push_back({slot, after, position});
    }
    return taken;
}

// Whether packed fields hold the very texts RecordWriter writes, most at the
// cost of comparing two numbers.
class TArtistSongsIndex::WrittenCheck {
public:
    explicit WrittenCheck(const TStringPool& texts) : FTexts(texts) {}

    // The quick answer needs a field that is one token in the form used for ids. Otherwise the
    // value is written out and the texts compared, so another packed form of the same text still
    // passes.
    bool Id(text_tokens::TPackedFields& field, int32_t value) {
        const text_tokens::Token& first = field.First();
        if (field.Whole() && first.HeldAs == text_tokens::Form::IdKey && first.Value() == value)
            return true;
        return Writes(field, [value](RecordWriter& writer) { writer.Id(value); });
    }
    bool Number(text_tokens::TPackedFields& field, int32_t value) {
        const text_tokens::Token& first = field.First();
        if (field.Whole() && first.HeldAs == text_tokens::Form::Decimal && first.Value() == value)
            return true;
        return Writes(field, [value](RecordWriter& writer) { writer.Number(value); });
    }
    bool Text(text_tokens::TPackedFields& field, uint32_t text) {
        // Equal references settle it at once; a text that is not pooled is compared letter by
        // letter.
        return field.PooledText() == text || field.Text() == FTexts.View(text);
    }
    // An album's songs share their date: the one checked last is answered again.
    bool Date(text_tokens::TPackedFields& field, const QDateTime& date) {
        const std::optional<uint32_t> pooled = field.PooledText();
        // The test of pooled matters: two dates without a reference would compare equal here
        // although their texts may differ.
        if (pooled && pooled == FLastDateText && date == FLastDate)
            return FLastDateSame;
        const bool same =
            Writes(field, [&date](RecordWriter& writer) { writer.DateTime(StoredReleaseDate(date)); });
        FLastDateText = pooled;
        FLastDate = date;
        FLastDateSame = same;
        return same;
    }

private:
    // Writes a value the way a record would and compares the result with the field's text.
    // FWritten is kept between calls to reuse its memory.
    template <typename Write> bool Writes(text_tokens::TPackedFields& field, Write write) {
        FWritten.clear();
        RecordWriter writer(FWritten);
        write(writer);
        return field.Text() == FWritten;
    }

    const TStringPool& FTexts;
    std::string FWritten;
    std::optional<uint32_t> FLastDateText;
    QDateTime FLastDate;
    bool FLastDateSame = false;
};

TTextEnginePackedBatch TArtistSongsIndex::RenamedEntries(const std::vector<Renamed>& renamed,
                                                         RenamedName field, const std::string& name) {
    // The fields of TCvnArtistSongsListDetail::ToText that hold the names.
    constexpr size_t ArtistNameField = 7;
    // Fields count from zero, with SongId as 0 and ArtistId as 6, so the artist's name is 7 and
    // the album's 10. Both numbers must follow any change in the order of the fields.
    constexpr size_t AlbumNameField = 10;
    const size_t wanted = field == RenamedName::Artist ? ArtistNameField : AlbumNameField;
    // The name as a field packs alike wherever it stands: packed with the
    // separator after it, less the empty end that follows the separator.
    std::string packedName;
    text_tokens::Pack(name + std::string(FieldSeparator), *FTexts, packedName);
    packedName.pop_back();
    // Only an estimate for the reservation: 1000 bytes in 3 entries give 333 + 1 = 334 each. The
    // max keeps an empty list from dividing by zero.
    const auto meanEntryBytes = static_cast<size_t>(FList->DataSize() / std::max(FList->GetCount(), 1) + 1);
    TTextEnginePackedBatch batch;
    batch.Reserve(renamed.size(), renamed.size() * meanEntryBytes);
    text_tokens::TPacker keys(*FTexts);
    std::string packedKey;
    std::string packedValue;
    WrittenCheck written(*FTexts);
    for (const Renamed& entry : renamed) {
        std::string_view storedKey;
        std::string_view stored;
        FList->GetPacked(entry.OldPosition, storedKey, stored);
        packedValue.clear();
        // When the stored record is just what its slot would write, only the name is exchanged and
        // the other bytes are copied as packed. Any difference leads to a record rebuilt from the
        // slot, so both ways end in the same text.
        if (const auto range = WrittenField(stored, FSlots[entry.Number], wanted, written)) {
            // With the name at byte 20 and 5 bytes long, bytes 0 to 19 are kept, the new name
            // follows, and the copy goes on at byte 25.
            packedValue.append(stored.substr(0, range->first))
                .append(packedName)
                .append(stored.substr(range->first + range->second));
        } else {
            Fill(entry.After, FScratch);
            text_tokens::Pack(FScratch.ToText(), *FTexts, packedValue);
        }
        const std::string key = KeyOf(entry.After);
        packedKey.clear();
        keys.Pack(key, packedKey);
        batch.Add(key, packedKey, packedValue, text_tokens::UnpackedSize(packedValue, *FTexts));
    }
    return batch;
}

// Walks a packed record beside its slot and gives the offset and length of the wanted field, or
// nothing when any field differs from what would be written. The slot must be the one from before
// the rename.
std::optional<std::pair<size_t, size_t>> TArtistSongsIndex::WrittenField(std::string_view packed,
                                                                         const Slot& slot, size_t wanted,
                                                                         WrittenCheck& written) const {
    text_tokens::TPackedFields field(packed, *FTexts);
    size_t index = 0;
    std::pair<size_t, size_t> range;
    const auto next = [&] {
        if (!field.Next())
            return false;
        // index is the number of the field just reached. The range is noted in passing, but the
        // walk goes on, as later fields can still rule the record out.
        if (index++ == wanted)
            range = {static_cast<size_t>(field.Packed().data() - packed.data()), field.Packed().size()};
        return true;
    };
    const auto id = [&](int32_t value) { return next() && written.Id(field, value); };
    const auto number = [&](int32_t value) { return next() && written.Number(field, value); };
    const auto text = [&](uint32_t value) { return next() && written.Text(field, value); };
    // The checks stand in the order of the record's fields, each stepping on by one, so they
    // cannot be rearranged. The last one refuses a record with more fields than these fifteen.
    const bool same = id(slot.SongId) && text(slot.SongName) && number(static_cast<int32_t>(slot.SongType)) &&
                      number(slot.SongLength) && id(slot.FileId) && id(slot.ResSongId) && id(slot.ArtistId) &&
                      text(slot.ArtistName) && id(slot.ResArtistId) && id(slot.AlbumId) &&
                      text(slot.AlbumName) && id(slot.CoverId) && next() &&
                      written.Date(field, slot.ReleaseDate) && text(slot.Genres) && id(slot.ResAlbumId) &&
                      !field.Next();
    return same ? std::optional(range) : std::nullopt;
}

// One walk beside the list: the new keys of a renamed artist or album come
// in key order and land in one stretch of the list, so each is compared with
// the entry where the last one landed, mostly once. An entry holding a new
// key goes as well: the renamed entry replaces it.
TArtistSongsIndex::Landing TArtistSongsIndex::LandingOf(const std::vector<Renamed>& renamed,
                                                        const TTextEnginePackedBatch& batch) const {
    Landing landing;
    landing.At.reserve(batch.Count());
    const auto count = static_cast<size_t>(FList->GetCount());
    size_t at = 0;
    std::string held;
    const auto readHeld = [&] {
        if (at < count)
            FList->GetKey(static_cast<int>(at), held);
    };
    for (size_t entry = 0; entry < batch.Count(); ++entry) {
        const std::string_view key = batch.Key(entry);
        landing.Doomed.push_back(renamed[entry].OldPosition);
        // A first key, or one that does not follow the key before it, is looked up afresh, since
        // the walk only goes forward. Any such key but the first also clears Ascending, which
        // makes NewPositions look the positions up.
        if (entry == 0 || key <= batch.Key(entry - 1)) {
            landing.Ascending = landing.Ascending && entry == 0;
            const int found = FList->Find(key);
            at = found >= 0 ? static_cast<size_t>(found) : TTextEngine::NextFrom(found);
            readHeld();
        }
        // In a list of a, c, e the new key b lands at 1, on c. For d the walk moves from c to e
        // and lands at 2.
        while (at < count && std::string_view(held) < key) {
            ++at;
            readHeld();
        }
        landing.At.push_back(at);
        if (at < count && held == key)
            landing.Doomed.push_back(static_cast<int>(at));
    }
    std::sort(landing.Doomed.begin(), landing.Doomed.end());
    // A position can be entered twice, once as a renamed entry and once as the holder of a new
    // key, for instance when a key does not change. Rename and NewPositions walk this list in
    // order and need each position once.
    landing.Doomed.erase(std::unique(landing.Doomed.begin(), landing.Doomed.end()), landing.Doomed.end());
    return landing;
}

// A renamed entry's new position is where it landed less the doomed entries
// before it, plus the renamed entries before it; that holds only while the
// new keys ascend and the list took every one, else each is looked up.
std::vector<int> TArtistSongsIndex::NewPositions(const Landing& landing, const TTextEnginePackedBatch& batch,
                                                 size_t stayed) const {
    std::vector<int> positions;
    positions.reserve(batch.Count());
    // The count shows whether the list took the whole batch: after the deletions it held just the
    // stayed entries.
    if (landing.Ascending && static_cast<size_t>(FList->GetCount()) == stayed + batch.Count()) {
        auto doomedBefore = landing.Doomed.begin();
        for (size_t entry = 0; entry < batch.Count(); ++entry) {
            const auto landed = static_cast<int>(landing.At[entry]);
            while (doomedBefore != landing.Doomed.end() && *doomedBefore < landed)
                ++doomedBefore;
            // In a, c, e, g let a become d and c become f. They land at 2 and 3 with positions 0
            // and 1 doomed, giving 2 - 2 + 0 = 0 and 3 - 2 + 1 = 2, as in the new list d, e, f, g.
            positions.push_back(landed - static_cast<int>(doomedBefore - landing.Doomed.begin()) +
                                static_cast<int>(entry));
        }
        return positions;
    }
    size_t from = 0;
    for (size_t entry = 0; entry < batch.Count(); ++entry) {
        positions.push_back(FList->FindFrom(batch.Key(entry), from));
        from = TTextEngine::NextFrom(positions.back());
    }
    return positions;
}

void TArtistSongsIndex::PlaceRenamed(const std::vector<Renamed>& renamed, const std::vector<int>& positions,
                                     std::vector<uint32_t> stayed) {
    // Unplaced is used rather than NoSlot because a stayed position may rightly hold NoSlot.
    std::vector<uint32_t> slotAt(static_cast<size_t>(FList->GetCount()), Unplaced);
    std::vector<uint32_t> placed;
    std::vector<uint32_t> dropped;
    // Backwards: of entries given one key the list kept the last one.
    for (size_t at = renamed.size(); at-- > 0;) {
        const int position = positions[at];
        // Either the list does not hold this key, or a later entry with the same key already has
        // the position. Such a slot has no place in the list and is freed below.
        if (position < 0 || slotAt[static_cast<size_t>(position)] != Unplaced) {
            dropped.push_back(renamed[at].Number);
            continue;
        }
        slotAt[static_cast<size_t>(position)] = renamed[at].Number;
        placed.push_back(renamed[at].Number);
    }
    auto next = stayed.begin();
    // Stayed entries kept their order among themselves, so they fill the gaps in turn: with slots
    // 7 and 9 at positions 0 and 2, stayed slots 3 and 5 give 7, 3, 9, 5.
    for (uint32_t& slot : slotAt) {
        if (slot == Unplaced && next != stayed.end())
            slot = *next++;
    }
    FSlotAt = std::move(slotAt);
    // Before Reorder, so that the groups it sorts no longer contain slots without a list position.
    UnindexMany(dropped);
    Reorder(placed);
}

// Puts the groups of the renamed slots back in key order; the other groups still are. FSlotAt must
// already be final, as the order is taken from it.
void TArtistSongsIndex::Reorder(const std::vector<uint32_t>& joined) {
    if (joined.empty())
        return;
    std::vector<size_t> positionOf(FSlots.size());
    for (size_t position = 0; position < FSlotAt.size(); ++position) {
        if (FSlotAt[position] != NoSlot)
            positionOf[FSlotAt[position]] = position;
    }
    // A set, so that a group shared by many renamed songs is sorted once. Pointers to an
    // unordered_map's values stay valid while others are inserted.
    std::unordered_set<Group*> groups;
    for (uint32_t slot : joined) {
        groups.insert(&FByArtist[FSlots[slot].ArtistId]);
        groups.insert(&FByAlbum[FSlots[slot].AlbumId]);
    }
    for (Group* group : groups) {
        // List position stands for key order here, which spares building two key texts for each
        // comparison.
        std::sort(group->begin(), group->end(),
                  [&positionOf](uint32_t a, uint32_t b) { return positionOf[a] < positionOf[b]; });
    }
}

// Sets all fifteen record fields, so a reused entry such as FScratch keeps nothing of its former
// content. The key is not part of an entry.
void TArtistSongsIndex::Fill(const Slot& slot, TCvnArtistSongsListDetail& entry) {
    entry.SetSongId(slot.SongId);
    entry.SetSongName(std::string(FTexts->View(slot.SongName)));
    entry.SetSongType(slot.SongType);
    entry.SetSongLength(slot.SongLength);
    entry.SetFileId(slot.FileId);
    entry.SetResSongId(slot.ResSongId);
    entry.SetArtistId(slot.ArtistId);
    entry.SetArtistName(std::string(FTexts->View(slot.ArtistName)));
    entry.SetResArtistId(slot.ResArtistId);
    entry.SetAlbumId(slot.AlbumId);
    entry.SetAlbumName(std::string(FTexts->View(slot.AlbumName)));
    entry.SetCoverId(slot.CoverId);
    entry.SetReleaseDate(slot.ReleaseDate);
    entry.SetGenres(std::string(FTexts->View(slot.Genres)));
    entry.SetResAlbumId(slot.ResAlbumId);
}

// False, with entry left as it was, for a position outside the list or one whose entry could not
// be read.
bool TArtistSongsIndex::ReadAt(int index, TCvnArtistSongsListDetail& entry) {
    Build();
    if (index < 0 || static_cast<size_t>(index) >= FSlotAt.size() ||
        FSlotAt[static_cast<size_t>(index)] == NoSlot)
        return false;
    Fill(FSlots[FSlotAt[static_cast<size_t>(index)]], entry);
    return true;
}

// A key that is not in the list gives a negative position, which ReadAt refuses.
bool TArtistSongsIndex::Read(const std::string& key, TCvnArtistSongsListDetail& entry) {
    return FList && ReadAt(FList->Find(key), entry);
}

// Looks up with find because operator[] would leave an empty group behind for each unknown id. The
// pointer holds only until an edit removes the group.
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
            keys.push_back(KeyOf(slot));
    }
    return keys;
}

// One walk of the positions finds a group's entries, however many.
std::vector<int> TArtistSongsIndex::PositionsOf(const Group* group) const {
    std::vector<int> positions;
    if (!group)
        return positions;
    // One flag per slot makes each membership test a single look. The positions come out
    // ascending, the order Rename relies on.
    std::vector<bool> member(FSlots.size());
    for (uint32_t slot : *group)
        member[slot] = true;
    for (size_t position = 0; position < FSlotAt.size(); ++position) {
        if (FSlotAt[position] != NoSlot && member[FSlotAt[position]])
            positions.push_back(static_cast<int>(position));
    }
    return positions;
}

// The positions are good only until the next edit, which may shift them.
std::vector<int> TArtistSongsIndex::PositionsOfArtist(int32_t artistId) {
    Build();
    return PositionsOf(GroupOf(FByArtist, artistId));
}

std::vector<int> TArtistSongsIndex::PositionsOfAlbum(int32_t albumId) {
    Build();
    return PositionsOf(GroupOf(FByAlbum, albumId));
}

std::vector<std::string> TArtistSongsIndex::KeysOfArtist(int32_t artistId) {
    Build();
    return KeysOf(GroupOf(FByArtist, artistId));
}

std::vector<std::string> TArtistSongsIndex::KeysOfAlbum(int32_t albumId) {
    Build();
    return KeysOf(GroupOf(FByAlbum, albumId));
}

// Slots in the order of their keys, which is the list's order.
std::vector<uint32_t> TArtistSongsIndex::InListOrder(std::vector<uint32_t> picked) const {
    // Builds two key texts per comparison, so it is meant for the few slots of one song or file,
    // not for the whole list.
    std::sort(picked.begin(), picked.end(), [this](uint32_t a, uint32_t b) { return KeyOf(a) < KeyOf(b); });
    return picked;
}

// No table leads from a song id to its slots, so all slots are walked. A song can stand under
// several keys: last picks the greatest of them, otherwise the smallest is given. Empty when there
// is none.
std::string TArtistSongsIndex::KeyOfSong(int32_t songId, bool last) {
    Build();
    std::vector<uint32_t> holders;
    for (uint32_t slot = 0; slot < FSlots.size(); ++slot) {
        if (FSlots[slot].SongId == songId && !IsFree(slot))
            holders.push_back(slot);
    }
    if (holders.empty())
        return {};
    holders = InListOrder(std::move(holders));
    return KeyOf(last ? holders.back() : holders.front());
}

// Appends to songIds without clearing it, in key order. A song that has two entries with this file
// is added twice.
void TArtistSongsIndex::SongIdsOfFile(int32_t fileId, std::vector<int32_t>& songIds) {
    Build();
    std::vector<uint32_t> picked;
    FByFile.SlotsOf(fileId, picked);
    for (uint32_t slot : InListOrder(std::move(picked)))
        songIds.push_back(FSlots[slot].SongId);
}

void TArtistSongsIndex::AlbumIdsOfArtist(int32_t artistId, std::vector<int32_t>& albumIds) {
    Build();
    const Group* group = GroupOf(FByArtist, artistId);
    if (!group)
        return;
    int32_t lastAdded = 0;
    for (uint32_t slot : *group) {
        const int32_t albumId = FSlots[slot].AlbumId;
        // Only neighbours are folded: album ids 5, 5, 8, 5 append 5, 8, 5. Key order normally
        // brings an album's songs together.
        if (albumId != lastAdded) {
            albumIds.push_back(albumId);
            lastAdded = albumId;
        }
    }
}

void TArtistSongsIndex::SongIdsOfAlbum(int32_t artistId, int32_t albumId, std::vector<int32_t>& songIds) {
    Build();
    const Group* group = GroupOf(FByAlbum, albumId);
    if (!group)
        return;
    for (uint32_t slot : *group) {
        // An album's group can hold songs of several artists, so those of the others are passed
        // over. The ids come in key order, where song 10 stands before song 9 under the same head.
        if (FSlots[slot].ArtistId == artistId)
            songIds.push_back(FSlots[slot].SongId);
    }
}
