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
    FLastPackedHead.clear();
}

// An entry whose packed form leaves a doubt is read from its plain text, as every entry once was.
void TArtistSongsIndex::Build() {
    if (FBuilt || !FList)
        return;
    FBuilt = true;
    std::string key;
    std::string value;
    Slot slot;
    FSlotAt.reserve(static_cast<size_t>(FList->GetCount()));
    FByFile.Reserve(static_cast<size_t>(FList->GetCount()));
    for (int i = 0; i < FList->GetCount(); ++i) {
        bool readable = PackedSlotAt(i, slot);
        if (!readable && FList->GetKeyValue(i, key, value) && FScratch.FromText(value)) {
            slot = SlotOf(key, FScratch);
            readable = true;
        }
        FSlotAt.push_back(readable ? Index(slot, Placement::AtEnd) : NoSlot);
    }
    FDateOfText = {};
}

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
    if (FLastPackedHead.empty() || head != FLastPackedHead) {
        std::string text;
        text_tokens::Unpack(head, *FTexts, text);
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
    const auto number = [&](int32_t& value) {
        const auto held = fields.Next() ? fields.HeldNumber() : std::nullopt;
        read = read && held.has_value();
        value = held.value_or(0);
    };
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
    read = read && fields.Next() && ReadPackedDate(fields, slot.ReleaseDate);
    text(slot.Genres);
    number(slot.ResAlbumId);
    if (!read || type < 0 || type > static_cast<int32_t>(TCvnSongType::mafNone))
        return false;
    slot.SongType = static_cast<TCvnSongType>(type);
    return true;
}

bool TArtistSongsIndex::ReadPackedDate(text_tokens::TPackedFields& fields, QDateTime& date) {
    const auto pooled = fields.PooledText();
    if (!pooled)
        return ParseStoredDateTime(fields.Text(), date);
    const auto [parsed, added] = FDateOfText.try_emplace(*pooled);
    if (added && !ParseStoredDateTime(fields.Text(), parsed->second)) {
        FDateOfText.erase(parsed);
        return false;
    }
    date = parsed->second;
    return true;
}

std::string TArtistSongsIndex::KeyOf(uint32_t slot) const {
    std::string key(FTexts->View(FSlots[slot].KeyHead));
    if (FSlots[slot].KeyTail != NoTail)
        key.append(KeyJoint).append(std::to_string(FSlots[slot].KeyTail));
    return key;
}

// The list is in key order, which for these keys is plain byte order.
bool TArtistSongsIndex::KeyBefore(uint32_t slot, const std::string& key) const {
    return KeyOf(slot) < key;
}

bool TArtistSongsIndex::Holds(uint32_t slot, const std::string& key) const {
    return KeyOf(slot) == key;
}

TArtistSongsIndex::Group::const_iterator TArtistSongsIndex::FindInGroup(const Group& group,
                                                                        const std::string& key) const {
    return std::lower_bound(group.begin(), group.end(), key,
                            [this](uint32_t slot, const std::string& k) { return KeyBefore(slot, k); });
}

void TArtistSongsIndex::InsertInOrder(Group& group, uint32_t slot) {
    group.insert(FindInGroup(group, KeyOf(slot)), slot);
}

