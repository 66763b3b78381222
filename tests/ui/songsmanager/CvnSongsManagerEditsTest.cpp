/*
 * Runs edits through the songs manager and checks that the library records, the tree, the browser
 * nodes and the Now Playing entries agree afterwards. A typical test fills the library with
 * AddFile and AddSong, calls Show to build the view, makes one edit on a node from that view and
 * compares records, captions and node pointers. Refusal messages and deleted playing entries
 * arrive through callbacks that collect them in vectors, so their number can be checked too. Tests
 * on saving and re-syncing also look at the disk, either by changing files behind the manager's
 * back or by reading a saved library into a second manager.
 */
#include "ui/songsmanager/CvnSongsManager.h"

#include "ui/support/SongsManagerFixture.h"
#include "library/lists/CvnPlaylistManager.h"
#include "library/handoffs/CvnShareMan.h"
#include "library/catalogue/CvnSystemMonitor.h"
#include "ui/songsmanager/CvnSongsSoldier.h"
#include "ui/nowplaying/CvnUltraPlaylist.h"
#include "ui/nowplaying/CvnUltraPlaylistItem.h"
#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"
#include "ui/browser/CvnUltraTreeShowFile.h"
#include "ui/browser/CvnUltraTreeShowSong.h"
#include "platform/AtomicFile.h"

#include <QColor>
#include <QImage>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <ostream>
#include <tuple>

using namespace ui_test;
using enum TCvnCatalogShowType;

namespace {

class SongsManagerEdits : public SongsManagerFixture {
protected:
    SongsManagerEdits() {
        // Refusals are collected instead of shown. Tests compare the size of the list with 1, so
        // an edit that reports the same refusal twice fails as well.
        FManager.OnEditRefused = [this](TCvnSongsManager*, const std::string& text) {
            Refusals.push_back(text);
        };
        // Keeps the entry pointers in the order reported. Comparing the whole vector with one
        // expected entry checks both which entry was handed over and that it came once.
        FManager.OnDeletePlayedSong = [this](TCvnSongsManager*, TCvnUltraPlaylistItem* item) {
            DeletedPlayed.push_back(item);
        };
        FManager.SetUltraPlaylist(&FNowPlaying);
    }

    // The cast is to a reference, so a play control of another type throws std::bad_cast here
    // instead of giving a null that fails later.
    corvane_test::FakePlayCore& PlayCore() {
        return dynamic_cast<corvane_test::FakePlayCore&>(*FCenter.PlayControl());
    }

    // Puts the file into the Now Playing control and makes it the entry being played.
    TCvnUltraPlaylistItem* PlayInControl(int32_t fileId) {
        TCvnUltraPlaylistItem* entry = FNowPlaying.AddItem();
        entry->SetFileId(fileId);
        // The new entry is taken to be the last one, so its index is Count() - 1: 0 for the first
        // entry put into an empty control.
        FNowPlaying.SetPlayIndex(FNowPlaying.Count() - 1);
        return entry;
    }

    TCvnUltraTreeShowFile* FileNode(int32_t fileId) { return FManager.FindFileNode(fileId); }
    TCvnUltraTreeShowSong* SongNode(int32_t songId) { return FManager.FindSongNode(songId); }
    std::string RecordName(int32_t fileId) {
        TCvnSongFileDetail file;
        return Library().GetFileDetail(fileId, file) ? file.FileName() : "<none>";
    }

