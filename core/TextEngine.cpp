#include "core/TextEngine.h"

#include "core/TextEngineFormat.h"
#include "core/TextEngineTokens.h"
#include "platform/AtomicFile.h"
#include "platform/ByteStream.h"
#include "platform/TextParsing.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <span>
#include <tuple>

namespace format = text_engine_format;

namespace {

// Room kept free for the next edit, and the steps in which the areas grow.
constexpr size_t MinFreeDataBytes = 1026;
constexpr size_t DataGrowStep = 32767;
constexpr size_t MinFreeEntries = 2;
constexpr size_t EntryGrowStep = 256;

// Grows capacity until it leaves minFree beyond used: a small area doubles
// (a store of a few entries keeps a few hundred bytes, not a whole step),
// then grows by step, and by half of itself once that is more, so that
// filling a large store does not copy it over and over.
size_t GrownCapacity(size_t capacity, size_t used, size_t minFree, size_t step) {
    while (capacity - used < minFree)
        capacity += std::max({std::min(step, capacity), minFree, capacity / 2});
    return capacity;
}

int NotFoundAt(size_t position) {
    return position == 0 ? TTextEngine::NotFoundAtStart : -static_cast<int>(position);
}

// Stores live on several threads, one thread at a time each; the count is shared by all.
uint64_t NextRevision() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Up to eight bytes of a key as one number whose order is theirs, with
// zeros for bytes past count and a..z folded to A..Z when fold is set: keys
// compare eight bytes at a step, folded or not.
uint64_t OrderedWord(const char* bytes, size_t count, bool fold) {
    uint64_t word = 0;
    if (count == sizeof word)
        std::memcpy(&word, bytes, sizeof word);
    else if (count > 0)
        std::memcpy(&word, bytes, count);
    if (fold) {
        constexpr uint64_t Ones = 0x0101010101010101ULL;
        constexpr uint64_t Highs = Ones * 0x80;
        // The high bit of each byte of a..z: at least 'a' and not past 'z' in
        // its low seven bits, and below 0x80 itself.
        const uint64_t low7 = word & ~Highs;
        const uint64_t atLeastA = low7 + Ones * (0x80 - 'a');
        const uint64_t pastZ = low7 + Ones * (0x80 - 'z' - 1);
        const uint64_t lower = atLeastA & ~pastZ & ~word & Highs;
        word -= lower >> 2;
    }
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    return word;
}

// The value of a key that is an id (eight digits), which a store holds as
// one number.
std::optional<uint32_t> IdKeyValue(std::string_view key) {
    if (key.size() != 8)
        return std::nullopt;
    uint32_t value = 0;
    for (const char c : key) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value;
}

// The order of an id key against a packed key that is an id key too, by
// their numbers: eight digits each, they order as their values do. None for
// a packed key of another form.
std::optional<int> CompareIdKeys(uint32_t id, std::string_view packed) {
    text_tokens::Token token;
    size_t at = 0;
    if (!text_tokens::ReadToken(packed, at, token) || token.HeldAs != text_tokens::Form::IdKey ||
        token.After != text_tokens::Joint::EndOfText || at != packed.size())
        return std::nullopt;
    return id == token.Number ? 0 : (id < token.Number ? -1 : 1);
}

} // namespace

// Fills a bucket index from the buckets of entries that come in key order,
// one entry at a time: each bucket starts at its first entry, or where the
// next bucket with entries starts.
class TTextEngine::BucketStarts {
public:
    explicit BucketStarts(std::span<int32_t> starts) : FStarts(starts) {}
    void Add(size_t bucket, size_t index) {
        while (FNext <= bucket)
            FStarts[FNext++] = static_cast<int32_t>(index);
    }
    void Finish(size_t count) {
        while (FNext < FStarts.size())
            FStarts[FNext++] = static_cast<int32_t>(count);
    }

private:
    std::span<int32_t> FStarts;
    size_t FNext = 0;
};

const TTextEngine::BucketTable& TTextEngine::BucketTableOf(KeyCase keyCase) {
    const auto make = [](bool fold) {
        BucketTable table{};
        for (size_t byte = 0; byte < BucketCount; ++byte) {
            const char c = static_cast<char>(byte);
            table[byte] = static_cast<uint8_t>(fold ? platform::UpperAscii(c) : c);
        }
        return table;
    };
    static const BucketTable folded = make(true);
    static const BucketTable exact = make(false);
    return keyCase == KeyCase::FoldAsciiLetters ? folded : exact;
}

