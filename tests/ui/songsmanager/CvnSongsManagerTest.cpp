/*
 * Drives the songs manager from outside and checks that the library, the tree of captions and the
 * browser nodes agree afterwards. A test usually fills the library, shows a view, acts, and then
 * compares nodes by id or by pointer, because captions may repeat. Tree children stay and keep
 * their library ids when the view changes, while their links to browser nodes hold only in the
 * view that owns those nodes. Posted batches and delayed saves run only when a test drains or
 * advances the user-interface clock. Several tests pause the tag-reading worker first, so that the
 * pick queue stays as the test left it.
 */
#include "ui/songsmanager/CvnSongsManager.h"

#include "ui/support/SongsManagerFixture.h"
#include "core/CvnUtils.h"
#include "library/center/CvnSongGetter.h"
#include "ui/nowplaying/CvnUltraPlaylist.h"
#include "ui/nowplaying/CvnUltraPlaylistItem.h"
#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"
#include "ui/browser/CvnUltraTreeShowFile.h"
#include "ui/browser/CvnUltraTreeShowSong.h"
#include "platform/AtomicFile.h"

#include <atomic>

#include <ostream>

using namespace ui_test;
using enum TCvnCatalogShowType;

namespace {

// ---- Sorted insertion ---------------------------------------------------------

struct SortedInsertCase {
    const char* name;
    // The caption is the last part of the path, so "x/CD1" and "y/CD1" are two folders that look
    // alike in the tree.
    std::vector<std::string> existing; // folder paths below music/, one file each
    std::string added;                 // the new folder
    std::vector<std::string> expected; // the captions of My Folders afterwards
    // Counted from 0 among the children of My Folders. Needed besides the captions, which cannot
    // tell a new "CD1" from an old one.
    size_t position;                   // where the new folder ends up
};

// GoogleTest finds this function by the namespace of its argument, so it has to stay in the same
// namespace as the struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const SortedInsertCase& c, std::ostream* os) {
    *os << c.name << ": " << testing::PrintToString(c.existing) << " + " << c.added << " -> "
        << testing::PrintToString(c.expected) << " at " << c.position;
}

// Takes the whole songs manager fixture, so each case starts with its own fixture object and
// nothing inserted by an earlier case shifts the positions.
class SortedInsert : public SongsManagerFixture, public testing::WithParamInterface<SortedInsertCase> {};

// A folder the scanner reports while the folders view is shown goes to its
// place in name order in the tree and, at the same place, in the browser.
TEST_P(SortedInsert, NewFolderGoesToItsPlaceInTreeAndBrowser) {
    const SortedInsertCase& c = GetParam();
    // These folders are in the library before the view is shown, so they form the sorted list into
    // which the new one is inserted.
    for (const std::string& folder : c.existing)
        AddFile(folder, "song.mp3");
    Show(mstMyFolders);
    // The library has to know the folder before the tree is asked for it, since the node takes its
    // id from there. Adding it after Show keeps it out of the list the view was built from.
    AddFile(c.added, "new.mp3");

    TTreeNode* node = FManager.FindOrAddFolderTreeNode(Music(c.added));

    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Children(FManager.MyFoldersNode()), c.expected);
    EXPECT_EQ(BrowserFolders(), c.expected);
    // Compares the node itself. In EqualTitleGoesBefore the captions read CD1, CD1, CD2 whichever
    // CD1 came first; only the pointer at index 0 shows that the new folder went in front of the
    // old one.
    EXPECT_EQ(FTree.Child(FManager.MyFoldersNode(), static_cast<int>(c.position)), node);
    EXPECT_EQ(node->Data().Id, Library().FindDirId(Music(c.added)));
    ASSERT_NE(FManager.BrowserFolderOf(node), nullptr);
    EXPECT_EQ(FManager.BrowserFolderOf(node)->DirId(), node->Data().Id);
    // The link has to work both ways: from tree child to browser folder, and from that folder back
    // to the same child.
    EXPECT_EQ(FManager.TreeNodeOf(FManager.BrowserFolderOf(node)), node);
    EXPECT_EQ(FManager.FindOrAddFolderTreeNode(Music(c.added)), node) << "found again, not added twice";
    EXPECT_FALSE(FManager.GotoShow());
}

