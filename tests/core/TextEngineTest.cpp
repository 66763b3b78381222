/*
 * Exercises TTextEngine, an ordered store of text keys and values, from single edits up to long
 * random runs. Filled opens a store under a fresh temporary folder and puts the pairs in turn;
 * Contents reads them back by index, so comparing its result checks order as well as text. The
 * model tests apply the same edits to a std::map sorted by ModelOrder and expect equal positions,
 * results and contents in both key orders. Batch puts are held against single puts, and saved
 * files against the store that wrote them. A store takes edits once New or LoadFromFile has opened
 * it, and after ReplaceAt a lookup by key is dependable again once Sort has run.
 */
#include "core/TextEngine.h"

#include "core/CvnUtils.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <vector>

// The model test's parameter is the store's own key order: its printer has to
// sit beside TTextEngine, in the global namespace, for GoogleTest to find it.
static void PrintTo(TTextEngine::KeyCase keyCase, std::ostream* os) {
    *os << (keyCase == TTextEngine::KeyCase::Exact ? "Exact" : "FoldAsciiLetters");
}

namespace {

using KeyCase = TTextEngine::KeyCase;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Walks the indexes from 0 to GetCount() - 1. A failed read is reported but does not stop the
// walk, so the result still has one pair per index.
Pairs Contents(const TTextEngine& store) {
    Pairs pairs;
    for (int i = 0; i < store.GetCount(); ++i) {
        std::string key, value;
        EXPECT_TRUE(store.GetKeyValue(i, key, value));
        pairs.emplace_back(key, value);
    }
    return pairs;
}

std::vector<std::string> Keys(const TTextEngine& store) {
    std::vector<std::string> keys;
    for (const auto& pair : Contents(store))
        keys.push_back(pair.first);
    return keys;
}

// Also restarts a store that is already in use: New drops what it held, so one test can fill the
// same store several times. The pairs go in one Put at a time, in the order given, which lets a
// test choose an unsorted order or repeat a key. The reference returned is the store passed in.
TTextEngine& Filled(TTextEngine& store, const Pairs& pairs) {
    store.New(corvane_test::MakeTempFolder() + "store.dat");
    for (const auto& [key, value] : pairs)
        EXPECT_TRUE(store.Put(key, value));
    return store;
}

TEST(TextEngine, FindOnEmptyStoreOrEmptyBucketIsNegative) {
    TTextEngine store;
    EXPECT_LT(store.Find("A"), 0) << "before New";
    store.New("x.dat");
    EXPECT_LT(store.Find("A"), 0);
    EXPECT_LT(store.Find(""), 0);
    store.Put("Apple", "1");
    store.Put("Cherry", "3");
    // Preset so that a miss can be seen to clear the output instead of leaving the old text there.
    std::string value = "stale";
    EXPECT_LT(store.Find("Banana", value), 0);
    EXPECT_EQ(value, "");
    EXPECT_LT(store.Find("Apples"), 0) << "same bucket, past its last key";
    // Folding makes "apple" match the stored "Apple", which is the first entry and so has index 0.
    EXPECT_EQ(store.Find("apple", value), 0);
    EXPECT_EQ(value, "1");
}

TEST(TextEngine, KeysFoldOnlyAsciiLettersAndKeepTheLastSpelling) {
    TTextEngine store;
    // Both spellings fold to one key, so the second Put replaces the first: one entry stays, with
    // the later spelling and the later value.
    Filled(store, {{"abc", "first"}, {"ABC", "second"}});
    EXPECT_EQ(Contents(store), (Pairs{{"ABC", "second"}}));

    Filled(store, {{"C", ""}, {"a", ""}, {"B", ""}});
    EXPECT_EQ(Keys(store), (std::vector<std::string>{"a", "B", "C"}));

    // "@" is 0x40, above the digits (0x30 to 0x39) and just below "A", so "@x" comes last here
    // although it went in first.
    Filled(store, {{"@x", ""}, {"00000010", ""}, {"00000002", ""}});
    EXPECT_EQ(Keys(store), (std::vector<std::string>{"00000002", "00000010", "@x"}));
    for (const char* key : {"00000002", "00000010", "@x"})
        EXPECT_GE(store.Find(key), 0) << key;

    // GB2312 bytes sort after every ASCII key and are never folded; "[" lies
    // between "Z" and "a" in byte order but after both once a..z are folded.
    Filled(store, {{"\xD6\xD0\xCE\xC4", "zh"}, {"z", ""}, {"[", ""}, {"\xF6", ""}, {"\xD6", ""}, {"ab", ""}});
    // "z" compares as "Z" (0x5A), one below "[" (0x5B). A key that is the beginning of another
    // sorts before it, hence 0xD6 alone ahead of the four-byte key. 0xF6 is 0xD6 + 32, the same
    // distance as between "a" and "A", so a fold that reached beyond ASCII would merge the two.
    EXPECT_EQ(Keys(store), (std::vector<std::string>{"ab", "z", "[", "\xD6", "\xD6\xD0\xCE\xC4", "\xF6"}));
    EXPECT_EQ(store.GetValueString(store.Find("\xD6\xD0\xCE\xC4")), "zh");
    EXPECT_LT(store.Find("\xF6\xD0"), 0);
}

// The key order is given once, to the constructor, and has to outlast New, Save, Close,
// LoadFromFile and Reset. Had any of them fallen back to folding, "b" and "B" would collapse into
// one entry and the count of 3 would drop.
TEST(TextEngine, CaseExactStoreKeepsEveryByteDistinctThroughItsWholeLife) {
    const std::string folder = corvane_test::MakeTempFolder();
    TTextEngine store(KeyCase::Exact);
    const auto putBoth = [&store] {
        store.Put("b", "lower");
        store.Put("B", "upper");
        store.Put("a", "");
        // Plain byte order: "B" is 0x42, "a" 0x61 and "b" 0x62. Under folding "a" would come first
        // and "B" would share an entry with "b".
        EXPECT_EQ(Keys(store), (std::vector<std::string>{"B", "a", "b"}));
        EXPECT_EQ(store.GetValueString(store.Find("b")), "lower");
        EXPECT_LT(store.Find("A"), 0);
    };
    store.New(folder + "paths.dat");
    putBoth();
    ASSERT_TRUE(store.Save());
    store.Close();
    ASSERT_TRUE(store.LoadFromFile(folder + "paths.dat"));
    EXPECT_EQ(Keys(store), (std::vector<std::string>{"B", "a", "b"}));
    store.Reset();
    putBoth();
    store.Close();
    // Runs the cycle again under a name with another extension, since the key order must not
    // depend on the file's name.
    store.New(folder + "other.txt");
    putBoth();
    ASSERT_TRUE(store.Save());
    store.Close();
    ASSERT_TRUE(store.LoadFromFile(folder + "other.txt"));
    EXPECT_EQ(store.GetCount(), 3);
    EXPECT_EQ(store.GetKeyCase(), KeyCase::Exact);
}

TEST(TextEngine, IndexOutsideTheEntriesGivesEmptyResults) {
    TTextEngine store;
    Filled(store, {{"k", "v"}});
    std::string key = "x", value = "y";
    // With one entry, 1 is the first index past the end, -1 lies before the start and 1000 is far
    // outside. Reads must clear their outputs, and edits must return false.
    for (const int index : {-1, 1, 1000}) {
        EXPECT_FALSE(store.GetKeyValue(index, key, value));
        EXPECT_EQ(key, "");
        EXPECT_EQ(value, "");
        EXPECT_EQ(store.GetValueString(index), "");
        EXPECT_FALSE(store.Delete(index));
        EXPECT_FALSE(store.ReplaceAt(index, "z", "z"));
    }
    EXPECT_EQ(Contents(store), (Pairs{{"k", "v"}}));
}

TEST(TextEngine, RefusedEditsChangeNothing) {
    TTextEngine store;
    Filled(store, {{"k", "v"}});
    EXPECT_TRUE(store.Modified());
    // Takes the entries, the data size and the revision before the edit, runs it, and expects
    // false with all three unchanged. The edit comes as a callable so that it runs after these
    // values are taken.
    const auto refuses = [&store](const char* why, auto edit) {
        const int dataSize = store.DataSize();
        const uint64_t revision = store.Revision();
        const Pairs before = Contents(store);
        EXPECT_FALSE(edit()) << why;
        EXPECT_EQ(Contents(store), before) << why;
        EXPECT_EQ(store.DataSize(), dataSize) << why;
        EXPECT_EQ(store.Revision(), revision) << why;
    };
    // One byte over the limit, the shortest length that must be refused; a field of exactly
    // MaxFieldLength is accepted, as the test of the longest keys shows.
    const std::string tooLong(TTextEngine::MaxFieldLength + 1, 'x');
    refuses("empty key", [&] { return store.Put("", "v"); });
    refuses("key too long", [&] { return store.Put(tooLong, "v"); });
    refuses("value too long", [&] { return store.Put("k", tooLong); });
    refuses("replace with empty key", [&] { return store.ReplaceAt(0, "", "v"); });
    refuses("replace with long value", [&] { return store.ReplaceAt(0, "k", tooLong); });

    // The store above was already modified when it was filled, so it cannot show whether a refused
    // Put sets the flag. This one has had New and no entries, which leaves Modified false.
    TTextEngine fresh;
    Filled(fresh, {});
    EXPECT_FALSE(fresh.Put("", "v"));
    EXPECT_FALSE(fresh.Modified()) << "an ignored empty key is no edit";

    // After Close there is nothing to edit: Put and Sort return false, and the count is 0 although
    // the store held an entry before.
    store.Close();
    EXPECT_FALSE(store.Put("k", "v")) << "closed store";
    EXPECT_FALSE(store.Sort());
    EXPECT_EQ(store.GetCount(), 0);
}

// A view built from several stores is still current while the highest of
// their revisions stays: every change of any store must raise it, and reading
// must not.
TEST(TextEngine, EveryChangeRaisesTheRevisionAboveEveryStoresAndReadingKeepsIt) {
    TTextEngine store;
    TTextEngine other;
    Filled(store, {{"a", "1"}, {"b", "2"}});
    Filled(other, {{"x", "1"}});
    // The steps run in order on one store, each starting from what the last one left. The entries
    // go a, b; then a, b, c; then z, b, c after the replace at 0; then z, c after the delete at 1;
    // and the sort has to turn them into c, z. Moving a step can leave a later one with nothing to
    // change, and its revision check would then fail.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"put of a new key", [&] { store.Put("c", "3"); }},
        {"put over a key", [&] { store.Put("a", "9"); }},
        // Out of order, so that the sort has entries to move.
        {"replace at", [&] { store.ReplaceAt(0, "z", "8"); }},
        {"delete", [&] { store.Delete(1); }},
        {"sort", [&] { store.Sort(); }},
        {"save and load",
         [&] {
             // A failed ASSERT leaves just this lambda, not the test, so the loop goes on to the
             // revision check and the steps after it.
             ASSERT_TRUE(store.Save());
             const std::string name = store.FileName();
             store.Close();
             ASSERT_TRUE(store.LoadFromFile(name));
         }},
        {"close", [&] { store.Close(); }},
        {"reset", [&] { store.Reset(); }},
    };
    for (const auto& [what, change] : changes) {
        // Makes the other store's revision the highest. The change that follows must lift this
        // store's revision above it, so a separate counter in each store would not be enough.
        other.Put("x", what); // another store changed last
        const uint64_t before = std::max(store.Revision(), other.Revision());
        // For the last step, the reset, the store is already closed, so these reads also cover a
        // closed store.
        std::string value;
        store.GetValue(0, value);
        store.Find("a");
        EXPECT_EQ(std::max(store.Revision(), other.Revision()), before) << "reads before " << what;
        change();
        EXPECT_GT(store.Revision(), before) << what;
    }
}