TTextEngine::TTextEngine(KeyCase keyCase, std::shared_ptr<TStringPool> pool)
    : FKeyCase(keyCase), FBucketTable(BucketTableOf(keyCase)), FMagic(format::Magic),
      FPool(pool ? std::move(pool) : std::make_shared<TStringPool>()) {
    FRevision = NextRevision();
}

TTextEngine::~TTextEngine() = default;

template <typename BucketOfEntry> void TTextEngine::FillFastIndex(BucketOfEntry bucketOfEntry) {
    BucketStarts starts(FFastIndex);
    for (size_t index = 0; index < FEntries.size(); ++index)
        starts.Add(bucketOfEntry(index), index);
    FastIndexFilled(starts);
}

// Every load and every reordering comes through here: what the store shows may have changed.
void TTextEngine::FastIndexFilled(BucketStarts& starts) {
    starts.Finish(FEntries.size());
    FRevision = NextRevision();
}

// --- lifecycle -------------------------------------------------------------

void TTextEngine::StartEmpty(const std::string& fileName) {
    FFileName = fileName;
    FMagic = format::Magic;
    FFastIndex = {};
    // The first edit makes room: a store that stays empty allocates nothing.
    FEntries = {};
    FData = {};
    FDataSize = 0;
    FOrderBroken = false;
    FRevision = NextRevision();
}

void TTextEngine::New(const std::string& fileName) {
    StartEmpty(fileName);
    FOpened = true;
    FModified = false;
}

void TTextEngine::Close() {
    FFastIndex = {};
    FEntries = {};
    FData = {};
    FDataSize = 0;
    FOrderBroken = false;
    FOpened = false;
    FRevision = NextRevision();
}

void TTextEngine::Reset() {
    Close();
    New(FFileName);
}

bool TTextEngine::IsScrambled() const {
    return FMagic <= 0;
}

void TTextEngine::SetScrambled(bool scrambled) {
    FMagic = scrambled ? -format::Magic : format::Magic;
}

bool TTextEngine::LoadFromFile(const std::string& fileName, [[maybe_unused]] int mode) {
    if (FOpened)
        return false;
    if (auto stream = platform::FileByteStream::Open(fileName))
        return LoadFromStream(*stream, fileName);
    if (!format::IsTextFileName(fileName))
        return false;
    // A text store that is not there yet reads as empty.
    New(fileName);
    return true;
}

bool TTextEngine::LoadFromStream(platform::ByteStream& stream, const std::string& fileName) {
    if (FOpened)
        return false;
    FFileName = fileName;
    if (format::IsTextFileName(fileName)) {
        LoadText(stream);
        return true;
    }
    return LoadBinary(stream);
}

// The lines are gathered, then sorted once (the last line of a repeated key
// wins, as a Put per line would have it): a Put per line would move the
// entries once per line, quadratic in a large file. Their bytes go into one
// buffer rather than two strings a line.
void TTextEngine::LoadText(platform::ByteStream& stream) {
    New(FFileName);
    TTextEngineBatch lines;
    format::ReadTextLines(stream, [&](std::string_view key, std::string_view value) {
        if (!CanStore(key, value.size()))
            return;
        lines.Bytes().append(key);
        lines.EndKey();
        lines.Bytes().append(value);
        lines.EndEntry();
    });
    PutAll(lines);
    FModified = false;
}

namespace {

// The entries of a vector of pairs as PutAll reads them.
class PairEntries {
public:
    explicit PairEntries(const std::vector<std::pair<std::string, std::string>>& pairs) : FPairs(pairs) {}
    size_t Count() const { return FPairs.size(); }
    std::string_view Key(size_t index) const { return FPairs[index].first; }
    std::string_view Value(size_t index) const { return FPairs[index].second; }

private:
    const std::vector<std::pair<std::string, std::string>>& FPairs;
};

} // namespace

bool TTextEngine::PutMany(const std::vector<std::pair<std::string, std::string>>& entries) {
    return PutAll(PairEntries(entries));
}

