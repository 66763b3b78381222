#pragma once

#include "core/StringPool.h"
#include "core/TextEngineTokens.h"
#include "platform/LargeArea.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class ByteStream;
}
namespace text_engine_format {
class BinaryReader;
}

// The first 28 bytes of a binary store file, all little-endian.
struct TTextEngineHeader {
    int32_t Magic = 0;
    int32_t FastIndexOffset = 0;
    int32_t FastIndexCount = 0;
    int32_t DetailIndexOffset = 0;
    int32_t Count = 0;
    int32_t DataOffset = 0;
    int32_t DataSize = 0;
};

// One entry of the entry index: the key's bytes start at DataOffset in the
// data area and the value's bytes follow them directly.
struct TTextEngineEntry {
    int32_t DataOffset = 0;
    uint16_t KeyLength = 0;
    uint16_t ValueLength = 0;
};

// Entries gathered for TTextEngine::PutMany in one area of bytes, written
// straight into it: a load of a whole table then makes no string per entry.
template <class TBytes> class TBasicTextEngineBatch {
public:
    // Where the entry being written goes: its key, EndKey, its value, EndEntry.
    TBytes& Bytes() { return FBytes; }
    void Reserve(size_t entries, size_t bytes) {
        FEntries.reserve(entries);
        FBytes.reserve(bytes);
    }
    void EndKey() { FKeyEnd = FBytes.size(); }
    void EndEntry() {
        FEntries.push_back({FEntryStart, FKeyEnd, FBytes.size()});
        FEntryStart = FBytes.size();
    }
    size_t Count() const { return FEntries.size(); }
    std::string_view Key(size_t index) const {
        const Entry& entry = FEntries[index];
        return std::string_view(FBytes).substr(entry.KeyStart, entry.KeyEnd - entry.KeyStart);
    }
    std::string_view Value(size_t index) const {
        const Entry& entry = FEntries[index];
        return std::string_view(FBytes).substr(entry.KeyEnd, entry.ValueEnd - entry.KeyEnd);
    }

private:
    struct Entry {
        size_t KeyStart = 0;
        size_t KeyEnd = 0;
        size_t ValueEnd = 0;
    };
    TBytes FBytes;
    std::vector<Entry> FEntries;
    size_t FEntryStart = 0;
    size_t FKeyEnd = 0;
};

using TTextEngineBatch = TBasicTextEngineBatch<std::string>;
// A batch of megabytes in a large area: an edit that moves thousands of
// entries at once fills fresh memory, whose every small page faults.
using TTextEngineLargeBatch = TBasicTextEngineBatch<platform::LargeBytes>;

// Entries gathered for TTextEngine::PutMany already in the packed form of the
// store they go to (TextEngineTokens.h, texts as numbers in its pool), each
// with the length of its value unpacked: an edit that changes one field of
// thousands of entries splices their packed values instead of unpacking and
// packing every one.
class TTextEnginePackedBatch {
public:
    void Reserve(size_t entries, size_t bytes) {
        FEntries.reserve(entries);
        FBytes.reserve(bytes);
    }
    void Add(std::string_view key, std::string_view packedKey, std::string_view packedValue,
             size_t plainValueSize) {
        const size_t start = FBytes.size();
        FBytes.append(key).append(packedKey).append(packedValue);
        FEntries.push_back({start, key.size(), packedKey.size(), packedValue.size(), plainValueSize});
    }
    size_t Count() const { return FEntries.size(); }
    std::string_view Key(size_t index) const { return Part(index, 0, FEntries[index].KeySize); }
    std::string_view PackedKey(size_t index) const {
        const Entry& entry = FEntries[index];
        return Part(index, entry.KeySize, entry.PackedKeySize);
    }
    std::string_view PackedValue(size_t index) const {
        const Entry& entry = FEntries[index];
        return Part(index, entry.KeySize + entry.PackedKeySize, entry.PackedValueSize);
    }
    size_t ValueSize(size_t index) const { return FEntries[index].PlainValueSize; }

private:
    struct Entry {
        size_t Start = 0;
        size_t KeySize = 0;
        size_t PackedKeySize = 0;
        size_t PackedValueSize = 0;
        size_t PlainValueSize = 0;
    };
    std::string_view Part(size_t index, size_t offset, size_t size) const {
        return std::string_view(FBytes).substr(FEntries[index].Start + offset, size);
    }
    platform::LargeBytes FBytes;
    std::vector<Entry> FEntries;
};

