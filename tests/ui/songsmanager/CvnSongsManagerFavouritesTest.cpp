/*
 * Drives the songs manager's commands for favourites, for playing with an outside player and for
 * library upkeep, against stores on disk and a scripted player. The first two tests reload the
 * habits before they compare, so an add that was not saved fails. A command that has something to
 * play can return before the player has answered, so the tests run PlayWithEnds first and only
 * then read what was sent. What was sent piles up in FPlayer over a whole test and is cleared
 * between commands that are checked apart.
 */
#include "ui/songsmanager/CvnSongsManager.h"

#include "ui/support/SongsManagerFixture.h"
#include "library/lists/CvnPlaylistManager.h"
#include "ui/songsmanager/CvnPickSongsThread.h"
#include "ui/nowplaying/CvnUltraPlaylist.h"
#include "ui/nowplaying/CvnUltraPlaylistItem.h"
#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"
#include "ui/browser/CvnUltraTreeShowFile.h"

#include "platform/Registry.h"

#include <filesystem>

using namespace ui_test;
using enum TCvnCatalogShowType;

namespace {

class SongsManagerFavourites : public SongsManagerFixture {
protected:
    // Reads from entry 0 upwards, so the newest favourite comes first in the result.
    std::vector<std::string> FavouriteTitles() {
        std::vector<std::string> titles;
        for (int32_t i = 0; i < Habits().GetFavoriteSongCount(); ++i)
            titles.push_back(Habits().GetFavoriteSong(i)->Title());
        return titles;
    }
    // The paths the outside player was given, in order.
    std::vector<std::string> Enqueued() const {
        std::vector<std::string> paths;
        // An action such as "copydata 100 /music/pop/a.mp3" yields "a.mp3", and actions of another
        // kind, such as the closing "user 0 102", are skipped. Without a slash rfind gives npos,
        // npos + 1 wraps to 0 and the whole action is kept.
        for (const std::string& action : FPlayer->Actions())
            if (action.starts_with("copydata 100 "))
                paths.push_back(action.substr(action.rfind('/') + 1));
        return paths;
    }
    // Runs the window's queue until the outside player has answered the action.
    bool PlayWithEnds() {
        // With no action under way the condition holds from the start. The hang guard bounds the
        // wait, so an action that never ends fails the test instead of blocking it.
        return corvane_test::TestUi().RunUntil([this] { return !FManager.PlayingWith(); },
                                               corvane_test::kHangGuard);
    }
    // ASSERT_TRUE needs a function that returns void. Its failure leaves only this helper, so the
    // calling test still runs on.
    static void NamePlayer(const std::string& program) {
        auto key = platform::RegistryKey::Open(platform::RegistryHive::CurrentUser, "Software\\Winamp", true);
        ASSERT_TRUE(key && key->WriteString("", program));
    }
    // Goes straight to the list and past the Now Playing control, which stays as it was until
    // FillNowPlayingControl is called. A songId of 0 makes the entry a plain file.
    void AddNowPlaying(int32_t songId, int32_t fileId) {
        TCvnPlaylistItem* item = FManager.MCPlaylist()->AddItem();
        item->SetFileId(fileId);
        item->SetSongId(songId);
    }
};

// ---- My Favorite Songs ---------------------------------------------------------------------

TEST_F(SongsManagerFavourites, EachAddPutsANewEntryInFrontAndIsSaved) {
    const int32_t fileId = AddFile("pop", "Track 01.mp3");
    const int32_t songId = AddSong("Abba", "Gold", "Real Name", fileId);

    // Without a song the title falls back to the file name less its extension, here "Track 01".
    FManager.AddToMyFavoriteSongs(0, fileId);
    FManager.AddToMyFavoriteSongs(songId, fileId);
    FManager.AddToMyFavoriteSongs(songId, fileId);
    // A valid song does not make up for the missing file, so this add must leave the list at three
    // entries.
    FManager.AddToMyFavoriteSongs(songId, 0);
    // Reading the stores again replaces what is in memory, so the checks below see only what the
    // adds saved themselves.
    Habits().LoadHabits();

    EXPECT_EQ(FavouriteTitles(), (std::vector<std::string>{"Real Name", "Real Name", "Track 01"}))
        << "a song added twice is there twice, the newer first; without a file nothing is added";
    EXPECT_EQ(Habits().GetFavoriteSong(0)->SongId(), songId);
    EXPECT_EQ(Habits().GetFavoriteSong(2)->SongId(), 0);
}

TEST_F(SongsManagerFavourites, NowPlayingGoesInEntryByEntrySoTheLastEndsFirst) {
    // With an empty Now Playing list the command must add nothing.
    FManager.AddNowPlayingToFavorites();
    EXPECT_EQ(Habits().GetFavoriteSongCount(), 0);
    AddNowPlaying(0, AddFile("pop", "first.mp3"));
    AddNowPlaying(0, AddFile("pop", "second.mp3"));

    // "first" is put in front, then "second" is put in front of it, so the order of the list comes
    // out reversed.
    FManager.AddNowPlayingToFavorites();
    Habits().LoadHabits();

    EXPECT_EQ(FavouriteTitles(), (std::vector<std::string>{"second", "first"}));
}

// The folder shows the list entry for entry: deleting a node takes out the
// favourite at the same place and no other.
TEST_F(SongsManagerFavourites, DeletingANodeRemovesItsFavouriteAndRecounts) {
    // Each add goes to the front, so adding c, b, a makes the list read a, b, c.
    for (const char* name : {"c.mp3", "b.mp3", "a.mp3"})
        FManager.AddToMyFavoriteSongs(0, AddFile("pop", name));
    FManager.SetShowType(mstMyFavoriteSongs);
    TCvnUltraTreeShowDirectory* favourites = AddHabitsFolders().favourites;
    FManager.RefreshFavoritesIfHabits();
    ASSERT_EQ(favourites->Files().size(), 3U);

    // Node 1 is "b", the middle one of three, so removing the wrong end or the wrong place would
    // show in the titles left.
    FManager.DeleteFromFavorites(favourites->Files()[1]);

    EXPECT_EQ(FavouriteTitles(), (std::vector<std::string>{"a", "c"}));
    ASSERT_EQ(favourites->Files().size(), 2U);
    // "c" has moved up from place 2 to place 1. Nodes and favourites are matched by place, so the
    // two must shift together or the next delete would hit another song.
    EXPECT_EQ(favourites->Files()[1]->Title().Caption(), "c");
    EXPECT_EQ(favourites->FileCount(), 2);
}

// ---- Playing with the outside player ----------------------------------------------------------

TEST_F(SongsManagerFavourites, FolderAndSelectedFilesGoToThePlayerInOrderAndPlay) {
    // Added out of order on purpose: the a, b, c expected below must come from the folder view,
    // not from the order of adding.
    AddFile("pop", "b.mp3");
    AddFile("pop", "a.mp3");
    AddFile("pop", "c.mp3");
    Show(mstMyFolders);
    FBrowser.SetSelDir(FBrowser.TopDir());

    FManager.PlayDirWithWinamp();
    ASSERT_TRUE(PlayWithEnds());
    EXPECT_EQ(Enqueued(), (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3"}));
    // The play action must come after the last file.
    EXPECT_EQ(FPlayer->Actions().back(), "user 0 102") << "the list is played";

    // Enqueued reads all that was sent so far, so without this the three files of the folder would
    // show up again.
    FPlayer->Sent.clear();
    FBrowser.SetSelFile(FBrowser.TopDir()->Files()[2]);
    FManager.PlayFileWithWinamp();
    ASSERT_TRUE(PlayWithEnds());
    EXPECT_EQ(Enqueued(), std::vector<std::string>{"c.mp3"});
}

TEST_F(SongsManagerFavourites, ArtistGoesToThePlayerSongBySongAndASonglessOneOpensNothing) {
    AddSong("Band", "A", "one", AddFile("band", "1.mp3"));
    AddSong("Band", "B", "two", AddFile("band", "2.mp3"));
    Show(mstMyArtists);
    TCvnUltraTreeShowArtist* band = FBrowser.TopArtist();
    FBrowser.SetSelArtist(band);

    FManager.PlayArtistWithWinamp();
    ASSERT_TRUE(PlayWithEnds());
    EXPECT_EQ(Enqueued(), (std::vector<std::string>{"1.mp3", "2.mp3"}));

    FPlayer->Sent.clear();
    // Taken before the commands, so that even one search for the player window shows as a
    // difference.
    const int looks = FPlayer->Looks;
    // The artist stays selected but has no songs left, and nothing was ever put in Now Playing, so
    // both commands below start with an empty list.
    band->ClearAlbums();
    FManager.PlayArtistWithWinamp();
    FManager.PlayNowPlayingWithWinamp();
    // Checked before the queue runs: an empty command must end within the call itself.
    EXPECT_FALSE(FManager.PlayingWith());
    ASSERT_TRUE(PlayWithEnds());
    EXPECT_EQ(FPlayer->Looks, looks) << "nothing to play: the player is not even looked for";
    EXPECT_TRUE(FPlayer->Sent.empty());
}

// Nothing else tells the user why nothing plays when no player program is
// found, or when the player went away since it was found; a player that
// cannot be started ends the command quietly.
TEST_F(SongsManagerFavourites, PlayerProgramMissingOrGoneMidwayIsToldAndOneThatDoesNotStartIsQuiet) {
    std::vector<std::string> told;
    FManager.OnEditRefused = [&told](TCvnSongsManager*, const std::string& text) { told.push_back(text); };
    AddNowPlaying(0, AddFile("pop", "a.mp3"));
    // Stage one: no player window is there and no program has been named, so nothing can be
    // started either.
    FPlayer->Present = false;
    EXPECT_NO_THROW(FManager.PlayNowPlayingWithWinamp());
    ASSERT_TRUE(PlayWithEnds());
    EXPECT_TRUE(FPlayer->Started.empty());
    ASSERT_EQ(told.size(), 1U) << "no player program named";
    EXPECT_TRUE(told[0].starts_with("No player program was found for Play With.")) << told[0];

    told.clear();
    // Stage two: a program is named now, so a start is tried, once, and it fails.
    NamePlayer("sh");
    FPlayer->StartSucceeds = false;
    FManager.PlayNowPlayingWithWinamp();
    ASSERT_TRUE(PlayWithEnds());
    EXPECT_EQ(FPlayer->Started.size(), 1U);
    EXPECT_TRUE(FPlayer->Sent.empty());
    EXPECT_TRUE(told.empty()) << "a player that does not start: nothing happens";

    FPlayer->Present = true;
    // With Looks at N, look N + 1 still finds the player and look N + 2 does not, which puts the
    // loss between the two steps.
    FPlayer->AbsentFromLook = FPlayer->Looks + 2; // found at Open, gone when the list is sent
    EXPECT_NO_THROW(FManager.PlayNowPlayingWithWinamp());
    ASSERT_TRUE(PlayWithEnds());
    // Compares the whole list: told was cleared before stage two, which added nothing, so exactly
    // one message may be here.
    EXPECT_EQ(told, std::vector<std::string>{"Could not find winamp window"});
}

TEST_F(SongsManagerFavourites, StartedPlayerGetsTheFilesWhenItComesUpAndTheWindowAnswersMeanwhile) {
    NamePlayer("sh");
    AddNowPlaying(0, AddFile("pop", "a.mp3"));
    FPlayer->Present = false;
    // With Looks at N, looks N + 1 to N + 10 find nothing and look N + 11 finds the player, so the
    // manager has to keep looking after it has started the program.
    FPlayer->PresentFromLook = FPlayer->Looks + 11; // a second after the start

    FManager.PlayNowPlayingWithWinamp();
    // Must be asked before PlayWithEnds runs the queue, as only now is the wait for the player
    // still open.
    EXPECT_TRUE(FManager.PlayingWith()) << "the command returned only once the player was up";
    ASSERT_TRUE(PlayWithEnds());
    EXPECT_EQ(FPlayer->Started.size(), 1U);
    EXPECT_EQ(Enqueued(), std::vector<std::string>{"a.mp3"});
    EXPECT_EQ(FPlayer->Actions().back(), "user 0 102");

    // One that never comes up is given up after five seconds, without a word.
    FPlayer->Sent.clear();
    FPlayer->Present = false;
    // Both look numbers go back to 0, so that Present alone decides and the player stays away.
    FPlayer->PresentFromLook = 0;
    FPlayer->AbsentFromLook = 0;
    FManager.PlayNowPlayingWithWinamp();
    // Succeeds because the manager gives up by itself before the hang guard runs out.
    ASSERT_TRUE(PlayWithEnds());
    EXPECT_TRUE(FPlayer->Sent.empty());
}

// Actions asked for while the player has not answered do not stack up behind
// it: the latest goes next, once.
TEST_F(SongsManagerFavourites, ActionsAskedForMeanwhileGoOnlyTheLatestAfterTheOneUnderWay) {
    AddSong("Band", "A", "one", AddFile("band", "1.mp3"));
    AddSong("Band", "B", "two", AddFile("band", "2.mp3"));
    AddNowPlaying(0, AddFile("pop", "now.mp3"));
    Show(mstMyArtists);
    FBrowser.SetSelArtist(FBrowser.TopArtist());
    // Album "A" holds only 1.mp3 while the artist holds 1.mp3 and 2.mp3, so the files sent tell
    // which of the two commands was run.
    FBrowser.TopArtist()->SetSelAlbum(FBrowser.TopArtist()->Albums()[0]);

    FManager.PlayNowPlayingWithWinamp();
    FManager.PlayArtistWithWinamp();
    FManager.PlayAlbumWithWinamp();
    ASSERT_TRUE(PlayWithEnds());
    // Now Playing was under way and is finished, the album command replaced the waiting artist
    // command, and so 2.mp3 never goes out.
    EXPECT_EQ(Enqueued(), (std::vector<std::string>{"now.mp3", "1.mp3"}));
    EXPECT_EQ(FPlayer->Started.size(), 0U);
}

// ---- Library upkeep ----------------------------------------------------------------------------

TEST_F(SongsManagerFavourites, LibrarySizeCountsTheLibraryFolderFilesOnly) {
    AddFile("pop", "a.mp3");
    const int64_t before = FManager.LibrarySize();
    EXPECT_GT(before, 0) << "the stores were saved first";
    const int stores = FManager.LibraryFileCount();
    EXPECT_GT(stores, 0);

    const std::string folder = FWork + "Librarys/";
    corvane_test::WriteFile(folder + "extra.txt", "12345");
    corvane_test::WriteFile(folder + "sub/inside.bin", std::string(1000, 'x'));
    // The link leads to the same 1000 bytes, so following it would show in the size just as going
    // into the folder would.
    std::filesystem::create_symlink(folder + "sub", folder + "link-to-sub");
    // Only the 5 bytes of extra.txt are added. This also needs the stores to keep their size
    // between the two calls.
    EXPECT_EQ(FManager.LibrarySize(), before + 5) << "folders and what lies in them are not counted";

    EXPECT_EQ(FManager.LibraryFileCount(), stores) << "only the library's own stores count";
    // remove answers false for a store that has no file, so the loop goes on until exactly one
    // file has been deleted.
    for (const std::string& name : Library().CacheNames())
        if (std::filesystem::remove(folder + name + ".dat"))
            break;
    // The count must come from the files on disk and must not write the deleted store back.
    EXPECT_EQ(FManager.LibraryFileCount(), stores - 1);
}

TEST_F(SongsManagerFavourites, ClearingTheLibraryEmptiesEveryListTreeAndView) {
    const int32_t fileId = AddFile("pop", "a.mp3");
    AddSong("Abba", "Gold", "Hit", fileId);
    FManager.AddToMyFavoriteSongs(0, fileId);
    // Put in by hand, so that the check on the playlists node has a child to see removed.
    FTree.AddChild(FManager.PlaylistsNode(), "Playlist 0");
    TCvnUltraPlaylist control;
    FManager.SetUltraPlaylist(&control);
    AddNowPlaying(0, fileId);
    // AddNowPlaying filled only the list, so the control needs this to have an entry that the
    // clearing can take out.
    FManager.FillNowPlayingControl();
    Show(mstMyFolders);
    FTree.Select(FTree.Child(FManager.MyFoldersNode(), 0));
    const PauseScope held(FManager); // the queued file stays queued
    FManager.PickQueue().AddToPickQueue(fileId, Music("pop") + "a.mp3");
    // Saving puts PickSongs.dat on disk, without which the check that the file is gone would prove
    // nothing.
    ASSERT_TRUE(FManager.PickQueue().SavePickQueue());
    int progress = 0;
    FManager.PickThread()->SetOnProgress([&progress] { ++progress; });

    FManager.ClearLibrarys();

    EXPECT_EQ(Library().GetDirCount(), 0);
    EXPECT_EQ(Library().GetArtistCount(), 0);
    EXPECT_EQ(Habits().GetFavoriteSongCount(), 0);
    EXPECT_EQ(FManager.MCPlaylist()->Count(), 0);
    EXPECT_EQ(control.Count(), 0);
    EXPECT_TRUE(FManager.PickQueue().PickFiles().empty());
    EXPECT_FALSE(std::filesystem::exists(FWork + "PickSongs.dat"));
    // The pick thread's listener is told once for the whole clearing, not once for each list.
    EXPECT_EQ(progress, 1);
    // The root nodes themselves stay in the tree and only their children go, which is why their
    // captions can still be read below.
    for (TTreeNode* root : {FManager.MyFoldersNode(), FManager.MyArtistsNode(), FManager.PlaylistsNode()})
        EXPECT_EQ(FTree.ChildCount(root), 0);
    EXPECT_EQ(FTree.SelectedCount(), 0);
    EXPECT_EQ(FTree.Caption(FManager.MyFoldersNode()), "My Folders ( 0 Folders )");
    EXPECT_EQ(FTree.Caption(FManager.MyArtistsNode()), "My Artists ( 0 Artists )");
    EXPECT_EQ(FBrowser.TopDir(), nullptr);
}

} // namespace
