#include "ui/songsmanager/CvnViewSwitch.h"

#include "ui/songsmanager/CvnKeptViews.h"
#include "ui/support/SongsManagerFixture.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/records/LibraryRecords.h"
#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"
#include "ui/browser/CvnUltraTreeShowFile.h"
#include "ui/browser/CvnUltraTreeShowSong.h"
#include "ui/support/UiTestSupport.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ShowType = TCvnCatalogShowType;

// The songs manager's tree with the My Habits children the window adds, and
// the view switch reporting what it asks of the window.
class ViewSwitch : public ui_test::SongsManagerFixture {
protected:
    ViewSwitch() : FSwitch(FManager) {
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

TEST_F(ViewSwitch, ShowTypeOfEveryKindOfNode) {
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

TEST_F(ViewSwitch, FolderNodeBuildsTheFoldersViewAndShowsItsFolder) {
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
TEST_F(ViewSwitch, ArtistHintIsTheNameTheTreeShows) {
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

TEST_F(ViewSwitch, MovingBetweenMyHabitsNodesScrollsWithoutRebuilding) {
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
TEST_F(ViewSwitch, ClearingTheLibraryInMyHabitsLeavesNoFolderBehind) {
    const int32_t fileId = AddFile("Rock", "1.mp3");
    Select(FManager.RecentlyPlayedNode());
    ASSERT_NE(FManager.RecentlyPlayedUSDir(), nullptr);
    FManager.ClearLibrarys();
    for (const TCvnUltraTreeShowDirectory* dir :
         {FManager.MyFavoriteSongsUSDir(), FManager.RecentlyPlayedUSDir(), FManager.TopHitsSongsUSDir(),
          FManager.TopHitsArtistsUSDir()})
        EXPECT_EQ(dir, nullptr);
    FManager.RecordPlayedSong(0, fileId);

    Select(FManager.TopHitsSongsNode());
    ASSERT_NE(FManager.TopHitsSongsUSDir(), nullptr);
    EXPECT_EQ(FBrowser.SelDir(), FManager.TopHitsSongsUSDir());
    EXPECT_EQ(BrowserFolders(), (std::vector<std::string>{"My Favorite Songs", "Recently Played Songs",
                                                          "Top Hits Songs", "Top Hits Artists"}));
}

TEST_F(ViewSwitch, SelectionsTheProgramMakesChangeNothing) {
    {
        const FlagScope quiet = FManager.HoldGotoShow();
        Select(FManager.PlaylistsNode());
    }
    EXPECT_TRUE(Entered.empty());
    EXPECT_EQ(FSwitch.CurrentShowType(), ShowType::mstNone);

    TCvnViewSwitch early(FManager);
    early.OnViewEntered = FSwitch.OnViewEntered;
    early.TreeLibChange(FManager.PlaylistsNode());
    EXPECT_TRUE(Entered.empty()) << "ignored before the start-up is done";
}

TEST_F(ViewSwitch, FailedSwitchStillResumesTheWorkersAndTheCursor) {
    ThrowOnEntry = true;
    EXPECT_THROW(Select(FManager.PlaylistsNode()), std::runtime_error);
    EXPECT_FALSE(FManager.AllThreadPaused());
    EXPECT_FALSE(Busy);
    ThrowOnEntry = false;
    Select(FManager.MyArtistsNode());
    EXPECT_EQ(Entered.back(), ShowType::mstMyArtists) << "the next switch works";
}

// What the user sees of the browser after a switch, and what the tree's nodes
// are bound to, one line per item.
class ViewAfterSwitch : public ViewSwitch {
protected:
    ViewAfterSwitch() {
        // Taller than the browser, so that a scroll position shows.
        for (const char* folder : {"Jazz", "Pop", "Rock"})
            for (int i = 0; i < 12; ++i) {
                const std::string name = std::string(folder) + std::to_string(i);
                const int32_t fileId = AddFile(folder, name + ".mp3");
                AddSong(folder[0] == 'J' ? "Queen" : "Abba", folder, name, fileId);
            }
        Show(ShowType::mstMyArtists); // makes the tree's nodes of both views
        Show(ShowType::mstMyFolders);
        FSwitch.SwitchShowType(FManager.PlaylistsNode());
        // A file without songs, added behind the window's back: no view built so far is current.
        AddFile("Pop", "extra.mp3");
        // The first picture of a widget gives it its size, which lays the browser out again.
        corvane_test::Screenshot(FBrowser);
    }

    TTreeNode* Node(TTreeNode* root, const std::string& caption) {
        for (int i = 0; i < FTree.ChildCount(root); ++i)
            if (FTree.Caption(FTree.Child(root, i)) == caption)
                return FTree.Child(root, i);
        ADD_FAILURE() << "no node " << caption;
        return root;
    }

    std::vector<std::string> Seen() {
        std::vector<std::string> lines = {"mode " + std::to_string(static_cast<int>(FBrowser.ShowMode())) +
                                          " scrolled " + std::to_string(FBrowser.VisiblePosY()) + " of " +
                                          std::to_string(FBrowser.TotalHeight()) + " bar " +
                                          std::to_string(FBrowser.ScrollBar().value()) + "/" +
                                          std::to_string(FBrowser.ScrollBar().maximum())};
        const auto at = [](const TCvnUltraTreeShowObject& node) {
            return " @" + std::to_string(node.Top()) + "+" + std::to_string(node.Height());
        };
        for (TCvnUltraTreeShowDirectory* dir = FBrowser.TopDir(); dir != nullptr; dir = dir->Next()) {
            lines.push_back(
                "folder " + dir->Title().Caption() + at(*dir) + " files " + std::to_string(dir->FileCount()) +
                (dir->DirCreateTime() == TCvnUltraTreeShowDirectory::NoCreateTime() ? " undated" : ""));
            for (const TCvnUltraTreeShowFile* file : dir->Files())
                lines.push_back("  file " + file->Title().Caption() + at(*file));
        }
        for (TCvnUltraTreeShowArtist* artist = FBrowser.TopArtist(); artist != nullptr;
             artist = artist->Next()) {
            lines.push_back("artist " + artist->ArtistName() + at(*artist) +
                            (artist->SelAlbum() != nullptr ? " album chosen" : ""));
            for (const TCvnUltraTreeShowAlbum* album : artist->Albums()) {
                lines.push_back("  album " + album->Title().Caption() + at(*album) + " " +
                                album->ReleaseDateText());
                for (const TCvnUltraTreeShowSong* song : album->Songs())
                    lines.push_back("    song " + song->SongName() + at(*song));
            }
        }
        const auto name = [](const TCvnUltraTreeShowObject* node, const std::string& caption) {
            return node == nullptr ? std::string("none") : caption;
        };
        lines.push_back(
            "selected folder " +
            name(FBrowser.SelDir(), FBrowser.SelDir() ? FBrowser.SelDir()->Title().Caption() : "") +
            " artist " +
            name(FBrowser.SelArtist(), FBrowser.SelArtist() ? FBrowser.SelArtist()->ArtistName() : "") +
            " file " + name(FBrowser.SelFile(), "some") + " song " + name(FBrowser.SelSong(), "some") +
            " items " + std::to_string(FBrowser.SelCount()));
        for (TTreeNode* root : {FManager.MyFoldersNode(), FManager.MyArtistsNode()})
            for (int i = 0; i < FTree.ChildCount(root); ++i) {
                TTreeNode* node = FTree.Child(root, i);
                const TCvnUltraTreeShowDirectory* dir = FManager.BrowserFolderOf(node);
                const TCvnUltraTreeShowArtist* artist = FManager.BrowserArtistOf(node);
                lines.push_back(
                    "tree " + FTree.Caption(node) + " -> " +
                    (dir != nullptr ? "folder " + dir->Title().Caption() : "") +
                    (artist != nullptr ? "artist " + artist->ArtistName() : "") +
                    (FManager.TreeNodeOf(dir) == node && dir != nullptr ? " both ways" : "") +
                    (FManager.TreeNodeOf(artist) == node && artist != nullptr ? " both ways" : "") +
                    (FTree.Expanded(root) ? " open" : ""));
            }
        return lines;
    }

    QImage Picture() { return corvane_test::Screenshot(FBrowser); }

    // The same folders and files as before, yet no view kept so far is current.
    void TouchLibrary() { Library().DeleteFile(AddFile("Pop", "touch.mp3")); }

    void BuildFoldersAside() {
        FManager.KeptViews().BeginFoldersViewAside();
        while (FManager.KeptViews().ContinueFoldersViewAside()) {
        }
    }

    int32_t FileIdOf(const std::string& folder, const std::string& name) {
        return Library().FindFileId(name, Library().FindDirId(Music(folder)));
    }

    // Marks the first node of the view shown: a build makes it anew, unmarked.
    void MarkShown() {
        if (TCvnUltraTreeShowDirectory* dir = FBrowser.TopDir())
            dir->Title().SetCaption(dir->Title().Caption() + Mark);
        if (TCvnUltraTreeShowArtist* artist = FBrowser.TopArtist())
            artist->SetArtistName(artist->ArtistName() + Mark);
    }
    bool ShownMarked() const {
        if (const TCvnUltraTreeShowDirectory* dir = FBrowser.TopDir())
            return dir->Title().Caption().ends_with(Mark);
        const TCvnUltraTreeShowArtist* artist = FBrowser.TopArtist();
        return artist != nullptr && artist->ArtistName().ends_with(Mark);
    }
    static constexpr const char* Mark = " (marked)";

    // The folders, files, artists, albums and songs the browser shows, where
    // they stand, without the mark.
    std::vector<std::string> Nodes() {
        std::vector<std::string> nodes;
        for (std::string line : Seen()) {
            if (!line.starts_with("folder") && !line.starts_with("  ") && !line.starts_with("artist"))
                continue;
            for (size_t mark = line.find(Mark); mark != std::string::npos; mark = line.find(Mark))
                line.erase(mark, std::string(Mark).size());
            nodes.push_back(line);
        }
        return nodes;
    }

    TCvnUltraTreeShowDirectory* BrowserFolder(const std::string& title) {
        for (TCvnUltraTreeShowDirectory* dir = FBrowser.TopDir(); dir != nullptr; dir = dir->Next())
            if (dir->Title().Caption() == title)
                return dir;
        ADD_FAILURE() << "no folder " << title;
        return nullptr;
    }
    TCvnUltraTreeShowArtist* BrowserArtist(const std::string& name) {
        for (TCvnUltraTreeShowArtist* artist = FBrowser.TopArtist(); artist != nullptr;
             artist = artist->Next())
            if (artist->ArtistName() == name)
                return artist;
        ADD_FAILURE() << "no artist " << name;
        return nullptr;
    }

    // The user works in the view: scrolls, chooses, selects.
    void Disturb() {
        FBrowser.SetVisiblePosY(FBrowser.TotalHeight());
        if (TCvnUltraTreeShowDirectory* dir = FBrowser.TopDir()) {
            FBrowser.SetSelDir(dir);
            FBrowser.SetSelFile(dir->Files().front());
        }
        if (TCvnUltraTreeShowArtist* artist = FBrowser.TopArtist()) {
            FBrowser.SetSelArtist(artist);
            artist->SetSelAlbum(artist->Albums().front());
            FBrowser.SetSelSong(artist->Albums().front()->Songs().front());
        }
    }
};

// The second visit to each view finds its nodes kept; the user must not see
// a difference from the first, freshly built one.
TEST_F(ViewAfterSwitch, ReturningToAViewShowsWhatAFreshBuildShows) {
    const std::vector<std::pair<TTreeNode*, std::string>> visits = {
        {FManager.MyFoldersNode(), "folders root"},
        {FManager.MyArtistsNode(), "artists root"},
    };
    TTreeNode* rock = Node(FManager.MyFoldersNode(), "Rock");
    TTreeNode* queen = Node(FManager.MyArtistsNode(), "Queen");
    std::vector<std::vector<std::string>> fresh;
    std::vector<QImage> freshPictures;
    for (TTreeNode* node : {rock, queen}) {
        Select(node);
        fresh.push_back(Seen());
        freshPictures.push_back(Picture());
        Disturb();
    }
    for (int round = 0; round < 2; ++round) {
        size_t i = 0;
        for (TTreeNode* node : {rock, queen}) {
            Select(node);
            EXPECT_EQ(Seen(), fresh[i]) << FTree.Caption(node) << ", round " << round;
            EXPECT_TRUE(Picture() == freshPictures[i]) << FTree.Caption(node) << ", round " << round;
            Disturb();
            ++i;
        }
        Select(FManager.RecentlyPlayedNode()); // another view in between
    }
}

// The folders view the view loader builds aside while the artists view shows
// is what the first visit to the folders shows: what a fresh build shows.
TEST_F(ViewAfterSwitch, FoldersBuiltAsideShowWhatAFreshBuildShows) {
    TTreeNode* rock = Node(FManager.MyFoldersNode(), "Rock");
    TTreeNode* queen = Node(FManager.MyArtistsNode(), "Queen");
    Select(queen);
    BuildFoldersAside();
    const TCvnUltraTreeShowDirectory* aside = FBrowser.KeptTopDir();
    ASSERT_NE(aside, nullptr);
    Select(rock);
    ASSERT_EQ(FBrowser.TopDir(), aside) << "the folders built aside are shown";
    const std::vector<std::string> shown = Seen();
    const QImage picture = Picture();

    Select(queen);
    TouchLibrary();
    Select(rock);
    EXPECT_EQ(Seen(), shown);
    EXPECT_TRUE(Picture() == picture);
}

// Overtaken by a change, the build aside stops and keeps nothing: the folders
// view shows the library as it is.
TEST_F(ViewAfterSwitch, FoldersAsideOvertakenByAChangeKeepsNothing) {
    Select(FManager.MyArtistsNode());
    FManager.KeptViews().BeginFoldersViewAside();
    ASSERT_TRUE(FManager.KeptViews().ContinueFoldersViewAside());
    AddFile("Rock", "late.mp3");
    EXPECT_FALSE(FManager.KeptViews().ContinueFoldersViewAside());
    EXPECT_EQ(FBrowser.KeptTopDir(), nullptr);
    Select(Node(FManager.MyFoldersNode(), "Rock"));
    EXPECT_EQ(FBrowser.SelDir()->Files().size(), 13U);
}

// The start-up loads the folder tree and then the folders view in parts while
// the artists view shows, from a tree without folders as at the start; parts
// of any size end in what a fresh build shows.
TEST_F(ViewAfterSwitch, FoldersLoadedInPartsShowWhatAFreshBuildShows) {
    TTreeNode* queen = Node(FManager.MyArtistsNode(), "Queen");
    Select(Node(FManager.MyFoldersNode(), "Rock"));
    const std::vector<std::string> fresh = Seen();
    const QImage picture = Picture();
    // Each a part of one entry, folder or file takes: more parts than there are files.
    for (const auto& [part, fewestParts] : {std::pair{1, 37}, {3, 13}, {FManager.LoadPartSize(), 1}}) {
        Select(queen);
        FTree.DeleteChildren(FManager.MyFoldersNode());
        TouchLibrary();
        FManager.SetLoadPartSize(part);
        FManager.BeginFoldersLoad();
        int parts = 1;
        while (FManager.ContinueFoldersLoad())
            ++parts;
        EXPECT_GE(parts, fewestParts) << "part " << part;
        const TCvnUltraTreeShowDirectory* aside = FBrowser.KeptTopDir();
        Select(Node(FManager.MyFoldersNode(), "Rock"));
        EXPECT_EQ(FBrowser.TopDir(), aside) << "part " << part;
        EXPECT_EQ(Seen(), fresh) << "part " << part;
        EXPECT_TRUE(Picture() == picture) << "part " << part;
    }
}

// A switch to the folders while they load shows an empty folders view, then
// the view with the chosen folder selected once it is ready; a switch away
// before that ends on the view chosen last, the folders kept for later.
TEST_F(ViewAfterSwitch, ASwitchWhileTheFoldersLoadEndsOnTheViewChosenLast) {
    TTreeNode* queen = Node(FManager.MyArtistsNode(), "Queen");
    Select(Node(FManager.MyFoldersNode(), "Rock"));
    const std::vector<std::string> rockFresh = Seen();
    Select(queen);
    const std::vector<std::string> queenShown = Seen();
    for (const bool back : {false, true}) {
        TouchLibrary();
        FManager.SetLoadPartSize(1);
        FManager.BeginFoldersLoad();
        ASSERT_TRUE(FManager.ContinueFoldersLoad());
        Select(Node(FManager.MyFoldersNode(), "Rock"));
        EXPECT_EQ(FBrowser.ShowMode(), TCvnUltraTreeShowMode::usmFolder);
        EXPECT_EQ(FBrowser.TopDir(), nullptr) << "meanwhile nothing but an empty folders view";
        if (back)
            Select(queen);
        while (FManager.ContinueFoldersLoad()) {
        }
        if (back) {
            EXPECT_EQ(Seen(), queenShown);
            EXPECT_NE(FBrowser.KeptTopDir(), nullptr);
        } else {
            EXPECT_EQ(Seen(), rockFresh);
            Select(queen);
        }
    }
}

// A folder the library gains while the tree loads, and a scanner's report on
// a folder the load has not reached yet (it needs the tree whole), leave each
// folder in the tree once, shown with its files.
TEST_F(ViewAfterSwitch, ChangesWhileTheTreeLoadsLeaveEachFolderOnce) {
    for (const bool reported : {false, true}) {
        // As at the start: no folder in the tree, no folders view kept.
        Select(FManager.MyArtistsNode());
        FTree.DeleteChildren(FManager.MyFoldersNode());
        TouchLibrary();
        FManager.SetLoadPartSize(1);
        FManager.BeginFoldersLoad();
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(FManager.ContinueFoldersLoad());
        if (reported)
            FManager.AddFileByPath(Music("Rock") + "Rock0.mp3");
        else
            AddFile("Blues", "new.mp3");
        while (FManager.ContinueFoldersLoad()) {
        }
        const int count = FTree.ChildCount(FManager.MyFoldersNode());
        std::vector<std::string> captions;
        captions.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            captions.push_back(FTree.Caption(FTree.Child(FManager.MyFoldersNode(), i)));
        EXPECT_EQ(captions, (std::vector<std::string>{"Blues", "Jazz", "Pop", "Rock"})) << reported;
        Select(Node(FManager.MyFoldersNode(), reported ? "Rock" : "Blues"));
        ASSERT_NE(FBrowser.SelDir(), nullptr);
        EXPECT_EQ(FBrowser.SelDir()->Files().size(), reported ? 12U : 1U);
    }
}

// A view kept while the browser changed its size is laid out again on return.
TEST_F(ViewAfterSwitch, AViewKeptWhileTheBrowserWasResizedFitsTheNewWidth) {
    Select(FManager.MyFoldersNode());
    const int width = FBrowser.TopDir()->Width();
    Select(FManager.MyArtistsNode());
    FBrowser.resize(FBrowser.width() + 60, FBrowser.height());
    Picture();
    Select(FManager.MyFoldersNode());
    EXPECT_EQ(FBrowser.TopDir()->Width(), width + 60);
    EXPECT_EQ(FBrowser.TopDir()->Width(), FBrowser.ClientAreaWidth());
}

// A change the set-aside view did not follow (here a file added behind the
// window's back) must show on the way back.
TEST_F(ViewAfterSwitch, ALibraryChangedMeanwhileIsShownOnTheWayBack) {
    Select(FManager.MyFoldersNode());
    Select(FManager.MyArtistsNode());
    const int32_t fileId = AddFile("Rock", "late.mp3");
    Select(FManager.MyFoldersNode());
    EXPECT_EQ(FBrowser.TopDir()->Next()->Next()->Files().size(), 13U);

    AddSong("Abba", "Rock", "late", fileId);
    Select(FManager.MyArtistsNode());
    EXPECT_EQ(FBrowser.TopArtist()->Albums().back()->Songs().size(), 13U);
}

// The view loader asks for the view again once the window is up: a view that
// nothing has changed since stays as the user has it.
TEST_F(ViewAfterSwitch, RefreshingAnUnchangedViewLeavesItAsItIs) {
    Select(FManager.MyArtistsNode());
    Disturb();
    const std::vector<std::string> before = Seen();
    FManager.RefreshMediaBrowser();
    EXPECT_EQ(Seen(), before);

    AddSong("Abba", "Pop", "late", AddFile("Pop", "late.mp3"));
    FManager.RefreshMediaBrowser();
    EXPECT_EQ(FBrowser.VisiblePosY(), 0) << "built again";
    EXPECT_EQ(FBrowser.TopArtist()->Albums().front()->Songs().size(), 13U);
}

// Each view is stamped with the stores it shows: an edit of the other stores
// (an artist renamed, a song read while the folders view is kept) leaves it
// kept; an edit of its own stores that it did not follow has it built again.
TEST_F(ViewAfterSwitch, AKeptViewOutlivesEditsOfStoresItDoesNotShow) {
    struct Case {
        std::string edit;
        std::function<void()> run;
        bool foldersKept;
        bool artistsKept;
    };
    const std::vector<Case> cases = {
        {"an artist renamed", [this] { Library().RenameArtist(Library().FindArtistId("Queen"), "Queens"); },
         true, false},
        {"a song read", [this] { AddSong("Abba", "Pop", "Pop0 live", FileIdOf("Pop", "Pop0.mp3")); }, true,
         false},
        {"a file added", [this] { AddFile("Pop", "new.mp3"); }, false, true},
        {"a folder renamed",
         [this] { Library().RenameDirTitle(Library().FindDirId(Music("Jazz")), "Blues"); }, false, true},
    };
    for (const Case& c : cases) {
        Select(FManager.MyFoldersNode());
        MarkShown();
        Select(FManager.MyArtistsNode());
        MarkShown();
        Select(FManager.RecentlyPlayedNode()); // both views kept aside
        c.run();
        Select(FManager.MyFoldersNode());
        EXPECT_EQ(ShownMarked(), c.foldersKept) << "folders view after " << c.edit;
        Select(FManager.MyArtistsNode());
        EXPECT_EQ(ShownMarked(), c.artistsKept) << "artists view after " << c.edit;
    }
    EXPECT_EQ(BrowserArtist("Queens")->Albums().size(), 1U) << "the rebuilt view shows the edit";
}

// A rename the shown view makes in place (a folder, an artist, a song's name)
// leaves it showing the library: the view is kept on leaving, and so is the
// other view, whose stores the rename did not touch. Both come back as they were, and as a fresh build shows
// them.
TEST_F(ViewAfterSwitch, ARenameMadeInPlaceKeepsBothViews) {
    struct Case {
        TCvnCatalogShowType view;
        std::function<void()> rename;
        // Changes the view's stores and puts them back, so the next visit builds it.
        std::function<void()> touch;
    };
    const std::vector<Case> cases = {
        {ShowType::mstMyFolders, [this] { FManager.RenameDirectory(BrowserFolder("Rock"), "Blues"); },
         [this] { TouchLibrary(); }},
        {ShowType::mstMyArtists, [this] { FManager.RenameArtist(BrowserArtist("Queen"), "Beatles"); },
         [this] { Library().DeleteSong(AddSong("Abba", "Pop", "gone", FileIdOf("Pop", "Pop0.mp3"))); }},
        {ShowType::mstMyArtists,
         [this] { FManager.RenameSong(BrowserArtist("Abba")->Albums()[0]->Songs()[0], "Pop0 live"); },
         [this] { Library().DeleteSong(AddSong("Abba", "Pop", "gone", FileIdOf("Pop", "Pop0.mp3"))); }},
    };
    for (const Case& c : cases) {
        TTreeNode* root =
            c.view == ShowType::mstMyFolders ? FManager.MyFoldersNode() : FManager.MyArtistsNode();
        TTreeNode* other =
            c.view == ShowType::mstMyFolders ? FManager.MyArtistsNode() : FManager.MyFoldersNode();
        Select(other);
        MarkShown();
        Select(root);
        c.rename();
        const std::vector<std::string> renamed = Nodes();
        MarkShown();

        Select(other);
        EXPECT_TRUE(ShownMarked()) << "the other view, kept through the rename";
        Select(root);
        EXPECT_TRUE(ShownMarked()) << "the renamed view, kept";
        EXPECT_EQ(Nodes(), renamed);

        c.touch();
        Select(other);
        Select(root);
        EXPECT_FALSE(ShownMarked()) << "built again";
        EXPECT_EQ(Nodes(), renamed) << "a fresh build shows what the rename showed";
    }
}

} // namespace