// A sorted map from byte-string keys to byte-string values, held in memory and
// saved whole as one binary file (or, for a ".txt" file, as key/value lines).
// Every library catalogue, cache, habit list and playlist lives in one.
//
// Keys compare as unsigned bytes with only a..z folded to A..Z, unless the store
// was created case-exact (stores keyed by paths or sort keys), where every byte
// compares as itself. The bucket index narrows each lookup to the keys sharing
// the first byte, so a lookup is a binary search inside one bucket.
//
// In memory each entry is held packed (see TextEngineTokens.h): ids and
// numbers as values, longer texts as numbers in a string pool that the
// stores of one library may share. Files are read and written in the plain
// form; a reader gets back the very bytes that were stored.
//
// Edits append to the data area: replaced and deleted entries leave their
// bytes behind until the next Save, which writes (and keeps) the live entries
// only; a load keeps no such bytes either. Texts in the pool stay until the
// pool goes.
//
// No lock: one thread at a time per store, and per shared pool.
class TTextEngine {
public:
    enum class KeyCase { FoldAsciiLetters, Exact };

    // Find's answer for an absent key that belongs before every entry.
    static constexpr int NotFoundAtStart = -2147483647;
    // Longest key or value one entry can hold (its length is stored in 16 bits).
    static constexpr size_t MaxFieldLength = 65535;

    // Holds its texts in pool, which other stores may share, or in a pool of its own.
    explicit TTextEngine(KeyCase keyCase = KeyCase::FoldAsciiLetters,
                         std::shared_ptr<TStringPool> pool = nullptr);
    // An entry as a binary load meets it: its key and value as the file
    // holds them, and the packed forms (TextEngineTokens.h) the store made of them.
    struct LoadedEntry {
        std::string_view Key;
        std::string_view Value;
        std::string_view PackedKey;
        std::string_view PackedValue;
        const TStringPool& Pool;
    };
    // Binary loads from now on refuse, as damaged, a file that holds an entry
    // that check rejects: a store of another kind copied in place of this one.
    // The texts of a refused file stay in the pool.
    using EntryCheck = std::function<bool(const LoadedEntry& entry)>;
    void SetEntryCheck(EntryCheck check) { FEntryCheck = std::move(check); }
    ~TTextEngine();
    TTextEngine(const TTextEngine&) = delete;
    TTextEngine& operator=(const TTextEngine&) = delete;

    // Starts an empty store under fileName; the file is neither read nor written.
    void New(const std::string& fileName);
    // Loads fileName: as text lines when its extension is ".txt", else as the
    // binary format. Every mode loads the whole file, since the store is always
    // held in memory. Refused while opened; a damaged file is refused and
    // leaves the store closed. A missing text file gives an empty store.
    bool LoadFromFile(const std::string& fileName, int mode = 5);
    // The same from bytes already at hand; fileName chooses text or binary and
    // becomes the store's file name.
    bool LoadFromStream(platform::ByteStream& stream, const std::string& fileName);
    // Writes the store to FileName when modified, replacing the old file only
    // once the new one is safely on disk. True when written or nothing needed
    // writing; false (old file and store unchanged) on failure, on a closed
    // store, and for a text store whose entries cannot be read back as lines.
    bool Save();
    // The same through write, which stores the file form elsewhere (it may
    // keep the bytes handed to it) and answers whether it did.
    bool Save(const std::function<bool(std::string&& bytes)>& write);
    // The file form that Save writes, whether modified or not; nothing is
    // written. Nullopt for a closed store and for a text store whose entries
    // cannot be read back as lines.
    std::optional<std::string> SaveBytes();
    // Releases the entries; does not save.
    void Close();
    // Close, then New under the same file name.
    void Reset();