TEST(TextEngine, LongestKeysAndValuesFitHoweverMuchTheyExceedTheFreeRoom) {
    TTextEngine store;
    Filled(store, {});
    const std::string longKey(TTextEngine::MaxFieldLength, 'K');
    std::vector<std::string> values;
    // The letters repeat after 26 values, but each value is one byte shorter than the one before,
    // so no two are equal and a mix-up between entries shows.
    for (int i = 0; i < 40; ++i)
        values.push_back(std::string(TTextEngine::MaxFieldLength - i, static_cast<char>('a' + i % 26)));
    // The keys are runs of "K" from 1000 to 1039 bytes, each the beginning of the next, so they
    // differ in length alone. The count of 41 further down relies on MaxFieldLength being above
    // 1039; otherwise the full-length key would coincide with one of these.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(store.Put(longKey.substr(0, 1000 + i), values[i]));
    ASSERT_TRUE(store.Put(longKey, values[0]));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(store.GetValueString(store.Find(longKey.substr(0, 1000 + i))), values[i]);
    ASSERT_TRUE(store.Save());
    store.Close();
    // The name is asked for after Close, so Close has to keep it.
    ASSERT_TRUE(store.LoadFromFile(store.FileName()));
    EXPECT_EQ(store.GetCount(), 41);
    EXPECT_EQ(store.GetValueString(store.Find(longKey)), values[0]);
}

