/*
 * Checks how TCvnPlaylistManager edits its entries, keeps the current index on the same entry and
 * stores the list in a file. FillList numbers the entries from 1 upwards, so the ids read back in
 * order tell which entry sits where after an edit. The edits run from a table of cases, each on a
 * new list of five. Tests of unreadable entries save a list, plant a bad value in the file through
 * TTextEngine and load the result into another manager.
 */
#include "library/lists/CvnPlaylistManager.h"

#include "core/CvnUtils.h"
#include "core/TextEngine.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using corvane_test::MakeTempFolder;
using corvane_test::WriteFile;

// A list of entries whose FileIds are 1 .. count.
void FillList(TCvnPlaylistManager& list, int32_t count) {
    for (int32_t i = 1; i <= count; ++i) {
        TCvnPlaylistItem* item = list.AddItem();
        item->SetFileId(i);
        item->SetTitle("Song " + std::to_string(i));
    }
}

std::vector<int32_t> FileIds(const TCvnPlaylistManager& list) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < list.Count(); ++i)
        ids.push_back(list.GetItem(i)->FileId());
    return ids;
}

enum class Edit { Move, Delete, Insert };

const char* EditName(Edit edit) {
    switch (edit) {
    case Edit::Move:
        return "MoveItem";
    case Edit::Delete:
        return "DeleteItem";
    case Edit::Insert:
        return "InsertItem";
    }
    // Reached only by a value outside the enum, since the switch covers its three names.
    return "?";
}

// A is the index the edit works on. Delete and Insert rows leave B at 0, as only MoveItem is given
// it.
struct EditCase {
    const char* Name;
    Edit Kind;
    int32_t A;
    int32_t B; // the target of a move
    int32_t CurrIndex;
    std::vector<int32_t> ExpectedIds; // 0 for an inserted entry
    int32_t ExpectedCurrIndex;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.Name << ": " << EditName(c.Kind) << '(' << c.A;
    if (c.Kind == Edit::Move)
        *os << ", " << c.B;
    *os << ") with current " << c.CurrIndex << " -> " << testing::PrintToString(c.ExpectedIds) << ", current "
        << c.ExpectedCurrIndex;
}

class PlaylistEdits : public testing::TestWithParam<EditCase> {};

TEST_P(PlaylistEdits, KeepTheCurrentEntry) {
    const EditCase& c = GetParam();
    TCvnPlaylistManager list;
    FillList(list, 5);
    // Set before the edit, which then has to shift the index so that it still names the same
    // entry, or make it -1 when that entry is deleted.
    list.SetCurrIndex(c.CurrIndex);
    switch (c.Kind) {
    case Edit::Move:
        list.MoveItem(c.A, c.B);
        break;
    case Edit::Delete:
        list.DeleteItem(c.A);
        break;
    case Edit::Insert:
        list.InsertItem(c.A);
        break;
    }
    EXPECT_EQ(FileIds(list), c.ExpectedIds);
    EXPECT_EQ(list.CurrIndex(), c.ExpectedCurrIndex);
}

