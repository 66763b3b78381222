/*
 * Checks how a store is written to disk and read back, in both its binary and its text form.
 * StoreFile builds the expected binary bytes independently of the engine, so saved files can be
 * compared byte for byte and damaged ones made from a valid one. The usual path is New or a load,
 * then Put, then Save, with the file or a second store examined afterwards. Refused loads must
 * leave the store closed, and failed saves must leave both the old file and the entries in memory
 * as they were.
 */
#include "core/TextEngine.h"

#include "core/CvnUtils.h"

#include "platform/ByteStream.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/resource.h>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;
using corvane_test::MakeTempFolder;
using corvane_test::ReadFile;
using corvane_test::WriteFile;

// Stored lowest byte first as 3B A4 31 01; the negated number marks a scrambled file.
constexpr int32_t StoreMagic = 20030523;
// Seven numbers of four bytes: magic, offset of the bucket index, number of its entries, offset of
// the entries, their count, offset of the data, size of the data.
constexpr size_t HeaderSize = 28;
// One index number for each value of a first byte and a closing one that holds the entry count: 28
// + 1028 = 1056.
constexpr size_t EntriesOffset = HeaderSize + 257 * 4;
const std::string Separator("\x7B\xFF\xFF\x7B", 4);

// Lowest byte first, whatever the machine's own order. The unsigned cast lets negative numbers be
// shifted as bit patterns, so -1 gives four FF bytes.
std::string Int32(int32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((static_cast<uint32_t>(value) >> shift) & 0xFF));
    return bytes;
}

void PatchInt32(std::string& file, size_t offset, int32_t value) {
    file.replace(offset, 4, Int32(value));
}

// Folds ASCII letters to upper case, so 'k' and 'K' share bucket 75. The unsigned cast keeps bytes
// from 80 up positive, which puts them behind the letters.
unsigned Bucket(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? byte - 32u : byte;
}

// A store file written by hand from keys already in order: one-byte buckets,
// or the two-byte buckets that larger stores may carry; the entries' bytes
// in the data area in key order, or in the reverse order.
std::string StoreFile(const Pairs& pairs, bool twoByteBuckets = false, bool dataReversed = false) {
    const int32_t bucketEntries = twoByteBuckets ? 65537 : 257;
    const auto bucketOf = [twoByteBuckets](const std::string& key) {
        if (!twoByteBuckets)
            return Bucket(key[0]);
        // The first byte counts 256 times the second: "ab" falls into 65 * 256 + 66 = 16706. A
        // one-byte key takes 0 for the second, which puts it before its longer neighbours.
        return Bucket(key[0]) * 256 + (key.size() > 1 ? Bucket(key[1]) : 0);
    };
    std::string index, entries, data;
    for (int32_t bucket = 0; bucket < bucketEntries; ++bucket) {
        int32_t first = 0;
        // Each index number is the position of the first key whose bucket is not lower. For keys
        // in A, B and C, bucket 66 gets 1 and the closing number gets 3. This holds only if the
        // pairs come in key order.
        while (first < static_cast<int32_t>(pairs.size()) && bucketOf(pairs[first].first) < unsigned(bucket))
            ++first;
        index += Int32(first);
    }
    const auto appendEntry = [&data](const auto& pair) { data.append(pair.first).append(pair.second); };
    if (dataReversed)
        std::for_each(pairs.rbegin(), pairs.rend(), appendEntry);
    else
        std::for_each(pairs.begin(), pairs.end(), appendEntry);
    // In reverse the offset starts at the end and is lowered before each entry: "a1" and "b22" lie
    // as "b22a1", so a gets 5 - 2 = 3 and b gets 3 - 3 = 0. Forward, it is raised after each
    // entry.
    size_t offset = dataReversed ? data.size() : 0;
    for (const auto& [key, value] : pairs) {
        offset -= dataReversed ? key.size() + value.size() : 0;
        entries += Int32(static_cast<int32_t>(offset));
        // An entry takes eight bytes: four for the offset, then two each for the key and value
        // lengths, lowest byte first.
        entries += std::string{char(key.size() & 0xFF), char(key.size() >> 8)};
        entries += std::string{char(value.size() & 0xFF), char(value.size() >> 8)};
        offset += dataReversed ? 0 : key.size() + value.size();
    }
    const auto count = static_cast<int32_t>(pairs.size());
    const int32_t detailOffset = 28 + 4 * bucketEntries;
    return Int32(StoreMagic) + Int32(28) + Int32(bucketEntries) + Int32(detailOffset) + Int32(count) +
           Int32(detailOffset + 8 * count) + Int32(static_cast<int32_t>(data.size())) + index + entries +
           data;
}