TEST(TextEngine, ReplacedValuesLeaveStaleBytesUntilReset) {
    TTextEngine store;
    Filled(store, {{"key", "0"}});
    for (int i = 1; i <= 10; ++i)
        store.Put("key", std::to_string(i % 10));
    // One first put and ten replacements, each adding 3 key bytes and 1 value byte: 11 * 4 = 44.
    // The % 10 keeps every value to one digit, and it makes the last one, for i = 10, the "0"
    // expected below.
    EXPECT_EQ(store.DataSize(), 11 * 4);
    EXPECT_EQ(store.GetValueString(0), "0");
    store.Reset();
    EXPECT_TRUE(store.Opened());
    EXPECT_EQ(store.DataSize(), 0);
    EXPECT_EQ(store.GetCount(), 0);
}

TEST(TextEngine, DeletingTheOnlyEntryEmptiesEveryBucket) {
    TTextEngine store;
    Filled(store, {{"M", "v"}});
    // Deletes through the other spelling, so the key must be folded here as it is in Find.
    ASSERT_TRUE(store.DeleteKey("m"));
    EXPECT_EQ(store.GetCount(), 0);
    for (const char* key : {"M", "A", "Z", "\xFF"})
        EXPECT_LT(store.Find(key), 0) << key;
    EXPECT_FALSE(store.DeleteKey("M"));
    // An emptied store must still take entries: the new one lands at index 0 and is found by its
    // folded key.
    ASSERT_TRUE(store.Put("A", "again"));
    EXPECT_EQ(store.Find("a"), 0);
}