// A move's target is counted before the entry is taken out: it goes in front of whatever stood at
// B. Moving 0 to 3 puts song 1 before song 4, so it ends at index 2; B = 5 means the end. In
// MoveFromBeforeToAfterCurrent the current song 3 slides from index 2 to 1. Delete accepts 0 to 4
// and Insert 0 to 5; an index outside changes nothing.
const EditCase EditCases[] = {
    {"MoveFirstBeforeFourth", Edit::Move, 0, 3, 4, {2, 3, 1, 4, 5}, 4},
    {"MoveFourthToFront", Edit::Move, 3, 0, 4, {4, 1, 2, 3, 5}, 4},
    {"MoveToTheEnd", Edit::Move, 1, 5, 0, {1, 3, 4, 5, 2}, 0},
    {"MoveTheCurrentEntry", Edit::Move, 1, 4, 1, {1, 3, 4, 2, 5}, 3},
    {"MoveFromBeforeToAfterCurrent", Edit::Move, 0, 4, 2, {2, 3, 4, 1, 5}, 1},
    {"MoveFromAfterToBeforeCurrent", Edit::Move, 4, 0, 2, {5, 1, 2, 3, 4}, 3},
    {"MoveOutsideIsIgnored", Edit::Move, 5, 0, 2, {1, 2, 3, 4, 5}, 2},
    {"DeleteBeforeCurrent", Edit::Delete, 0, 0, 2, {2, 3, 4, 5}, 1},
    {"DeleteAfterCurrent", Edit::Delete, 4, 0, 2, {1, 2, 3, 4}, 2},
    {"DeleteCurrentLeavesNoCurrentEntry", Edit::Delete, 2, 0, 2, {1, 2, 4, 5}, -1},
    {"DeleteCurrentLastLeavesNoCurrentEntry", Edit::Delete, 4, 0, 4, {1, 2, 3, 4}, -1},
    {"DeleteAfterTheEndKeepsNoEntry", Edit::Delete, 0, 0, -1, {2, 3, 4, 5}, -1},
    {"DeleteOutsideIsIgnored", Edit::Delete, 5, 0, 2, {1, 2, 3, 4, 5}, 2},
    {"InsertBeforeCurrent", Edit::Insert, 1, 0, 2, {1, 0, 2, 3, 4, 5}, 3},
    {"InsertAtCurrent", Edit::Insert, 2, 0, 2, {1, 2, 0, 3, 4, 5}, 3},
    {"InsertAfterCurrent", Edit::Insert, 5, 0, 2, {1, 2, 3, 4, 5, 0}, 2},
    {"InsertOutsideIsIgnored", Edit::Insert, 6, 0, 2, {1, 2, 3, 4, 5}, 2},
};

