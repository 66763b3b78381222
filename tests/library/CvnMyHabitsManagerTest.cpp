/*
 * Checks how TCvnMyHabitsManager keeps recently played songs, hit counts, favourites, playlists
 * and limits, and what its files hold after a save. The MyHabits fixture gives its tests a new
 * temp folder and a manager pointed at it; the tests change the lists, call SaveHabits, then read
 * the raw files or load them again. Tests of damage write files by hand and hold on to the
 * original bytes before LoadHabits, because the load and the save after it may copy, rewrite or
 * delete them. The KeptHabitFile cases use two managers of their own on one folder to act out a
 * restart.
 */
#include "library/lists/CvnMyHabitsManager.h"

#include "core/CvnUtils.h"
#include "core/TextEngine.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/records/ListStore.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using corvane_test::MakeTempFolder;
using corvane_test::ReadFile;
using corvane_test::WriteFile;

// A string, so that it joins with literals by +. RecentEntry and ArtistHitEntry further down are
// built from it during static initialisation, which follows the order of definition, so it has to
// stay above them.
const std::string Sep(FieldSeparator);
// Day, month, hour, minute and second all differ and have one digit, so a swapped part or a lost
// leading zero shows in the stored text 2024-05-06 07:08:09.
const QDateTime SomeTime(QDate(2024, 5, 6), QTime(7, 8, 9));

// GoogleTest builds a new fixture object for each test, so neither the folder nor the habits carry
// over.
class MyHabits : public testing::Test {
protected:
    MyHabits() : FWork(MakeTempFolder()) { FHabits.SetWorkPath(FWork); }

    // Every key and value of a store file, in key order; empty when it cannot be read.
    std::vector<std::pair<std::string, std::string>> StoreEntries(const std::string& file) const {
        // A missing file and a store without entries give the same empty result; a test that needs
        // the difference also asks whether the file exists.
        std::vector<std::pair<std::string, std::string>> entries;
        TTextEngine store;
        if (!store.LoadFromFile(FWork + file))
            return entries;
        // EXPECT rather than ASSERT: the ASSERT macros return without a value and compile only in
        // functions that return void.
        EXPECT_FALSE(store.IsScrambled()) << file;
        std::string key;
        std::string value;
        for (int i = 0; i < store.GetCount(); ++i)
            if (store.GetKeyValue(i, key, value))
                entries.emplace_back(key, value);
        return entries;
    }

    // Stores the values as they are, valid or not, under the keys for 0, 1, 2 and so on. A failed
    // ASSERT here ends only this helper; the calling test runs on with the failure recorded.
    void WriteStore(const std::string& file, const std::vector<std::string>& values) const {
        TTextEngine store;
        store.New(FWork + file);
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_TRUE(store.Put(FormatIdKey(static_cast<int32_t>(i)), values[i]));
        ASSERT_TRUE(store.Save());
    }

    TCvnPlaylistManager* AddPlaylist(const std::string& title, std::vector<int32_t> fileIds) {
        TCvnPlaylistManager* playlist = FHabits.AddPlaylist();
        playlist->SetTitle(title);
        for (int32_t fileId : fileIds)
            playlist->AddItem()->SetFileId(fileId);
        return playlist;
    }

    std::string FWork;
    TCvnMyHabitsManager FHabits;
};