TEST(TextEngine, LookupNeverReachesPastTheLastEntry) {
    TTextEngine store;
    Filled(store, {{"A1", ""}, {"A2", ""}, {"A3", ""}});
    ASSERT_TRUE(store.Delete(2));
    // The slot A3 held is gone; a probe past A2 must not read it.
    EXPECT_LT(store.Find("A3"), 0);
    EXPECT_LT(store.Find("A9"), 0);
    // The entry next to the removed slot is now the last, and must still be found at its old
    // index.
    EXPECT_EQ(store.Find("A2"), 1);
}

TEST(TextEngine, ReplaceAtKeepsThePlaceUntilSort) {
    TTextEngine store;
    Filled(store, {{"Apple", "1"}, {"Banana", "2"}, {"Cherry", "3"}});
    // "Dates" takes slot 0, ahead of "Banana", so the entries are out of order. Reading by index
    // works at once, but a lookup by key relies on the order and misses it until Sort.
    ASSERT_TRUE(store.ReplaceAt(0, "Dates", "4"));
    EXPECT_EQ(store.GetValueString(0), "4");
    EXPECT_LT(store.Find("Dates"), 0) << "out of place until sorted";
    ASSERT_TRUE(store.Sort());
    EXPECT_EQ(Keys(store), (std::vector<std::string>{"Banana", "Cherry", "Dates"}));
    EXPECT_EQ(store.GetValueString(store.Find("dates")), "4");

    // Folded, "cherry" is the key at index 1, so index 0 may not take it. The next line gives
    // index 0 its own key in another spelling, which is no duplicate and is allowed.
    EXPECT_FALSE(store.ReplaceAt(0, "cherry", "x")) << "another entry holds the key";
    EXPECT_TRUE(store.ReplaceAt(0, "BANANA", "respelled"));
    EXPECT_EQ(Contents(store), (Pairs{{"BANANA", "respelled"}, {"Cherry", "3"}, {"Dates", "4"}}));
}

TEST(TextEngine, SortOfSortedStoreChangesNothing) {
    TTextEngine store;
    Filled(store, {{"b", "2"}, {"a", "1"}, {"\xC0", "3"}});
    const Pairs before = Contents(store);
    const int dataSize = store.DataSize();
    // Save clears the modified flag, so a Sort that marked an already sorted store as changed
    // would be caught by the last check.
    ASSERT_TRUE(store.Save());
    ASSERT_TRUE(store.Sort());
    EXPECT_EQ(Contents(store), before);
    EXPECT_EQ(store.DataSize(), dataSize);
    EXPECT_FALSE(store.Modified());
}

TEST(TextEngine, SortKeepsTheLastWrittenOfKeysMadeEqualBehindItsBack) {
    TTextEngine store;
    Filled(store, {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}});
    // Out of order, the duplicate check cannot see every holder of a key.
    ASSERT_TRUE(store.ReplaceAt(0, "X", "first"));
    ASSERT_TRUE(store.ReplaceAt(3, "X", "second"));
    // The slots hold X "first", B, C, X "second" at this point. Sort brings the two X together and
    // must keep the one written later, leaving three entries of the four.
    ASSERT_TRUE(store.Sort());
    EXPECT_EQ(Contents(store), (Pairs{{"B", "2"}, {"C", "3"}, {"X", "second"}}));
}

// Folds a..z only; every other byte compares as its unsigned value.
struct ModelOrder {
    KeyCase Case;
    // For example "a" (0x61) becomes 0x41, while "{" (0x7B) and 0xE1 come back unchanged. The cast
    // comes before the range test because plain char may be signed.
    static unsigned char Fold(char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 32) : byte;
    }
    bool operator()(const std::string& a, const std::string& b) const {
        // Compares as unsigned bytes: where char is signed, 0xFF would otherwise count as -1 and
        // sort before every ASCII byte.
        if (Case == KeyCase::Exact)
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
            });
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return Fold(x) < Fold(y); });
    }
};