bool TTextEngine::PutMany(const TTextEngineBatch& entries) {
    return PutAll(entries);
}

bool TTextEngine::PutMany(const TTextEngineLargeBatch& entries) {
    return PutAll(entries);
}

bool TTextEngine::PutMany(const TTextEnginePackedBatch& entries) {
    return PutAll(entries);
}

namespace {

template <typename Entries> size_t ValueSizeOf(const Entries& entries, size_t index) {
    return entries.Value(index).size();
}

size_t ValueSizeOf(const TTextEnginePackedBatch& entries, size_t index) {
    return entries.ValueSize(index);
}

} // namespace

template <typename Entries>
uint32_t TTextEngine::AppendEntry(const Entries& entries, size_t index, Packers& packers) {
    return AppendRecord(entries.Key(index), entries.Value(index), &packers);
}

uint32_t TTextEngine::AppendEntry(const TTextEnginePackedBatch& entries, size_t index, Packers& /*packers*/) {
    return AppendPackedRecord(entries.PackedKey(index), entries.PackedValue(index),
                              entries.Key(index).size() + entries.ValueSize(index));
}

// The entries are put in key order before they are packed, where comparing
// keys costs least; an empty store then takes them as they come. Entries
// that come in key order already, each key once (a load of ids in id
// order), are neither sorted nor checked for repeats.
template <typename Entries> bool TTextEngine::PutAll(const Entries& entries) {
    if (!FOpened)
        return false;
    if (FOrderBroken)
        Sort();
    const size_t count = entries.Count();
    bool inOrder = true;
    size_t plainBytes = 0;
    for (size_t at = 0; at < count; ++at) {
        plainBytes += entries.Key(at).size() + ValueSizeOf(entries, at);
        inOrder = inOrder && (at == 0 || CompareKeys(entries.Key(at - 1), entries.Key(at)) < 0);
    }
    MakeRoom(count, plainBytes);
    // Each entry's key is looked up once, not at every comparison, and most
    // comparisons are settled by the keys' first bytes alone.
    struct KeyedEntry {
        uint64_t Prefix;
        std::string_view Key;
        size_t Index;
    };
    std::vector<KeyedEntry> order;
    if (!inOrder) {
        order.reserve(count);
        for (size_t i = 0; i < count; ++i)
            order.push_back({KeyPrefix(entries.Key(i)), entries.Key(i), i});
        // Equal keys stay in the order given; the tie broken by position
        // spares the buffer a stable sort allocates.
        std::sort(order.begin(), order.end(), [&](const KeyedEntry& a, const KeyedEntry& b) {
            const int keyOrder = ComparePrefixedKeys(a.Prefix, a.Key, b.Prefix, b.Key);
            return keyOrder != 0 ? keyOrder < 0 : a.Index < b.Index;
        });
    }
    const auto entryAt = [&](size_t at) { return inOrder ? at : order[at].Index; };
    const bool wasEmpty = FEntries.empty();
    Packers packers{text_tokens::TPacker(*FPool), text_tokens::TPacker(*FPool)};
    BucketStarts starts(FFastIndex);
    std::vector<Insertion> insertions;
    // The keys come in key order: each is looked up from where the last one was.
    size_t from = 0;
    for (size_t at = 0; at < count; ++at) {
        const std::string_view key = entries.Key(entryAt(at));
        const bool repeated =
            !inOrder && at + 1 < count &&
            ComparePrefixedKeys(order[at].Prefix, key, order[at + 1].Prefix, order[at + 1].Key) == 0;
        if (repeated || !CanStore(key, ValueSizeOf(entries, entryAt(at))))
            continue;
        if (wasEmpty) {
            starts.Add(BucketOf(key), FEntries.size());
            FEntries.push_back(AppendEntry(entries, entryAt(at), packers));
            continue;
        }
        // A held key keeps its place; the others are looked up among the
        // entries as they were, which stay in order until the merge.
        const int found = FindFrom(key, from);
        from = NextFrom(found);
        const uint32_t record = AppendEntry(entries, entryAt(at), packers);
        if (found >= 0)
            FEntries[static_cast<size_t>(found)] = record;
        else
            insertions.push_back(
                {found == NotFoundAtStart ? 0 : static_cast<size_t>(-found), record, BucketOf(key)});
    }
    // An empty store takes the entries in order, its bucket index made from the plain keys at hand.
    if (wasEmpty)
        FastIndexFilled(starts);
    else
        MergeInsertions(insertions);
    FModified = FModified || count > 0;
    return true;
}