struct ReserveCase {
    int32_t Added;
    int32_t ExpectedTotal;
    int32_t ExpectedVisible;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReserveCase.
void PrintTo(const ReserveCase& c, std::ostream* os) {
    *os << c.Added << " added -> " << c.ExpectedTotal << " kept, " << c.ExpectedVisible << " shown";
}

// MyHabits is already a testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would add a second Test base.
class MyHabitsReserve : public MyHabits, public testing::WithParamInterface<ReserveCase> {};

// The table fits a cut to 50 + 16 = 66 entries before each addition: the 67th song finds 66,
// nothing is dropped and 67 stay; the 68th finds 67, one is dropped and 67 stay again. At most 16
// entries are hidden, so 67 kept means 67 - 16 = 51 shown, while 60 kept shows the limit of 50.
TEST_P(MyHabitsReserve, KeepsUpToSixteenHiddenEntriesBeyondTheLimit) {
    const ReserveCase& c = GetParam();
    for (int32_t i = 1; i <= c.Added; ++i) {
        FHabits.AddRecentlyPlayed(i, i);
        FHabits.AddSongHit(i, i);
    }
    EXPECT_EQ(FHabits.RecentlyPlayedTotal(), c.ExpectedTotal);
    EXPECT_EQ(FHabits.GetRecentlyPlayedCount(), c.ExpectedVisible);
    EXPECT_EQ(FHabits.TopHitsSongsTotal(), c.ExpectedTotal);
    EXPECT_EQ(FHabits.GetTopHitsSongCount(), c.ExpectedVisible);
    // The getter stops at the shown count, not at the kept one: with 60 added, index 49 gives an
    // entry and index 50 gives null.
    EXPECT_NE(FHabits.GetRecentlyPlayed(c.ExpectedVisible - 1), nullptr);
    EXPECT_EQ(FHabits.GetRecentlyPlayed(c.ExpectedVisible), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Limit50, MyHabitsReserve,
                         testing::Values(ReserveCase{10, 10, 10}, ReserveCase{60, 60, 50},
                                         ReserveCase{66, 66, 50}, ReserveCase{67, 67, 51},
                                         ReserveCase{100, 67, 51}),
                         [](const testing::TestParamInfo<ReserveCase>& info) {
                             return "Added" + std::to_string(info.param.Added);
                         });

TEST_F(MyHabits, ReplayMovesASongToTheFrontKeepingItsTitle) {
    // After 100 additions 67 entries are left, songs 100 down to 34, so song 90 still has an entry
    // with a title to keep.
    for (int32_t i = 1; i <= 100; ++i)
        FHabits.AddRecentlyPlayed(i, i)->SetTitle("Song " + std::to_string(i));
    TCvnRecentSongData* again = FHabits.AddRecentlyPlayed(90, 90);
    EXPECT_EQ(again->Title(), "Song 90");
    EXPECT_EQ(FHabits.GetRecentlyPlayed(0), again);
    // The replay first cuts 67 entries to 66, which drops song 34, then moves an existing entry
    // instead of adding one.
    EXPECT_EQ(FHabits.RecentlyPlayedTotal(), 66) << "the cut before the addition dropped the oldest";
    EXPECT_EQ(FHabits.IndexOfRecentlyPlayed(100, 100), 1);
    // Both ids have to match: file 100 with song 99 is not found.
    EXPECT_EQ(FHabits.IndexOfRecentlyPlayed(100, 99), -1);

    FHabits.DeleteRecentlyPlayed(65); // in the hidden reserve
    EXPECT_EQ(FHabits.RecentlyPlayedTotal(), 65);
    EXPECT_EQ(FHabits.GetRecentlyPlayedCount(), 50);
    // Index 65 was the last of 66 entries and could be deleted although it was not shown. Now the
    // last index is 64, so the same call is out of range and changes nothing.
    FHabits.DeleteRecentlyPlayed(65);
    EXPECT_EQ(FHabits.RecentlyPlayedTotal(), 65);
}

TEST_F(MyHabits, HitsOrderByCountWithEarlierEqualsFirst) {
    FHabits.AddSongHit(1, 10); // A
    FHabits.AddSongHit(1, 10);
    FHabits.AddSongHit(2, 20); // B
    EXPECT_EQ(FHabits.GetTopHitsSong(0)->FileId(), 1);
    EXPECT_EQ(FHabits.GetTopHitsSong(1)->FileId(), 2);

    // B draws level with two hits and stays behind A, because a tie does not move an entry past an
    // earlier one. The 99 passed here is dropped, as file 2 already has an entry.
    TCvnSongHitData* b = FHabits.AddSongHit(2, 99);
    EXPECT_EQ(b->HitCount(), 2);
    EXPECT_EQ(b->SongId(), 20) << "a song is matched by its file and keeps its first SongId";
    EXPECT_EQ(FHabits.IndexOfSongHit(1), 0);
    EXPECT_EQ(FHabits.IndexOfSongHit(2), 1);

    FHabits.AddArtistHit(5);
    FHabits.AddArtistHit(6);
    FHabits.AddArtistHit(6);
    EXPECT_EQ(FHabits.GetTopHitsArtist(0)->ArtistId(), 6);
    EXPECT_EQ(FHabits.IndexOfArtistHit(5), 1);
}

TEST_F(MyHabits, HabitFilesHoldTheirFieldsInTheirOwnOrder) {
    // The ids in each pair differ, so a swap would show. Recent and hit entries store the song id
    // first, so (3, 4) becomes 00000004 then 00000003; favourites store the file id first.
    FHabits.AddRecentlyPlayed(3, 4)->SetTitle("Recent");
    TCvnSongHitData* song = FHabits.AddSongHit(5, 6);
    song->SetTitle("Hit");
    song->SetHitTime(SomeTime);
    TCvnArtistHitData* artist = FHabits.AddArtistHit(7);
    artist->SetTitle("Artist");
    artist->SetHitTime(SomeTime);
    TCvnMyFavoriteSongData* favorite = FHabits.AddFavoriteSong();
    favorite->SetFileId(8);
    favorite->SetSongId(9);
    favorite->SetTitle("Favourite");
    ASSERT_TRUE(FHabits.SaveHabits());

    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(StoreEntries("RecentlyPlayed.dat"),
              (Entries{{"00000000", "00000004" + Sep + "00000003" + Sep + "Recent"}}));
    // A song's hit count is written as a bare 1, while the artist file below pads it to eight
    // digits.
    EXPECT_EQ(StoreEntries("TopHitsSongs.dat"),
              (Entries{{"00000000", "00000006" + Sep + "00000005" + Sep + "1" + Sep + "2024-05-06 07:08:09" +
                                        Sep + "Hit"}}));
    EXPECT_EQ(StoreEntries("TopHitsArtists.dat"),
              (Entries{{"00000000",
                        "00000007" + Sep + "00000001" + Sep + "2024-05-06 07:08:09" + Sep + "Artist"}}));
    EXPECT_EQ(StoreEntries("MyFavoriteSongs.dat"),
              (Entries{{"00000000", "00000008" + Sep + "00000009" + Sep + "Favourite"}}));
    EXPECT_FALSE(std::filesystem::exists(FWork + "MyFavorites.dat")) << "the limits file is never created";

    TCvnMyHabitsManager loaded;
    loaded.SetWorkPath(FWork);
    loaded.LoadHabits();
    EXPECT_EQ(loaded.GetTopHitsSong(0)->HitTime(), SomeTime);
    EXPECT_EQ(loaded.GetTopHitsArtist(0)->HitCount(), 1);
    EXPECT_EQ(loaded.GetFavoriteSong(0)->Title(), "Favourite");
    EXPECT_EQ(loaded.GetRecentlyPlayed(0)->SongId(), 4);
}

TEST_F(MyHabits, UnreadableEntryIsSkippedAndTheRestSurvivesTheNextSave) {
    // The first entry fails on its date format and the second on the count x. One bad field drops
    // the entire entry, not just that field.
    WriteStore("TopHitsSongs.dat",
               {"00000001" + Sep + "00000002" + Sep + "3" + Sep + "06/05/2024 7:08" + Sep + "Old date",
                "00000004" + Sep + "00000005" + Sep + "x" + Sep + "2024-05-06 07:08:09" + Sep + "Bad count",
                "00000006" + Sep + "00000007" + Sep + "2" + Sep + "2024-05-06 07:08:09" + Sep + "Good"});
    // 99999999999 is beyond the int32_t maximum of 2147483647, so the entry is dropped instead of
    // getting a wrapped id.
    WriteStore("RecentlyPlayed.dat", {"99999999999" + Sep + "00000001" + Sep + "Too long",
                                      "00000002" + Sep + "00000003" + Sep + "Good"});
    WriteStore("MyFavoriteSongs.dat", {"", "00000001" + Sep + "00000002" + Sep + "Good"});
    // Read before the load, since the save below rewrites both files without the dropped entries.
    const std::string hitsBytes = ReadFile(FWork + "TopHitsSongs.dat");
    const std::string recentBytes = ReadFile(FWork + "RecentlyPlayed.dat");
    FHabits.LoadHabits();
    ASSERT_EQ(FHabits.GetTopHitsSongCount(), 1);
    EXPECT_EQ(FHabits.GetTopHitsSong(0)->Title(), "Good");
    ASSERT_EQ(FHabits.GetRecentlyPlayedCount(), 1);
    EXPECT_EQ(FHabits.GetRecentlyPlayed(0)->Title(), "Good");
    ASSERT_EQ(FHabits.GetFavoriteSongCount(), 1);

    ASSERT_TRUE(FHabits.SaveHabits());
    FHabits.LoadHabits();
    EXPECT_EQ(FHabits.GetTopHitsSong(0)->HitCount(), 2);
    // The entries left out stay in a copy of the file as it was.
    EXPECT_EQ(ReadFile(FWork + "TopHitsSongs.dat.damaged"), hitsBytes);
    EXPECT_EQ(ReadFile(FWork + "RecentlyPlayed.dat.damaged"), recentBytes);
    EXPECT_FALSE(std::filesystem::exists(FWork + "MyFavoriteSongs.dat.damaged"))
        << "an empty entry is no damage";
}

// A title longer than a record holds is cut; the favourite stays and saves.
TEST_F(MyHabits, FavouriteWithA64KBTitleIsKept) {
    TCvnMyFavoriteSongData* favourite = FHabits.AddFavoriteSong();
    favourite->SetFileId(3);
    favourite->SetTitle(std::string(65536, 't'));
    ASSERT_TRUE(FHabits.SaveHabits());
    FHabits.LoadHabits();
    ASSERT_EQ(FHabits.GetFavoriteSongCount(), 1);
    EXPECT_EQ(FHabits.GetFavoriteSong(0)->FileId(), 3);
    EXPECT_EQ(FHabits.GetFavoriteSong(0)->Title(), std::string(MaxStoredFieldLength, 't'));
}

// Another store's content in place of the favourites: no entry parses, the
// list is empty and its save deletes the file, but the bytes stay aside.
TEST_F(MyHabits, FavouritesOfWhichNoneParsesKeepTheirBytesAside) {
    // Each value has two fields, where a favourite has three: file id, song id and title.
    WriteStore("MyFavoriteSongs.dat", {"Artist A" + Sep + "2003", "Artist B" + Sep + "1999"});
    const std::string foreign = ReadFile(FWork + "MyFavoriteSongs.dat");
    FHabits.LoadHabits();
    EXPECT_EQ(FHabits.GetFavoriteSongCount(), 0);
    ASSERT_TRUE(FHabits.SaveHabits());
    EXPECT_FALSE(std::filesystem::exists(FWork + "MyFavoriteSongs.dat"));
    EXPECT_EQ(ReadFile(FWork + "MyFavoriteSongs.dat.damaged"), foreign);
}

TEST_F(MyHabits, DamagedFilesAreKeptAsideNotReplacedByTheNextSave) {
    // These files are no stores at all, so the load fails on the file as a whole and not on single
    // entries.
    for (const char* file : {"RecentlyPlayed.dat", "MyFavoriteSongs.dat"})
        WriteFile(FWork + file, "not a store");
    FHabits.LoadHabits();
    EXPECT_EQ(FHabits.GetRecentlyPlayedCount(), 0);
    FHabits.AddFavoriteSong()->SetFileId(1);
    ASSERT_TRUE(FHabits.SaveHabits());
    for (const std::string file : {"RecentlyPlayed.dat", "MyFavoriteSongs.dat"})
        EXPECT_EQ(ReadFile(FWork + file + ".damaged"), "not a store") << file;
    FHabits.LoadHabits();
    EXPECT_EQ(FHabits.GetFavoriteSongCount(), 1);
}

TEST_F(MyHabits, EmptyListsDeleteTheirFiles) {
    FHabits.AddFavoriteSong()->SetFileId(1);
    FHabits.AddRecentlyPlayed(1, 1);
    ASSERT_TRUE(FHabits.SaveHabits());
    // Without this check the test would also pass if the file had never been written.
    ASSERT_TRUE(std::filesystem::exists(FWork + "MyFavoriteSongs.dat"));
    FHabits.ClearHabits();
    ASSERT_TRUE(FHabits.SaveHabits());
    EXPECT_FALSE(std::filesystem::exists(FWork + "MyFavoriteSongs.dat"));
    EXPECT_FALSE(std::filesystem::exists(FWork + "RecentlyPlayed.dat"));
    FHabits.LoadHabits();
    EXPECT_EQ(FHabits.GetFavoriteSongCount(), 0);
}

TEST_F(MyHabits, EmptyPlaylistKeepsItsTitleAndPlace) {
    // The empty playlist sits in the middle, so a load that skipped it would move Third to index
    // 1.
    AddPlaylist("First", {1, 2});
    AddPlaylist("Empty", {});
    AddPlaylist("Third", {3});
    ASSERT_TRUE(FHabits.SaveHabits());
    // Titles live in the index and not in the playlist files, so an empty playlist keeps its title
    // although it has no file. The number in a file name is the playlist's position.
    EXPECT_EQ(ReadFile(FWork + "Playlists/Playlist.ini"),
              "[Playlist]\nCount=3\nTitle0=First\nTitle1=Empty\nTitle2=Third\n");
    EXPECT_FALSE(std::filesystem::exists(FWork + "Playlists/Playlist00000001.dat"));

    TCvnMyHabitsManager loaded;
    loaded.SetWorkPath(FWork);
    loaded.LoadHabits();
    ASSERT_EQ(loaded.GetPlaylistCount(), 3);
    EXPECT_EQ(loaded.GetPlaylist(0)->Title(), "First");
    EXPECT_EQ(loaded.GetPlaylist(0)->Count(), 2);
    EXPECT_EQ(loaded.GetPlaylist(1)->Title(), "Empty");
    EXPECT_EQ(loaded.GetPlaylist(1)->Count(), 0);
    EXPECT_EQ(loaded.GetPlaylist(2)->Title(), "Third");
    EXPECT_EQ(loaded.GetPlaylist(2)->GetItem(0)->FileId(), 3);
}

// Later saves of a session start from the files the earlier ones left.
TEST_F(MyHabits, LaterSaveRemovesThePlaylistFilesAnEarlierSaveWrote) {
    AddPlaylist("First", {1});
    AddPlaylist("Second", {2});
    ASSERT_TRUE(FHabits.SaveHabits());
    ASSERT_TRUE(std::filesystem::exists(FWork + "Playlists/Playlist00000001.dat"));
    // Second moves from position 1 to 0 and is saved as Playlist00000000.dat from now on, which
    // leaves the file numbered 1 stale; the next save has to remove it.
    FHabits.DeletePlaylist(0);
    ASSERT_TRUE(FHabits.SaveHabits());
    EXPECT_FALSE(std::filesystem::exists(FWork + "Playlists/Playlist00000001.dat"));
    EXPECT_EQ(ReadFile(FWork + "Playlists/Playlist.ini"), "[Playlist]\nCount=1\nTitle0=Second\n");
}

// The save works on bytes and only its edge writes files: the bytes it
// gives are those the files get, and loading them gives the habits again.
TEST_F(MyHabits, SaveWithoutFilesGivesTheBytesTheFilesGet) {
    FHabits.AddRecentlyPlayed(3, 4)->SetTitle("Recent");
    FHabits.AddFavoriteSong()->SetFileId(8);
    AddPlaylist("First", {1, 2});
    const THabitsSave save = FHabits.HabitsSave();
    ASSERT_TRUE(save.Complete);
    ASSERT_TRUE(FHabits.SaveHabits());
    THabitFiles files;
    for (const THabitFileChange& change : save.Changes) {
        // A change without bytes stands for a file that must not exist after the save; one with
        // bytes has to match the file exactly. Names are relative to the work folder.
        EXPECT_EQ(std::filesystem::exists(FWork + change.Name), change.Bytes.has_value()) << change.Name;
        if (change.Bytes) {
            EXPECT_EQ(ReadFile(FWork + change.Name), *change.Bytes) << change.Name;
            files.emplace(change.Name, *change.Bytes);
        }
    }
    TCvnMyHabitsManager loaded;
    loaded.LoadHabitsFrom(files, {});
    EXPECT_TRUE(loaded.DamagedFiles().empty());
    EXPECT_EQ(loaded.GetRecentlyPlayed(0)->Title(), "Recent");
    EXPECT_EQ(loaded.GetFavoriteSong(0)->FileId(), 8);
    ASSERT_EQ(loaded.GetPlaylistCount(), 1);
    EXPECT_EQ(loaded.GetPlaylist(0)->ItemTexts(), FHabits.GetPlaylist(0)->ItemTexts());
}

TEST_F(MyHabits, LineBreaksCannotForgePlaylistIndexLines) {
    // The index is read line by line. Breaks kept in the title would add a second Count and a
    // Title5 line; with them removed, the rest stays on the Title0 line as plain text.
    AddPlaylist("Evil\r\nCount=99\nTitle5=Forged", {1});
    ASSERT_TRUE(FHabits.SaveHabits());
    EXPECT_EQ(ReadFile(FWork + "Playlists/Playlist.ini"),
              "[Playlist]\nCount=1\nTitle0=EvilCount=99Title5=Forged\n");
    FHabits.LoadHabits();
    EXPECT_EQ(FHabits.GetPlaylistCount(), 1);
}

// A damaged index is set aside and rebuilt from the playlist files that
// parse, in file order; a damaged playlist file is set aside, the rest kept.
TEST_F(MyHabits, DamagedPlaylistIndexIsRebuiltFromThePlaylistFilesThatParse) {
    const std::string damagedIndex = "[Playlist]\nCount=2147483647\nTitle0=Lost\n";
    WriteFile(FWork + "Playlists/Playlist.ini", damagedIndex);
    // File 4 is written before file 0, so file order and order of creation differ. The file id 10
    // + position tells later which file an entry came from. The name takes a single digit, so
    // positions have to stay below 10.
    for (const int32_t position : {4, 0}) {
        TCvnPlaylistManager playlist;
        playlist.AddItem()->SetFileId(10 + position);
        ASSERT_TRUE(
            playlist.SaveToFile(FWork + "Playlists/Playlist0000000" + std::to_string(position) + ".dat"));
    }
    WriteFile(FWork + "Playlists/Playlist00000002.dat", "not a store");
    FHabits.LoadHabits();
    ASSERT_EQ(FHabits.GetPlaylistCount(), 2);
    // Rebuilt titles count the playlists that parsed, not the file numbers: file 4 is the second
    // to parse and becomes Playlist 2.
    EXPECT_EQ(FHabits.GetPlaylist(0)->Title(), "Playlist 1");
    EXPECT_EQ(FHabits.GetPlaylist(0)->GetItem(0)->FileId(), 10);
    EXPECT_EQ(FHabits.GetPlaylist(1)->Title(), "Playlist 2");
    EXPECT_EQ(FHabits.GetPlaylist(1)->GetItem(0)->FileId(), 14);
    EXPECT_EQ(ReadFile(FWork + "Playlists/Playlist.ini.damaged"), damagedIndex);
    EXPECT_EQ(ReadFile(FWork + "Playlists/Playlist00000002.dat.damaged"), "not a store");

    // The save numbers the two playlists by position, as files 0 and 1, so file 4 has to go.
    ASSERT_TRUE(FHabits.SaveHabits());
    FHabits.LoadHabits();
    ASSERT_EQ(FHabits.GetPlaylistCount(), 2);
    EXPECT_EQ(FHabits.GetPlaylist(1)->GetItem(0)->FileId(), 14);
    EXPECT_FALSE(std::filesystem::exists(FWork + "Playlists/Playlist00000004.dat"));
}

TEST_F(MyHabits, LimitsComeFromTheirFileWhichIsOnlyUpdated) {
    FHabits.LoadHabits();
    EXPECT_EQ(FHabits.MaxRecentlyPlayedSongCount(), 50);
    EXPECT_EQ(FHabits.MaxTopHitsSongCount(), 50);
    EXPECT_EQ(FHabits.MaxTopHitsArtistCount(), 20);
    EXPECT_EQ(FHabits.MaxPlaylistCount(), 20);

    // Only two of the four limits are present and one of them is no number: 5 is taken, while x
    // falls back to the default of 20.
    WriteFile(FWork + "MyFavorites.dat",
              "[MaxCount]\nMaxRecentlyPlayedSongCount=5\nMaxTopHitsArtistCount=x\n");
    FHabits.LoadHabits();
    EXPECT_EQ(FHabits.MaxRecentlyPlayedSongCount(), 5);
    EXPECT_EQ(FHabits.MaxTopHitsArtistCount(), 20);
    // The limits file exists now, so the save brings it up to date: lines already there keep their
    // place, x becomes 20, and the two absent limits are appended, with 7 for the one set here.
    FHabits.SetMaxTopHitsSongCount(7);
    ASSERT_TRUE(FHabits.SaveHabits());
    EXPECT_EQ(ReadFile(FWork + "MyFavorites.dat"),
              "[MaxCount]\nMaxRecentlyPlayedSongCount=5\nMaxTopHitsArtistCount=20\n"
              "MaxTopHitsSongCount=7\nMaxPlaylistCount=20\n");
}

TEST_F(MyHabits, SaveReportsFilesThatCannotBeWritten) {
    // A plain file stands where the folder would be, so nothing can be created below it, whatever
    // rights the test runs with.
    WriteFile(FWork + "plain", "a file, not a folder");
    FHabits.SetWorkPath(FWork + "plain/");
    FHabits.AddRecentlyPlayed(1, 1);
    EXPECT_FALSE(FHabits.SaveHabits());
}

// --- files kept aside rather than lost --------------------------------------

const std::string RecentEntry = "00000001" + Sep + "00000002" + Sep + "Song";
// Artist 3 with 5 hits. The first two fields would also read as the ids of a recent entry, so the
// ids alone do not tell the two kinds apart.
const std::string ArtistHitEntry =
    "00000003" + Sep + "00000005" + Sep + "2024-05-06 07:08:09" + Sep + "Artist";

std::string PlaylistEntry(int32_t fileId) {
    TCvnPlaylistItem item;
    item.SetFileId(fileId);
    item.SetTitle("Track " + std::to_string(fileId));
    return item.ToText();
}

std::vector<std::string> PlaylistEntries(int32_t count) {
    std::vector<std::string> entries;
    for (int32_t fileId = 1; fileId <= count; ++fileId)
        entries.push_back(PlaylistEntry(fileId));
    return entries;
}

void WriteList(const std::string& path, const std::vector<std::string>& values) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(SaveListStore(path, values));
}

// What a start shows of the habits: the size of each list, each playlist's
// title and size.
std::string Seen(const TCvnMyHabitsManager& habits) {
    std::string seen = "recent " + std::to_string(habits.RecentlyPlayedTotal()) + ", artists " +
                       std::to_string(habits.TopHitsArtistsTotal()) + ", favourites " +
                       std::to_string(habits.GetFavoriteSongCount()) + ", playlists";
    // With no playlists the text ends in the bare word playlists, without a space after it.
    for (int32_t i = 0; i < habits.GetPlaylistCount(); ++i)
        seen += " " + habits.GetPlaylist(i)->Title() + ":" + std::to_string(habits.GetPlaylist(i)->Count());
    return seen;
}

// Prepare gets the path of a new work folder and fills it. SeenAfterRestart is what Seen gives
// after a load, a save and a second load, so it describes what survived.
struct KeptFileCase {
    const char* Name;
    std::function<void(const std::string& work)> Prepare;
    std::vector<std::string> Aside; // the files whose bytes must be kept aside
    const char* SeenAfterRestart;
};

void PrintTo(const KeptFileCase& kept, std::ostream* out) {
    *out << kept.Name;
}

class KeptHabitFile : public testing::TestWithParam<KeptFileCase> {};

// The file is kept aside as it was before the save that follows the load
// can change or remove it; the next start shows what parsed and makes no
// further copy.
TEST_P(KeptHabitFile, IsSetAsideBeforeTheSaveAndStaysSo) {
    const std::string work = MakeTempFolder();
    GetParam().Prepare(work);
    std::map<std::string, std::string> original;
    for (const std::string& name : GetParam().Aside)
        original[name] = ReadFile(work + name);

    TCvnMyHabitsManager habits(work);
    habits.LoadHabits();
    ASSERT_TRUE(habits.SaveHabits());
    // A new manager plays the next start. It has to load after the save, so that it meets the
    // rewritten files.
    TCvnMyHabitsManager restarted(work);
    restarted.LoadHabits();

    EXPECT_EQ(Seen(restarted), GetParam().SeenAfterRestart);
    for (const auto& [name, bytes] : original) {
        // Compared whole without printing: a playlist file is tens of kilobytes.
        EXPECT_TRUE(ReadFile(work + name + ".damaged") == bytes) << name << " is not kept aside as it was";
        // A second copy would get this name. It would appear if the save left the unreadable
        // content in place for the restart to find again.
        EXPECT_FALSE(std::filesystem::exists(work + name + ".damaged.1")) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Habits, KeptHabitFile,
    testing::Values(KeptFileCase{"PlaylistWithTwoBadEntries",
                                 [](const std::string& work) {
                                     WriteFile(work + "Playlists/Playlist.ini",
                                               "[Playlist]\nCount=1\nTitle0=Mix\n");
                                     // 1000 entries less the two replaced ones leave the 998
                                     // expected below. The first replacement has no separator at
                                     // all; the second starts like an entry and breaks off at a
                                     // file id of x.
                                     std::vector<std::string> entries = PlaylistEntries(1000);
                                     entries[10] = "not an item";
                                     entries[500] = "00000500" + Sep + "x";
                                     WriteList(work + "Playlists/Playlist00000000.dat", entries);
                                 },
                                 {"Playlists/Playlist00000000.dat"},
                                 "recent 0, artists 0, favourites 0, playlists Mix:998"},
                    KeptFileCase{"ArtistHitsOverRecentlyPlayed",
                                 [](const std::string& work) {
                                     // Each entry has four fields where a recent one has three, so
                                     // none parses and the list stays empty.
                                     WriteList(work + "RecentlyPlayed.dat", {ArtistHitEntry, ArtistHitEntry});
                                 },
                                 {"RecentlyPlayed.dat"},
                                 "recent 0, artists 0, favourites 0, playlists"},
                    KeptFileCase{"PlaylistOverFavourites",
                                 [](const std::string& work) {
                                     // Well-formed entries of the wrong kind, none of which may
                                     // pass as a favourite. The valid recent list beside them has
                                     // to load as usual.
                                     WriteList(work + "MyFavoriteSongs.dat", PlaylistEntries(1000));
                                     WriteList(work + "RecentlyPlayed.dat", {RecentEntry});
                                 },
                                 {"MyFavoriteSongs.dat"},
                                 "recent 1, artists 0, favourites 0, playlists"},
                    KeptFileCase{
                        "CountBelowItsPlaylistFiles",
                        [](const std::string& work) {
                            // Count says 1, but there are titles and files for four. Only A is
                            // loaded; files 1 to 3 lie beyond the count and would be lost with the
                            // next save, so they and the index are copied aside. File 0 is loaded
                            // in full and is not listed.
                            WriteFile(work + "Playlists/Playlist.ini",
                                      "[Playlist]\nCount=1\nTitle0=A\nTitle1=B\nTitle2=C\nTitle3=D\n");
                            for (int32_t i = 0; i < 4; ++i)
                                WriteList(work + "Playlists/Playlist0000000" + std::to_string(i) + ".dat",
                                          PlaylistEntries(3));
                        },
                        {"Playlists/Playlist00000001.dat", "Playlists/Playlist00000002.dat",
                         "Playlists/Playlist00000003.dat", "Playlists/Playlist.ini"},
                        "recent 0, artists 0, favourites 0, playlists A:3"}),
    [](const testing::TestParamInfo<KeptFileCase>& info) { return std::string(info.param.Name); });

TEST(MyHabitsOfTheLibrary, FollowTheLocalManagersWorkPath) {
    TCvnLocalManager library;
    const std::string work = MakeTempFolder();
    // Setting the folder on the library has to reach its habits manager without a separate call.
    library.SetWorkPath(work);
    ASSERT_NE(library.MyHabits(), nullptr);
    EXPECT_EQ(library.MyHabits()->WorkPath(), work);
}

} // namespace