// The cases cover both ends of the list, letter case, equal titles and prefixes. For example "CD"
// against {"CD1", "Various Artists"} goes to 0 because a prefix sorts before the longer name, and
// "Various Artists" after "Various" goes to 1. The case name becomes part of the test name, so it
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Folders, SortedInsert,
    testing::Values(
        SortedInsertCase{"First", {"b/Beta", "c/Gamma"}, "a/Alpha", {"Alpha", "Beta", "Gamma"}, 0},
        SortedInsertCase{"Last", {"a/Alpha", "b/Beta"}, "z/Zeta", {"Alpha", "Beta", "Zeta"}, 2},
        SortedInsertCase{"CaseIsIgnored", {"a/Alpha", "c/Gamma"}, "b/beta", {"Alpha", "beta", "Gamma"}, 1},
        SortedInsertCase{"EqualTitleGoesBefore", {"x/CD1", "x/CD2"}, "y/CD1", {"CD1", "CD1", "CD2"}, 0},
        SortedInsertCase{
            "BeforeARunOfEqualTitles", {"a/CD1", "b/CD1", "c/CD2"}, "z/CD1", {"CD1", "CD1", "CD1", "CD2"}, 0},
        SortedInsertCase{"PrefixBeforeLonger",
                         {"a/CD1", "b/Various Artists"},
                         "c/CD",
                         {"CD", "CD1", "Various Artists"},
                         0},
        SortedInsertCase{
            "LongerAfterPrefix", {"a/Various"}, "b/Various Artists", {"Various", "Various Artists"}, 1}),
    [](const testing::TestParamInfo<SortedInsertCase>& info) { return std::string(info.param.name); });

// ---- Binding tree children to library items ---------------------------------------

class SongsManagerViews : public SongsManagerFixture {
protected:
    // Every child of My Folders holds the id of the folder its caption names,
    // and the browser folder of that id exactly while the folders view shows.
    void ExpectFoldersBound(bool browserShown) {
        TTreeNode* root = FManager.MyFoldersNode();
        // A failed ASSERT in a void helper leaves only the helper; the calling test carries on
        // with its next statement. The count is checked first so that a missing or doubled child
        // is reported before the children are compared one by one.
        ASSERT_EQ(FTree.ChildCount(root), Library().GetDirCount());
        for (int i = 0; i < FTree.ChildCount(root); ++i) {
            TTreeNode* child = FTree.Child(root, i);
            TCvnDirectoryDetail dir;
            ASSERT_TRUE(Library().GetDirDetail(child->Data().Id, dir));
            EXPECT_EQ(FTree.Caption(child), dir.DirTitle());
            // Outside the folders view the child must have no browser folder at all. A link left
            // from the earlier view would lead to a node that the view no longer shows, so the
            // checks below apply only when the folders are on screen.
            if (!browserShown) {
                EXPECT_EQ(FManager.BrowserFolderOf(child), nullptr);
                continue;
            }
            ASSERT_NE(FManager.BrowserFolderOf(child), nullptr);
            EXPECT_EQ(FManager.BrowserFolderOf(child)->DirId(), child->Data().Id);
            EXPECT_EQ(FManager.BrowserFolderOf(child)->Title().Caption(), dir.DirTitle());
        }
    }
    // Every child of My Artists holds the id of the artist its caption names and,
    // in the artists view, that artist's browser node, in the same order.
    void ExpectArtistsBound(bool browserShown) {
        TTreeNode* root = FManager.MyArtistsNode();
        ASSERT_EQ(FTree.ChildCount(root), Library().GetArtistCount());
        // Walks the browser's linked list in step with the tree index. In other views the pointer
        // is not followed, because the loop continues before it is used.
        TCvnUltraTreeShowArtist* artist = FBrowser.TopArtist();
        for (int i = 0; i < FTree.ChildCount(root); ++i) {
            TTreeNode* child = FTree.Child(root, i);
            EXPECT_EQ(FTree.Caption(child), Library().GetArtistName(child->Data().Id));
            if (!browserShown) {
                EXPECT_EQ(FManager.BrowserArtistOf(child), nullptr);
                continue;
            }
            // One pointer comparison checks both binding and order: child i must lead to the i-th
            // artist of the browser. It is an ASSERT because one artist too many or too few would
            // make all later pairs wrong as well.
            ASSERT_EQ(FManager.BrowserArtistOf(child), artist) << FTree.Caption(child);
            EXPECT_EQ(artist->ArtistId(), child->Data().Id);
            EXPECT_EQ(FManager.TreeNodeOf(artist), child);
            artist = artist->Next();
        }
    }
    // The captions of the artist's albums, each with its song names.
    std::vector<std::string> AlbumsOf(int32_t artistId) {
        // Gives one string per album in browser order, such as "Hits: One". An artist without a
        // browser node gives an empty list, so the comparison in the test fails instead of a null
        // pointer being followed.
        std::vector<std::string> albums;
        const TCvnUltraTreeShowArtist* artist = FManager.FindArtistNode(artistId);
        if (artist == nullptr)
            return albums;
        for (const TCvnUltraTreeShowAlbum* album : artist->Albums()) {
            std::string text = album->AlbumName() + ":";
            for (const TCvnUltraTreeShowSong* song : album->Songs())
                text += " " + song->SongName();
            albums.push_back(text);
        }
        return albums;
    }
};