void TTextEngine::MergeInsertions(const std::vector<Insertion>& insertions) {
    std::vector<uint32_t> merged;
    merged.reserve(FEntries.size() + insertions.size());
    std::array<int32_t, BucketCount> addedToBucket{};
    size_t next = 0;
    for (const Insertion& insertion : insertions) {
        merged.insert(merged.end(), FEntries.begin() + static_cast<std::ptrdiff_t>(next),
                      FEntries.begin() + static_cast<std::ptrdiff_t>(insertion.Position));
        next = insertion.Position;
        merged.push_back(insertion.Record);
        ++addedToBucket[insertion.Bucket];
    }
    merged.insert(merged.end(), FEntries.begin() + static_cast<std::ptrdiff_t>(next), FEntries.end());
    FEntries = std::move(merged);
    // Each bucket starts later by the entries added to the buckets before it.
    int32_t addedBefore = 0;
    for (size_t bucket = 0; bucket <= BucketCount; ++bucket) {
        FFastIndex[bucket] += addedBefore;
        if (bucket < BucketCount)
            addedBefore += addedToBucket[bucket];
    }
    FRevision = NextRevision();
}

// The file is read through a window and packed entry by entry, each entry
// checked as it comes; a refused file leaves the store closed.
bool TTextEngine::LoadBinary(platform::ByteStream& stream) {
    auto reader = format::BinaryReader::Open(stream);
    if (!reader)
        return false;
    StartEmpty(FFileName);
    FMagic = reader->Magic();
    if (!PackEntries(*reader)) {
        Close();
        return false;
    }
    // The area was sized for the plain bytes, which packing mostly shrinks.
    platform::ReleaseUnusedTail(FData);
    FOrderBroken = false;
    FOpened = true;
    FModified = false;
    return true;
}

// Keys out of order, or twice, would make lookups miss and inserts go astray.
// The bucket index is rebuilt from the plain keys at hand (unpacking every
// key again would cost as much as the packing), so a file with two-byte
// buckets loads too.
bool TTextEngine::PackEntries(format::BinaryReader& reader) {
    MakeRoom(reader.Count(), reader.DataSize());
    BucketStarts starts(FFastIndex);
    Packers packers{text_tokens::TPacker(*FPool), text_tokens::TPacker(*FPool)};
    std::string previousKey;
    std::string_view key;
    std::string_view value;
    for (size_t i = 0; i < reader.Count(); ++i) {
        if (!reader.Read(i, key, value) || (i > 0 && CompareKeys(previousKey, key) >= 0))
            return false;
        const uint32_t record = AppendRecord(key, value, &packers);
        if (FEntryCheck) {
            const auto [packedKey, packedValue] = PackedAt(record);
            if (!FEntryCheck(LoadedEntry{key, value, packedKey, packedValue, *FPool}))
                return false;
        }
        starts.Add(BucketOf(key), FEntries.size());
        FEntries.push_back(record);
        previousKey.assign(key);
    }
    FastIndexFilled(starts);
    return true;
}

bool TTextEngine::Save() {
    return Save([this](std::string_view bytes) { return platform::WriteFileAtomically(FFileName, bytes); });
}

bool TTextEngine::Save(const std::function<bool(std::string&& bytes)>& write) {
    if (!FOpened)
        return false;
    if (!FModified)
        return true;
    auto bytes = SaveBytes();
    if (!bytes || !write(std::move(*bytes)))
        return false;
    FModified = false;
    return true;
}

std::optional<std::string> TTextEngine::SaveBytes() {
    if (!FOpened)
        return std::nullopt;
    // A file whose keys are out of order would be refused when loaded again.
    if (FOrderBroken)
        Sort();
    DropStaleBytes();
    return FileBytes();
}

