#include "ui/songsmanager/CvnViewSwitch.h"

#include "ui/support/SongsManagerFixture.h"
#include "library/CvnLocalManager.h"
#include "library/LibraryRecords.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ShowType = TCvnCatalogShowType;

// The songs manager's tree with the My Habits children the window adds, and
// the view switch reporting what it asks of the window.
class ViewSwitchTest : public ui_test::SongsManagerFixture {
protected:
    ViewSwitchTest() : FSwitch(FManager) {
        TTreeNode* habits = FManager.MyHabitsNode();
        FManager.SetMyFavoriteSongsNode(FTree.AddChild(habits, "My Favorite Songs"));
        FManager.SetRecentlyPlayedNode(FTree.AddChild(habits, "Recently Played Songs"));
        FManager.SetTopHitsSongsNode(FTree.AddChild(habits, "Top Hits Songs"));
        FManager.SetTopHitsArtistsNode(FTree.AddChild(habits, "Top Hits Artists"));
        FSwitch.SetStartupDone(true);
        FSwitch.OnViewEntered = [this](ShowType view) {
            Entered.push_back(view);
            if (ThrowOnEntry)
                throw std::runtime_error("view failed");
        };
        FSwitch.OnBusy = [this](bool busy) { Busy = busy; };
        FSwitch.OnNodeHint = [this](const std::string& hint) { Hint = hint; };
    }

    // Selects node as the user does.
    void Select(TTreeNode* node) {
        FTree.Select(node);
        FSwitch.TreeLibChange(node);
    }

    TCvnViewSwitch FSwitch;
    std::vector<ShowType> Entered;
    bool ThrowOnEntry = false;
    bool Busy = false;
    std::string Hint;
};

TEST_F(ViewSwitchTest, ShowTypeOfEveryKindOfNode) {
    TTreeNode* playlist = FTree.AddChild(FManager.PlaylistsNode(), "Road");
    TTreeNode* folder = FTree.AddChild(FManager.MyFoldersNode(), "Rock");
    TTreeNode* artist = FTree.AddChild(FManager.MyArtistsNode(), "Abba");
    TTreeNode* stray = FTree.AddRoot("Trash");
    const std::vector<std::pair<TTreeNode*, ShowType>> cases = {
        {nullptr, ShowType::mstNone},
        {FManager.MyFoldersNode(), ShowType::mstMyFolders},
        {folder, ShowType::mstMyFolders},
        {FManager.MyArtistsNode(), ShowType::mstMyArtists},
        {artist, ShowType::mstMyArtists},
        {FManager.MyHabitsNode(), ShowType::mstMyFavoriteSongs},
        {FManager.MyFavoriteSongsNode(), ShowType::mstMyFavoriteSongs},
        {FManager.RecentlyPlayedNode(), ShowType::mstRecentlyPlayed},
        {FManager.TopHitsSongsNode(), ShowType::mstTopHitsSongs},
        {FManager.TopHitsArtistsNode(), ShowType::mstTopHitsArtists},
        {FManager.PlaylistsNode(), ShowType::mstPlaylists},
        {playlist, ShowType::mstPlaylists},
        {stray, ShowType::mstNone}};
    for (const auto& [node, type] : cases)
        EXPECT_EQ(FSwitch.ShowTypeOfNode(node), type)
            << (node != nullptr ? FTree.Caption(node) : std::string("no node"));
}

TEST_F(ViewSwitchTest, FolderNodeBuildsTheFoldersViewAndShowsItsFolder) {
    AddFile("Rock", "1.mp3");
    AddFile("Jazz", "2.mp3");
    Show(ShowType::mstMyFolders); // makes the folder nodes
    FTree.Expand(FManager.MyArtistsNode());
    TTreeNode* rock = FTree.Child(FManager.MyFoldersNode(), 1);
    ASSERT_EQ(FTree.Caption(rock), "Rock");
    FSwitch.SwitchShowType(FManager.MyArtistsNode());
    Entered.clear();

    Select(rock);
    EXPECT_EQ(Entered, std::vector<ShowType>{ShowType::mstMyFolders});
    EXPECT_EQ(FManager.ShowType(), ShowType::mstMyFolders);
    EXPECT_FALSE(FTree.Expanded(FManager.MyArtistsNode()));
    ASSERT_NE(FBrowser.SelDir(), nullptr);
    EXPECT_EQ(FBrowser.SelDir()->Title().Caption(), "Rock");
    EXPECT_EQ(Hint, Music("Rock"));
    EXPECT_FALSE(Busy);
    EXPECT_FALSE(FManager.AllThreadPaused());
}