// The library lists "Various Artists" before "Various" and interleaves the
// files of two "CD1" folders; the tree must still show each item once, in
// caption order, bound to its own id through every switch of view.
TEST_F(SongsManagerViews, SwitchingViewsKeepsEveryChildBoundToItsOwnItem) {
    // The files alternate between the two folders, so a builder that starts a new folder whenever
    // the folder id changes would show four CD1 nodes instead of two.
    const int32_t a1 = AddFile("a/CD1", "1.mp3");
    const int32_t b1 = AddFile("b/CD1", "1.mp3");
    const int32_t a2 = AddFile("a/CD1", "2.mp3");
    const int32_t b2 = AddFile("b/CD1", "2.mp3");
    AddFile("c/Blues", "3.mp3");
    AddSong("Various Artists", "Hits", "One", a1);
    AddSong("Various", "Mix", "Two", b1);
    AddSong(std::string(UntitledArtistMark), std::string(UntitledAlbumMark), "Three", a2);
    AddSong("Abba", "Gold", "Four", b2);

    Show(mstMyFolders);
    EXPECT_EQ(Children(FManager.MyFoldersNode()), (std::vector<std::string>{"Blues", "CD1", "CD1"}));
    ExpectFoldersBound(true);
    // Both CD1 folders must hold two files and Blues one. If files were assigned by title instead
    // of by id, one CD1 would collect all four and the other none.
    for (TCvnUltraTreeShowDirectory* dir = FBrowser.TopDir(); dir != nullptr; dir = dir->Next()) {
        EXPECT_EQ(dir->FileCount(), dir->Title().Caption() == "Blues" ? 1 : 2) << dir->Title().Caption();
        EXPECT_NE(dir->DirCreateTime(), TCvnUltraTreeShowDirectory::NoCreateTime());
    }

    Show(mstMyArtists);
    // The tree children of My Folders outlive the switch with their ids, while their browser links
    // are gone.
    ExpectFoldersBound(false);
    EXPECT_EQ(Children(FManager.MyArtistsNode()),
              (std::vector<std::string>{"Abba", "Untitled Artist", "Various", "Various Artists"}));
    ExpectArtistsBound(true);
    EXPECT_EQ(AlbumsOf(Library().FindArtistId("Various Artists")), (std::vector<std::string>{"Hits: One"}));
    EXPECT_EQ(AlbumsOf(Library().FindArtistId(std::string(UntitledArtistMark))),
              (std::vector<std::string>{"Untitled Album: Three"}));

    // A later artist goes to its sorted place; rebuilding binds by id again.
    AddSong("Various Art", "Odd", "Five", a1);
    // AddSong changes only the library here; this call brings the artist into the tree and the
    // browser. "Various Art" belongs between "Various" and "Various Artists", so names that are
    // prefixes of one another are tested in the middle of the list.
    FManager.FindOrAddArtistTreeNode(Library().FindArtistId("Various Art"), "Various Art");
    ExpectArtistsBound(true);
    Show(mstMyFolders);
    Show(mstMyArtists);
    EXPECT_EQ(
        Children(FManager.MyArtistsNode()),
        (std::vector<std::string>{"Abba", "Untitled Artist", "Various", "Various Art", "Various Artists"}));
    ExpectArtistsBound(true);

    Show(mstMyFolders);
    ExpectFoldersBound(true);
    ExpectArtistsBound(false);
}

// ---- Files reported while the program runs ---------------------------------------