Pairs Contents(const TTextEngine& store) {
    Pairs pairs;
    for (int i = 0; i < store.GetCount(); ++i) {
        std::string key, value;
        store.GetKeyValue(i, key, value);
        pairs.emplace_back(key, value);
    }
    return pairs;
}

// The name decides how the bytes are read: one ending in .txt is taken as text, the default as
// binary.
bool LoadBytes(TTextEngine& store, const std::string& bytes, const std::string& name = "store.dat") {
    platform::MemoryByteStream stream(bytes);
    return store.LoadFromStream(stream, name);
}

// A failed assertion ends just this helper, and the calling test goes on, though it is marked as
// failed.
void Fill(TTextEngine& store, const std::string& path, const Pairs& pairs) {
    store.New(path);
    for (const auto& [key, value] : pairs)
        ASSERT_TRUE(store.Put(key, value));
}

void SaveNew(const std::string& path, const Pairs& pairs, bool scrambled = false) {
    TTextEngine store;
    Fill(store, path, pairs);
    // Scrambling has to be chosen after Fill, because the New inside it turns the setting off.
    store.SetScrambled(scrambled);
    ASSERT_TRUE(store.Save()) << path;
}

std::vector<std::string> FolderListing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    // A folder is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

// Already in the store's order, which ignores letter case and puts high bytes last, as StoreFile
// needs. The entries take 6, 8, 9 and 7 bytes, 30 in all, at offsets 0, 6, 14 and 23.
const Pairs Fruit{{"Apple", "1"}, {"banana", "22"}, {"Cherry", "333"}, {"\xB9\xFB", "fruit"}};

TEST(TextEngineFile, NewWritesNothingUntilEdited) {
    const std::string path = MakeTempFolder() + "empty.dat";
    TTextEngine store;
    store.New(path);
    // Save succeeds because there is nothing to write: a fresh store counts as unchanged until the
    // first edit.
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(TextEngineFile, SavedBytesFollowTheFormatExactly) {
    const std::string path = MakeTempFolder() + "golden.dat";
    TTextEngine store;
    store.New(path);
    store.Put("k", "v");
    ASSERT_TRUE(store.Save());
    const std::string bytes = ReadFile(path);
    EXPECT_EQ(bytes.size(), 28u + 4 * 257 + 8 + 2);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x3B\xA4\x31\x01"));
    EXPECT_EQ(bytes, StoreFile({{"k", "v"}}));
    EXPECT_FALSE(store.Modified()) << "a saved store counts as unchanged";

    // Unchanged since the save: nothing is written again.
    std::filesystem::remove(path);
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(std::filesystem::exists(path));

    SaveNew(path, Fruit);
    EXPECT_EQ(ReadFile(path),
              StoreFile({{"Apple", "1"}, {"banana", "22"}, {"Cherry", "333"}, {"\xB9\xFB", "fruit"}}));
}

// Replaced and deleted entries leave nothing in the file, and a file that
// still holds such bytes loads without them.
TEST(TextEngineFile, OnlyLiveEntriesAreSavedAndLoaded) {
    const std::string path = MakeTempFolder() + "stale.dat";
    TTextEngine store;
    Fill(store, path, {{"k", "old"}, {"gone", "x"}, {"k", "new"}});
    // Replaces the value over and over; the last round has i = 99, which is odd, and so ends on
    // "new".
    for (int i = 0; i < 100; ++i)
        store.Put("k", i % 2 ? "new" : "odd");
    store.DeleteKey("gone");
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadFile(path), StoreFile({{"k", "new"}}));
    // The save also packs the store in memory: one byte for "k" and three for "new".
    EXPECT_EQ(store.DataSize(), 4);

    std::string withStale = StoreFile({{"k", "new"}});
    // The data size becomes 8 and the entry's offset 4, so the entry points at "knew" behind the
    // dead bytes "kold". Loading keeps the four live bytes alone.
    PatchInt32(withStale, 24, 8);
    PatchInt32(withStale, EntriesOffset, 4);
    WriteFile(path, withStale.substr(0, EntriesOffset + 8) + "koldknew");
    TTextEngine loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path));
    EXPECT_EQ(loaded.DataSize(), 4);
    EXPECT_EQ(loaded.GetValueString(0), "new");
}