// The label above the tree names the selected artist as the tree does, never
// by the mark stored for songs without an artist.
TEST_F(ViewSwitchTest, ArtistHintIsTheNameTheTreeShows) {
    AddSong(std::string(UntitledArtistMark), "Demos", "Take 1", AddFile("x", "1.mp3"));
    AddSong("Abba", "Gold", "Waterloo", AddFile("a", "2.mp3"));
    Show(ShowType::mstMyArtists);
    ASSERT_EQ(Children(FManager.MyArtistsNode()), (std::vector<std::string>{"Abba", "Untitled Artist"}));
    for (int i = 0; i < 2; ++i) {
        TTreeNode* node = FTree.Child(FManager.MyArtistsNode(), i);
        Select(node);
        EXPECT_EQ(Hint, FTree.Caption(node));
    }
}

TEST_F(ViewSwitchTest, MovingBetweenMyHabitsNodesScrollsWithoutRebuilding) {
    Select(FManager.RecentlyPlayedNode());
    ASSERT_EQ(Entered, std::vector<ShowType>{ShowType::mstMyHabits});
    TCvnUltraTreeShowDirectory* recent = FManager.RecentlyPlayedUSDir();
    TCvnUltraTreeShowDirectory* topSongs = FManager.TopHitsSongsUSDir();
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(FBrowser.SelDir(), recent);
    EXPECT_EQ(BrowserFolders(), (std::vector<std::string>{"My Favorite Songs", "Recently Played Songs",
                                                          "Top Hits Songs", "Top Hits Artists"}));

    Select(FManager.TopHitsSongsNode());
    Select(FManager.MyHabitsNode());
    Select(FManager.TopHitsSongsNode());
    EXPECT_EQ(Entered.size(), 1U) << "no rebuild";
    EXPECT_EQ(FManager.TopHitsSongsUSDir(), topSongs) << "the same folders";
    EXPECT_EQ(FBrowser.SelDir(), topSongs);
    EXPECT_EQ(FManager.ShowType(), ShowType::mstRecentlyPlayed) << "the manager keeps the view it built";
}

// Clearing the library frees the browser's nodes under the My Habits view: no
// pointer to its folders may outlive them (a play refreshes those folders), and
// the next My Habits selection builds the view again.
TEST_F(ViewSwitchTest, ClearingTheLibraryInMyHabitsLeavesNoFolderBehind) {
    const int32_t fileId = AddFile("Rock", "1.mp3");
    Select(FManager.RecentlyPlayedNode());
    ASSERT_NE(FManager.RecentlyPlayedUSDir(), nullptr);
    FManager.ClearLibrarys();
    for (const TCvnUltraTreeShowDirectory* dir : {FManager.MyFavoriteSongsUSDir(), FManager.RecentlyPlayedUSDir(),
                                                  FManager.TopHitsSongsUSDir(), FManager.TopHitsArtistsUSDir()})
        EXPECT_EQ(dir, nullptr);
    FManager.RecordPlayedSong(0, fileId);

    Select(FManager.TopHitsSongsNode());
    ASSERT_NE(FManager.TopHitsSongsUSDir(), nullptr);
    EXPECT_EQ(FBrowser.SelDir(), FManager.TopHitsSongsUSDir());
    EXPECT_EQ(BrowserFolders(), (std::vector<std::string>{"My Favorite Songs", "Recently Played Songs",
                                                          "Top Hits Songs", "Top Hits Artists"}));
}

TEST_F(ViewSwitchTest, SelectionsTheProgramMakesChangeNothing) {
    FManager.SetGotoShow(true);
    Select(FManager.PlaylistsNode());
    FManager.SetGotoShow(false);
    EXPECT_TRUE(Entered.empty());
    EXPECT_EQ(FSwitch.CurrentShowType(), ShowType::mstNone);

    TCvnViewSwitch early(FManager);
    early.OnViewEntered = FSwitch.OnViewEntered;
    early.TreeLibChange(FManager.PlaylistsNode());
    EXPECT_TRUE(Entered.empty()) << "ignored before the start-up is done";
}

TEST_F(ViewSwitchTest, FailedSwitchStillResumesTheWorkersAndTheCursor) {
    ThrowOnEntry = true;
    EXPECT_THROW(Select(FManager.PlaylistsNode()), std::runtime_error);
    EXPECT_FALSE(FManager.AllThreadPaused());
    EXPECT_FALSE(Busy);
    ThrowOnEntry = false;
    Select(FManager.MyArtistsNode());
    EXPECT_EQ(Entered.back(), ShowType::mstMyArtists) << "the next switch works";
}

} // namespace