TArtistSongsIndex::Slot TArtistSongsIndex::SlotOf(const std::string& key,
                                                  const TCvnArtistSongsListDetail& entry) {
    const size_t joint = key.rfind(KeyJoint);
    const std::string tail = joint == std::string::npos ? std::string() : key.substr(joint + KeyJoint.size());
    int32_t songId = 0;
    const bool plainTail = ParseIdField(tail, songId) && songId >= 0 && std::to_string(songId) == tail;
    return Slot{FTexts->Intern(plainTail ? std::string_view(key).substr(0, joint) : key),
                plainTail ? songId : NoTail,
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
}

uint32_t TArtistSongsIndex::Index(const Slot& entry, Placement placement) {
    uint32_t slot = 0;
    if (FFreeSlots.empty()) {
        slot = static_cast<uint32_t>(FSlots.size());
        FSlots.emplace_back();
    } else {
        slot = FFreeSlots.back();
        FFreeSlots.pop_back();
    }
    FSlots[slot] = entry;
    for (Group* group : {&FByArtist[entry.ArtistId], &FByAlbum[entry.AlbumId]}) {
        if (placement == Placement::AtEnd)
            group->push_back(slot);
        else
            InsertInOrder(*group, slot);
    }
    FByFile.Add(entry.FileId, slot);
    return slot;
}

void TArtistSongsIndex::UnindexMany(const std::vector<uint32_t>& taken) {
    std::vector<uint32_t> gone;
    std::unordered_set<int32_t> artists;
    std::unordered_set<int32_t> albums;
    for (uint32_t slot : taken) {
        if (slot == NoSlot)
            continue;
        gone.push_back(slot);
        artists.insert(FSlots[slot].ArtistId);
        albums.insert(FSlots[slot].AlbumId);
    }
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
    FByFile.Remove(FSlots[slot].FileId, slot);
    FSlots[slot] = Slot{};
    FSlots[slot].SongId = FreeSongId;
    FFreeSlots.push_back(slot);
}

bool TArtistSongsIndex::Put(const std::string& key, const TCvnArtistSongsListDetail& entry) {
    Build();
    if (!FList)
        return false;
    const int held = FList->Find(key);
    if (!FList->Put(key, entry.ToText()))
        return false;
    if (held >= 0) {
        UnindexMany({FSlotAt[static_cast<size_t>(held)]});
        FSlotAt[static_cast<size_t>(held)] = Index(SlotOf(key, entry), Placement::InKeyOrder);
        return true;
    }
    const auto position = static_cast<size_t>(FList->Find(key));
    FSlotAt.insert(FSlotAt.begin() + static_cast<std::ptrdiff_t>(position),
                   Index(SlotOf(key, entry), Placement::InKeyOrder));
    return true;
}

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

void TArtistSongsIndex::RekeyMany(const Moves& moves) {
    Build();
    if (!FList || moves.empty())
        return;
    const std::vector<int> doomed = DoomedBy(moves);
    std::vector<uint32_t> doomedSlots;
    std::vector<uint32_t> stayed;
    stayed.reserve(FSlotAt.size());
    auto next = doomed.begin();
    for (size_t position = 0; position < FSlotAt.size(); ++position) {
        if (next != doomed.end() && static_cast<size_t>(*next) == position) {
            doomedSlots.push_back(FSlotAt[position]);
            ++next;
        } else {
            stayed.push_back(FSlotAt[position]);
        }
    }
    const auto meanEntryBytes = static_cast<size_t>(FList->DataSize() / std::max(FList->GetCount(), 1) + 1);
    UnindexMany(doomedSlots);
    FList->DeleteMany(doomed);
    TTextEngineLargeBatch batch;
    // Room for the entries at once, at the list's mean size: growing a
    // large area step by step copies it over and over.
    batch.Reserve(moves.size(), moves.size() * meanEntryBytes);
    for (const Move& move : moves) {
        batch.Bytes().append(move.NewKey);
        batch.EndKey();
        batch.Bytes().append(move.Entry.ToText());
        batch.EndEntry();
    }
    FList->PutMany(batch);
    PlaceMoved(moves, std::move(stayed));
}

// An entry holding a new key goes as well: the moved entry replaces it.
std::vector<int> TArtistSongsIndex::DoomedBy(const Moves& moves) const {
    std::vector<int> positions;
    // A renamed artist's or album's keys keep their order: each is looked
    // up from where the last one was.
    size_t from = 0;
    for (const Move& move : moves) {
        positions.push_back(move.OldPosition);
        const int holder = FList->FindFrom(move.NewKey, from);
        if (holder >= 0)
            positions.push_back(holder);
        from = TTextEngine::NextFrom(holder);
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

void TArtistSongsIndex::PlaceMoved(const Moves& moves, std::vector<uint32_t> stayed) {
    std::vector<uint32_t> slotAt(static_cast<size_t>(FList->GetCount()), Unplaced);
    std::vector<int> positions;
    positions.reserve(moves.size());
    size_t from = 0;
    for (const Move& move : moves) {
        positions.push_back(FList->FindFrom(move.NewKey, from));
        from = TTextEngine::NextFrom(positions.back());
    }
    std::vector<uint32_t> added;
    // Backwards: of moves to one key the list kept the last one given.
    for (size_t at = moves.size(); at-- > 0;) {
        const Move& move = moves[at];
        const int position = positions[at];
        if (position < 0 || slotAt[static_cast<size_t>(position)] != Unplaced)
            continue;
        const uint32_t slot = Index(SlotOf(move.NewKey, move.Entry), Placement::AtEnd);
        slotAt[static_cast<size_t>(position)] = slot;
        added.push_back(slot);
    }
    auto next = stayed.begin();
    for (uint32_t& slot : slotAt) {
        if (slot == Unplaced && next != stayed.end())
            slot = *next++;
    }
    FSlotAt = std::move(slotAt);
    Reorder(added);
}

void TArtistSongsIndex::Reorder(const std::vector<uint32_t>& joined) {
    if (joined.empty())
        return;
    std::vector<size_t> positionOf(FSlots.size());
    for (size_t position = 0; position < FSlotAt.size(); ++position) {
        if (FSlotAt[position] != NoSlot)
            positionOf[FSlotAt[position]] = position;
    }
    std::unordered_set<Group*> groups;
    for (uint32_t slot : joined) {
        groups.insert(&FByArtist[FSlots[slot].ArtistId]);
        groups.insert(&FByAlbum[FSlots[slot].AlbumId]);
    }
    for (Group* group : groups) {
        std::sort(group->begin(), group->end(),
                  [&positionOf](uint32_t a, uint32_t b) { return positionOf[a] < positionOf[b]; });
    }
}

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

bool TArtistSongsIndex::ReadAt(int index, TCvnArtistSongsListDetail& entry) {
    Build();
    if (index < 0 || static_cast<size_t>(index) >= FSlotAt.size() ||
        FSlotAt[static_cast<size_t>(index)] == NoSlot)
        return false;
    Fill(FSlots[FSlotAt[static_cast<size_t>(index)]], entry);
    return true;
}

bool TArtistSongsIndex::Read(const std::string& key, TCvnArtistSongsListDetail& entry) {
    return FList && ReadAt(FList->Find(key), entry);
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
            keys.push_back(KeyOf(slot));
    }
    return keys;
}

// One walk of the positions finds a group's entries, however many.
std::vector<int> TArtistSongsIndex::PositionsOf(const Group* group) const {
    std::vector<int> positions;
    if (!group)
        return positions;
    std::vector<bool> member(FSlots.size());
    for (uint32_t slot : *group)
        member[slot] = true;
    for (size_t position = 0; position < FSlotAt.size(); ++position) {
        if (FSlotAt[position] != NoSlot && member[FSlotAt[position]])
            positions.push_back(static_cast<int>(position));
    }
    return positions;
}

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
    std::sort(picked.begin(), picked.end(), [this](uint32_t a, uint32_t b) { return KeyOf(a) < KeyOf(b); });
    return picked;
}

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
        if (FSlots[slot].ArtistId == artistId)
            songIds.push_back(FSlots[slot].SongId);
    }
}