// Areas of megabytes are held in memory mapped apart from the heap: growing
// into it, compacting it and reading it back must keep every byte.
TEST(TextEngineFile, StoreOfSeveralMegabytesGrowsSavesAndLoadsWhole) {
    const std::string path = MakeTempFolder() + "large.dat";
    const auto valueOf = [](int i, char fill) { return std::to_string(i) + std::string(1000, fill); };
    constexpr int Count = 4000;
    TTextEngine store;
    store.New(path);
    store.SetScrambled(true);
    for (int i = 0; i < Count; ++i)
        ASSERT_TRUE(store.Put(FormatIdKey(i), valueOf(i, 'a')));
    // Replacing half the values is what takes the store past the limit checked below: the live
    // entries hold about 4.05 million bytes, less than 4194304, and the 2000 replaced ones come on
    // top.
    for (int i = 0; i < Count; i += 2)
        store.Put(FormatIdKey(i), valueOf(i, 'b'));
    ASSERT_GT(store.DataSize(), 4 << 20) << "the replaced values are still held before the save";
    ASSERT_TRUE(store.Save());

    TTextEngine loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path));
    ASSERT_EQ(loaded.GetCount(), Count);
    EXPECT_EQ(loaded.DataSize(), store.DataSize());
    for (int i = 0; i < Count; ++i)
        ASSERT_EQ(loaded.GetValueString(loaded.Find(FormatIdKey(i))), valueOf(i, i % 2 ? 'a' : 'b')) << i;
}

// The data area is read in passing while the entries are packed; a file
// written elsewhere may lay the entries' bytes out in another order, and
// reads back the same.
TEST(TextEngineFile, EntriesReadBackWhateverOrderTheirBytesLieIn) {
    Pairs pairs;
    // Keys padded to eight digits sort as text in the order of their numbers, which StoreFile
    // relies on.
    for (int i = 0; i < 3000; ++i)
        pairs.emplace_back(FormatIdKey(i),
                           std::string(300, static_cast<char>('a' + i % 26)) + std::to_string(i));
    for (const bool reversed : {false, true}) {
        TTextEngine store;
        ASSERT_TRUE(LoadBytes(store, StoreFile(pairs, false, reversed))) << reversed;
        EXPECT_EQ(Contents(store), pairs) << reversed;
    }
}

TEST(TextEngineFile, ScrambledFileMixesEachAreaWithItsPositionAndReadsBack) {
    const std::string folder = MakeTempFolder();
    SaveNew(folder + "plain.dat", Fruit);
    SaveNew(folder + "mixed.dat", Fruit, true);
    const std::string plain = ReadFile(folder + "plain.dat");
    const std::string mixed = ReadFile(folder + "mixed.dat");
    ASSERT_EQ(plain.size(), mixed.size());
    EXPECT_EQ(mixed.substr(0, 4), Int32(-StoreMagic));
    EXPECT_EQ(mixed.substr(4, 24), plain.substr(4, 24)) << "the header is never scrambled";
    const size_t dataOffset = EntriesOffset + 8 * Fruit.size();
    // The position counts from 0 in each area, so the first byte of the bucket index is mixed with
    // the key alone and reveals it.
    const auto key = static_cast<uint8_t>(plain[HeaderSize] ^ mixed[HeaderSize]);
    // Bucket index, entries and data are mixed separately with the same key, and the position
    // restarts at 0 in each. It wraps after 256 bytes: the byte at 300 is mixed with 44 and the
    // key.
    for (const auto& [start, end] :
         {std::pair{HeaderSize, EntriesOffset}, std::pair{EntriesOffset, dataOffset},
          std::pair{dataOffset, plain.size()}}) {
        for (size_t at = start; at < end; ++at)
            ASSERT_EQ(static_cast<uint8_t>(plain[at] ^ mixed[at]),
                      static_cast<uint8_t>(((at - start) & 0xFF) ^ key))
                << "byte " << at;
    }

    TTextEngine store;
    ASSERT_TRUE(store.LoadFromFile(folder + "mixed.dat"));
    EXPECT_TRUE(store.IsScrambled());
    EXPECT_EQ(Contents(store), Fruit);
    EXPECT_EQ(store.GetValueString(store.Find("cherry")), "333");
}