    // Declared before FNowPlaying, which takes its address as a constructor argument. Members are
    // built in declaration order and destroyed in reverse, so the panel exists for the whole life
    // of the control.
    QWidget FPanel;
    TCvnUltraPlaylist FNowPlaying{&FPanel};
    std::vector<std::string> Refusals;
    std::vector<TCvnUltraPlaylistItem*> DeletedPlayed;
};

// ---- Deletes ------------------------------------------------------------------

TEST_F(SongsManagerEdits, DeletingTheLastSongCascadesToAlbumArtistTreeNodeAndRootCaption) {
    // Abba is the control group. It has to survive with its album and its song node while
    // everything of Blur goes.
    const int32_t kept = AddSong("Abba", "Gold", "Waterloo", AddFile("a", "1.mp3"));
    const int32_t file = AddFile("b", "2.mp3");
    const int32_t last = AddSong("Blur", "Parklife", "Girls", file);
    Show(mstMyArtists);
    TCvnUltraPlaylistItem* playing = PlayInControl(file);

    // The playing entry was given a file id and no song id. Deleting the song must still report
    // that entry, so the link between the two runs through the file.
    FManager.DeleteSong(SongNode(last));

    EXPECT_EQ(Library().FindArtistId("Blur"), 0);
    EXPECT_EQ(Library().GetAlbumCount(), 1);
    EXPECT_EQ(FBrowser.TopArtist()->ArtistName(), "Abba");
    // No node follows Abba, so Blur has left the browser's chain as well as the tree and the
    // library.
    EXPECT_EQ(FBrowser.TopArtist()->Next(), nullptr);
    EXPECT_EQ(Children(FManager.MyArtistsNode()), (std::vector<std::string>{"Abba"}));
    EXPECT_EQ(FTree.Caption(FManager.MyArtistsNode()), "My Artists ( 1 Artists )");
    EXPECT_FALSE(FManager.FindArtistTreeNode("Blur").found) << "the position cache forgot the artist";
    EXPECT_EQ(DeletedPlayed, (std::vector<TCvnUltraPlaylistItem*>{playing}));
    EXPECT_NE(SongNode(kept), nullptr);
    // Every edit that pauses the worker threads has to let them go again before it returns; tests
    // in this suite check it after accepted and refused edits alike.
    EXPECT_FALSE(FManager.AllThreadPaused());
}

struct FileDeleteCase {
    const char* name;
    bool removeEmptyFolder;
    // Compared with both the tree's children and the browser's folders, so one list proves that
    // the two views agree.
    std::vector<std::string> foldersAfter;
    std::string rootCaption;
};

void PrintTo(const FileDeleteCase& c, std::ostream* os) {
    *os << c.name << ": DelDirectoryIfFileNull=" << c.removeEmptyFolder << " -> "
        << testing::PrintToString(c.foldersAfter);
}

class FileDelete : public SongsManagerEdits, public testing::WithParamInterface<FileDeleteCase> {};

// The played file is handed to the main window exactly once, also when its
// folder goes with it.
TEST_P(FileDelete, PlayingFileFiresOnceAndItsEmptiedFolderFollowsTheSetting) {
    AddFile("keep", "k.mp3");
    // This is the single file of its folder, so deleting it empties "only", while "keep" still has
    // a file and must stay under either setting.
    const int32_t file = AddFile("only", "o.mp3");
    AddSong("Abba", "Gold", "Waterloo", file);
    FManager.SetDelDirectoryIfFileNull(GetParam().removeEmptyFolder);
    Show(mstMyFolders);
    TCvnUltraPlaylistItem* playing = PlayInControl(file);

    FManager.DeleteLibraryFile(FileNode(file));

    EXPECT_EQ(DeletedPlayed, (std::vector<TCvnUltraPlaylistItem*>{playing}));
    EXPECT_EQ(RecordName(file), "<none>");
    EXPECT_EQ(Library().GetSongCount(), 0) << "DelSongWhenDelFile";
    EXPECT_EQ(Children(FManager.MyFoldersNode()), GetParam().foldersAfter);
    EXPECT_EQ(BrowserFolders(), GetParam().foldersAfter);
    // The root caption differs between the cases. It reads "My Folders ( 1 Folders )" after a
    // folder was removed, and plain "My Folders" when the emptied folder stays and the number of
    // folders has not changed.
    EXPECT_EQ(FTree.Caption(FManager.MyFoldersNode()), GetParam().rootCaption);
    EXPECT_TRUE(std::filesystem::exists(Music("only") + "o.mp3")) << "only the library forgets it";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FileDelete,
    testing::Values(FileDeleteCase{"FolderRemoved", true, {"keep"}, "My Folders ( 1 Folders )"},
                    FileDeleteCase{"FolderKept", false, {"keep", "only"}, "My Folders"}),
    [](const testing::TestParamInfo<FileDeleteCase>& info) { return info.param.name; });

// The status bar shows the counts OnLibrarysChanged reports, so every delete
// from the library reports its change once the library holds the new counts,
// also when no root caption changes.
TEST_F(SongsManagerEdits, LibraryDeletesReportTheNewCounts) {
    AddSong("Abba", "Gold", "Waterloo", AddFile("a", "1.mp3"));
    const int32_t fernando = AddSong("Abba", "Gold", "Fernando", AddFile("a", "2.mp3"));
    const int32_t moneyFile = AddFile("a", "3.mp3");
    AddSong("Abba", "Arrival", "Money", moneyFile);
    std::vector<std::pair<int, int>> reported; // files, songs
    FManager.OnLibrarysChanged = [&](TCvnSongsManager*) {
        // The counts are read inside the callback, at the moment of the report. A report sent
        // before the library had dropped the record would store the old numbers and fail the
        // comparison.
        reported.emplace_back(Library().GetFileCount(), Library().GetSongCount());
    };
    // One of three files in "a" is deleted and empty folders are kept anyway, so no folder leaves
    // and the folder caption has no reason to change. The report has to come all the same.
    FManager.SetDelDirectoryIfFileNull(false);

    Show(mstMyFolders);
    // Drops whatever Show may have reported while it built the view, so the entries checked below
    // come from the delete alone.
    reported.clear();
    FManager.DeleteLibraryFile(FileNode(moneyFile));
    ASSERT_FALSE(reported.empty()) << "file delete";
    // The setup has 3 files and 3 songs. Deleting the file of "Money" takes its song along, which
    // leaves 2 and 2.
    EXPECT_EQ(reported.back(), std::make_pair(2, 2)) << "file delete";

    Show(mstMyArtists);
    reported.clear();
    FManager.DeleteSong(SongNode(fernando));
    ASSERT_FALSE(reported.empty()) << "song delete";
    // Deleting the song "Fernando" leaves its file in the library, so the files stay at 2 while
    // the songs go from 2 to 1.
    EXPECT_EQ(reported.back(), std::make_pair(2, 1)) << "song delete";
}

// ---- Renames ------------------------------------------------------------------

TEST_F(SongsManagerEdits, RenamedFolderMovesToItsSortedPlaceAndIsFoundByPathAgain) {
    AddFile("b", "1.mp3");
    AddFile("c", "2.mp3");
    AddFile("d", "3.mp3");
    Show(mstMyFolders);
    // The node pointer is kept across the rename. The browser's top folder is later compared with
    // it, which shows that the node was moved and not made anew.
    TCvnUltraTreeShowDirectory* dir = FManager.FindFolderNode(Library().FindDirId(Music("d")));

    FManager.RenameDirectory(dir, "a first");
    // The title "b" is already taken by another folder. Folders accept that, so two nodes called
    // "b" follow "a first".
    FManager.RenameDirectory(FManager.FindFolderNode(Library().FindDirId(Music("c"))), "b");

    EXPECT_EQ(Children(FManager.MyFoldersNode()), (std::vector<std::string>{"a first", "b", "b"}));
    EXPECT_EQ(BrowserFolders(), Children(FManager.MyFoldersNode()));
    EXPECT_EQ(FBrowser.TopDir(), dir);
    TTreeNode* node = FTree.Child(FManager.MyFoldersNode(), 0);
    // The lookup still uses the path ending in "d", because the rename changed the title and not
    // the path. If the lookup failed to find the moved node it would add one, and the child count
    // below would be 4 instead of 3.
    EXPECT_EQ(FManager.FindOrAddFolderTreeNode(Music("d")), node) << "found, not added again";
    EXPECT_EQ(FManager.BrowserFolderOf(node), dir);
    EXPECT_EQ(FManager.TreeNodeOf(dir), node);
    EXPECT_EQ(FTree.ChildCount(FManager.MyFoldersNode()), 3);
    EXPECT_TRUE(Refusals.empty()) << "folder titles may repeat";
}

// A name another item already has is refused by the library; the views and
// the caches must not have been touched before that answer.
struct TakenNameCase {
    const char* name;
    // Gets the browser node of Abba, from which the album and song cases find their own targets.
    std::function<void(TCvnSongsManager&, TCvnUltraTreeShowArtist*)> rename;
};

void PrintTo(const TakenNameCase& c, std::ostream* os) {
    *os << c.name;
}

// The name has to match exactly, including case. Null means the artist has no such album, which
// the refusal test uses to prove that "Gold" was not renamed.
TCvnUltraTreeShowAlbum* AlbumNamed(const TCvnUltraTreeShowArtist* artist, const std::string& name) {
    for (TCvnUltraTreeShowAlbum* album : artist->Albums())
        if (album->AlbumName() == name)
            return album;
    return nullptr;
}

// Needs an artist that has the album "Gold", since the album found is used without a check. A
// missing song gives null.
TCvnUltraTreeShowSong* Waterloo(const TCvnUltraTreeShowArtist* abba) {
    for (TCvnUltraTreeShowSong* song : AlbumNamed(abba, "Gold")->Songs())
        if (song->SongName() == "Waterloo")
            return song;
    return nullptr;
}

class TakenName : public SongsManagerEdits, public testing::WithParamInterface<TakenNameCase> {};

TEST_P(TakenName, IsRefusedWithAMessageAndChangesNothing) {
    // Each record is there to clash with one rename. "blur" differs from the artist Blur in case
    // only, "Arrival" is Abba's other album, and "Mamma Mia" stands on "Gold" next to "Waterloo".
    AddSong("Abba", "Gold", "Waterloo", AddFile("a", "1.mp3"));
    AddSong("Abba", "Arrival", "Fernando", AddFile("a", "2.mp3"));
    AddSong("Abba", "Gold", "Mamma Mia", AddFile("a", "3.mp3"));
    AddSong("Blur", "Parklife", "Girls", AddFile("b", "4.mp3"));
    Show(mstMyArtists);
    // Captions and node pointers are taken before the rename. Comparing the pointers afterwards
    // also catches a view that removed the node and put an equal one back.
    const std::vector<std::string> artists = Children(FManager.MyArtistsNode());
    TCvnUltraTreeShowArtist* abba = FManager.FindArtistNode(Library().FindArtistId("Abba"));
    TTreeNode* abbaNode = FManager.TreeNodeOf(abba);

    GetParam().rename(FManager, abba);

    ASSERT_EQ(Refusals.size(), 1U);
    EXPECT_EQ(Children(FManager.MyArtistsNode()), artists);
    EXPECT_EQ(FManager.TreeNodeOf(abba), abbaNode);
    // Asks the position cache by the old name. It must still lead to the same tree node, so the
    // cache may not be changed before the library has accepted the name.
    EXPECT_EQ(FManager.FindArtistTreeNode("Abba").found, abbaNode);
    EXPECT_EQ(FBrowser.TopArtist(), abba);
    EXPECT_EQ(abba->ArtistName(), "Abba");
    EXPECT_NE(AlbumNamed(abba, "Gold"), nullptr);
    EXPECT_NE(Waterloo(abba), nullptr);
    EXPECT_EQ(Library().GetArtistName(abba->ArtistId()), "Abba");
    EXPECT_FALSE(FManager.AllThreadPaused());
}

INSTANTIATE_TEST_SUITE_P(Library, TakenName,
                         testing::Values(TakenNameCase{"Artist",
                                                       [](TCvnSongsManager& m, TCvnUltraTreeShowArtist* a) {
                                                           m.RenameArtist(a, "blur");
                                                       }},
                                         TakenNameCase{"Album",
                                                       [](TCvnSongsManager& m, TCvnUltraTreeShowArtist* a) {
                                                           m.RenameAlbum(AlbumNamed(a, "Gold"), "Arrival");
                                                       }},
                                         TakenNameCase{"Song",
                                                       [](TCvnSongsManager& m, TCvnUltraTreeShowArtist* a) {
                                                           m.RenameSong(Waterloo(a), "Mamma Mia");
                                                       }}),
                         [](const testing::TestParamInfo<TakenNameCase>& info) { return info.param.name; });

// Packing a large library takes longer than the rename it saves: an accepted
// rename shows at once and puts nothing on disk until its repaint has had
// time to reach the screen; then the save still brings the new name to disk.
struct SavedRenameCase {
    const char* name;
    std::function<void(TCvnSongsManager&, TCvnUltraTreeShowArtist*)> rename;
    // Called with a second library opened from disk, so the answer does not depend on what the
    // edited library holds in memory.
    std::function<bool(TCvnLocalManager&)> stored;
};

void PrintTo(const SavedRenameCase& c, std::ostream* os) {
    *os << c.name;
}

class SavedRename : public SongsManagerEdits, public testing::WithParamInterface<SavedRenameCase> {};

TEST_P(SavedRename, ReachesTheDiskOnlyAfterItsRepaint) {
    AddSong("Abba", "Gold", "Waterloo", AddFile("a", "1.mp3"));
    Show(mstMyArtists);
    // Saving the setup before the hook goes in keeps this first save apart from the one that the
    // rename causes.
    ASSERT_TRUE(Library().SaveLibrary());
    // Atomic, so that the count stays correct if the hook is called on a thread other than the one
    // running the test.
    std::atomic<int> renames{0};
    platform::SetFileStepHook([&renames](platform::FileStep step, const std::string& path) {
        // Only the rename step of files below "/Librarys/" is counted. The SaveScanOptions call
        // further down must not add to it, as the count is expected to be 0 right after that call.
        if (step == platform::FileStep::Rename && path.find("/Librarys/") != std::string::npos)
            ++renames;
    });

    GetParam().rename(FManager, FManager.FindArtistNode(Library().FindArtistId("Abba")));
    ASSERT_TRUE(Library().SaveScanOptions()); // lands after every save handed in before it
    // Copied before the clock moves. This fixes the number of library saves made by the rename
    // itself, while the counter goes on counting.
    const int duringRename = renames;
    // Moves the test clock forward instead of waiting, so that the delayed save becomes due. The
    // second SaveScanOptions then makes sure this save has landed before the counter is read.
    corvane_test::TestUi().AdvanceBy(1000);
    ASSERT_TRUE(Library().SaveScanOptions());
    // The hook refers to the local counter, so it is taken out before the results are checked and
    // the saved library is opened.
    platform::SetFileStepHook(nullptr);

    EXPECT_EQ(duringRename, 0);
    EXPECT_GT(renames, 0);
    // A separate manager on the same work folder reads what is on disk. The manager that made the
    // rename would know the new name even if nothing had been saved.
    TCvnLocalManager saved(FWork);
    saved.OpenLibrary();
    EXPECT_TRUE(GetParam().stored(saved));
}

INSTANTIATE_TEST_SUITE_P(
    Library, SavedRename,
    testing::Values(
        SavedRenameCase{"Artist",
                        [](TCvnSongsManager& m, TCvnUltraTreeShowArtist* a) { m.RenameArtist(a, "Zappa"); },
                        [](TCvnLocalManager& l) { return l.FindArtistId("Zappa") > 0; }},
        SavedRenameCase{
            "Album",
            [](TCvnSongsManager& m, TCvnUltraTreeShowArtist* a) {
                m.RenameAlbum(AlbumNamed(a, "Gold"), "Arrival");
            },
            [](TCvnLocalManager& l) { return l.FindAlbumId(l.FindArtistId("Abba"), "Arrival") > 0; }},
        SavedRenameCase{
            "Song", [](TCvnSongsManager& m, TCvnUltraTreeShowArtist* a) { m.RenameSong(Waterloo(a), "SOS"); },
            [](TCvnLocalManager& l) {
                // A song is looked up within its artist and album, so both ids come first. The
                // rename touched neither of those names, and "Abba" and "Gold" still find them.
                const int32_t artist = l.FindArtistId("Abba");
                return l.FindSongId("SOS", artist, l.FindAlbumId(artist, "Gold")) > 0;
            }}),
    [](const testing::TestParamInfo<SavedRenameCase>& info) { return info.param.name; });

TEST_F(SongsManagerEdits, RenamedArtistMovesToItsSortedPlace) {
    AddSong("Abba", "Gold", "Waterloo", AddFile("a", "1.mp3"));
    AddSong("Blur", "Parklife", "Girls", AddFile("b", "2.mp3"));
    Show(mstMyArtists);
    TCvnUltraTreeShowArtist* abba = FManager.FindArtistNode(Library().FindArtistId("Abba"));

    // "Zappa" sorts after "Blur", so the first node has to become the second in the tree and in
    // the browser.
    FManager.RenameArtist(abba, "Zappa");

    EXPECT_EQ(Children(FManager.MyArtistsNode()), (std::vector<std::string>{"Blur", "Zappa"}));
    // The same node object must now follow Blur, which means it was relinked and not replaced.
    EXPECT_EQ(FBrowser.TopArtist()->Next(), abba);
    EXPECT_EQ(FManager.FindArtistTreeNode("Zappa").found, FManager.TreeNodeOf(abba));
    EXPECT_FALSE(FManager.FindArtistTreeNode("Abba").found);
    // The id stays the same while the name changes, so whatever refers to the artist by id remains
    // valid.
    EXPECT_EQ(Library().FindArtistId("Zappa"), abba->ArtistId());
}

// Typed names that would move the file elsewhere, cut it short or name the
// folder itself, and names of existing siblings, leave everything as it was.
struct RefusedNameCase {
    const char* name;
    std::string newName;
};

void PrintTo(const RefusedNameCase& c, std::ostream* os) {
    *os << c.name << ": " << testing::PrintToString(c.newName);
}

class RefusedName : public SongsManagerEdits, public testing::WithParamInterface<RefusedNameCase> {};

TEST_P(RefusedName, LeavesFileRecordAndNodeAsTheyWere) {
    const int32_t file = AddFile("pop", "a.mp3");
    AddFile("pop", "listed.mp3");
    // This file is on disk but has no library record, so only a look at the disk can find the
    // clash. Its text differs from that of the other two, which would reveal an overwritten file.
    corvane_test::WriteFile(Music("pop") + "unlisted.mp3", "a sibling on disk only");
    Show(mstMyFolders);

    EXPECT_FALSE(FManager.RenameLibraryFile(FileNode(file), GetParam().newName));

    EXPECT_EQ(Refusals.size(), 1U);
    EXPECT_EQ(RecordName(file), "a.mp3");
    // The caption is the file name without its extension, while the library record keeps "a.mp3"
    // in full.
    EXPECT_EQ(FileNode(file)->Title().Caption(), "a");
    EXPECT_EQ(corvane_test::ReadFile(Music("pop") + "a.mp3"), "not really audio");
    EXPECT_EQ(corvane_test::ReadFile(Music("pop") + "listed.mp3"), "not really audio");
    EXPECT_EQ(corvane_test::ReadFile(Music("pop") + "unlisted.mp3"), "a sibling on disk only");
    // The folder must hold exactly the three files of the setup. A rename to "sub/a.mp3" that had
    // created a folder, or one to "../a.mp3" that had moved the file out, would change the number.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Music("pop")), {}), 3);
    EXPECT_FALSE(FManager.AllThreadPaused());
}

// The Nul case passes the length 7 so that the string keeps the characters behind the zero byte.
// Built from the literal alone it would end after "a" and test something else.
INSTANTIATE_TEST_SUITE_P(Names, RefusedName,
                         testing::Values(RefusedNameCase{"Empty", ""}, RefusedNameCase{"Dot", "."},
                                         RefusedNameCase{"DotDot", ".."},
                                         RefusedNameCase{"Slash", "sub/a.mp3"},
                                         RefusedNameCase{"Parent", "../a.mp3"},
                                         RefusedNameCase{"Nul", std::string("a\0b.mp3", 7)},
                                         RefusedNameCase{"SiblingInLibrary", "listed.mp3"},
                                         RefusedNameCase{"SiblingOnDiskOnly", "unlisted.mp3"}),
                         [](const testing::TestParamInfo<RefusedNameCase>& info) { return info.param.name; });

// A renamed file that is playing is stopped and played again under its new
// name, also when the entry being played is not the file's first; every
// entry of the file keeps its id, song and length.
TEST_F(SongsManagerEdits, RenamedPlayingFileKeepsItsNowPlayingEntriesWhole) {
    const int32_t other = AddFile("pop", "other.mp3");
    const int32_t file = AddFile("pop", "a.mp3");
    const int32_t song = AddSong("Abba", "Gold", "Waterloo", file);
    // This is the playlist that the play center works from, not the Now Playing control of the
    // fixture.
    TCvnPlaylistManager& list = *FCenter.Lib()->Playlist();
    const auto append = [&](int32_t fileId, int32_t songId, int32_t length, const std::string& title) {
        TCvnPlaylistItem* item = list.AddItem();
        item->SetFileId(fileId);
        item->SetSongId(songId);
        item->SetSongLength(length);
        item->SetTitle(title);
    };
    // The first entry of the file has no song and carries the file's caption as its title. The
    // third entry is the same file with a song and the song's title, so one rename has to treat
    // the two titles differently.
    append(file, 0, 1000, "a");
    append(other, 0, 2000, "other");
    append(file, song, 3000, "Waterloo");
    // Index 2 is the second entry of the renamed file. Code that looked the file up by id and took
    // the first hit would go on at index 0.
    FCenter.SetCurrPlayIndex(2);
    // Playback starts before the rename, which is why "a.mp3" comes first in the list of played
    // files checked at the end.
    FCenter.PlayCurrent();
    Show(mstMyFolders);

    ASSERT_TRUE(FManager.RenameLibraryFile(FileNode(file), "b.mp3"));

    EXPECT_EQ(RecordName(file), "b.mp3");
    EXPECT_FALSE(std::filesystem::exists(Music("pop") + "a.mp3"));
    EXPECT_EQ(FileNode(file)->Title().Caption(), "b");
    // The fields are entry id, file id, song id, length and title. Only entry 0 changes, from "a"
    // to "b", because its title was the file's caption; entry 2 keeps "Waterloo".
    const std::array<std::tuple<int32_t, int32_t, int32_t, int32_t, std::string>, 3> expected{
        {{0, file, 0, 1000, "b"}, {1, other, 0, 2000, "other"}, {2, file, song, 3000, "Waterloo"}}};
    ASSERT_EQ(list.Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        const TCvnPlaylistItem& item = *list.GetItem(i);
        EXPECT_EQ(std::make_tuple(item.Id(), item.FileId(), item.SongId(), item.SongLength(), item.Title()),
                  expected[static_cast<size_t>(i)])
            << "entry " << i;
    }
    // The first name comes from PlayCurrent and the second from the restart after the rename. A
    // third name would mean that the file was started more than once.
    EXPECT_EQ(PlayCore().Played, (std::vector<std::string>{"a.mp3", "b.mp3"}));
    EXPECT_EQ(FCenter.CurrPlayIndex(), 2);
    EXPECT_EQ(FCenter.PlayState(), TCvnPlayState::mpsPlaying);
}

// ---- Album art ----------------------------------------------------------------

// The four quarters of the picture in different colours show whether the
// stored cover is the whole picture stretched over the whole square.
QImage Quarters(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // For a picture of 640 by 480 the quarters meet at x 320 and y 240: red is top left, green top
    // right, blue bottom left and yellow bottom right.
    const int w = width / 2;
    const int h = height / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           x < w ? (y < h ? qRgb(255, 0, 0) : qRgb(0, 0, 255))
                                 : (y < h ? qRgb(0, 255, 0) : qRgb(255, 255, 0)));
    return image;
}