// The file form of the entries. A binary file's data area is unpacked
// straight into the file, behind the room for its index: a copy of a large
// store's data costs as much as unpacking it. Counts the plain size of the
// live entries on the way.
std::optional<std::string> TTextEngine::FileBytes() {
    const bool text = format::IsTextFileName(FFileName);
    const size_t dataOffset = text ? 0 : format::BinaryDataOffset(FFastIndex.size(), FEntries.size());
    std::vector<TTextEngineEntry> entries;
    entries.reserve(FEntries.size());
    std::string file;
    file.reserve(dataOffset + FDataSize);
    file.resize(dataOffset);
    for (const uint32_t record : FEntries) {
        const size_t start = file.size();
        Unpack(record, false, file);
        const auto keyLength = static_cast<uint16_t>(file.size() - start);
        Unpack(record, true, file);
        const auto valueLength = static_cast<uint16_t>(file.size() - start - keyLength);
        entries.push_back({static_cast<int32_t>(start - dataOffset), keyLength, valueLength});
    }
    FDataSize = file.size() - dataOffset;
    if (text)
        return format::EncodeText(entries, file);
    return format::EncodeBinary(FMagic, FFastIndex, entries, std::move(file));
}

// Rewrites the data area with each entry's record once, in entry order, so
// that replaced and deleted entries neither fill the file nor stay in memory
// after a load or a save.
void TTextEngine::DropStaleBytes() {
    platform::LargeBytes data;
    // The room stays: the edit after a save would grow the area again,
    // copying it whole.
    data.reserve(FData.capacity());
    for (uint32_t& entry : FEntries) {
        size_t at = entry;
        const std::string_view all(FData);
        const size_t keyLength = text_tokens::ReadLength(all, at);
        const size_t valueLength = text_tokens::ReadLength(all, at);
        const size_t end = at + keyLength + valueLength;
        const auto offset = static_cast<uint32_t>(data.size());
        data.append(FData, entry, end - entry);
        entry = offset;
    }
    FData = std::move(data);
}

// --- reading ---------------------------------------------------------------

std::pair<std::string_view, std::string_view> TTextEngine::PackedAt(uint32_t offset) const {
    const std::string_view all(FData);
    size_t at = offset;
    const size_t keyLength = text_tokens::ReadLength(all, at);
    const size_t valueLength = text_tokens::ReadLength(all, at);
    return {all.substr(at, keyLength), all.substr(at + keyLength, valueLength)};
}

// Appends the key (or the value) of the record at offset to text.
void TTextEngine::Unpack(uint32_t offset, bool value, std::string& text) const {
    const auto [key, packedValue] = PackedAt(offset);
    text_tokens::Unpack(value ? packedValue : key, *FPool, text);
}

std::string_view TTextEngine::KeyAt(size_t index) const {
    FKeyBuffer.clear();
    Unpack(FEntries[index], false, FKeyBuffer);
    return FKeyBuffer;
}

std::string_view TTextEngine::OtherKeyAt(size_t index) const {
    FOtherKeyBuffer.clear();
    Unpack(FEntries[index], false, FOtherKeyBuffer);
    return FOtherKeyBuffer;
}

bool TTextEngine::InRange(int index) const {
    return index >= 0 && static_cast<size_t>(index) < FEntries.size();
}

int TTextEngine::GetCount() const {
    return static_cast<int>(FEntries.size());
}

// Unpacked straight into the caller's string: a walk of a whole store reads
// every entry this way, and a copy through a buffer of the store's would double it.
bool TTextEngine::GetKey(int index, std::string& key) const {
    key.clear();
    if (!InRange(index))
        return false;
    Unpack(FEntries[static_cast<size_t>(index)], false, key);
    return true;
}

bool TTextEngine::GetValue(int index, std::string& value) const {
    value.clear();
    if (!InRange(index))
        return false;
    Unpack(FEntries[static_cast<size_t>(index)], true, value);
    return true;
}

bool TTextEngine::GetKeyValue(int index, std::string& key, std::string& value) const {
    GetValue(index, value);
    return GetKey(index, key);
}

bool TTextEngine::GetPacked(int index, std::string_view& key, std::string_view& value) const {
    if (!InRange(index))
        return false;
    std::tie(key, value) = PackedAt(FEntries[static_cast<size_t>(index)]);
    return true;
}

std::string TTextEngine::GetValueString(int index) const {
    std::string value;
    GetValue(index, value);
    return value;
}