TEST_F(SongsManagerViews, ScannedBatchQueuesEveryFileOutsideTheFoldersViewAndOnlyNewOnesInIt) {
    const int32_t old = AddFile("rock", "old.mp3");
    Show(mstMyArtists);
    const int32_t first = AddFile("pop", "a.mp3");
    const int32_t second = AddFile("pop", "b.ogg");

    // With true the names are relative to the folder given; the later call with false leaves the
    // folder empty and passes full paths.
    FManager.AddScannedFiles({true, Music("pop"), {"a.mp3", "b.ogg"}});

    // Files go in at the front of the queue, so b.ogg, reported last, comes first. An entry is the
    // id key, the separator and the full path.
    EXPECT_EQ(FManager.PickQueue().PickFiles(),
              (std::vector<std::string>{
                  FormatIdKey(second) + std::string(FieldSeparator) + Music("pop") + "b.ogg",
                  FormatIdKey(first) + std::string(FieldSeparator) + Music("pop") + "a.mp3"}));
    TTreeNode* pop = FManager.FindOrAddFolderTreeNode(Music("pop"));
    EXPECT_EQ(pop->Data().Id, Library().FindDirId(Music("pop")));
    EXPECT_EQ(FManager.BrowserFolderOf(pop), nullptr);

    Show(mstMyFolders);
    const int32_t third = AddFile("rock", "new.mp3");
    // old.mp3 already has a node from building the view, so only new.mp3 is queued. The queue
    // grows from 2 to 3, and the folder still counts two files, not three.
    FManager.AddScannedFiles({false, "", {Music("rock") + "old.mp3", Music("rock") + "new.mp3"}});

    ASSERT_EQ(FManager.PickQueue().PickFiles().size(), 3U);
    EXPECT_EQ(FManager.PickQueue().PickFiles().front(),
              FormatIdKey(third) + std::string(FieldSeparator) + Music("rock") + "new.mp3");
    EXPECT_NE(FManager.FindFileNode(third), nullptr);
    EXPECT_NE(FManager.FindFileNode(old), nullptr);
    EXPECT_EQ(FManager.FindFolderNode(Library().FindDirId(Music("rock")))->FileCount(), 2);
}

// The scanner reports on its own thread; the batch reaches the views only
// when the user-interface thread runs what was posted.
TEST_F(SongsManagerViews, PostedBatchWaitsForTheUserInterfaceThread) {
    Show(mstMyArtists);
    const int32_t fileId = AddFile("pop", "a.mp3");
    const PauseScope held(FManager); // keeps the tag-reading worker off the queued file

    // Called from the test's own thread, yet the batch must wait: the tree stays empty until Drain
    // runs what was posted.
    FManager.PostScannedFiles({true, Music("pop"), {"a.mp3"}});
    EXPECT_EQ(FTree.ChildCount(FManager.MyFoldersNode()), 0);

    corvane_test::TestUi().Drain();
    EXPECT_EQ(FTree.ChildCount(FManager.MyFoldersNode()), 1);
    EXPECT_EQ(FManager.PickQueue().PickFiles().size(), 1U);
    // The key has eight characters, as in "00000002", so the first eight identify the file without
    // comparing the path.
    EXPECT_EQ(FManager.PickQueue().PickFiles().front().substr(0, 8), FormatIdKey(fileId));
}

// A first start reports a batch every few milliseconds: the library is
// saved once per gap, not once per batch, by the library's writer.
TEST_F(SongsManagerViews, ScanBatchesAreSavedOncePerGapNotPerBatch) {
    Show(mstMyArtists);
    const PauseScope held(FManager); // keeps the tag-reading worker off the queued files
    // Atomic because the library's writer may run the hook on another thread while the test reads
    // the count.
    std::atomic<int> saves{0};
    // Counts a save at its rename step, which puts the finished file in place, so one save counts
    // once. Other files are ignored, among them the one SaveScanOptions writes. The lambda refers
    // to the local counter and therefore must not stay installed longer than that variable lives.
    platform::SetFileStepHook([&saves](platform::FileStep step, const std::string& path) {
        if (step == platform::FileStep::Rename && path.ends_with("FileIdsCache.dat"))
            ++saves;
    });
    for (int i = 0; i < 10; ++i) {
        const std::string name = "s" + std::to_string(i) + ".mp3";
        AddFile("pop", name);
        FManager.AddScannedFiles({true, Music("pop"), {name}});
        corvane_test::TestUi().AdvanceBy(100);
    }
    // The ten rounds moved the clock by 1000 and this adds 1800, so at 2800 nothing may have been
    // saved yet. The 200 that follow reach 3000, where a single save must stand for all ten
    // batches.
    corvane_test::TestUi().AdvanceBy(1800);
    ASSERT_TRUE(Library().SaveScanOptions()); // lands after every save made before it
    EXPECT_EQ(saves, 0);
    corvane_test::TestUi().AdvanceBy(200);
    ASSERT_TRUE(Library().SaveScanOptions());
    EXPECT_EQ(saves, 1);
    platform::SetFileStepHook(nullptr);

    // A second manager reads the same work folder from disk. Ten files show that the one save held
    // every batch and not just the first.
    TCvnLocalManager saved(FWork);
    saved.OpenLibrary();
    EXPECT_EQ(saved.GetFileCount(), 10);
}

// Neither a folder unknown to the library nor an empty folder name may create a tree child or a
// queue entry.
TEST_F(SongsManagerViews, BatchForAFolderMissingFromTheLibraryAddsNothing) {
    Show(mstMyFolders);
    FManager.AddScannedFiles({true, Music("nowhere"), {"a.mp3"}});
    FManager.AddScannedFiles({true, "", {"a.mp3"}});
    EXPECT_EQ(FTree.ChildCount(FManager.MyFoldersNode()), 0);
    EXPECT_TRUE(FManager.PickQueue().PickFiles().empty());
}