struct CoverCase {
    const char* name;
    int width;
    int height;
};

void PrintTo(const CoverCase& c, std::ostream* os) {
    *os << c.name << " " << c.width << "x" << c.height;
}

class AlbumArt : public SongsManagerEdits, public testing::WithParamInterface<CoverCase> {};

TEST_P(AlbumArt, IsStoredAsTheWholePictureOnAHundredSquare) {
    AddSong("Abba", "Gold", "Waterloo", AddFile("a", "1.mp3"));
    Show(mstMyArtists);
    // The setup has one artist with one album, so the first album of the top artist is the one
    // whose cover is changed.
    TCvnUltraTreeShowAlbum* album = FBrowser.TopArtist()->GetAlbum(0);
    const QImage source = Quarters(GetParam().width, GetParam().height);
    const std::string path = FWork + "cover.png";
    ASSERT_TRUE(source.save(QString::fromStdString(path), "PNG"));

    ASSERT_TRUE(FManager.ChangeAlbumArt(album, path));

    TCvnAlbumDetail record;
    ASSERT_TRUE(Library().GetAlbumDetail(album->AlbumId(), record));
    QImage stored;
    Library().LoadAlbumCover(record.CoverId(), stored);
    ASSERT_EQ(stored.size(), QSize(100, 100));
    // A picture that already has the target size must not be resampled. It is compared in full,
    // after bringing the stored image to the source's format so that only the pixels count.
    if (source.size() == QSize(100, 100)) {
        EXPECT_EQ(stored.convertToFormat(QImage::Format_RGB32), source) << "kept pixel for pixel";
        return;
    }
    // Each point lies two pixels in from its corner of the 100 by 100 square. A 640 by 480 picture
    // scaled with its proportions kept would be 75 high and leave bars of about 12 rows above and
    // below, and all four points would fall into those bars.
    const std::array<std::pair<QPoint, QRgb>, 4> corners{{{{2, 2}, qRgb(255, 0, 0)},
                                                          {{97, 2}, qRgb(0, 255, 0)},
                                                          {{2, 97}, qRgb(0, 0, 255)},
                                                          {{97, 97}, qRgb(255, 255, 0)}}};
    for (const auto& [point, colour] : corners)
        EXPECT_EQ(QColor(stored.pixel(point)), QColor(colour)) << point.x() << "," << point.y();
}