class TextEngineModel : public testing::TestWithParam<KeyCase> {};

// Each step makes one random edit or lookup in both the store and the map and expects the same
// outcome. As both keep the same order, an index in the store is also a position in the map.
TEST_P(TextEngineModel, RandomEditsMatchAnOrderedMap) {
    using Model = std::map<std::string, std::string, ModelOrder>;
    Model model(ModelOrder{GetParam()});
    TTextEngine store(GetParam());
    const std::string path = corvane_test::MakeTempFolder() + "model.dat";
    store.New(path);
    // A fixed seed, so a failing step comes up again on the next run of the same build and can be
    // traced by its number.
    std::mt19937 random(20030523);
    // Around the folded range: '`' and '{' border a..z, 0xE1 and 0xFA are a and z with the high bit.
    const std::string alphabet = std::string("aAbBzZ09@[`{") + "\x7F\x80\xC4\xE1\xFA\xFF";
    // Gives 0 to n - 1. n must not be 0, as n - 1 would wrap around; hence the checks for an empty
    // model before an index is picked.
    const auto pick = [&random](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    const auto randomText = [&](size_t length) {
        std::string text(length, ' ');
        for (auto& c : text)
            c = alphabet[pick(alphabet.size())];
        return text;
    };
    // Longer keys are records of a few parts, as the library's keys are: they
    // differ past the first eight bytes, inside numbers and across joints.
    const std::vector<std::string> parts = {"00000042", "-00000042", "7",        "123456789",
                                            "Abba",     "ABBA",      "Queen of", ""};
    const std::vector<std::string> joints = {std::string(FieldSeparator), "||||", "|", "{"};
    // One key in eight is an id: "00000" plus three digits makes eight digits, "0000" makes seven.
    // Three quarters of the others have one to three characters, few enough that keys recur and
    // edits meet held entries. The rest are one to nine random characters with up to two joints
    // and parts added. No key comes out empty, so every Put must succeed.
    const auto randomKey = [&] {
        // Ids, of eight digits or not, among keys that start with digits.
        if (pick(8) == 0)
            return std::string(pick(4) == 0 ? "0000" : "00000") + std::to_string(100 + pick(300));
        if (pick(4) != 0)
            return randomText(1 + pick(3));
        std::string key = randomText(1 + pick(9));
        for (size_t part = pick(3); part > 0; --part)
            key += joints[pick(joints.size())] + parts[pick(parts.size())];
        return key;
    };
    // Erases first because assigning to a held key in a map keeps the old spelling: "ABC" put over
    // "abc" would leave "abc", whereas the store takes the last spelling.
    const auto putInModel = [&model](const std::string& key, const std::string& value) {
        model.erase(key);
        model.emplace(key, value);
    };
    // Returns a copy of the key, so it stays valid after its entry is erased. The index must be
    // below the model's size.
    const auto modelKeyAt = [&model](size_t index) {
        return std::next(model.begin(), static_cast<long>(index))->first;
    };

    for (int step = 0; step < 5000; ++step) {
        const std::string key = randomKey();
        const std::string value = std::to_string(step);
        // Out of 100: 35 puts, 5 batch puts, 15 deletes by key, 5 by index, 5 of several indexes,
        // 10 replacements, 22 lookups and 3 saves with reload. While the model is empty, the
        // operations that need an index fall through to the lookup.
        const size_t op = pick(100);
        if (op < 35) {
            ASSERT_TRUE(store.Put(key, value));
            putInModel(key, value);
        } else if (op < 40) {
            // Into a filled store, out of order, keys held and keys repeated among them.
            Pairs batch = {{key, value}};
            // Up to eleven entries join the first one. The suffix gives each its own value, so it
            // shows which of several equal keys was kept.
            for (size_t more = pick(12); more > 0; --more)
                batch.emplace_back(pick(3) == 0 && !model.empty() ? modelKeyAt(pick(model.size()))
                                                                  : randomKey(),
                                   value + "." + std::to_string(more));
            ASSERT_TRUE(store.PutMany(batch));
            for (const auto& [batchKey, batchValue] : batch)
                putInModel(batchKey, batchValue);
        } else if (op < 55) {
            EXPECT_EQ(store.DeleteKey(key), model.erase(key) == 1);
        } else if (op < 60 && !model.empty()) {
            const size_t index = pick(model.size());
            ASSERT_TRUE(store.Delete(static_cast<int>(index)));
            model.erase(modelKeyAt(index));
        } else if (op < 65 && !model.empty()) {
            // Any order, repeats, and indexes past either end that change nothing.
            std::vector<int> indexes = {-1, static_cast<int>(model.size())};
            for (size_t more = 1 + pick(8); more > 0; --more)
                indexes.push_back(static_cast<int>(pick(model.size())));
            // The keys are collected before anything is erased, because each erase shifts the
            // positions behind it while the indexes all refer to the entries before the call. A
            // repeated index only makes the second erase find nothing.
            std::vector<std::string> doomed;
            for (int index : indexes)
                if (index >= 0 && static_cast<size_t>(index) < model.size())
                    doomed.push_back(modelKeyAt(static_cast<size_t>(index)));
            ASSERT_TRUE(store.DeleteMany(indexes));
            for (const std::string& gone : doomed)
                model.erase(gone);
        } else if (op < 75 && !model.empty()) {
            const size_t index = pick(model.size());
            const std::string old = modelKeyAt(index);
            const auto holder = model.find(key);
            // The replacement must be refused when another entry holds the key. If the holder is
            // the entry being replaced, as when "Ab" becomes "aB" under folding, it is a
            // respelling and must succeed.
            const bool heldElsewhere = holder != model.end() && holder->first != old;
            ASSERT_EQ(store.ReplaceAt(static_cast<int>(index), key, value), !heldElsewhere) << key;
            if (!heldElsewhere) {
                model.erase(old);
                putInModel(key, value);
            }
            // The new key still stands in the old one's slot. Without the sort, the store's
            // indexes would no longer match the map's positions in the steps that follow.
            ASSERT_TRUE(store.Sort());
        } else if (op < 97) {
            std::string found;
            const int index = store.Find(key, found);
            const auto expected = model.find(key);
            ASSERT_EQ(index >= 0, expected != model.end()) << key;
            // A search from any place, before the key's, at it or past it, finds the same.
            const size_t from = pick(model.size() + 2);
            EXPECT_EQ(store.FindFrom(key, from), index) << key << " from " << from;
            if (index >= 0) {
                EXPECT_EQ(found, expected->second);
                EXPECT_EQ(static_cast<size_t>(index),
                          static_cast<size_t>(std::distance(model.begin(), expected)));
            }
        } else {
            // Written even when nothing changed since New: a binary store needs its file.
            store.MarkModified();
            ASSERT_TRUE(store.Save());
            store.Close();
            ASSERT_TRUE(store.LoadFromFile(path));
        }
        ASSERT_EQ(store.GetCount(), static_cast<int>(model.size())) << "after step " << step;
        // The count is compared after every step, the full contents after every sixteenth, as that
        // reads back each entry.
        if (step % 16 == 0) {
            ASSERT_EQ(Contents(store), Pairs(model.begin(), model.end())) << "after step " << step;
        }
    }
}

// Keys compare several bytes at a step and straight from their packed
// tokens: a record key that differs in one byte, at any place (in a number,
// in a joint, past the first eight bytes), by one of the bytes around the
// folded range, sorts and is found where the plain byte order puts it.
TEST_P(TextEngineModel, LongKeysOrderByTheByteWhereTheyDiffer) {
    const std::string base = "Queen of" + std::string(FieldSeparator) + "00000042||||Abba mmmm 7";
    const std::string bytes = std::string("@AaZz_`{") + "\xC1\xE1";
    Pairs entries;
    // Each place in the base yields ten keys, one per byte. Some coincide: where the byte equals
    // the one already there the key is the base itself, and under folding "A" and "a" give the
    // same key. The running number as value shows which entry was kept.
    for (size_t place = 0; place < base.size(); ++place) {
        for (const char byte : bytes) {
            std::string key = base;
            key[place] = byte;
            entries.emplace_back(key, std::to_string(entries.size()));
        }
    }
    // The order after shuffling decides which of several equal keys is written last, so the model
    // must be built from the shuffled entries too. The fixed seed keeps that order the same from
    // run to run.
    std::shuffle(entries.begin(), entries.end(), std::mt19937(7));
    std::map<std::string, std::string, ModelOrder> model(ModelOrder{GetParam()});
    for (const auto& [key, value] : entries) {
        model.erase(key);
        model.emplace(key, value);
    }
    const Pairs expected(model.begin(), model.end());

    // The same entries take three ways in: one put at a time, one batch, and a load of the batch's
    // saved file. Each must end in the model's order.
    TTextEngine put(GetParam());
    Filled(put, entries);
    EXPECT_EQ(Contents(put), expected);
    for (size_t index = 0; index < expected.size(); ++index)
        EXPECT_EQ(put.Find(expected[index].first), static_cast<int>(index)) << expected[index].first;

    TTextEngine batch(GetParam());
    batch.New(corvane_test::MakeTempFolder() + "batch.dat");
    ASSERT_TRUE(batch.PutMany(entries));
    EXPECT_EQ(Contents(batch), expected);
    ASSERT_TRUE(batch.Save());
    TTextEngine loaded(GetParam());
    ASSERT_TRUE(loaded.LoadFromFile(batch.FileName()));
    EXPECT_EQ(Contents(loaded), expected);
}

// Runs each model test once per key order; the lambda supplies the ending of the test's name.
INSTANTIATE_TEST_SUITE_P(BothKeyOrders, TextEngineModel,
                         testing::Values(KeyCase::FoldAsciiLetters, KeyCase::Exact), [](const auto& info) {
                             return info.param == KeyCase::Exact ? "CaseExact" : "Folded";
                         });

// The same entries gathered in one area of bytes.
template <class TBatch = TTextEngineBatch>
TBatch BatchOf(const std::vector<std::pair<std::string, std::string>>& entries) {
    // The calls must alternate like this: EndKey closes the bytes added since the last entry as
    // the key, and EndEntry closes those after it as the value.
    TBatch batch;
    for (const auto& [key, value] : entries) {
        batch.Bytes() += key;
        batch.EndKey();
        batch.Bytes() += value;
        batch.EndEntry();
    }
    return batch;
}

// The same packed into pool, as an edit of packed entries hands them over.
TTextEnginePackedBatch PackedBatchOf(const std::vector<std::pair<std::string, std::string>>& entries,
                                     TStringPool& pool) {
    // The packed forms belong to the pool they were packed with, so it has to be the pool of the
    // store that takes the batch. The value's plain length goes along as well, and the caller
    // checks that DataSize matches that of an unpacked batch.
    TTextEnginePackedBatch batch;
    for (const auto& [key, value] : entries) {
        std::string packedKey;
        std::string packedValue;
        text_tokens::Pack(key, pool, packedKey);
        text_tokens::Pack(value, pool, packedValue);
        batch.Add(key, packedKey, packedValue, value.size());
    }
    return batch;
}

// A batch put gives what a put of each entry in turn gives, into an empty
// store and into one that holds entries already, whether the batch comes in
// key order or not, and whichever form it comes in.
TEST(TextEngine, PutManyEqualsAPutOfEach) {
    // Into an empty store the first batch leaves APPLE "4", Fig "6", kiwi "5" and pear "1". Its
    // empty key is refused by a single Put, but PutMany must pass over it and still return true.
    const std::vector<std::pair<const char*, Pairs>> batches = {
        {"out of order, keys repeated",
         {{"pear", "1"},
          {"Apple", "2"},
          {"fig", "3"},
          {"APPLE", "4"},
          {"", "x"},
          {"kiwi", "5"},
          {"Fig", "6"}}},
        {"in key order", {{"Apple", "1"}, {"fig", "2"}, {"KIWI", "3"}, {"pear", "ripe and sweet||||4"}}},
        {"in key order, last key repeated", {{"Apple", "1"}, {"fig", "2"}, {"kiwi", "3"}, {"KIWI", "4"}}},
    };
    for (const auto& [name, batch] : batches) {
        // The second set holds one key that the batches overwrite in another spelling, and one
        // that sorts after all of theirs, so new entries have to go in between.
        for (const Pairs& held : {Pairs{}, Pairs{{"apple", "0"}, {"zucchini", "9"}}}) {
            SCOPED_TRACE(std::string(name) + ", " + std::to_string(held.size()) + " held");
            TTextEngine one;
            TTextEngine many;
            TTextEngine gathered;
            TTextEngine gatheredLarge;
            TTextEngine gatheredPacked;
            Filled(one, held);
            Filled(many, held);
            Filled(gathered, held);
            Filled(gatheredLarge, held);
            Filled(gatheredPacked, held);
            // The reference result. The return value is left unchecked because the empty key makes
            // one of these puts fail.
            for (const auto& [key, value] : batch)
                one.Put(key, value);
            ASSERT_TRUE(many.PutMany(batch));
            ASSERT_TRUE(gathered.PutMany(BatchOf(batch)));
            ASSERT_TRUE(gatheredLarge.PutMany(BatchOf<TTextEngineLargeBatch>(batch)));
            ASSERT_TRUE(gatheredPacked.PutMany(PackedBatchOf(batch, *gatheredPacked.Pool())));
            EXPECT_EQ(Contents(many), Contents(one));
            EXPECT_EQ(Contents(gathered), Contents(one));
            EXPECT_EQ(Contents(gatheredLarge), Contents(one));
            EXPECT_EQ(Contents(gatheredPacked), Contents(one));
            EXPECT_EQ(gatheredPacked.DataSize(), gathered.DataSize());
            EXPECT_TRUE(many.Modified());
            for (const auto& [key, value] : Contents(one))
                EXPECT_GE(many.Find(key), 0) << key;
        }
    }
}

// Entries are held packed in memory (ids and numbers as values, texts in a
// pool) and must read back, and save, as the very bytes that were stored,
// whatever digits, joints and separators a text holds.
struct PackedText {
    // Ends the name of the test, so it must be unique among the cases and made of letters and
    // digits.
    const char* Name;
    std::string Text;
};

// Found by GoogleTest through the namespace of its argument, so it has to stay beside PackedText.
void PrintTo(const PackedText& packed, std::ostream* os) {
    *os << packed.Name << ": \"" << packed.Text << '"';
}

class TextEnginePacking : public testing::TestWithParam<PackedText> {};

TEST_P(TextEnginePacking, TextsReadAndSaveBackByteForByte) {
    const std::string text = GetParam().Text;
    const std::string path = corvane_test::MakeTempFolder() + "packed.dat";
    // Both stores use this pool, so the load below meets texts that the first store has already
    // added to it.
    auto pool = std::make_shared<TStringPool>();
    TTextEngine store(KeyCase::FoldAsciiLetters, pool);
    store.New(path);
    // The "k" keeps the key from being empty in the case whose text is empty, which Put would
    // refuse.
    ASSERT_TRUE(store.Put("k" + text, text));
    ASSERT_TRUE(store.Put("other", text + text));
    EXPECT_EQ(store.GetValueString(store.Find("k" + text)), text);
    EXPECT_EQ(store.GetValueString(store.Find("other")), text + text);
    // The keys take 1 + n and 5 bytes, the values n and 2n, for a text of n bytes: 4n + 6 in all.
    // For "00000005" that is 38, however few bytes the packed form takes.
    EXPECT_EQ(store.DataSize(), static_cast<int>(1 + text.size() * 4 + 5)) << "counted as the file holds it";
    ASSERT_TRUE(store.Save());

    TTextEngine loaded(KeyCase::FoldAsciiLetters, pool);
    ASSERT_TRUE(loaded.LoadFromFile(path));
    EXPECT_EQ(Contents(loaded), Contents(store));
}

const std::string Separator("\x7B\xFF\xFF\x7B", 4);

// The cases sit at the edges of what can be held as a number or a joint: "007" would lose its
// zeros as a bare number, 4294967296 is one more than 32 bits can hold, five pipes are one more
// than a joint, and one text breaks the separator with an extra byte.
INSTANTIATE_TEST_SUITE_P(
    Fields, TextEnginePacking,
    testing::Values(
        PackedText{"Empty", ""}, PackedText{"IdKey", "00000005"}, PackedText{"NegativeId", "-00000005"},
        PackedText{"Zero", "0"}, PackedText{"LeadingZero", "007"}, PackedText{"NineDigits", "123456789"},
        PackedText{"TenDigits", "4294967296"}, PackedText{"Short", "ab"},
        PackedText{"Record", "00000003" + Separator + "song.mp3" + Separator + "0" + Separator + "12"},
        PackedText{"ListKey", "Abba||||Gold||||17"}, PackedText{"FivePipes", "a|||||b"},
        PackedText{"JointsAtEnds", "||||x||||"}, PackedText{"SeparatorsOnly", Separator + Separator},
        PackedText{"PartSeparator", "\x7B\xFF\xFFx\x7B"}, PackedText{"Gbk", "\xB8\xE8\xC7\xFA 000001"},
        PackedText{"Long", std::string(5000, 'x')}),
    [](const testing::TestParamInfo<PackedText>& info) { return std::string(info.param.Name); });

// A load that meets an entry the store's check refuses is refused whole, as
// a damaged file is: the store stays closed.
TEST(TextEngine, EntryCheckRefusesAFileOfAnotherKind) {
    TTextEngine written;
    Filled(written, {{"00000001", "one"}, {"00000002", "two,2"}});
    written.Save();
    TTextEngine store;
    // Accepts the first entry and refuses the second for its comma, so the load fails after an
    // entry that was fine.
    store.SetEntryCheck([](const TTextEngine::LoadedEntry& entry) {
        return entry.Value.find(',') == std::string_view::npos;
    });
    // The check must survive New and Close, and these two must leave the existing file as it is,
    // since the last load still finds both entries in it.
    store.New(written.FileName());
    store.Close();
    EXPECT_FALSE(store.LoadFromFile(written.FileName()));
    EXPECT_FALSE(store.Opened());
    // An empty function removes the check, and the same file then loads, so the refusal came from
    // the check and not from the file.
    store.SetEntryCheck({});
    EXPECT_TRUE(store.LoadFromFile(written.FileName()));
    EXPECT_EQ(store.GetCount(), 2);
}

} // namespace