// ---- Habits follow library deletes --------------------------------------------------

class SongsManagerHabits : public SongsManagerFixture {
protected:
    // A play of the file, and the file made a favourite.
    void Play(int32_t fileId) {
        // The entries name the file and leave the song id at 0, so later deletes have to find them
        // by file id.
        Habits().AddRecentlyPlayed(fileId, 0);
        Habits().AddSongHit(fileId, 0);
        Habits().AddFavoriteSong()->SetFileId(fileId);
    }
    // True if even one list still names the file. It is used for deleted files, where one leftover
    // is a failure, and is not the opposite of InEveryHabit: a file in only one of three lists
    // fails both checks.
    bool InAnyHabit(int32_t fileId) {
        bool favourite = false;
        for (int32_t i = 0; i < Habits().GetFavoriteSongCount(); ++i)
            favourite = favourite || Habits().GetFavoriteSong(i)->FileId() == fileId;
        return favourite || Habits().IndexOfRecentlyPlayedFile(fileId) >= 0 ||
               Habits().IndexOfSongHit(fileId) >= 0;
    }
    // Used for files that must be kept, where losing a single list is a failure. The index lookups
    // also search the hidden reserve, as two kept files must be found although the limits are 1.
    bool InEveryHabit(int32_t fileId) {
        bool favourite = false;
        for (int32_t i = 0; i < Habits().GetFavoriteSongCount(); ++i)
            favourite = favourite || Habits().GetFavoriteSong(i)->FileId() == fileId;
        return favourite && Habits().IndexOfRecentlyPlayedFile(fileId) >= 0 &&
               Habits().IndexOfSongHit(fileId) >= 0;
    }
};

// With limits of 1 most entries sit in the hidden reserve; they must go too,
// or they come back into view naming files that are gone.
TEST_F(SongsManagerHabits, FolderDeleteRemovesExactlyItsFilesFromEveryHabitListReserveIncluded) {
    Habits().SetMaxRecentlyPlayedSongCount(1);
    Habits().SetMaxTopHitsSongCount(1);
    std::vector<int32_t> gone;
    std::vector<int32_t> kept;
    for (const char* name : {"1.mp3", "2.mp3", "3.mp3"})
        gone.push_back(AddFile("doomed", name));
    for (const char* name : {"4.mp3", "5.mp3"})
        kept.push_back(AddFile("safe", name));
    // Plays alternate between the two folders, so entries to drop lie between entries to keep,
    // both in the visible part and in the reserve.
    for (int32_t fileId : {gone[0], kept[0], gone[1], kept[1], gone[2]})
        Play(fileId);

    // The delete goes to the library directly, not through the songs manager; the habit lists have
    // to follow it from there.
    Library().DeleteDirectory(Library().FindDirId(Music("doomed")), gone);

    for (int32_t fileId : gone)
        EXPECT_FALSE(InAnyHabit(fileId)) << fileId;
    for (int32_t fileId : kept)
        EXPECT_TRUE(InEveryHabit(fileId)) << fileId;
    // Five plays less three deleted files leaves 2. The total includes the reserve, since the
    // visible limit is 1.
    EXPECT_EQ(Habits().RecentlyPlayedTotal(), 2);
}

TEST_F(SongsManagerHabits, DeletingOneSongOfAFileDropsEveryHabitOfThatFile) {
    const int32_t fileId = AddFile("live", "concert.mp3");
    const int32_t other = AddFile("live", "other.mp3");
    const int32_t songId = AddSong("Band", "Live", "Opening", fileId);
    AddSong("Band", "Live", "Encore", fileId);
    Play(fileId);
    Play(other);

    // The plays were recorded with song id 0, so matching on the deleted song's id would find
    // nothing. The other file lies in the same folder and must keep its habits.
    Library().DeleteSong(songId);

    EXPECT_FALSE(InAnyHabit(fileId));
    EXPECT_TRUE(InEveryHabit(other));
}