INSTANTIATE_TEST_SUITE_P(Sizes, AlbumArt,
                         testing::Values(CoverCase{"Square", 100, 100}, CoverCase{"Landscape", 640, 480}),
                         [](const testing::TestParamInfo<CoverCase>& info) { return info.param.name; });

// The checksum that PNG puts at the end of each chunk, worked out bit by bit without a table.
// Empty input gives 0, because the start value is inverted again at the end.
uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFU;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        // Works from the lowest bit up. When that bit is set, 0U - 1U wraps to all ones and lets
        // the constant through; when it is clear, the mask is 0 and only the shift remains.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
    }
    return ~crc;
}

// PNG stores its numbers with the highest byte first. 30000 is 0x7530 and becomes the bytes 00 00
// 75 30.
std::string BigEndian(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// The length counts the data alone, while the checksum covers the type and the data. An IEND chunk
// without data therefore has length 0 and is still 12 bytes long.
std::string PngChunk(const std::string& type, const std::string& data) {
    return BigEndian(static_cast<uint32_t>(data.size())) + type + data + BigEndian(Crc32(type + data));
}

// A PNG of an RGBA picture of that size whose pixel data is one empty zlib stream:
// everything a reader needs before it allocates the picture, and no pixels.
std::string PngClaiming(uint32_t width, uint32_t height) {
    // The strings with zero bytes need their explicit lengths, as they would otherwise end at the
    // first zero. The finished file has 65 bytes: 8 for the signature, 25 for IHDR, 20 for IDAT
    // and 12 for IEND.
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           PngChunk("IHDR", BigEndian(width) + BigEndian(height) + std::string("\x08\x06\0\0\0", 5)) +
           PngChunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + PngChunk("IEND", "");
}

// Qt tells why it refused through its message handler.
std::vector<std::string> GQtMessages;

// Qt takes a plain function pointer as its handler, which cannot carry captured state, so the
// texts go into a variable at namespace level. A test has to empty it before it installs the
// handler.
void KeepQtMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    GQtMessages.push_back(text.toStdString());
}