TEST(TextEngineFile, ScramblingChosenBeforeNewIsForgotten) {
    const std::string path = MakeTempFolder() + "s.dat";
    TTextEngine store;
    store.SetScrambled(true);
    store.New(path);
    EXPECT_FALSE(store.IsScrambled());
    store.Put("k", "v");
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadFile(path).substr(0, 4), Int32(StoreMagic));
}

TEST(TextEngineFile, TextStoreWritesKeySeparatorValueLines) {
    const std::string path = MakeTempFolder() + "tips.txt";
    // Given out of order, to show that the save sorts. A separator inside a value is allowed,
    // since the key ends at the first one, and an empty value still gets its separator.
    SaveNew(path, {{"b", "two" + Separator + "fields"}, {"a", ""}});
    EXPECT_EQ(ReadFile(path), "a" + Separator + "\r\n" + "b" + Separator + "two" + Separator + "fields\r\n");
    TTextEngine store;
    ASSERT_TRUE(store.LoadFromFile(path));
    EXPECT_EQ(Contents(store), (Pairs{{"a", ""}, {"b", "two" + Separator + "fields"}}));
    EXPECT_FALSE(store.Modified());
}

TEST(TextEngineFile, TextLoadTakesLfOrCrLfAndSkipsLongLines) {
    // The longest line that is read has 255 bytes without its line end: 251 + 4 is kept, 252 + 4 =
    // 256 is skipped.
    const std::string at255 = std::string(251, 'k') + Separator;
    const std::string at256 = std::string(252, 'l') + Separator;
    // Empty lines give no entry, and a line without a separator is a key with an empty value.
    // "ONE" replaces "one" together with its spelling, and the last line counts even without a
    // line end.
    const std::string bytes = "one" + Separator + "1\n" + "two" + Separator + "2\r\n" + "\r\n\n" +
                              "bare key\n" + at255 + "\r\n" + at256 + "\n" + "ONE" + Separator + "again\n" +
                              std::string(100000, 'x') + "\n" + "last" + Separator + "no line end";
    TTextEngine store;
    ASSERT_TRUE(LoadBytes(store, bytes, "lines.TXT"));
    EXPECT_EQ(Contents(store), (Pairs{{"bare key", ""},
                                      {std::string(251, 'k'), ""},
                                      {"last", "no line end"},
                                      {"ONE", "again"},
                                      {"two", "2"}}));
}

// Lines in descending order each belong before all read so far; the load
// must still give the key order, with the last of a repeated key.
TEST(TextEngineFile, TextLoadOfDescendingLinesGivesKeyOrderAndTheLastRepeat) {
    std::string bytes;
    for (int i = 5000; i > 0; --i)
        bytes += FormatIdKey(i) + Separator + "v" + std::to_string(i) + "\n";
    // Repeats a key that is already present, so the count stays at 5000 while the value of key 7,
    // at index 6, becomes "again".
    bytes += FormatIdKey(7) + Separator + "again\n";
    TTextEngine store;
    ASSERT_TRUE(LoadBytes(store, bytes, "ids.txt"));
    ASSERT_EQ(store.GetCount(), 5000);
    std::string key;
    for (int i = 0; i < store.GetCount(); ++i) {
        ASSERT_TRUE(store.GetKey(i, key));
        ASSERT_EQ(key, FormatIdKey(i + 1));
    }
    std::string value;
    EXPECT_EQ(store.Find(FormatIdKey(7), value), 6);
    EXPECT_EQ(value, "again");
    EXPECT_EQ(store.Find(FormatIdKey(4999), value), 4998);
    // Sorting and dropping repeats during a load is no edit, so nothing needs saving afterwards.
    EXPECT_FALSE(store.Modified());
}