int TTextEngine::CompareKeys(std::string_view a, std::string_view b) const {
    const size_t common = std::min(a.size(), b.size());
    const bool fold = FKeyCase == KeyCase::FoldAsciiLetters;
    for (size_t at = 0; at < common; at += 8) {
        const size_t count = std::min<size_t>(8, common - at);
        const uint64_t left = OrderedWord(a.data() + at, count, fold);
        const uint64_t right = OrderedWord(b.data() + at, count, fold);
        if (left != right)
            return left < right ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// As CompareKeys(key, KeyAt(index)), read from the packed key piece by piece
// (each token's text, then its joint's), without unpacking it: a lookup
// compares a dozen keys or more and most differ early.
int TTextEngine::CompareWithKeyAt(std::string_view key, size_t index) const {
    const std::string_view packed = PackedAt(FEntries[index]).first;
    text_tokens::Token token;
    text_tokens::TokenDigits digits;
    size_t at = 0;
    size_t matched = 0;
    while (text_tokens::ReadToken(packed, at, token)) {
        for (const std::string_view piece :
             {text_tokens::TokenText(token, *FPool, digits), text_tokens::JointText(token.After)}) {
            const size_t common = std::min(piece.size(), key.size() - matched);
            const int order = CompareKeys({key.data() + matched, common}, {piece.data(), common});
            if (order != 0)
                return order;
            if (common < piece.size())
                return -1;
            matched += common;
        }
        if (token.After == text_tokens::Joint::EndOfText)
            break;
    }
    return matched < key.size() ? 1 : 0;
}

// Orders as the key's first eight bytes do: keys of unequal prefixes
// compare as their prefixes, and only keys of one prefix need CompareKeys.
uint64_t TTextEngine::KeyPrefix(std::string_view key) const {
    return OrderedWord(key.data(), std::min<size_t>(8, key.size()), FKeyCase == KeyCase::FoldAsciiLetters);
}

int TTextEngine::ComparePrefixedKeys(uint64_t prefixA, std::string_view a, uint64_t prefixB,
                                     std::string_view b) const {
    if (prefixA != prefixB)
        return prefixA < prefixB ? -1 : 1;
    return CompareKeys(a, b);
}

uint8_t TTextEngine::BucketOf(std::string_view key) const {
    return FBucketTable[static_cast<uint8_t>(key[0])];
}

int TTextEngine::CompareForFind(std::string_view key, std::optional<uint32_t> id, size_t index) const {
    const std::optional<int> idOrder =
        id ? CompareIdKeys(*id, PackedAt(FEntries[index]).first) : std::nullopt;
    return idOrder ? *idOrder : CompareWithKeyAt(key, index);
}

int TTextEngine::Find(std::string_view key) const {
    return FindFrom(key, 0);
}

int TTextEngine::FindFrom(std::string_view key, size_t from) const {
    if (key.empty())
        return NotFoundAtStart;
    const uint8_t bucket = BucketOf(key);
    // The bucket index never names an entry at or past the count.
    auto low = static_cast<size_t>(FFastIndex[bucket]);
    auto high = static_cast<size_t>(FFastIndex[bucket + 1]);
    // Records are looked up by id far more than by anything else.
    const std::optional<uint32_t> id = IdKeyValue(key);
    // Steps of doubling length from the first entry that may hold the key
    // find an end for the search; a key that does not sort after the entry
    // before from is searched for in its whole bucket.
    if (from > low && from <= high && CompareForFind(key, id, from - 1) > 0) {
        low = from;
        for (size_t step = 1; low < high; step *= 2) {
            const size_t probe = std::min(low + step - 1, high - 1);
            const int order = CompareForFind(key, id, probe);
            if (order == 0)
                return static_cast<int>(probe);
            if (order < 0) {
                high = probe;
                break;
            }
            low = probe + 1;
        }
    }
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int order = CompareForFind(key, id, middle);
        if (order == 0)
            return static_cast<int>(middle);
        if (order > 0)
            low = middle + 1;
        else
            high = middle;
    }
    return NotFoundAt(low);
}

size_t TTextEngine::NextFrom(int found) {
    if (found >= 0)
        return static_cast<size_t>(found) + 1;
    return found == NotFoundAtStart ? 0 : static_cast<size_t>(-found);
}

int TTextEngine::Find(std::string_view key, std::string& value) const {
    const int index = Find(key);
    GetValue(index, value);
    return index;
}

// --- editing ---------------------------------------------------------------

bool TTextEngine::CanStore(std::string_view key, size_t valueSize) const {
    const size_t maxData = std::numeric_limits<int32_t>::max();
    return FOpened && !key.empty() && key.size() <= MaxFieldLength && valueSize <= MaxFieldLength &&
           FDataSize + key.size() + valueSize <= maxData && FData.size() + key.size() + valueSize <= maxData;
}

// Packs key and value at the end of the data area; where the record starts.
uint32_t TTextEngine::AppendRecord(std::string_view key, std::string_view value, Packers* packers) {
    std::string& packedKey = FKeyBuffer;
    std::string& packedValue = FOtherKeyBuffer;
    packedKey.clear();
    packedValue.clear();
    if (packers) {
        packers->first.Pack(key, packedKey);
        packers->second.Pack(value, packedValue);
    } else {
        text_tokens::Pack(key, *FPool, packedKey);
        text_tokens::Pack(value, *FPool, packedValue);
    }
    return AppendPackedRecord(packedKey, packedValue, key.size() + value.size());
}

uint32_t TTextEngine::AppendPackedRecord(std::string_view packedKey, std::string_view packedValue,
                                         size_t plainBytes) {
    std::string lengths;
    text_tokens::AppendLength(lengths, packedKey.size());
    text_tokens::AppendLength(lengths, packedValue.size());
    const size_t needed = lengths.size() + packedKey.size() + packedValue.size();
    FData.reserve(
        GrownCapacity(FData.capacity(), FData.size(), std::max(MinFreeDataBytes, needed), DataGrowStep));
    FEntries.reserve(GrownCapacity(FEntries.capacity(), FEntries.size(), MinFreeEntries, EntryGrowStep));
    const auto offset = static_cast<uint32_t>(FData.size());
    FData.append(lengths).append(packedKey).append(packedValue);
    FDataSize += plainBytes;
    return offset;
}

// Packed entries take no more room than plain ones, give or take a byte;
// with the room an edit keeps free on top, no append of the entries grows
// the areas again.
void TTextEngine::MakeRoom(size_t count, size_t plainBytes) {
    FData.reserve(
        GrownCapacity(FData.capacity(), FData.size(), plainBytes + count + MinFreeDataBytes, DataGrowStep));
    FEntries.reserve(
        GrownCapacity(FEntries.capacity(), FEntries.size(), count + MinFreeEntries, EntryGrowStep));
}

void TTextEngine::StoreAt(size_t index, std::string_view key, std::string_view value) {
    FEntries[index] = AppendRecord(key, value);
    FModified = true;
    FRevision = NextRevision();
}

void TTextEngine::Insert(size_t position, std::string_view key, std::string_view value) {
    const uint32_t entry = AppendRecord(key, value);
    FEntries.insert(FEntries.begin() + static_cast<std::ptrdiff_t>(position), entry);
    for (size_t bucket = BucketOf(key) + 1; bucket <= BucketCount; ++bucket)
        ++FFastIndex[bucket];
    FModified = true;
    FRevision = NextRevision();
}

bool TTextEngine::Put(std::string_view key, std::string_view value) {
    if (!CanStore(key, value.size()))
        return false;
    const int found = Find(key);
    if (found >= 0)
        StoreAt(static_cast<size_t>(found), key, value);
    else
        Insert(found == NotFoundAtStart ? 0 : static_cast<size_t>(-found), key, value);
    return true;
}

bool TTextEngine::FitsBetweenNeighbours(size_t index, std::string_view key) const {
    const bool sameBucket = BucketOf(key) == BucketOf(KeyAt(index));
    const bool afterPrevious = index == 0 || CompareKeys(KeyAt(index - 1), key) < 0;
    const bool beforeNext = index + 1 == FEntries.size() || CompareKeys(key, OtherKeyAt(index + 1)) < 0;
    return sameBucket && afterPrevious && beforeNext;
}

bool TTextEngine::ReplaceAt(int index, std::string_view key, std::string_view value) {
    if (!CanStore(key, value.size()) || !InRange(index))
        return false;
    const int holder = Find(key);
    if (holder >= 0 && holder != index)
        return false;
    const auto position = static_cast<size_t>(index);
    if (!FitsBetweenNeighbours(position, key))
        FOrderBroken = true;
    StoreAt(position, key, value);
    return true;
}

bool TTextEngine::Delete(int index) {
    if (!FOpened || !InRange(index))
        return false;
    FEntries.erase(FEntries.begin() + index);
    // Every bucket that starts after the removed entry starts one earlier. This
    // holds even while ReplaceAt has left keys out of order, so the index stays
    // inside the entries.
    for (auto& start : FFastIndex) {
        if (start > index)
            --start;
    }
    FModified = true;
    FRevision = NextRevision();
    return true;
}

bool TTextEngine::DeleteMany(std::vector<int> indexes) {
    if (!FOpened)
        return false;
    std::erase_if(indexes, [this](int index) { return !InRange(index); });
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    if (indexes.empty())
        return true;
    size_t kept = 0;
    auto doomed = indexes.begin();
    for (size_t index = 0; index < FEntries.size(); ++index) {
        if (doomed != indexes.end() && static_cast<size_t>(*doomed) == index)
            ++doomed;
        else
            FEntries[kept++] = FEntries[index];
    }
    FEntries.resize(kept);
    // As Delete's rule, once for each deleted entry before a bucket's start.
    for (auto& start : FFastIndex)
        start -=
            static_cast<int32_t>(std::lower_bound(indexes.begin(), indexes.end(), start) - indexes.begin());
    FModified = true;
    FRevision = NextRevision();
    return true;
}

bool TTextEngine::DeleteKey(std::string_view key) {
    const int index = Find(key);
    return index >= 0 && Delete(index);
}

// Every edit but ReplaceAt keeps the entries in key order, each key once:
// only a store that ReplaceAt has put out of order has anything to sort.
bool TTextEngine::Sort() {
    if (!FOpened)
        return false;
    if (!FOrderBroken)
        return true;
    if (SortEntries())
        FModified = true;
    FOrderBroken = false;
    return true;
}

// Among equal keys the record written last lies furthest into the data area.
// Every key is unpacked once, into a buffer of this call's own: unpacking two
// keys for each comparison cost several times the sort itself.
bool TTextEngine::SortEntries() {
    // Offsets into keys fit 32 bits: the live keys are part of a data area below 2 GB.
    struct KeyedEntry {
        uint64_t Prefix;
        uint32_t Record;
        uint32_t KeyStart;
        uint32_t KeyLength;
    };
    std::string keys;
    std::vector<KeyedEntry> keyed;
    keyed.reserve(FEntries.size());
    for (const uint32_t record : FEntries) {
        const size_t start = keys.size();
        Unpack(record, false, keys);
        const std::string_view key = std::string_view(keys).substr(start);
        keyed.push_back(
            {KeyPrefix(key), record, static_cast<uint32_t>(start), static_cast<uint32_t>(key.size())});
    }
    const auto keyOf = [&keys](const KeyedEntry& entry) {
        return std::string_view(keys).substr(entry.KeyStart, entry.KeyLength);
    };
    const auto compare = [&](const KeyedEntry& a, const KeyedEntry& b) {
        return ComparePrefixedKeys(a.Prefix, keyOf(a), b.Prefix, keyOf(b));
    };
    std::sort(keyed.begin(), keyed.end(), [&](const KeyedEntry& a, const KeyedEntry& b) {
        const int order = compare(a, b);
        return order != 0 ? order < 0 : a.Record > b.Record;
    });
    const auto repeats =
        std::unique(keyed.begin(), keyed.end(),
                    [&](const KeyedEntry& a, const KeyedEntry& b) { return compare(a, b) == 0; });
    const bool dropped = repeats != keyed.end();
    keyed.erase(repeats, keyed.end());
    FEntries.resize(keyed.size());
    for (size_t index = 0; index < keyed.size(); ++index)
        FEntries[index] = keyed[index].Record;
    FillFastIndex([&](size_t index) { return BucketOf(keyOf(keyed[index])); });
    return dropped;
}