TEST_F(SongsManagerEdits, PictureClaimingHugeSizeIsRefusedBeforeItsPixelsAreAllocated) {
    AddSong("Abba", "Gold", "Waterloo", AddFile("a", "1.mp3"));
    Show(mstMyArtists);
    TCvnUltraTreeShowAlbum* album = FBrowser.TopArtist()->GetAlbum(0);
    const std::string path = FWork + "huge.png";
    // At four bytes a pixel, 30000 by 30000 would need 3.6 billion bytes, although the file itself
    // is tiny.
    corvane_test::WriteFile(path, PngClaiming(30000, 30000));
    GQtMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepQtMessage);

    const bool changed = FManager.ChangeAlbumArt(album, path);

    // The earlier handler goes back before the first check. A failing ASSERT returns from the test
    // at once and would otherwise leave this one installed for the tests that follow.
    qInstallMessageHandler(previous);
    EXPECT_FALSE(changed);
    ASSERT_EQ(GQtMessages.size(), 1U);
    // The message text tells the reasons for a refusal apart. A reader that went on to the pixel
    // data would fail as well, since there are no pixels, but not because of the allocation limit.
    EXPECT_NE(GQtMessages[0].find("allocation limit"), std::string::npos) << GQtMessages[0];

    ASSERT_EQ(Refusals.size(), 1U);
    TCvnAlbumDetail record;
    ASSERT_TRUE(Library().GetAlbumDetail(album->AlbumId(), record));
    // The album had no cover before, so its cover id must still be 0 after the refusal.
    EXPECT_EQ(record.CoverId(), 0);
    EXPECT_FALSE(FManager.AllThreadPaused());
}

// ---- Sharing and saved playlists ------------------------------------------------------