TEST(TextEngineFile, FileKindFollowsTheExtensionBothWays) {
    const std::string folder = MakeTempFolder();
    std::filesystem::create_directories(folder + "music.txt");
    struct Case {
        const char* Name;
        bool Text;
    };
    // The last extension of the file name alone decides, in any letter case: a folder called
    // music.txt does not make its files text, nor does a plain name "txt" without a dot.
    for (const Case& c : {Case{"A.TXT.DAT", false}, Case{"a.txt", true}, Case{"Lib.Txt", true},
                          Case{"music.txt/Files.dat", false}, Case{"txt", false}}) {
        const std::string path = folder + c.Name;
        SaveNew(path, {{"key", "value"}});
        // A text file starts with the key itself, a binary one with the magic number.
        EXPECT_EQ(ReadFile(path).substr(0, 3), c.Text ? "key" : std::string("\x3B\xA4\x31")) << c.Name;
        TTextEngine store;
        ASSERT_TRUE(store.LoadFromFile(path)) << c.Name;
        EXPECT_EQ(Contents(store), (Pairs{{"key", "value"}})) << c.Name;
    }
}

// A text store may start out without a file and opens empty; a binary one must exist to be opened.
TEST(TextEngineFile, MissingFileGivesEmptyTextStoreButNoBinaryStore) {
    const std::string folder = MakeTempFolder();
    TTextEngine text;
    EXPECT_TRUE(text.LoadFromFile(folder + "absent.txt"));
    EXPECT_TRUE(text.Opened());
    EXPECT_EQ(text.GetCount(), 0);
    TTextEngine binary;
    EXPECT_FALSE(binary.LoadFromFile(folder + "absent.dat"));
    EXPECT_FALSE(binary.Opened());
    EXPECT_FALSE(binary.LoadFromFile(folder)) << "a folder is no store";
}

TEST(TextEngineFile, LoadingAnOpenedStoreIsRefusedAndKeepsItsEntries) {
    const std::string folder = MakeTempFolder();
    SaveNew(folder + "other.dat", {{"x", "y"}});
    TTextEngine store;
    store.New(folder + "mine.dat");
    store.Put("k", "v");
    // A refused load must change nothing, neither the entries nor the file name nor the unsaved
    // mark.
    EXPECT_FALSE(store.LoadFromFile(folder + "other.dat"));
    EXPECT_EQ(Contents(store), (Pairs{{"k", "v"}}));
    EXPECT_EQ(store.FileName(), folder + "mine.dat");
    EXPECT_TRUE(store.Modified());
}

TEST(TextEngineFile, TwoByteBucketFileLoadsAndSavesWithOneByteBuckets) {
    const Pairs pairs{{"A", "1"}, {"AB", "2"}, {"ab3", "3"}, {"b", "4"}, {"\xC4\xE3", "5"}};
    const std::string path = MakeTempFolder() + "large.dat";
    WriteFile(path, StoreFile(pairs, true));
    TTextEngine store;
    ASSERT_TRUE(store.LoadFromFile(path));
    for (const auto& [key, value] : pairs)
        EXPECT_EQ(store.GetValueString(store.Find(key)), value) << key;
    // The new key must find its place in the loaded order: without regard to case "Aa" lies
    // between "A" and "AB", at index 1.
    ASSERT_TRUE(store.Put("Aa", "between"));
    EXPECT_EQ(store.Find("aa"), 1);
    ASSERT_TRUE(store.Save());
    const std::string saved = ReadFile(path);
    // The number of index entries, at offset 8 of the header, is 257 after the save although the
    // loaded file had 65537.
    EXPECT_EQ(saved.substr(8, 4), Int32(257));
    TTextEngine reread;
    ASSERT_TRUE(reread.LoadFromFile(path));
    EXPECT_EQ(reread.GetCount(), 6);
}

