#include "core/TextEngine.h"

#include "core/TextEngineFormat.h"
#include "platform/AtomicFile.h"
#include "platform/ByteStream.h"
#include "platform/TextParsing.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace format = text_engine_format;

namespace {

// Room kept free for the next edit, and the steps in which the areas grow.
constexpr size_t MinFreeDataBytes = 1026;
constexpr size_t DataGrowStep = 32767;
constexpr size_t MinFreeEntries = 2;
constexpr size_t EntryGrowStep = 256;

// Grows capacity by at least step (and by half of itself once that is more,
// so that filling a large store does not copy it over and over) until it
// leaves minFree beyond used.
size_t GrownCapacity(size_t capacity, size_t used, size_t minFree, size_t step) {
    while (capacity - used < minFree)
        capacity += std::max(step, capacity / 2);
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

} // namespace

TTextEngine::TTextEngine(KeyCase keyCase) : FKeyCase(keyCase), FMagic(format::Magic) {
    const bool fold = keyCase == KeyCase::FoldAsciiLetters;
    for (size_t byte = 0; byte < BucketCount; ++byte) {
        const char c = static_cast<char>(byte);
        FBucketTable[byte] = static_cast<uint8_t>(fold ? platform::UpperAscii(c) : c);
    }
    FRevision = NextRevision();
}

TTextEngine::~TTextEngine() = default;

// --- lifecycle -------------------------------------------------------------

void TTextEngine::StartEmpty(const std::string& fileName) {
    FFileName = fileName;
    FMagic = format::Magic;
    FFastIndex.fill(0);
    FEntries = {};
    FEntries.reserve(EntryGrowStep);
    FData = {};
    FData.reserve(DataGrowStep);
    FOrderBroken = false;
    FRevision = NextRevision();
}

void TTextEngine::New(const std::string& fileName) {
    StartEmpty(fileName);
    FOpened = true;
    FModified = false;
}

void TTextEngine::Close() {
    FFastIndex.fill(0);
    FEntries = {};
    FData = {};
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

// The lines are gathered, then sorted once (stably, so that of a repeated key
// the last line wins, as a Put per line would have it): a Put per line would
// move the entries once per line, quadratic in a large file.
void TTextEngine::LoadText(platform::ByteStream& stream) {
    New(FFileName);
    format::ReadTextLines(stream, [this](std::string_view key, std::string_view value) {
        if (!CanStore(key, value))
            return;
        const int32_t offset = AppendBytes(key, value);
        FEntries.push_back({offset, static_cast<uint16_t>(key.size()), static_cast<uint16_t>(value.size())});
    });
    std::stable_sort(FEntries.begin(), FEntries.end(),
                     [this](const TTextEngineEntry& a, const TTextEngineEntry& b) {
                         return CompareKeys(KeyOf(a), KeyOf(b)) < 0;
                     });
    size_t kept = 0;
    for (const TTextEngineEntry& entry : FEntries) {
        if (kept > 0 && CompareKeys(KeyOf(FEntries[kept - 1]), KeyOf(entry)) == 0)
            FEntries[kept - 1] = entry;
        else
            FEntries[kept++] = entry;
    }
    FEntries.resize(kept);
    RebuildFastIndex();
    FModified = false;
}

bool TTextEngine::LoadBinary(platform::ByteStream& stream) {
    auto decoded = format::DecodeBinary(stream);
    if (!decoded)
        return false;
    FMagic = decoded->Magic;
    FEntries = std::move(decoded->Entries);
    FData = std::move(decoded->Data);
    // Keys out of order, or twice, would make lookups miss and inserts go astray.
    if (!KeysStrictlyRising()) {
        Close();
        return false;
    }
    DropStaleBytes();
    FEntries.reserve(std::max(FEntries.size(), EntryGrowStep));
    FData.reserve(std::max(FData.size(), DataGrowStep));
    // Rebuilt from the entries, so a file with two-byte buckets loads too.
    RebuildFastIndex();
    FOrderBroken = false;
    FOpened = true;
    FModified = false;
    return true;
}

bool TTextEngine::Save() {
    if (!FOpened)
        return false;
    if (!FModified)
        return true;
    // A file whose keys are out of order would be refused when loaded again.
    if (FOrderBroken)
        Sort();
    DropStaleBytes();
    const auto bytes =
        format::IsTextFileName(FFileName)
            ? format::EncodeText(FEntries, FData)
            : format::EncodeBinary(FMagic, std::vector<int32_t>(FFastIndex.begin(), FFastIndex.end()),
                                   FEntries, FData);
    if (!bytes || !platform::WriteFileAtomically(FFileName, *bytes))
        return false;
    FModified = false;
    return true;
}

// Rewrites the data area with each entry's key and value once, in entry
// order, so that replaced and deleted entries neither fill the file nor stay
// in memory after a load or a save.
void TTextEngine::DropStaleBytes() {
    size_t liveBytes = 0;
    for (const auto& entry : FEntries)
        liveBytes += size_t{entry.KeyLength} + entry.ValueLength;
    // More live bytes than data means entries of a foreign file share bytes;
    // copying each out could take far more memory than the file, so it stays.
    if (liveBytes >= FData.size())
        return;
    platform::LargeBytes data;
    data.reserve(std::max(liveBytes, DataGrowStep));
    for (auto& entry : FEntries) {
        const auto offset = static_cast<int32_t>(data.size());
        data.append(FData, static_cast<size_t>(entry.DataOffset),
                    size_t{entry.KeyLength} + entry.ValueLength);
        entry.DataOffset = offset;
    }
    FData = std::move(data);
}

// --- reading ---------------------------------------------------------------

std::string_view TTextEngine::KeyOf(const TTextEngineEntry& entry) const {
    return std::string_view(FData).substr(static_cast<size_t>(entry.DataOffset), entry.KeyLength);
}

std::string_view TTextEngine::KeyAt(size_t index) const {
    return KeyOf(FEntries[index]);
}

std::string_view TTextEngine::ValueAt(size_t index) const {
    const auto& entry = FEntries[index];
    return std::string_view(FData).substr(static_cast<size_t>(entry.DataOffset) + entry.KeyLength,
                                          entry.ValueLength);
}

bool TTextEngine::InRange(int index) const {
    return index >= 0 && static_cast<size_t>(index) < FEntries.size();
}

int TTextEngine::GetCount() const {
    return static_cast<int>(FEntries.size());
}

bool TTextEngine::GetKey(int index, std::string& key) const {
    key = InRange(index) ? KeyAt(static_cast<size_t>(index)) : std::string_view{};
    return InRange(index);
}

bool TTextEngine::GetValue(int index, std::string& value) const {
    value = InRange(index) ? ValueAt(static_cast<size_t>(index)) : std::string_view{};
    return InRange(index);
}

bool TTextEngine::GetKeyValue(int index, std::string& key, std::string& value) const {
    GetValue(index, value);
    return GetKey(index, key);
}

std::string TTextEngine::GetValueString(int index) const {
    std::string value;
    GetValue(index, value);
    return value;
}

int TTextEngine::CompareKeys(std::string_view a, std::string_view b) const {
    const size_t common = std::min(a.size(), b.size());
    if (FKeyCase == KeyCase::Exact) {
        const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
        if (order != 0)
            return order;
    } else {
        for (size_t i = 0; i < common; ++i) {
            const uint8_t left = FBucketTable[static_cast<uint8_t>(a[i])];
            const uint8_t right = FBucketTable[static_cast<uint8_t>(b[i])];
            if (left != right)
                return left < right ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

uint8_t TTextEngine::BucketOf(std::string_view key) const {
    return FBucketTable[static_cast<uint8_t>(key[0])];
}

int TTextEngine::Find(std::string_view key) const {
    if (key.empty())
        return NotFoundAtStart;
    const uint8_t bucket = BucketOf(key);
    // The bucket index never names an entry at or past the count.
    auto low = static_cast<size_t>(FFastIndex[bucket]);
    auto high = static_cast<size_t>(FFastIndex[bucket + 1]);
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int order = CompareKeys(key, KeyAt(middle));
        if (order == 0)
            return static_cast<int>(middle);
        if (order > 0)
            low = middle + 1;
        else
            high = middle;
    }
    return NotFoundAt(low);
}

int TTextEngine::Find(std::string_view key, std::string& value) const {
    const int index = Find(key);
    GetValue(index, value);
    return index;
}

// --- editing ---------------------------------------------------------------

bool TTextEngine::CanStore(std::string_view key, std::string_view value) const {
    const size_t maxData = std::numeric_limits<int32_t>::max();
    return FOpened && !key.empty() && key.size() <= MaxFieldLength && value.size() <= MaxFieldLength &&
           FData.size() + key.size() + value.size() <= maxData;
}

void TTextEngine::Grow(size_t bytesNeeded) {
    const size_t minFreeBytes = std::max(MinFreeDataBytes, bytesNeeded);
    FData.reserve(GrownCapacity(FData.capacity(), FData.size(), minFreeBytes, DataGrowStep));
    FEntries.reserve(GrownCapacity(FEntries.capacity(), FEntries.size(), MinFreeEntries, EntryGrowStep));
}

int32_t TTextEngine::AppendBytes(std::string_view key, std::string_view value) {
    Grow(key.size() + value.size());
    const auto offset = static_cast<int32_t>(FData.size());
    FData.append(key).append(value);
    return offset;
}

void TTextEngine::StoreAt(size_t index, std::string_view key, std::string_view value) {
    const int32_t offset = AppendBytes(key, value);
    FEntries[index] = {offset, static_cast<uint16_t>(key.size()), static_cast<uint16_t>(value.size())};
    FModified = true;
    FRevision = NextRevision();
}

void TTextEngine::Insert(size_t position, std::string_view key, std::string_view value) {
    const int32_t offset = AppendBytes(key, value);
    const TTextEngineEntry entry{offset, static_cast<uint16_t>(key.size()),
                                 static_cast<uint16_t>(value.size())};
    FEntries.insert(FEntries.begin() + static_cast<std::ptrdiff_t>(position), entry);
    for (size_t bucket = BucketOf(key) + 1; bucket <= BucketCount; ++bucket)
        ++FFastIndex[bucket];
    FModified = true;
    FRevision = NextRevision();
}

bool TTextEngine::Put(std::string_view key, std::string_view value) {
    if (!CanStore(key, value))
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
    const bool beforeNext = index + 1 == FEntries.size() || CompareKeys(key, KeyAt(index + 1)) < 0;
    return sameBucket && afterPrevious && beforeNext;
}

bool TTextEngine::ReplaceAt(int index, std::string_view key, std::string_view value) {
    if (!CanStore(key, value) || !InRange(index))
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

bool TTextEngine::DeleteKey(std::string_view key) {
    const int index = Find(key);
    return index >= 0 && Delete(index);
}

bool TTextEngine::Sort() {
    if (!FOpened)
        return false;
    // Among equal keys the bytes written last lie furthest into the data area.
    std::sort(FEntries.begin(), FEntries.end(), [this](const TTextEngineEntry& a, const TTextEngineEntry& b) {
        const int order = CompareKeys(KeyOf(a), KeyOf(b));
        return order != 0 ? order < 0 : a.DataOffset > b.DataOffset;
    });
    const auto duplicates = std::unique(FEntries.begin(), FEntries.end(),
                                        [this](const TTextEngineEntry& a, const TTextEngineEntry& b) {
                                            return CompareKeys(KeyOf(a), KeyOf(b)) == 0;
                                        });
    if (duplicates != FEntries.end()) {
        FEntries.erase(duplicates, FEntries.end());
        FModified = true;
    }
    RebuildFastIndex();
    FOrderBroken = false;
    return true;
}

void TTextEngine::RebuildFastIndex() {
    size_t index = 0;
    for (size_t bucket = 0; bucket <= BucketCount; ++bucket) {
        while (index < FEntries.size() && BucketOf(KeyAt(index)) < bucket)
            ++index;
        FFastIndex[bucket] = static_cast<int32_t>(index);
    }
    FRevision = NextRevision();
}

bool TTextEngine::KeysStrictlyRising() const {
    for (size_t i = 1; i < FEntries.size(); ++i) {
        if (CompareKeys(KeyAt(i - 1), KeyAt(i)) >= 0)
            return false;
    }
    return true;
}