TEST_F(SongsManagerEdits, SharingTwiceLeavesTheFolderUnsharedAndTheListAsBefore) {
    AddFile("pop", "a.mp3");
    Show(mstMyFolders);
    // The toggle takes no argument and works on the folder selected in the browser, so the
    // selection has to come first.
    FBrowser.SetSelDir(FBrowser.TopDir());
    TCvnShareDirs& dirs = *FManager.ShareMan()->Kazaa()->Dirs();

    FManager.ToggleShareWithKazaa();
    ASSERT_EQ(dirs.Count(), 1);
    EXPECT_EQ(dirs.Item(0)->Directory(), Music("pop"));
    // The share list and the folder node are checked separately, because the node shows the state
    // and the list holds it.
    EXPECT_TRUE(FBrowser.TopDir()->ShareTypes().Contains(TCvnShareDirType::sdtKazaa));
    FManager.ToggleShareWithKazaa();

    EXPECT_EQ(dirs.Count(), 0);
    EXPECT_FALSE(FBrowser.TopDir()->IsShared());
}

// The browser's folders are made again at every switch to the folders view
// (and at every start): the share list, not the node, says what is shared.
TEST_F(SongsManagerEdits, SharedFolderStaysSharedInARebuiltViewAndIsNeverListedTwice) {
    AddFile("pop", "a.mp3");
    AddFile("rock", "b.mp3");
    Show(mstMyFolders);
    FBrowser.SetSelDir(FBrowser.TopDir());
    FManager.ToggleShareWithKazaa();
    TCvnShareDirs& dirs = *FManager.ShareMan()->Kazaa()->Dirs();
    ASSERT_EQ(dirs.Count(), 1);

    Show(mstMyArtists);
    Show(mstMyFolders);
    ASSERT_EQ(BrowserFolders(), (std::vector<std::string>{"pop", "rock"}));
    EXPECT_TRUE(FBrowser.TopDir()->ShareTypes().Contains(TCvnShareDirType::sdtKazaa));
    // The neighbouring folder must stay unshared, so the rebuilt view has to match each folder
    // with the list and not mark them all.
    EXPECT_FALSE(FBrowser.TopDir()->Next()->IsShared());

    // The rebuilt view needs its selection set again. If the toggle then missed that the folder is
    // already listed, it would add a second entry and the count would be 2 instead of 0.
    FBrowser.SetSelDir(FBrowser.TopDir());
    FManager.ToggleShareWithKazaa();
    EXPECT_EQ(dirs.Count(), 0) << "the second toggle unshares";
    EXPECT_FALSE(FBrowser.TopDir()->IsShared());
}

// Files are saved under their captions without a song, songs under their
// names with their ids, in the source's order.
struct SaveAsCase {
    const char* name;
    TCvnCatalogShowType view;
    // Gets the browser as well as the manager, because most of the save commands work on what is
    // selected there and the case has to make that selection first.
    std::function<void(TCvnSongsManager&, TCvnUltraTreeShow&)> save;
    std::vector<std::string> titles;
    bool songs;
};

void PrintTo(const SaveAsCase& c, std::ostream* os) {
    *os << c.name << " -> " << testing::PrintToString(c.titles) << (c.songs ? " as songs" : " as files");
}

class SaveAs : public SongsManagerEdits, public testing::WithParamInterface<SaveAsCase> {};

TEST_P(SaveAs, SavesItsSourceAsANewPlaylist) {
    AddSong("Abba", "Gold", "Alpha", AddFile("pop", "a.mp3"));
    AddSong("Abba", "Gold", "Beta", AddFile("pop", "b.mp3"));
    // The view has to be built before the save, as the callbacks reach for the browser's top
    // folder or top artist.
    Show(GetParam().view);

    GetParam().save(FManager, FBrowser);

    ASSERT_EQ(Habits().GetPlaylistCount(), 1);
    const TCvnPlaylistManager& playlist = *Habits().GetPlaylist(0);
    EXPECT_EQ(playlist.Title(), "saved");
    std::vector<std::string> titles;
    for (int32_t i = 0; i < playlist.Count(); ++i) {
        const TCvnPlaylistItem& item = *playlist.GetItem(i);
        titles.push_back(item.Title());
        // Both files have a song in the library. A file saved from the folders view must
        // nevertheless carry no song id, so the command used decides and not the existence of a
        // song.
        EXPECT_EQ(item.SongId() > 0, GetParam().songs) << item.Title();
        EXPECT_GT(item.FileId(), 0);
        EXPECT_EQ(item.SongType(), TCvnSongType::mafMP3);
    }
    EXPECT_EQ(titles, GetParam().titles);
    // The new playlist has to appear in the tree too, without the playlists view being shown
    // first.
    EXPECT_EQ(Children(FManager.PlaylistsNode()), (std::vector<std::string>{"saved"}));
}

INSTANTIATE_TEST_SUITE_P(Sources, SaveAs,
                         testing::Values(SaveAsCase{"Folder",
                                                    mstMyFolders,
                                                    [](TCvnSongsManager& m, TCvnUltraTreeShow& b) {
                                                        b.SetSelDir(b.TopDir());
                                                        m.SaveFolderAsNewPlaylist("saved");
                                                    },
                                                    {"a", "b"},
                                                    false},
                                         SaveAsCase{"SelectedFiles",
                                                    mstMyFolders,
                                                    [](TCvnSongsManager& m, TCvnUltraTreeShow& b) {
                                                        // Selects the second of the two files, so that
                                                        // saving the whole folder by mistake would give
                                                        // {"a", "b"} and fail.
                                                        b.SetSelFile(b.TopDir()->LastFileNode());
                                                        m.SaveSelectedFilesAsNewPlaylist("saved");
                                                    },
                                                    {"b"},
                                                    false},
                                         SaveAsCase{"Album",
                                                    mstMyArtists,
                                                    [](TCvnSongsManager& m, TCvnUltraTreeShow& b) {
                                                        b.SetSelArtist(b.TopArtist());
                                                        // The album is selected on its artist node and the
                                                        // artist on the browser, so both steps are needed
                                                        // before the album can be saved.
                                                        b.TopArtist()->SetSelAlbum(
                                                            b.TopArtist()->GetAlbum(0));
                                                        m.SaveAlbumAsNewPlaylist("saved");
                                                    },
                                                    {"Alpha", "Beta"},
                                                    true},
                                         SaveAsCase{"SelectedSongs",
                                                    mstMyArtists,
                                                    [](TCvnSongsManager& m, TCvnUltraTreeShow& b) {
                                                        // Index 1 is the second song, "Beta". Saving the
                                                        // whole album instead would show up as an extra
                                                        // title.
                                                        b.SetSelSong(b.TopArtist()->GetAlbum(0)->GetSong(1));
                                                        m.SaveSelectedSongsAsNewPlaylist("saved");
                                                    },
                                                    {"Beta"},
                                                    true},
                                         SaveAsCase{"Artist",
                                                    mstMyArtists,
                                                    [](TCvnSongsManager& m, TCvnUltraTreeShow& b) {
                                                        // The artist is passed as an argument, so this case
                                                        // needs no selection in the browser.
                                                        m.SaveArtistAsNewPlaylist(b.TopArtist(), "saved");
                                                    },
                                                    {"Alpha", "Beta"},
                                                    true}),
                         [](const testing::TestParamInfo<SaveAsCase>& info) { return info.param.name; });