    bool IsScrambled() const;
    // Takes effect on the next Save; New and every load replace it.
    void SetScrambled(bool scrambled);

    int GetCount() const;
    bool GetKey(int index, std::string& key) const;
    bool GetValue(int index, std::string& value) const;
    bool GetKeyValue(int index, std::string& key, std::string& value) const;
    std::string GetValueString(int index) const;
    // The packed key and value of the entry at index (see TextEngineTokens.h),
    // whose pooled texts are numbers in Pool(); valid until the next edit.
    bool GetPacked(int index, std::string_view& key, std::string_view& value) const;
    const std::shared_ptr<TStringPool>& Pool() const { return FPool; }

    // The index of key, or a negative number when it is absent: minus the
    // position where it belongs, NotFoundAtStart for position 0.
    int Find(std::string_view key) const;
    int Find(std::string_view key, std::string& value) const;
    // The same, the search starting at index from and widening, for keys
    // looked up in ascending order, each from where the last one was: a key
    // near the last costs a few comparisons instead of a search of its
    // whole bucket. A key that sorts before the entry at from - 1 is found
    // all the same, at the cost of a search of its bucket.
    int FindFrom(std::string_view key, size_t from) const;
    // Where the next key of an ascending run may be looked up from, after
    // one whose Find answered found.
    static size_t NextFrom(int found);

    // Inserts the key, or replaces the value and the stored spelling of the key.
    // False for an empty key, a key or value longer than MaxFieldLength, or a
    // closed store; nothing changes then.
    bool Put(std::string_view key, std::string_view value);
    // New key and value for the entry at index, which stays where it is: a key
    // that sorts elsewhere is found again only after Sort. Refused for a key
    // that another entry holds.
    bool ReplaceAt(int index, std::string_view key, std::string_view value);
    // Puts every entry at once, in any order: one sort instead of moving the
    // entries for each insert. Of entries with one key the last given wins.
    // False (nothing changed) on a closed store; entries that cannot be
    // stored are left out.
    bool PutMany(const std::vector<std::pair<std::string, std::string>>& entries);
    bool PutMany(const TTextEngineBatch& entries);
    bool PutMany(const TTextEngineLargeBatch& entries);
    // The packed entries must come from texts packed into Pool().
    bool PutMany(const TTextEnginePackedBatch& entries);
    bool Delete(int index);
    // Deletes the entries at indexes (any order; repeats and indexes out of
    // range are passed over) in one pass instead of moving the entries for
    // each. False on a closed store.
    bool DeleteMany(std::vector<int> indexes);
    bool DeleteKey(std::string_view key);
    // Puts the entries back in key order and rebuilds the bucket index. Should
    // ReplaceAt have left two entries with one key, the one written last stays.
    bool Sort();

    const std::string& FileName() const { return FFileName; }
    bool Opened() const { return FOpened; }
    bool Modified() const { return FModified; }
    // For an owner whose save of this store was written but then not put in
    // place: the next save writes it again.
    void MarkModified() { FModified = true; }
    // A number that every edit, load and close replaces with a higher one,
    // taken from one count over all stores: the highest revision of a group
    // of stores changes whenever any of them changes.
    uint64_t Revision() const { return FRevision; }
    KeyCase GetKeyCase() const { return FKeyCase; }
    // Bytes of keys and values in the data area, stale copies since the last
    // load or save included, counted as the file holds them.
    int DataSize() const { return static_cast<int>(FDataSize); }

private:
    static constexpr size_t BucketCount = 256;