// Each case damages a valid file of the Fruit entries in one way.
struct Damage {
    const char* What;
    // Changes the bytes of the file in place; the table below gives one such change per case.
    std::function<void(std::string&)> Apply;
};

// Where the data starts: behind four entries of eight bytes, at 1056 + 32 = 1088.
const size_t FruitData = EntriesOffset + 8 * 4;

const std::vector<Damage> Damages{
    {"magic neither sign", [](std::string& f) { PatchInt32(f, 0, StoreMagic + 1); }},
    {"magic zero", [](std::string& f) { PatchInt32(f, 0, 0); }},
    {"256 buckets", [](std::string& f) { PatchInt32(f, 8, 256); }},
    {"bucket index past the file", [](std::string& f) { PatchInt32(f, 4, 0x7FFFFF00); }},
    {"entry index before the file", [](std::string& f) { PatchInt32(f, 12, -8); }},
    {"negative count", [](std::string& f) { PatchInt32(f, 16, -1); }},
    {"huge count", [](std::string& f) { PatchInt32(f, 16, 0x7FFFFFFF); }},
    {"negative data size", [](std::string& f) { PatchInt32(f, 24, -1); }},
    {"data past the file", [](std::string& f) { PatchInt32(f, 24, 100); }},
    {"bucket index not from 0", [](std::string& f) { PatchInt32(f, HeaderSize, 1); }},
    {"bucket index falling", [](std::string& f) { PatchInt32(f, HeaderSize + 4 * 100, 0); }},
    {"bucket index not ending at count", [](std::string& f) { PatchInt32(f, HeaderSize + 4 * 256, 3); }},
    {"entry past the data", [](std::string& f) { PatchInt32(f, EntriesOffset + 24, 20); }},
    {"negative entry offset", [](std::string& f) { PatchInt32(f, EntriesOffset + 8, -1); }},
    {"empty key", [](std::string& f) { f[EntriesOffset + 4] = 0; }},
    {"keys out of order",
     [](std::string& f) {
         // Swaps the first two entries but not their data, so "banana" comes before "Apple".
         std::swap_ranges(f.begin() + EntriesOffset, f.begin() + EntriesOffset + 8,
                          f.begin() + EntriesOffset + 8);
     }},
    {"key twice", [](std::string& f) { f.replace(EntriesOffset + 8, 8, f.substr(EntriesOffset, 8)); }},
    {"keys equal but for case",
     [](std::string& f) {
         // The second entry begins 6 bytes into the data, behind "Apple1". Overwriting "banana"
         // there and cutting the key length from 6 to 5 makes its key "APPLE", which equals the
         // first one when case is ignored.
         f.replace(FruitData + 6, 5, "APPLE");
         f[EntriesOffset + 8 + 4] = 5;
     }},
};

TEST(TextEngineFile, DamagedFilesAreRefusedAndLeaveTheStoreClosed) {
    const std::string valid = StoreFile(Fruit);
    TTextEngine check;
    // Bytes behind the data area do not make a file invalid, so damage is not a matter of length
    // alone.
    ASSERT_TRUE(LoadBytes(check, valid + "trailing bytes")) << "the valid file itself";
    for (const auto& damage : Damages) {
        std::string file = valid;
        damage.Apply(file);
        // Guards the table itself: a change that altered nothing would test the valid file.
        ASSERT_NE(file, valid) << damage.What;
        TTextEngine store;
        EXPECT_FALSE(LoadBytes(store, file)) << damage.What;
        EXPECT_FALSE(store.Opened()) << damage.What;
        EXPECT_EQ(store.GetCount(), 0) << damage.What;
        EXPECT_LT(store.Find("Apple"), 0) << damage.What;
        EXPECT_FALSE(store.Put("k", "v")) << damage.What;
    }
}