TEST_F(SongsManagerEdits, TopHitsArtistSelectionSavesEverySongOfTheArtist) {
    std::vector<int32_t> fileIds;
    for (const char* album : {"Gold", "Arrival"})
        for (const char* song : {"One", "Two", "Three"}) {
            // Album and song together form the file name, such as "GoldOne.mp3". The six files
            // stay distinct even though both albums use the same three song names.
            fileIds.push_back(AddFile("a", std::string(album) + song + ".mp3"));
            AddSong("Abba", album, song, fileIds.back());
        }
    // The test makes the top artists folder itself and hands it to the manager before the view is
    // switched, so the entry below can be added without any play history.
    TCvnUltraTreeShowDirectory* topArtists = FBrowser.InsertDirAfter(nullptr, "Top Hits Artists");
    FManager.SetTopHitsArtistsUSDir(topArtists);
    FManager.SetShowType(mstTopHitsArtists);
    TCvnUltraTreeShowFile* entry = topArtists->AddFileAfter(nullptr, "[3] Abba");
    // In this folder the entry's file id holds the id of an artist. The save must read it as such
    // and turn the one entry into the artist's six songs.
    entry->SetFileId(Library().FindArtistId("Abba"));
    FBrowser.SetSelFile(entry);

    FManager.SaveMyHabitsSelectedAsNewPlaylist("Abba all");
    // The Now Playing control is empty here. The playlist count of 1 below shows that saving
    // nothing creates no playlist.
    FManager.SaveNowPlayingAsNewPlaylist("nothing to save");
    Show(mstPlaylists);

    ASSERT_EQ(Habits().GetPlaylistCount(), 1);
    const TCvnPlaylistManager& playlist = *Habits().GetPlaylist(0);
    EXPECT_EQ(playlist.Title(), "Abba all");
    ASSERT_EQ(playlist.Count(), 6);
    std::vector<int32_t> saved;
    for (int32_t i = 0; i < playlist.Count(); ++i) {
        // The ids of the saved entries must run from 0 to 5 in step with their positions.
        EXPECT_EQ(playlist.GetItem(i)->Id(), i);
        saved.push_back(playlist.GetItem(i)->FileId());
    }
    // The order of the songs is left open, so the ids are sorted before the comparison. fileIds is
    // used as it was filled, which relies on AddFile handing out rising ids.
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(saved, fileIds);
    EXPECT_EQ(Children(FManager.PlaylistsNode()), (std::vector<std::string>{"Abba all"}));
    ASSERT_EQ(FManager.PlaylistsUSDir().size(), 1U);
    std::vector<int32_t> shown;
    // The playlists view must list the same six files as the stored playlist, so the saved data
    // and its display are checked against one list.
    for (const TCvnUltraTreeShowFile* file : FManager.PlaylistsUSDir()[0]->Files())
        shown.push_back(file->FileId());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, fileIds);
}

TEST_F(SongsManagerEdits, RemovingTheOnlyItemOfASavedPlaylistDeletesItAndItsTreeNode) {
    const int32_t a = AddFile("pop", "a.mp3");
    const int32_t b = AddFile("pop", "b.mp3");
    // Both playlists get a single file, so taking that file out leaves the first one empty.
    for (const auto& [title, fileId] : {std::pair{"one", a}, std::pair{"two", b}}) {
        TCvnPlaylistManager* playlist = Habits().AddPlaylist();
        playlist->SetTitle(title);
        playlist->AddItem()->SetFileId(fileId);
    }
    Show(mstPlaylists);

    TCvnUltraTreeShowDirectory* first = FManager.PlaylistsUSDir()[0];
    FManager.DeletePlaylistFile(first, first->TopFile());
    // The folder is fetched again because the playlist behind "first" has just been deleted. Index
    // 0 now stands for the playlist that was called "two".
    FManager.RenamePlaylist(FManager.PlaylistsUSDir()[0], "renamed");

    ASSERT_EQ(Habits().GetPlaylistCount(), 1);
    EXPECT_EQ(Habits().GetPlaylist(0)->Title(), "renamed");
    EXPECT_EQ(Children(FManager.PlaylistsNode()), (std::vector<std::string>{"renamed"}));
    EXPECT_EQ(BrowserFolders(), (std::vector<std::string>{"renamed"}));
    // The tree node must point to the playlist that is left. A node that still referred to the
    // deleted one could show the right caption and yet act on the wrong object.
    EXPECT_EQ(FTree.Child(FManager.PlaylistsNode(), 0)->Data().Playlist, Habits().GetPlaylist(0));
}

// ---- Re-sync with the disk ----------------------------------------------------------

TEST_F(SongsManagerEdits, RefreshedFolderDropsVanishedFilesAndTakesNewAudioFiles) {
    const int32_t gone = AddFile("pop", "gone.mp3");
    const int32_t kept = AddFile("pop", "kept.mp3");
    Show(mstMyFolders);
    // The disk changes after the view was built, so the library still lists "gone.mp3" and knows
    // nothing of the files written next.
    std::filesystem::remove(Music("pop") + "gone.mp3");
    corvane_test::WriteFile(Music("pop") + "new.ogg", "x");
    corvane_test::WriteFile(Music("pop") + "list.m3u", "x");
    corvane_test::WriteFile(Music("pop") + "notes.txt", "x");
    corvane_test::WriteFile(Music("pop") + "sub/deep.mp3", "x");
    corvane_test::WriteFile(Music("pop") + ".hidden/secret.mp3", "x");

    FManager.RefreshFolder(FBrowser.TopDir());

    EXPECT_EQ(RecordName(gone), "<none>");
    EXPECT_EQ(RecordName(kept), "kept.mp3");
    const int32_t pop = Library().FindDirId(Music("pop"));
    EXPECT_GT(Library().FindFileId("new.ogg", pop), 0);
    EXPECT_EQ(Library().FindFileId("list.m3u", pop), 0);
    EXPECT_EQ(Library().FindFileId("notes.txt", pop), 0);
    // The subfolder was not in the library before. Refreshing its parent has to give it a folder
    // record of its own, under which the file is then found.
    EXPECT_GT(Library().FindFileId("deep.mp3", Library().FindDirId(Music("pop/sub"))), 0);
    EXPECT_EQ(Library().FindDirId(Music("pop/.hidden")), 0);
    EXPECT_EQ(Children(FManager.MyFoldersNode()), (std::vector<std::string>{"pop", "sub"}));
    std::vector<std::string> files;
    for (const TCvnUltraTreeShowFile* file : FManager.FindFolderNode(pop)->Files())
        files.push_back(file->Title().Caption());
    EXPECT_EQ(files, (std::vector<std::string>{"kept", "new"}));
    // The two are "new.ogg" and "deep.mp3". The file that was there all along must not be queued
    // again.
    EXPECT_EQ(FManager.PickQueue().PickFiles().size(), 2U) << "the new files wait for tag reading";
}