// Importing a file the folders view shows identifies it again: its old songs
// go, its favourites and plays stay.
TEST_F(SongsManagerHabits, ReimportQueuesTheFileAgainAndKeepsItsHabits) {
    const int32_t fileId = AddFile("pop", "hit.mp3");
    AddSong("Band", "Album", "Hit", fileId);
    Play(fileId);
    FManager.SetShowType(mstMyFolders);
    FManager.RefreshMediaBrowser();

    FManager.ImportFiles({Music("pop") + "hit.mp3"});

    std::vector<int32_t> songs;
    Library().GetSongIdsOfFile(fileId, songs);
    EXPECT_TRUE(songs.empty());
    EXPECT_TRUE(InEveryHabit(fileId));
    EXPECT_EQ(FManager.PickQueue().PickFiles(),
              (std::vector<std::string>{FormatIdKey(fileId) + std::string(FieldSeparator) + Music("pop") +
                                        "hit.mp3"}));
    // The import also writes the queue to disk, one entry per line ended by a carriage return and
    // a line feed.
    EXPECT_EQ(corvane_test::ReadFile(FWork + "PickSongs.dat"),
              FManager.PickQueue().PickFiles().front() + "\r\n");
    EXPECT_FALSE(FManager.GotoShow());
    // The import must leave no pause behind, or the worker would not get to the queued file.
    EXPECT_FALSE(FManager.AllThreadPaused());
}

// ---- Identified songs -----------------------------------------------------------------

TEST_F(SongsManagerViews, IdentifiedSongWithoutArtistShowsUnderUntitledArtist) {
    const int32_t fileId = AddFile("misc", "track01.mp3");
    Show(mstMyArtists);
    TCvnSongGetter getter;
    getter.SetMediaCenter(&FCenter);
    getter.SetFileName(Music("misc") + "track01.mp3");
    getter.Data().SetArtistName("");
    getter.Data().SetAlbumName("");
    getter.Data().SetSongName("");

    // The order matters: the first call puts the song into the library, the second shows it in the
    // artists view.
    FManager.ApplyPickedTags(fileId, getter);
    FManager.AddPickedSongToArtistsView(fileId, getter);

    std::vector<int32_t> songs;
    Library().GetSongIdsOfFile(fileId, songs);
    ASSERT_EQ(songs.size(), 1U);
    TCvnSongDetail song;
    ASSERT_TRUE(Library().GetSongDetail(songs[0], song));
    // An empty song name falls back to the file name without its extension, so track01.mp3 becomes
    // "track01". Empty artist and album names fall back to the untitled marks.
    EXPECT_EQ(song.SongName(), "track01");
    EXPECT_EQ(Children(FManager.MyArtistsNode()), (std::vector<std::string>{"Untitled Artist"}));
    EXPECT_EQ(FTree.Caption(FManager.MyArtistsNode()), "My Artists ( 1 Artists )");
    EXPECT_EQ(AlbumsOf(song.ArtistId()), (std::vector<std::string>{"Untitled Album: track01"}));
    const TCvnUltraTreeShowAlbum* album =
        FManager.FindAlbumNode(FManager.FindArtistNode(song.ArtistId()), song.AlbumId());
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(album->PubYear().date(), QDate(1900, 1, 1));
    EXPECT_EQ(FManager.FindSongNode(songs[0])->FileId(), fileId);

    // The same song identified again is in the library already and not added twice.
    getter.Data().SetSongId(0);
    FManager.ApplyPickedTags(fileId, getter);
    // The id was set to 0 just before, so finding 0 still there shows that the second run created
    // no song.
    EXPECT_EQ(getter.Data().SongId(), 0);
}

// ---- My Habits and My Playlists views -------------------------------------------------

TEST_F(SongsManagerViews, HabitsViewShowsEachListWithHitCountsAndArtistIds) {
    const int32_t fileId = AddFile("pop", "hit.mp3");
    const int32_t songId = AddSong("Abba", "Gold", "Hit", fileId);
    const int32_t artistId = Library().FindArtistId("Abba");
    for (int i = 0; i < 3; ++i) {
        Habits().AddRecentlyPlayed(fileId, songId)->SetTitle("Hit");
        Habits().AddSongHit(fileId, songId)->SetTitle("Hit");
        Habits().AddArtistHit(artistId)->SetTitle("Abba");
    }
    FManager.SetShowType(mstTopHitsArtists);
    // The four folders have to exist before the refresh, which fills them.
    const auto [favourites, recent, songs, artists] = AddHabitsFolders();

    FManager.RefreshMediaBrowser();

    // Three plays of one file make one recent entry, not three. The hit lists also merge them, but
    // show the count in front of the title, as in "[3] Hit".
    ASSERT_EQ(recent->Files().size(), 1U);
    EXPECT_EQ(recent->Files()[0]->Title().Caption(), "Hit");
    EXPECT_EQ(recent->Files()[0]->ItemType(), TCvnUltraTreeShowItemType::uitMP3);
    ASSERT_EQ(songs->Files().size(), 1U);
    EXPECT_EQ(songs->Files()[0]->Title().Caption(), "[3] Hit");
    ASSERT_EQ(artists->Files().size(), 1U);
    EXPECT_EQ(artists->Files()[0]->Title().Caption(), "[3] Abba");
    // For an artist row FileId holds the artist id. Code that reads it has to look at ItemType
    // first, or it would take the number for a file.
    EXPECT_EQ(artists->Files()[0]->FileId(), artistId);
    EXPECT_EQ(artists->Files()[0]->ItemType(), TCvnUltraTreeShowItemType::uitArtist);
    EXPECT_EQ(artists->FileCount(), 1);
    EXPECT_EQ(favourites->FileCount(), 0);
}