INSTANTIATE_TEST_SUITE_P(Table, PlaylistEdits, testing::ValuesIn(EditCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PlaylistManager, ItemsAndLookups) {
    TCvnPlaylistManager list;
    EXPECT_EQ(list.CurrIndex(), 0);
    FillList(list, 3);
    // An Id is the position at which the entry was created and is not renumbered later: after
    // InsertItem(0) two entries have Id 0.
    EXPECT_EQ(list.GetItem(2)->Id(), 2);
    EXPECT_EQ(list.InsertItem(0)->Id(), 0);
    EXPECT_EQ(list.GetItem(3)->FileId(), 3);
    EXPECT_EQ(list.GetItem(4), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_EQ(list.IndexOfFileId(2), 2);
    EXPECT_EQ(list.IndexOfFileId(9), -1);
    // A search for a negative FileId finds nothing, even when an entry holds that very value.
    list.GetItem(0)->SetFileId(-3);
    EXPECT_EQ(list.IndexOfFileId(-3), -1);

    list.SetCurrIndex(0);
    // The first call deletes the current entry and sets the index to -1; the other three empty the
    // list and must not count it down any further.
    list.DeleteItem(0);
    list.DeleteItem(0);
    list.DeleteItem(0);
    list.DeleteItem(0);
    EXPECT_EQ(list.CurrIndex(), -1);
}

TEST(PlaylistManager, ClearRaisesRefreshButFreeItemsDoesNot) {
    TCvnPlaylistManager list;
    int refreshed = 0;
    list.OnRefreshList = [&](TCvnPlaylistManager* sender) {
        EXPECT_EQ(sender, &list);
        ++refreshed;
    };
    FillList(list, 2);
    // Neither FreeItems nor Clear resets this 1, so after emptying a list the index can name an
    // entry that does not exist.
    list.SetCurrIndex(1);
    list.FreeItems();
    EXPECT_EQ(refreshed, 0);
    FillList(list, 2);
    list.Clear();
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.CurrIndex(), 1) << "emptying the list leaves the index";
}

TEST(PlaylistManager, FileFormIsOneEntryPerPositionWithTheItemText) {
    const std::string path = MakeTempFolder() + "CurrentPlaying.dat";
    TCvnPlaylistManager list;
    FillList(list, 2);
    // Id 1, FileId 2 and SongId 7 differ, so a swap would show. These three are padded to eight
    // digits, while the type mafOgg is written as 11 and the length as a bare 215000.
    list.GetItem(1)->SetSongId(7);
    list.GetItem(1)->SetSongType(TCvnSongType::mafOgg);
    list.GetItem(1)->SetSongLength(215000);
    ASSERT_TRUE(list.SaveToFile(path));

    TTextEngine store;
    ASSERT_TRUE(store.LoadFromFile(path));
    EXPECT_FALSE(store.IsScrambled());
    ASSERT_EQ(store.GetCount(), 2);
    std::string key;
    std::string value;
    ASSERT_TRUE(store.GetKeyValue(1, key, value));
    EXPECT_EQ(key, "00000001");
    const std::string sep(FieldSeparator);
    EXPECT_EQ(value, "00000001" + sep + "00000002" + sep + "00000007" + sep + "11" + sep + "215000" + sep +
                         "Song 2");
}

TEST(PlaylistManager, LoadAppendsWithStoredIdsAndSkipsUnreadableEntries) {
    const std::string path = MakeTempFolder() + "list.dat";
    TCvnPlaylistManager list;
    FillList(list, 2);
    list.InsertItem(0)->SetFileId(9); // Id 0, like the first
    ASSERT_TRUE(list.SaveToFile(path));

    TTextEngine store;
    ASSERT_TRUE(store.LoadFromFile(path));
    ASSERT_TRUE(store.Put(FormatIdKey(3), "not an item"));
    ASSERT_TRUE(store.Save());

    TCvnPlaylistManager loaded;
    // Set on an empty list and kept through both loads, as loading does not touch the index.
    loaded.SetCurrIndex(5);
    loaded.LoadFromFile(path);
    loaded.LoadFromFile(path);
    EXPECT_EQ(FileIds(loaded), (std::vector<int32_t>{9, 1, 2, 9, 1, 2}));
    // The stored Id 1 is kept although the entry now sits at position 2.
    EXPECT_EQ(loaded.GetItem(2)->Id(), 1);
    EXPECT_EQ(loaded.GetItem(2)->Title(), "Song 2");
    EXPECT_EQ(loaded.CurrIndex(), 5);

    loaded.LoadFromFile(path + ".missing");
    EXPECT_EQ(loaded.Count(), 6);
}

// The Now Playing list is saved back at exit without the entries it could
// not read: the file as it was stays aside, once.
TEST(PlaylistManager, FileWithUnreadableEntriesIsCopiedAsideBeforeTheSaveBack) {
    const std::string path = MakeTempFolder() + "CurrentPlaying.dat";
    TCvnPlaylistManager list;
    FillList(list, 3);
    ASSERT_TRUE(list.SaveToFile(path));
    TTextEngine store;
    ASSERT_TRUE(store.LoadFromFile(path));
    // Key 1 holds song 2, so songs 1 and 3 are left to survive.
    ASSERT_TRUE(store.Put(FormatIdKey(1), "not an item"));
    ASSERT_TRUE(store.Save());
    const std::string original = corvane_test::ReadFile(path);

    TCvnPlaylistManager loaded;
    loaded.LoadFromFile(path);
    ASSERT_TRUE(loaded.SaveToFile(path));
    // The save wrote only the entries that could be read, so this load finds no damage and makes
    // no second copy.
    TCvnPlaylistManager restarted;
    restarted.LoadFromFile(path);

    EXPECT_EQ(FileIds(restarted), (std::vector<int32_t>{1, 3}));
    EXPECT_TRUE(corvane_test::ReadFile(path + ".damaged") == original) << "not kept aside as it was";
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged.1"));
}

TEST(PlaylistManager, SavingAnEmptyListDeletesTheFile) {
    const std::string path = MakeTempFolder() + "CurrentPlaying.dat";
    TCvnPlaylistManager list;
    EXPECT_TRUE(list.SaveToFile(path)) << "a missing file is no error";
    FillList(list, 1);
    ASSERT_TRUE(list.SaveToFile(path));
    list.FreeItems();
    EXPECT_TRUE(list.SaveToFile(path));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(PlaylistManager, SaveReportsAFileThatCannotBeWritten) {
    const std::string folder = MakeTempFolder();
    WriteFile(folder + "plain", "a file, not a folder");
    TCvnPlaylistManager list;
    // The list needs an entry, because saving an empty one would only delete the file.
    FillList(list, 1);
    EXPECT_FALSE(list.SaveToFile(folder + "plain/list.dat"));
}

} // namespace