// Clear Invalid Data works on the view shown: there it drops every file or song
// whose audio file is gone and keeps the rest; other views are left alone.
TEST_F(SongsManagerEdits, ClearInvalidDataDropsWhatLostItsFileInTheShownViewOnly) {
    const int32_t goneFile = AddFile("pop", "gone.mp3");
    const int32_t keptFile = AddFile("pop", "kept.mp3");
    const int32_t goneSong = AddSong("Band", "First", "Gone", goneFile);
    const int32_t keptSong = AddSong("Band", "First", "Kept", keptFile);
    // The file goes only after both records exist, which leaves a file record and a song record
    // that point to nothing on disk.
    std::filesystem::remove(Music("pop") + "gone.mp3");
    TCvnSongDetail song;

    Show(mstPlaylists);
    FManager.ClearInvalidData();
    EXPECT_EQ(RecordName(goneFile), "gone.mp3") << "a view without files or songs changes nothing";

    // In the artists view the songs are judged by whether their audio file exists. The file record
    // itself is checked after the folders view has been cleared too.
    Show(mstMyArtists);
    FManager.ClearInvalidData();
    EXPECT_FALSE(Library().GetSongDetail(goneSong, song));
    EXPECT_TRUE(Library().GetSongDetail(keptSong, song));
    EXPECT_EQ(SongNode(goneSong), nullptr);
    EXPECT_NE(SongNode(keptSong), nullptr);

    Show(mstMyFolders);
    FManager.ClearInvalidData();
    EXPECT_EQ(RecordName(goneFile), "<none>");
    EXPECT_EQ(RecordName(keptFile), "kept.mp3");
    EXPECT_EQ(FileNode(goneFile), nullptr);
    EXPECT_NE(FileNode(keptFile), nullptr);
}

struct VanishedFolderCase {
    const char* name;
    TCvnCatalogShowType view;
    bool removed;
};

void PrintTo(const VanishedFolderCase& c, std::ostream* os) {
    *os << c.name << ": removed=" << c.removed;
}

class VanishedFolder : public SongsManagerEdits, public testing::WithParamInterface<VanishedFolderCase> {};

TEST_P(VanishedFolder, IsRemovedOnlyFromTheFoldersView) {
    AddFile("keep", "k.mp3");
    AddFile("gone", "g.mp3");
    Show(GetParam().view);
    // The folder is removed after the view was built, so its record and its nodes are still there
    // when the sync begins.
    std::filesystem::remove_all(Music("gone"));

    // The soldier is set up by hand and SyncFolder is called directly, so the result can be
    // checked as soon as the call returns. It gets the folder as a path, not as a node.
    TCvnSongsSoldier soldier;
    soldier.SetSongsMan(&FManager);
    soldier.SetDirectory(Music("gone"));
    soldier.SyncFolder();

    // An id of 0 means that the library no longer knows the folder. Comparing this with the flag
    // covers both cases: gone in the folders view, still recorded in the artists view.
    EXPECT_EQ(Library().FindDirId(Music("gone")) == 0, GetParam().removed);
    if (GetParam().removed) {
        EXPECT_EQ(Children(FManager.MyFoldersNode()), (std::vector<std::string>{"keep"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Views, VanishedFolder,
                         testing::Values(VanishedFolderCase{"Folders", mstMyFolders, true},
                                         VanishedFolderCase{"Artists", mstMyArtists, false}),
                         [](const testing::TestParamInfo<VanishedFolderCase>& info) {
                             return info.param.name;
                         });

TEST_F(SongsManagerEdits, WatchListHoldsExistingFoldersAndAReportedChangeTakesInNewFiles) {
    AddFile("keep", "k.mp3");
    AddFile("never", "n.mp3");
    // Leaves a folder that the library knows but the disk does not. The watch list must pass over
    // it, which is why one entry is expected for two folders.
    std::filesystem::remove_all(Music("never"));
    Show(mstMyFolders);

    FManager.StartFolderWatch();
    TCvnSystemMonitor& monitor = *FManager.SystemMonitor();
    ASSERT_EQ(monitor.GetCount(), 1);
    EXPECT_EQ(monitor.GetItem(0)->WatchFolder(), Music("keep"));
    corvane_test::WriteFile(Music("keep") + "new.mp3", "x");
    const std::string keep = Music("keep");
    // The test calls the monitor's callback itself and does not wait for a real change notice.
    // Music() ends in a slash and the path is passed without it, so the handler has to find the
    // folder from the shorter form.
    monitor.OnFolderChange(&monitor, keep.substr(0, keep.size() - 1));

    EXPECT_GT(Library().FindFileId("new.mp3", Library().FindDirId(keep)), 0);
    EXPECT_EQ(FManager.FindFolderNode(Library().FindDirId(keep))->Files().size(), 2U);
}

// ---- Tree images ------------------------------------------------------------------

TEST_F(SongsManagerEdits, TreeImagesComeFromTheSkinWithPlaceholdersForMissingOnes) {
    const std::string skin = FWork + "skin/";
    // The picture is twice the expected size in each direction and has one plain colour, so
    // scaling it down to 16 by 16 leaves the colour of the checked pixel unchanged.
    QImage folder(32, 32, QImage::Format_RGB32);
    folder.fill(qRgb(200, 0, 0));
    std::filesystem::create_directories(skin);
    ASSERT_TRUE(folder.save(QString::fromStdString(skin + "TREE_FOLDER.BMP"), "BMP"));
    FManager.SetImageWorkPath(skin);

    const std::vector<QImage> images = FManager.LoadTreeImages();

    // All 16 places are filled although the skin folder holds one picture. The images are picked
    // by index, so a missing file may not shift the ones after it.
    ASSERT_EQ(images.size(), 16U);
    for (const QImage& image : images)
        EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(QColor(images[TCvnSongsManager::FolderImage].pixel(8, 8)), QColor(200, 0, 0));
    EXPECT_EQ(qAlpha(images[TCvnSongsManager::ArtistImage].pixel(8, 8)), 0) << "a blank placeholder";

    // Needs CORVANE_PROGRAM_DIR in the environment, because a std::string cannot be built from the
    // null that getenv returns for an unset variable.
    FManager.SetImageWorkPath(std::string(std::getenv("CORVANE_PROGRAM_DIR")) + "/Images/");
    for (const QImage& image : FManager.LoadTreeImages()) {
        // Counts the pixels that are not fully transparent. A blank placeholder has none, so a
        // picture missing from the default skin gives 0 and fails.
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_GT(drawn, 0) << "the default skin draws every picture";
    }
}

} // namespace