TEST_F(SongsManagerViews, EveryPlaylistChildCarriesItsPlaylistInEveryView) {
    const int32_t fileId = AddFile("pop", "hit.mp3");
    for (const char* title : {"Party", "Quiet"}) {
        TCvnPlaylistManager* playlist = Habits().AddPlaylist();
        playlist->SetTitle(title);
        TCvnPlaylistItem* item = playlist->AddItem();
        item->SetFileId(fileId);
        item->SetTitle(std::string(title) + " song");
    }

    Show(mstPlaylists);
    ASSERT_EQ(Children(FManager.PlaylistsNode()), (std::vector<std::string>{"Party", "Quiet"}));
    ASSERT_EQ(FManager.PlaylistsUSDir().size(), 2U);
    for (int i = 0; i < 2; ++i) {
        const TTreeNode* node = FTree.Child(FManager.PlaylistsNode(), i);
        EXPECT_EQ(node->Data().Playlist, Habits().GetPlaylist(i));
        const TCvnUltraTreeShowDirectory* dir = FManager.BrowserFolderOf(node);
        EXPECT_EQ(dir, FManager.PlaylistsUSDir()[static_cast<size_t>(i)]);
        ASSERT_EQ(dir->Files().size(), 1U);
        EXPECT_EQ(dir->Files()[0]->FileId(), fileId);
    }

    Show(mstMyFolders);
    // Leaving the view empties the list of browser folders, while the tree children remain and
    // still carry their playlists.
    EXPECT_TRUE(FManager.PlaylistsUSDir().empty());
    for (int i = 0; i < 2; ++i) {
        const TTreeNode* node = FTree.Child(FManager.PlaylistsNode(), i);
        EXPECT_EQ(node->Data().Playlist, Habits().GetPlaylist(i));
        EXPECT_EQ(FManager.BrowserFolderOf(node), nullptr);
    }
}

// After a restart the tree has no playlist children until My Playlists is first
// shown; a playlist saved from another view before then gets its child at once.
// Building the view must then link every child to its own playlist.
TEST_F(SongsManagerViews, PlaylistSavedBeforeTheViewIsFirstBuiltKeepsEveryPlaylist) {
    const int32_t fileId = AddFile("pop", "hit.mp3");
    TCvnPlaylistManager* saved = Habits().AddPlaylist();
    saved->SetTitle("Night Drive");
    saved->AddItem()->SetFileId(fileId);
    Show(mstMyFolders);
    FCenter.Lib()->Playlist()->AddItem()->SetFileId(fileId);
    FManager.SaveNowPlayingAsNewPlaylist("Playlist 0");
    // The library of habits now holds two playlists but the tree has one child, for the second of
    // them.
    ASSERT_EQ(Children(FManager.PlaylistsNode()), std::vector<std::string>{"Playlist 0"});

    // Child 0 is "Playlist 0" while playlist 0 is "Night Drive". Linking children to playlists by
    // position would therefore give the existing child the wrong playlist, and adding only the
    // missing count would repeat a title.
    Show(mstPlaylists);
    const std::vector<std::string> titles{"Night Drive", "Playlist 0"};
    EXPECT_EQ(Children(FManager.PlaylistsNode()), titles);
    EXPECT_EQ(BrowserFolders(), titles);
    for (int i = 0; i < FTree.ChildCount(FManager.PlaylistsNode()); ++i) {
        const TTreeNode* node = FTree.Child(FManager.PlaylistsNode(), i);
        ASSERT_NE(node->Data().Playlist, nullptr);
        EXPECT_EQ(node->Data().Playlist->Title(), FTree.Caption(node));
        ASSERT_NE(FManager.BrowserFolderOf(node), nullptr);
        EXPECT_EQ(FManager.BrowserFolderOf(node)->Title().Caption(), FTree.Caption(node));
    }
}

// ---- Start-up, saving and the small properties -------------------------------------