TEST(TextEngineFile, RefusedFileOnDiskIsLeftAlone) {
    const std::string path = MakeTempFolder() + "damaged.dat";
    std::string file = StoreFile(Fruit);
    Damages.front().Apply(file);
    WriteFile(path, file);
    TTextEngine store;
    EXPECT_FALSE(store.LoadFromFile(path));
    // The refused load left the store closed, so neither Save nor Close may touch the damaged
    // file.
    EXPECT_FALSE(store.Save());
    store.Close();
    EXPECT_EQ(ReadFile(path), file);
}

TEST(TextEngineFile, EveryCutShortFileIsRefused) {
    const std::string folder = MakeTempFolder();
    SaveNew(folder + "mixed.dat", Fruit, true);
    // The store without entries is cut as well: its header and index still make 1056 bytes, and
    // one byte less must be refused.
    for (const std::string& file : {StoreFile(Fruit), ReadFile(folder + "mixed.dat"), StoreFile({})}) {
        for (size_t length = 0; length < file.size(); ++length) {
            TTextEngine store;
            ASSERT_FALSE(LoadBytes(store, file.substr(0, length))) << "prefix of " << length;
        }
        TTextEngine whole;
        EXPECT_TRUE(LoadBytes(whole, file));
    }
}

TEST(TextEngineFile, RandomAndMutatedBytesNeverBreakTheStore) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(523);
    const auto byte = [&random] { return static_cast<char>(random() & 0xFF); };
    for (int round = 0; round < 300; ++round) {
        std::string noise(random() % 2000, '\0');
        for (auto& c : noise)
            c = byte();
        TTextEngine store;
        EXPECT_FALSE(LoadBytes(store, noise));
        // With the right magic in front, the noise gets past the first check and reaches the later
        // ones. The same store can be used again because a refused load leaves it closed.
        EXPECT_FALSE(LoadBytes(store, Int32(StoreMagic) + noise));
    }
    const std::string valid = StoreFile(Fruit);
    for (int round = 0; round < 3000; ++round) {
        std::string file = valid;
        for (int flips = 1 + random() % 4; flips > 0; --flips)
            file[random() % file.size()] = byte();
        TTextEngine store;
        // Either outcome is allowed: a changed byte inside a value, for one, still leaves a valid
        // file. An accepted file must then keep its promises, with each key found at its own index
        // and new keys accepted.
        if (!LoadBytes(store, file))
            continue;
        for (int i = 0; i < store.GetCount(); ++i) {
            std::string key;
            store.GetKey(i, key);
            ASSERT_EQ(store.Find(key), i) << "an accepted file is searchable";
        }
        EXPECT_TRUE(store.Put("Zebra", "new"));
        EXPECT_GE(store.Find("zebra"), 0);
    }
}

TEST(TextEngineFile, SaveIntoAFolderThatCannotExistFailsAndKeepsTheStore) {
    const std::string folder = MakeTempFolder();
    WriteFile(folder + "plain-file", "not a folder");
    TTextEngine store;
    store.New(folder + "plain-file/store.dat");
    store.Put("k", "v");
    EXPECT_FALSE(store.Save());
    // The edit still counts as unsaved, so a later Save can try again.
    EXPECT_TRUE(store.Modified());
    EXPECT_EQ(Contents(store), (Pairs{{"k", "v"}}));
    EXPECT_EQ(ReadFile(folder + "plain-file"), "not a folder");
}

TEST(TextEngineFile, FailedReplaceLeavesTheOldNameAndNoStrayFile) {
    const std::string folder = MakeTempFolder();
    // A folder with contents stands under the store's name and cannot be replaced by a file, so
    // the save fails at its last step at the latest.
    std::filesystem::create_directories(folder + "store.dat/inside");
    TTextEngine store;
    store.New(folder + "store.dat");
    store.Put("k", "v");
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(std::filesystem::is_directory(folder + "store.dat/inside"));
    // Whatever the save wrote beside the target on its way has to be gone again.
    EXPECT_EQ(FolderListing(folder), std::vector<std::string>{"store.dat"});
}

// A file size limit makes the write itself fail part way, as a full disk does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it
        // lets the write return an error instead, so this must come before the limit is set.
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit limited = FOld;
        // Only the soft limit is lowered; the hard one stays, so the old value can be restored
        // without special rights.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the signal gets its old handler back, so no write can meet
        // the limit with the default action in force.
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld{};
    void (*FOldHandler)(int);
};