    // Each reads a key or value into a buffer of the store's, good until the next call.
    std::string_view KeyAt(size_t index) const;
    std::string_view OtherKeyAt(size_t index) const;
    void Unpack(uint32_t offset, bool value, std::string& text) const;
    // The packed key and value of the record at offset.
    std::pair<std::string_view, std::string_view> PackedAt(uint32_t offset) const;
    int CompareKeys(std::string_view a, std::string_view b) const;
    int CompareWithKeyAt(std::string_view key, size_t index) const;
    // Find's comparison of key (whose id is given when it is an id key) with the entry at index.
    int CompareForFind(std::string_view key, std::optional<uint32_t> id, size_t index) const;
    uint64_t KeyPrefix(std::string_view key) const;
    // CompareKeys of keys whose KeyPrefix is given: unequal prefixes decide alone.
    int ComparePrefixedKeys(uint64_t prefixA, std::string_view a, uint64_t prefixB, std::string_view b) const;
    uint8_t BucketOf(std::string_view key) const;
    bool InRange(int index) const;
    bool CanStore(std::string_view key, size_t valueSize) const;
    bool FitsBetweenNeighbours(size_t index, std::string_view key) const;

    // Packs through packers (for the key and for the value) when given.
    using Packers = std::pair<text_tokens::TPacker, text_tokens::TPacker>;
    uint32_t AppendRecord(std::string_view key, std::string_view value, Packers* packers = nullptr);
    // The same for a key and value packed already, of plainBytes unpacked.
    uint32_t AppendPackedRecord(std::string_view packedKey, std::string_view packedValue, size_t plainBytes);
    template <typename Entries> uint32_t AppendEntry(const Entries& entries, size_t index, Packers& packers);
    uint32_t AppendEntry(const TTextEnginePackedBatch& entries, size_t index, Packers& packers);
    // Room in the areas for count more entries of plainBytes in all.
    void MakeRoom(size_t count, size_t plainBytes);
    void StoreAt(size_t index, std::string_view key, std::string_view value);
    void Insert(size_t position, std::string_view key, std::string_view value);
    // The bucket index from the bucket of each entry as bucketOfEntry(index) tells it.
    class BucketStarts;
    template <typename BucketOfEntry> void FillFastIndex(BucketOfEntry bucketOfEntry);
    void FastIndexFilled(BucketStarts& starts);
    // Key order, one entry per key (the one written last), the bucket index
    // rebuilt; true when repeated keys were dropped.
    bool SortEntries();
    // PutMany over entries that tell their Count(), Key(index) and Value(index).
    template <typename Entries> bool PutAll(const Entries& entries);
    // A new record and where it goes among the entries as they were before it.
    struct Insertion {
        size_t Position;
        uint32_t Record;
        uint8_t Bucket;
    };
    // Moves the entries apart once for all insertions, given in key order.
    void MergeInsertions(const std::vector<Insertion>& insertions);
    void DropStaleBytes();
    void StartEmpty(const std::string& fileName);
    bool LoadBinary(platform::ByteStream& stream);
    bool PackEntries(text_engine_format::BinaryReader& reader);
    void LoadText(platform::ByteStream& stream);
    std::optional<std::string> FileBytes();

    const KeyCase FKeyCase;
    using BucketTable = std::array<uint8_t, BucketCount>;
    // The table of keyCase, made once for all stores: a library makes
    // stores by the dozen, each of which built its own.
    static const BucketTable& BucketTableOf(KeyCase keyCase);

    // Maps a byte to its bucket: the byte itself, a..z folded in a folding store.
    const BucketTable& FBucketTable;
    int32_t FMagic;
    std::string FFileName;
    // Entry b: index of the first entry whose bucket is b or later; the last
    // one is the entry count.
    std::array<int32_t, BucketCount + 1> FFastIndex{};
    // Where each entry's record starts in FData, in key order.
    std::vector<uint32_t> FEntries;
    // Records: the packed key's and value's lengths, then both packed forms.
    platform::LargeBytes FData;
    std::shared_ptr<TStringPool> FPool;
    EntryCheck FEntryCheck;
    // The plain size of the data area, as DataSize tells it.
    size_t FDataSize = 0;
    mutable std::string FKeyBuffer;
    mutable std::string FOtherKeyBuffer;
    bool FOpened = false;
    bool FModified = false;
    uint64_t FRevision = 0;
    // Set when ReplaceAt put a key out of order; Sort clears it.
    bool FOrderBroken = false;
};