// Now Playing is saved at shut-down and, at the next start, fills both the
// media center's list and its control, entry for entry.
TEST_F(SongsManagerViews, NowPlayingSurvivesSaveAndLoadIntoListAndControl) {
    const int32_t fileId = AddFile("pop", "hit.mp3");
    const int32_t songId = AddSong("Abba", "Gold", "Hit", fileId);
    FManager.LoadNowPlaying(); // start-up, nothing saved yet
    TCvnPlaylistManager& list = *FManager.MCPlaylist();
    // One entry has no song and one has a real song id, and their lengths differ, 1000 against
    // 1000 + songId, so swapped or mixed entries are noticed.
    for (int32_t song : {0, songId}) {
        TCvnPlaylistItem* item = list.AddItem();
        item->SetFileId(fileId);
        item->SetSongId(song);
        item->SetSongLength(1000 + song);
        item->SetTitle("Hit");
    }
    FManager.SaveNowPlaying();
    // Emptied so that whatever the list holds later can only come from the saved file.
    list.FreeItems();
    TCvnUltraPlaylist control;
    // An entry already in the control must be replaced by the load: the count has to be 2, not 3.
    control.AddItem();
    FManager.SetUltraPlaylist(&control);

    FManager.LoadNowPlaying();

    ASSERT_EQ(list.Count(), 2);
    ASSERT_EQ(control.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TCvnUltraPlaylistItem& entry = *control.GetItem(i);
        // Ids in the control start at 1, while the index starts at 0.
        EXPECT_EQ(entry.Id(), i + 1);
        EXPECT_EQ(entry.FileId(), fileId);
        EXPECT_EQ(entry.SongId(), list.GetItem(i)->SongId());
        EXPECT_EQ(entry.SongLength(), list.GetItem(i)->SongLength());
    }

    list.FreeItems();
    // Saving the empty list must overwrite the two entries saved before, or they would come back
    // here.
    FManager.SaveNowPlaying();
    FManager.LoadNowPlaying();
    EXPECT_EQ(list.Count(), 0) << "an empty list comes back empty";
}

TEST_F(SongsManagerViews, PickQueueSurvivesSaveAndLoad) {
    const PauseScope held(FManager); // the queued files do not exist: a running worker drops them
    FManager.PickQueue().AddToPickQueue(1, "/music/a.mp3");
    FManager.PickQueue().AddToPickQueue(2, "/music/b.mp3");
    ASSERT_TRUE(FManager.PickQueue().SavePickQueue());

    // The second manager gets its own fake transport and a name containing the process id, so it
    // does not share either with the first manager or with a test process running beside it.
    TCvnSongsManager other(std::make_unique<TCvnPlayWithManager>(
        std::make_unique<TCvnWinampAPI>(std::make_unique<corvane_test::FakeWinampTransport>(),
                                        "SongsManagerTestOther" + std::to_string(::getpid()))));
    other.SetWorkPath(FWork);
    // Declared after the manager it pauses, so it is destroyed first and releases the pause while
    // that manager still exists.
    const PauseScope otherHeld(other);
    other.PickQueue().LoadPickQueue();
    EXPECT_EQ(other.PickQueue().PickFiles(), FManager.PickQueue().PickFiles());
    EXPECT_EQ(FManager.PickQueue().PickFiles().front(),
              "00000002" + std::string(FieldSeparator) + "/music/b.mp3");
}

// Listeners may rely on being called even if the value did not change: the writes true, true and
// false give three calls, where a check for change would give two.
TEST_F(SongsManagerViews, PlayPanelEventFiresOnEveryWriteAlsoOfTheSameValue) {
    int fired = 0;
    FManager.OnPlayPanelVisibleChanged = [&fired](TCvnSongsManager*) { ++fired; };
    FManager.SetPlayPanelVisibled(true);
    FManager.SetPlayPanelVisibled(true);
    FManager.SetPlayPanelVisibled(false);
    EXPECT_EQ(fired, 3);
}

// Pauses are counted. Two pauses give 2, one resume leaves 1 and the threads stay paused, the next
// gives 0. A resume at 0 has to stay at 0: if it fell to -1, the following pause would only bring
// it back to 0 and stop nothing.
TEST_F(SongsManagerViews, PausesNestAndOnlyTheOutermostResumeReleases) {
    FManager.ResumeAllThreads();
    EXPECT_FALSE(FManager.AllThreadPaused());
    FManager.PauseAllThreads();
    FManager.PauseAllThreads();
    FManager.ResumeAllThreads();
    EXPECT_TRUE(FManager.AllThreadPaused()) << "an inner resume released the outer pause";
    FManager.ResumeAllThreads();
    EXPECT_FALSE(FManager.AllThreadPaused());
    FManager.ResumeAllThreads();
    FManager.PauseAllThreads();
    EXPECT_TRUE(FManager.AllThreadPaused()) << "an unmatched resume left the count below zero";
    // Matches the last pause, so the fixture is not torn down with the threads still held.
    FManager.ResumeAllThreads();
}

} // namespace