TEST(TextEngineFile, SaveThatCannotFinishWritingKeepsTheOldFile) {
    const std::string folder = MakeTempFolder();
    const std::string path = folder + "library.dat";
    SaveNew(path, Fruit);
    const std::string old = ReadFile(path);
    TTextEngine store;
    ASSERT_TRUE(store.LoadFromFile(path));
    ASSERT_TRUE(store.Put("Big", std::string(60000, 'b')));
    {
        // The old file's size and 100 bytes more are far too little for the value of 60000, so the
        // write breaks off part way. The limit holds for the whole process and therefore ends with
        // this block.
        FileSizeLimit limit(old.size() + 100);
        EXPECT_FALSE(store.Save());
    }
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(FolderListing(folder), std::vector<std::string>{"library.dat"});
    EXPECT_TRUE(store.Modified());
    ASSERT_TRUE(store.Save()) << "the store is intact and saves once it can";
    TTextEngine reread;
    ASSERT_TRUE(reread.LoadFromFile(path));
    EXPECT_EQ(reread.GetCount(), 5);
}

TEST(TextEngineFile, TextSaveThatWouldNotReadBackWritesNothing) {
    const std::string path = MakeTempFolder() + "aliases.txt";
    SaveNew(path, {{"old", "contents"}});
    const std::string old = ReadFile(path);
    // Each store would come back changed. A separator in the key, or one formed where key and
    // separator meet, would end the key early; line breaks would split or shorten the line; and
    // 200 + 4 + 52 = 256 bytes exceed the longest line that is read.
    const Pairs unreadable[] = {
        {{"key" + Separator + "more", "v"}},
        {{"ends in part of a separator\x7B\xFF\xFF", "\x7Bvalue"}},
        {{"key", "line\r\nbreak"}},
        {{"new\nline", "v"}},
        {{"cr", "at the end\r"}},
        {{std::string(200, 'k'), std::string(52, 'v')}},
    };
    for (const Pairs& pairs : unreadable) {
        TTextEngine store;
        // New does not read the file already at this path, so a wrongly accepted save would
        // replace its contents.
        Fill(store, path, pairs);
        EXPECT_FALSE(store.Save()) << pairs[0].first;
        EXPECT_TRUE(store.Modified());
        EXPECT_EQ(ReadFile(path), old) << pairs[0].first;
    }
    // One byte less in the value gives 200 + 4 + 51 = 255, the longest line allowed.
    SaveNew(path, {{std::string(200, 'k'), std::string(51, 'v')}});
    TTextEngine longest;
    ASSERT_TRUE(longest.LoadFromFile(path));
    EXPECT_EQ(longest.GetCount(), 1) << "a 255-byte line saves and loads";
}

TEST(TextEngineFile, ClosedStoreNeverOverwritesItsFile) {
    const std::string path = MakeTempFolder() + "kept.dat";
    SaveNew(path, Fruit);
    const std::string old = ReadFile(path);
    TTextEngine store;
    ASSERT_TRUE(store.LoadFromFile(path));
    store.Put("k", "v");
    // Close drops the unsaved edit instead of writing it, and the Save that follows has no open
    // store to write.
    store.Close();
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(ReadFile(path), old);
}

TEST(TextEngineFile, SaveOfKeysLeftOutOfOrderStillLoads) {
    const std::string path = MakeTempFolder() + "renamed.dat";
    TTextEngine store;
    Fill(store, path, {{"/music/a", "1"}, {"/music/b", "2"}, {"/other", "3"}});
    // ReplaceAt puts the new key at the old index, where "/zzz/a" stands before "/music/b". A load
    // refuses keys out of order, so the save has to sort them first.
    ASSERT_TRUE(store.ReplaceAt(0, "/zzz/a", "1"));
    ASSERT_TRUE(store.Save());
    TTextEngine reread;
    ASSERT_TRUE(reread.LoadFromFile(path));
    EXPECT_EQ(Contents(reread), (Pairs{{"/music/b", "2"}, {"/other", "3"}, {"/zzz/a", "1"}}));
}

} // namespace
