/*
 * Runs the library commands by triggering the actions they are bound to, over a real songs manager
 * and library with faked prompts and playback. A test fills the library, calls up a view, selects
 * items in the browser or nodes in the tree, and triggers a command by its name. The view has to
 * come before the browser selection, which picks from the nodes built for that view. The outcome
 * is then read from Ran for the order of commands, from FPrompts.Log for what the user was told or
 * asked, from the fake play core for what started, and from the manager, the library or the disk
 * for what changed.
 */
#include "ui/mainwindow/CvnLibraryActions.h"

#include "ui/support/FakePrompts.h"
#include "ui/support/SongsManagerFixture.h"
#include "support/TestEnvironment.h"
#include "library/lists/CvnPlaylistManager.h"
#include "ui/nowplaying/CvnUltraPlaylist.h"
#include "ui/nowplaying/CvnUltraPlaylistItem.h"
#include "ui/browser/CvnUltraTreeShowAlbum.h"
#include "ui/browser/CvnUltraTreeShowArtist.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"
#include "ui/browser/CvnUltraTreeShowFile.h"
#include "ui/browser/CvnUltraTreeShowSong.h"

#include <QAction>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>

using namespace ui_test;
using enum TCvnCatalogShowType;

namespace {

// A fixed date, because the default names of new playlists contain it and the prompts are compared
// as whole texts.
constexpr const char* Today = "Thursday, 17 December 2026";

// The commands over a real songs manager and library, bound to plain actions
// that note every run in Ran (a command's own run first, then the ones it runs).
class LibraryActions : public SongsManagerFixture {
protected:
    LibraryActions() {
        // The habits nodes are added under their root and registered with the manager, so that
        // ContextDispatch can fetch them again through the manager's getters.
        FManager.SetMyFavoriteSongsNode(FTree.AddChild(FManager.MyHabitsNode(), "My Favorite Songs"));
        FManager.SetRecentlyPlayedNode(FTree.AddChild(FManager.MyHabitsNode(), "Recently Played Songs"));
        FManager.SetTopHitsSongsNode(FTree.AddChild(FManager.MyHabitsNode(), "Top Hits Songs"));
        FManager.SetTopHitsArtistsNode(FTree.AddChild(FManager.MyHabitsNode(), "Top Hits Artists"));
        FManager.SetUltraPlaylist(&FNowPlaying);
        std::vector<std::string> names = TCvnLibraryActions::HandledActionNames();
        // These three are added by hand to the names the class handles itself, because commands
        // run them: actPlayArtists, for one, goes on to actPLStop and actPLPlay.
        names.insert(names.end(), {"actPLStop", "actPLPlay", "actPlaySelPlaylists"});
        std::vector<QAction*> actions;
        for (const std::string& name : names) {
            auto* action = new QAction(&FActionOwner);
            action->setObjectName(QString::fromStdString(name));
            // This connection has to be made before Bind. Qt calls slots in the order they were
            // connected, so the name is noted before the command does its work, and a command's
            // own name stands in Ran ahead of those it runs. With Bind first, the order would be
            // turned around.
            QObject::connect(action, &QAction::triggered, [this, name] { Ran.push_back(name); });
            actions.push_back(action);
        }
        FCommands.OnGetLongDate = [] { return std::string(Today); };
        FCommands.Bind(actions);
    }

    void Trigger(const std::string& name) {
        // The action is looked up by its object name, so a misspelt name fails here. The assertion
        // leaves just this helper: the calling test is marked as failed but runs on.
        QAction* action = FActionOwner.findChild<QAction*>(QString::fromStdString(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }

    corvane_test::FakePlayCore& PlayCore() {
        // The cast to a reference throws std::bad_cast if the centre holds any other play control
        // than the fake.
        return dynamic_cast<corvane_test::FakePlayCore&>(*FCenter.PlayControl());
    }
    TTreeNode* Child(TTreeNode* root, int index) const { return FTree.Child(root, index); }
    // Reads the manager's own list and not the FNowPlaying control, whose count is checked
    // separately where the two must agree.
    std::vector<int32_t> NowPlayingFileIds() const {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < FManager.MCPlaylist()->Count(); ++i)
            ids.push_back(FManager.MCPlaylist()->GetItem(i)->FileId());
        return ids;
    }
    std::vector<std::string> FilesOnDisk(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Music(folder)))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives its entries in no fixed order, so the names are sorted before
        // a test compares them.
        std::sort(names.begin(), names.end());
        return names;
    }

    QObject FActionOwner;
    // The order of these members counts: FPanel stands before FNowPlaying, which is given its
    // address, and FPrompts before FCommands, which is given the prompts. Members are built from
    // the top down and destroyed from the bottom up, so neither user outlives what it was given.
    QWidget FPanel;
    TCvnUltraPlaylist FNowPlaying{&FPanel};
    FakePrompts FPrompts;
    TCvnLibraryActions FCommands{FManager, FPrompts};
    std::vector<std::string> Ran;
};

// ---- The context commands ---------------------------------------------------------------

enum class Node { None, Folder, Artist, HabitsRoot, Favourites, Recent, TopSongs, TopArtists, Playlists };
// Nothing: no selection at all; Item: only the folder or artist; One, Two: selected files or songs.
enum class Sel { Nothing, Item, One, Two };

const char* NodeName(Node node) {
    // Indexed by the value of the enumerator, so the order must match that of Node: Artist has the
    // value 2 and finds the third name. The names also become part of the test names and must keep
    // to letters and digits.
    static const char* const names[] = {"NoNode", "Folder",   "Artist",     "HabitsRoot", "Favourites",
                                        "Recent", "TopSongs", "TopArtists", "Playlists"};
    return names[static_cast<int>(node)];
}
const char* SelName(Sel sel) {
    // Follows the order of Sel in the same way, so a new enumerator needs its name at the same
    // place.
    static const char* const names[] = {"Nothing", "Item", "One", "Two"};
    return names[static_cast<int>(sel)];
}

// One row of the dispatch table: with node selected in the tree and sel in the browser, triggering
// dispatcher has to run the command named in runs.
struct DispatchCase {
    const char* dispatcher;
    Node node;
    Sel sel;
    const char* runs; // empty: nothing
};

// GoogleTest finds this overload through the argument's type and uses it to print the row when a
// case fails.
void PrintTo(const DispatchCase& c, std::ostream* os) {
    *os << c.dispatcher << " on " << NodeName(c.node) << " with " << SelName(c.sel) << " -> "
        << (*c.runs != 0 ? c.runs : "nothing");
}

class ContextDispatch : public LibraryActions, public testing::WithParamInterface<DispatchCase> {
protected:
    // Builds two files and two songs on them, shows a view and makes the selection of sel in it.
    // The tree node is returned and not selected, which is left to the caller. Just Node::Artist
    // gets the artists view; the other kinds, the habits nodes and None among them, keep a
    // selection made in the folders view.
    TTreeNode* Arrange(Node node, Sel sel) {
        const int32_t first = AddFile("rock", "1.mp3");
        const int32_t second = AddFile("rock", "2.mp3");
        AddSong("Abba", "Gold", "Waterloo", first);
        AddSong("Abba", "Gold", "SOS", second);
        const bool artists = node == Node::Artist;
        Show(artists ? mstMyArtists : mstMyFolders);
        if (artists) {
            TCvnUltraTreeShowAlbum* album = FBrowser.TopArtist()->GetAlbum(0);
            if (sel == Sel::Item)
                FBrowser.SetSelArtist(FBrowser.TopArtist());
            // Selects no song, one or two. A further call adds to the selection and does not
            // replace it, which is what makes Sel::Two work.
            for (int i = 0; i < (sel == Sel::One ? 1 : sel == Sel::Two ? 2 : 0); ++i)
                FBrowser.SetSelSong(album->GetSong(i));
        } else {
            if (sel == Sel::Item)
                FBrowser.SetSelDir(FBrowser.TopDir());
            for (int i = 0; i < (sel == Sel::One ? 1 : sel == Sel::Two ? 2 : 0); ++i)
                FBrowser.SetSelFile(FBrowser.TopDir()->Files()[static_cast<size_t>(i)]);
        }
        switch (node) {
        case Node::None:
            return nullptr;
        case Node::Folder:
            return Child(FManager.MyFoldersNode(), 0);
        case Node::Artist:
            return Child(FManager.MyArtistsNode(), 0);
        case Node::HabitsRoot:
            return FManager.MyHabitsNode();
        case Node::Favourites:
            return FManager.MyFavoriteSongsNode();
        case Node::Recent:
            return FManager.RecentlyPlayedNode();
        case Node::TopSongs:
            return FManager.TopHitsSongsNode();
        case Node::TopArtists:
            return FManager.TopHitsArtistsNode();
        case Node::Playlists:
            return FManager.PlaylistsNode();
        }
        // The cases above return for every enumerator, so this line is there to give the function
        // a value after the switch.
        return nullptr;
    }
};

// The command each context command runs for the view of the tree's selected
// node and the browser's selection; nothing without a node, on Top Hits
// Artists, or without what the command needs.
TEST_P(ContextDispatch, RunsTheCommandOfTheNodesViewAndSelection) {
    const DispatchCase& c = GetParam();
    FTree.Select(Arrange(c.node, c.sel));
    // Selecting a node comes first, so that anything it might set off is wiped and Ran holds just
    // what the trigger causes.
    Ran.clear();

    Trigger(c.dispatcher);

    ASSERT_FALSE(Ran.empty());
    // Ran[0] is the dispatcher itself and Ran[1] the command it chose; with a single entry it
    // chose nothing, which matches an empty runs. Later entries are printed but not compared:
    // actPlayNow on an artist gives actPlayNow, actPlayArtists and then the transport commands.
    EXPECT_EQ(Ran.size() > 1 ? Ran[1] : std::string(), c.runs) << testing::PrintToString(Ran);
}

// The dispatchers treat a missing selection differently. On a folder with nothing selected,
// actPlayNow runs nothing, while actAddNowToPlaylists still runs actAddFileToPL and actDeleteNow
// still runs actDelDir. On Recent, actPlayNow passes on to its habits command even with nothing
// selected. Names are compared exactly, so the capital letter of ActPlayFile counts.
INSTANTIATE_TEST_SUITE_P(
    Table, ContextDispatch,
    testing::Values(
        DispatchCase{"actPlayNow", Node::None, Sel::One, ""},
        DispatchCase{"actPlayNow", Node::Folder, Sel::One, "ActPlayFile"},
        DispatchCase{"actPlayNow", Node::Folder, Sel::Two, "ActPlayFile"},
        DispatchCase{"actPlayNow", Node::Folder, Sel::Item, "actPlayDir"},
        DispatchCase{"actPlayNow", Node::Folder, Sel::Nothing, ""},
        DispatchCase{"actPlayNow", Node::Artist, Sel::One, "actPlaySong"},
        DispatchCase{"actPlayNow", Node::Artist, Sel::Item, "actPlayArtists"},
        DispatchCase{"actPlayNow", Node::Artist, Sel::Nothing, ""},
        DispatchCase{"actPlayNow", Node::HabitsRoot, Sel::One, "actPlayMyHabitsSelectedItems"},
        DispatchCase{"actPlayNow", Node::Recent, Sel::Nothing, "actPlayMyHabitsSelectedItems"},
        DispatchCase{"actPlayNow", Node::TopSongs, Sel::One, "actPlayMyHabitsSelectedItems"},
        DispatchCase{"actPlayNow", Node::TopArtists, Sel::One, ""},
        DispatchCase{"actPlayNow", Node::Playlists, Sel::One, "actPlaySelPlaylists"},
        DispatchCase{"actAddNowToPlaylists", Node::None, Sel::One, ""},
        DispatchCase{"actAddNowToPlaylists", Node::Folder, Sel::Nothing, "actAddFileToPL"},
        DispatchCase{"actAddNowToPlaylists", Node::Artist, Sel::One, "actAddSongToPL"},
        DispatchCase{"actAddNowToPlaylists", Node::Favourites, Sel::One, "actAddMyHabitsSelectedToPlaylist"},
        DispatchCase{"actAddNowToPlaylists", Node::TopArtists, Sel::One, ""},
        DispatchCase{"actAddNowToPlaylists", Node::Playlists, Sel::One, "actAddSelectedPlaylistsToPlaylist"},
        DispatchCase{"actSaveNowToPlaylists", Node::None, Sel::Item, ""},
        DispatchCase{"actSaveNowToPlaylists", Node::Folder, Sel::One, "actSaveSelectedFilesAsNewPlaylists"},
        DispatchCase{"actSaveNowToPlaylists", Node::Folder, Sel::Item, "actSaveFolderAsNewPlaylists"},
        DispatchCase{"actSaveNowToPlaylists", Node::Folder, Sel::Nothing, ""},
        DispatchCase{"actSaveNowToPlaylists", Node::Artist, Sel::Two, "actSaveSelectedSongsAsNewPlaylists"},
        DispatchCase{"actSaveNowToPlaylists", Node::Artist, Sel::Item, "actSaveArtistAsNewPlaylists"},
        DispatchCase{"actSaveNowToPlaylists", Node::TopSongs, Sel::Nothing,
                     "actSaveMyHabitsSelectedAsNewPlaylists"},
        DispatchCase{"actSaveNowToPlaylists", Node::TopArtists, Sel::One, ""},
        DispatchCase{"actSaveNowToPlaylists", Node::Playlists, Sel::Nothing, "actPLSaveToPlaylists"},
        DispatchCase{"actDeleteNow", Node::None, Sel::One, ""},
        DispatchCase{"actDeleteNow", Node::Folder, Sel::Nothing, "actDelDir"},
        DispatchCase{"actDeleteNow", Node::Folder, Sel::Item, "actDelDir"},
        DispatchCase{"actDeleteNow", Node::Folder, Sel::One, "actDelFile"},
        DispatchCase{"actDeleteNow", Node::Artist, Sel::Item, "actDelArtist"},
        DispatchCase{"actDeleteNow", Node::Artist, Sel::Two, "actDelSong"},
        DispatchCase{"actDeleteNow", Node::Favourites, Sel::One, ""},
        DispatchCase{"actDeleteNow", Node::Playlists, Sel::One, ""}),
    [](const testing::TestParamInfo<DispatchCase>& info) {
        const DispatchCase& c = info.param;
        // GoogleTest needs these names to be unique and made of letters, digits and underscores. A
        // row gives, for example, actPlayNow_Folder_One, so no two rows may share dispatcher, node
        // and selection.
        return std::string(c.dispatcher) + "_" + NodeName(c.node) + "_" + SelName(c.sel);
    });

// A delete from a node of no view leaves the shown view as it is, so the
// commands of that view keep working.
TEST_F(LibraryActions, DeleteNowWithoutANodeKeepsTheShownView) {
    AddFile("rock", "1.mp3");
    Show(mstMyFolders);
    // Cleared after Show, so that the folders view is up while the delete finds no node to work
    // on.
    FTree.Select(nullptr);

    Trigger("actDeleteNow");

    EXPECT_EQ(FManager.ShowType(), mstMyFolders);
}

// ---- Play ---------------------------------------------------------------------------------------

TEST_F(LibraryActions, PlayOnOneFileAppendsAndPlaysItTwoOrMoreReplaceNowPlaying) {
    const int32_t kept = AddFile("rock", "0.mp3");
    const int32_t a = AddFile("rock", "a.mp3");
    const int32_t b = AddFile("rock", "b.mp3");
    Show(mstMyFolders);
    FManager.AddFileToNowPlaying(FManager.FindFileNode(kept));

    // With one file selected, a goes behind the entry already there and starts to play.
    FBrowser.SetSelFile(FManager.FindFileNode(a));
    Trigger("ActPlayFile");
    EXPECT_EQ(NowPlayingFileIds(), (std::vector<int32_t>{kept, a}));
    EXPECT_EQ(PlayCore().Played, (std::vector<std::string>{"a.mp3"}));

    // The selection of a still stands, so b makes it two files. The list is replaced by a and b,
    // the kept entry is gone, and play starts from a again, hence the second "a.mp3" in Played.
    FBrowser.SetSelFile(FManager.FindFileNode(b));
    Trigger("ActPlayFile");
    EXPECT_EQ(NowPlayingFileIds(), (std::vector<int32_t>{a, b}));
    EXPECT_EQ(PlayCore().Played, (std::vector<std::string>{"a.mp3", "a.mp3"}));
    EXPECT_EQ(FNowPlaying.Count(), 2) << "the control follows the list";
}

// Top Hits Artists entries carry artist ids: an artist without songs appends
// nothing, and when nothing was appended nothing plays.
TEST_F(LibraryActions, PlayingHabitsEntriesThatAppendNothingPlaysNothing) {
    const int32_t kept = AddFile("rock", "0.mp3");
    Show(mstMyFolders);
    FManager.AddFileToNowPlaying(FManager.FindFileNode(kept));
    FManager.SetShowType(mstMyHabits);
    TCvnUltraTreeShowDirectory* topArtists = AddHabitsFolders().artists;
    TCvnUltraTreeShowFile* silent = topArtists->AddFileAfter(nullptr, "Nobody");
    // No artist was added to the library, so the ids 901 and 902 can lead to no songs.
    silent->SetFileId(901);
    TCvnUltraTreeShowFile* quiet = topArtists->AddFileAfter(silent, "Nobody Else");
    quiet->SetFileId(902);

    FBrowser.SetSelFile(silent);
    Trigger("actPlayMyHabitsSelectedItems");
    EXPECT_EQ(NowPlayingFileIds(), (std::vector<int32_t>{kept})) << "one entry appends, never clears";

    // The first entry is still selected, so this makes two. Now Playing is cleared even though
    // nothing can be appended afterwards, and the old entry does not come back.
    FBrowser.SetSelFile(quiet);
    Trigger("actPlayMyHabitsSelectedItems");
    EXPECT_TRUE(NowPlayingFileIds().empty()) << "two entries replace Now Playing";
    EXPECT_TRUE(PlayCore().Played.empty());
}

// Play All over the selected artists starts from the first entry through the
// transport's own Stop and Play.
TEST_F(LibraryActions, PlayAllReplacesNowPlayingAndStartsThroughStopAndPlay) {
    const int32_t first = AddSong("Abba", "Gold", "Waterloo", AddFile("rock", "1.mp3"));
    AddSong("Abba", "Gold", "SOS", AddFile("rock", "2.mp3"));
    Show(mstMyArtists);
    FBrowser.SetSelArtist(FBrowser.TopArtist());
    // Now Playing begins with one of the two songs. Had the command appended instead of replacing,
    // the count below would be 3 and not 2.
    FManager.AddSongIdToNowPlaying(first);

    Trigger("actPlayArtists");

    EXPECT_EQ(FManager.MCPlaylist()->Count(), 2);
    // Stop has to come before Play, and the command's own name stands first because it is noted
    // before its work begins.
    EXPECT_EQ(Ran, (std::vector<std::string>{"actPlayArtists", "actPLStop", "actPLPlay"}));
}

// ---- Save as a new playlist ----------------------------------------------------------------------

TEST_F(LibraryActions, ThreeFoldersGiveThreePromptsWithTheirOwnDefaults) {
    const int32_t a = AddFile("a", "1.mp3");
    AddFile("b", "2.mp3");
    const int32_t c = AddFile("c", "3.mp3");
    Show(mstMyFolders);
    // The tree is made the active control because the three folders are selected there and not in
    // the browser.
    FManager.SetActiveControl(TCvnSongsManActiveControl::acTree);
    std::vector<std::string> expectedLog;
    for (int i = 0; i < 3; ++i) {
        TTreeNode* node = Child(FManager.MyFoldersNode(), i);
        FTree.AddToSelection(node);
        // The expected text is built from the folder's own caption and the fixed date, in the
        // order of the tree nodes, so a prompt with another folder's name or in the wrong place
        // fails.
        expectedLog.push_back("input: Please enter the new playlist name: [Folder: " +
                              FManager.BrowserFolderOf(node)->Title().Caption() + ", " + Today + "]");
    }
    // The answers go to the prompts in order, and the empty optional stands for Cancel. Folder b
    // is thus passed over, and the playlist at index 1 is "Third" with the file of folder c.
    FPrompts.Inputs = {"First", std::nullopt, "Third"};

    Trigger("actSaveFolderAsNewPlaylists");

    EXPECT_EQ(FPrompts.Log, expectedLog);
    ASSERT_EQ(Habits().GetPlaylistCount(), 2) << "the cancelled one is skipped, the others are made";
    EXPECT_EQ(Habits().GetPlaylist(0)->Title(), "First");
    EXPECT_EQ(Habits().GetPlaylist(0)->GetItem(0)->FileId(), a);
    EXPECT_EQ(Habits().GetPlaylist(1)->Title(), "Third");
    ASSERT_EQ(Habits().GetPlaylist(1)->Count(), 1);
    EXPECT_EQ(Habits().GetPlaylist(1)->GetItem(0)->FileId(), c);
}

TEST_F(LibraryActions, SavedNamesOfAnAlbumAndAnArtistFollowTheirPatterns) {
    // The song goes into Now Playing so that the last of the three saves has something to name;
    // with an empty list it would give a message in place of a prompt.
    FManager.AddSongIdToNowPlaying(AddSong("Abba", "Gold", "Waterloo", AddFile("rock", "1.mp3")));
    Show(mstMyArtists);
    FBrowser.SetSelArtist(FBrowser.TopArtist());
    FBrowser.TopArtist()->SetSelAlbum(FBrowser.TopArtist()->GetAlbum(0));

    Trigger("actSaveAlbumAsNewPlaylists");
    Trigger("actSaveArtistAsNewPlaylists");
    Trigger("actPLSaveToPlaylists");

    // The texts are compared to the letter: the artist's pattern has two spaces before the date,
    // the album's has one.
    EXPECT_EQ(FPrompts.Log,
              (std::vector<std::string>{
                  "input: Please enter the new playlist name: [Album: Gold, " + std::string(Today) + "]",
                  "input: Please enter the new playlist name: [Artist: Abba,  " + std::string(Today) + "]",
                  "input: Please enter the new playlist name: [" + FManager.NewPlaylistName() + "]"}));
    // No Inputs were set, so the prompts yield no name and none of the three commands may make a
    // playlist.
    EXPECT_EQ(Habits().GetPlaylistCount(), 0);
}

// Saving an empty Now Playing asks for no name: it says why nothing is saved.
TEST_F(LibraryActions, SavingAnEmptyNowPlayingTellsWhyNothingIsSaved) {
    Trigger("actPLSaveToPlaylists");
    EXPECT_EQ(FPrompts.Log,
              std::vector<std::string>{"message: " + std::string(TCvnLibraryActions::EmptyNowPlayingText)});
    EXPECT_EQ(Habits().GetPlaylistCount(), 0);
}

// Locate on Disk tells why no folder opened: the folder is gone (with its
// drive, say) or nothing on the desktop can show folders.
TEST_F(LibraryActions, LocateOnDiskTellsWhyNoFolderOpened) {
    const int32_t file = AddFile("rock", "1.mp3");
    const int32_t song = AddSong("Abba", "Gold", "Waterloo", file);
    const std::string folder = Music("rock");
    // Locates a file, its folder and a song held in that file, so all three commands lead to the
    // same folder. Each round calls the views up again and selects afresh, since the song needs
    // the artists view and the other two the folders view.
    const auto locateAll = [&] {
        Show(mstMyFolders);
        FBrowser.SetSelDir(FBrowser.TopDir());
        FBrowser.SetSelFile(FBrowser.TopDir()->Files()[0]);
        Trigger("actLocFile");
        Trigger("actLocDir");
        Show(mstMyArtists);
        FBrowser.SetSelSong(FManager.FindSongNode(song));
        Trigger("actLocSong");
    };
    locateAll();
    EXPECT_EQ(corvane_test::TestOpener().Opened.size(), 3U);
    EXPECT_TRUE(FPrompts.Log.empty()) << "a folder shown says nothing";

    corvane_test::TestOpener().Result = false;
    locateAll();
    const std::string noManager = "message: " + TCvnLibraryActions::NoFileManagerText(folder);
    EXPECT_EQ(FPrompts.Log, (std::vector<std::string>{noManager, noManager, noManager}));

    FPrompts.Log.clear();
    // The opener works again, so the messages that follow can come just from the missing folder
    // and not from a failed opener.
    corvane_test::TestOpener().Result = true;
    std::filesystem::remove_all(folder);
    locateAll();
    const std::string gone = "message: " + TCvnLibraryActions::FolderGoneText(folder);
    EXPECT_EQ(FPrompts.Log, (std::vector<std::string>{gone, gone, gone}));
    // Three folders opened in the first round and three tries in the second make 6. The last round
    // adds none: the missing folder has to be noticed before the opener is asked.
    EXPECT_EQ(corvane_test::TestOpener().Opened.size(), 6U);
}

// ---- Rename ---------------------------------------------------------------------------------------

struct FileRenameCase {
    const char* name;
    const char* typed;
    // Has to be listed in sorted order, as FilesOnDisk sorts the names it returns.
    std::vector<std::string> filesAfter;
    bool refused;
};

void PrintTo(const FileRenameCase& c, std::ostream* os) {
    *os << "typed \"" << c.typed << "\" -> " << testing::PrintToString(c.filesAfter)
        << (c.refused ? ", refused with a message" : "");
}

class FileRename : public LibraryActions, public testing::WithParamInterface<FileRenameCase> {};

// The prompt shows the name without its extension, which is put back; a name
// that is not one file name, or that another file has, is refused with a
// message and nothing on disk changes.
TEST_P(FileRename, KeepsTheExtensionAndRefusesNamesThatAreNotPlainOrTaken) {
    const FileRenameCase& c = GetParam();
    const int32_t track = AddFile("a", "Track01.mp3");
    AddFile("a", "Other.mp3");
    // This file lies on disk but is unknown to the library, so a look at the library alone would
    // not find the name taken. Its text is read back at the end to prove that no rename wrote over
    // it.
    corvane_test::WriteFile(Music("a") + "Stray.mp3", "not in the library");
    Show(mstMyFolders);
    FBrowser.SetSelFile(FManager.FindFileNode(track));
    FPrompts.Inputs = {c.typed};

    Trigger("actRenameFile");

    ASSERT_FALSE(FPrompts.Log.empty());
    EXPECT_EQ(FPrompts.Log.front(), "input: Please enter a new file name: [Track01]");
    EXPECT_EQ(FilesOnDisk("a"), c.filesAfter);
    // A refusal adds a message behind the prompt. After an accepted name the last entry is still
    // the prompt itself, so messaged is false.
    const bool messaged = FPrompts.Log.back().starts_with("message: ");
    EXPECT_EQ(messaged, c.refused) << testing::PrintToString(FPrompts.Log);
    EXPECT_EQ(corvane_test::ReadFile(Music("a") + "Stray.mp3"), "not in the library");
}

// The old extension is put back on what was typed: "Song" turns Track01.mp3 into Song.mp3, "Other"
// meets a file of the library, and "Stray" one that is just on disk. The two dot names are refused
// as typed, although "." with ".mp3" behind it would make a possible file name.
INSTANTIATE_TEST_SUITE_P(
    Table, FileRename,
    testing::Values(
        FileRenameCase{"Plain", "Song", {"Other.mp3", "Song.mp3", "Stray.mp3"}, false},
        FileRenameCase{"Slash", "a/b", {"Other.mp3", "Stray.mp3", "Track01.mp3"}, true},
        FileRenameCase{"Empty", "", {"Other.mp3", "Stray.mp3", "Track01.mp3"}, true},
        FileRenameCase{"Dot", ".", {"Other.mp3", "Stray.mp3", "Track01.mp3"}, true},
        FileRenameCase{"DotDot", "..", {"Other.mp3", "Stray.mp3", "Track01.mp3"}, true},
        FileRenameCase{"LibraryFileExists", "Other", {"Other.mp3", "Stray.mp3", "Track01.mp3"}, true},
        FileRenameCase{"DiskFileExists", "Stray", {"Other.mp3", "Stray.mp3", "Track01.mp3"}, true}),
    [](const testing::TestParamInfo<FileRenameCase>& info) { return std::string(info.param.name); });

// Artist, album and song names are library texts, not file names: "/" is fine.
TEST_F(LibraryActions, LibraryNamesMayHoldASlash) {
    const int32_t songId = AddSong("Abba", "Gold", "Waterloo", AddFile("rock", "1.mp3"));
    Show(mstMyArtists);
    FBrowser.SetSelArtist(FBrowser.TopArtist());
    FPrompts.Inputs = {"AC/DC", "Back/In Black", "Hells/Bells"};

    Trigger("actRenameArtist");
    // The album is fetched after the artist's rename, and the song node below after the album's,
    // so no node pointer is carried over a rename that might rebuild the view.
    TCvnUltraTreeShowAlbum* album = FBrowser.TopArtist()->GetAlbum(0);
    FBrowser.TopArtist()->SetSelAlbum(album);
    Trigger("actRenameAlbum");
    FBrowser.SetSelSong(FManager.FindSongNode(songId));
    Trigger("actRenameSong");

    EXPECT_EQ(FPrompts.Log, (std::vector<std::string>{"input: Please enter a new artist name: [Abba]",
                                                      "input: Please enter a new album name: [Gold]",
                                                      "input: Please enter a new song name: [Waterloo]"}));
    TCvnSongDetail song;
    ASSERT_TRUE(Library().GetSongDetail(songId, song));
    EXPECT_EQ(Library().GetArtistName(Library().FindArtistId("AC/DC")), "AC/DC");
    // An id above 0 means the album was found, and the search is made under the renamed artist, so
    // the album has stayed with it through both renames.
    EXPECT_GT(Library().FindAlbumId(Library().FindArtistId("AC/DC"), "Back/In Black"), 0);
    EXPECT_EQ(song.SongName(), "Hells/Bells");
}

// After a song rename every Now Playing entry takes its title afresh, also
// one the library no longer knows.
TEST_F(LibraryActions, SongRenameRetitlesEveryNowPlayingEntry) {
    const int32_t file = AddFile("rock", "Track 1.mp3");
    const int32_t songId = AddSong("Abba", "Gold", "Waterloo", file);
    Show(mstMyArtists);
    FManager.AddSongIdToNowPlaying(songId);
    // Now Playing gets three kinds of entries: one with a song id, one with just a file id, and
    // one with neither, whose old title must not survive.
    TCvnPlaylistItem* fileOnly = FManager.MCPlaylist()->AddItem();
    fileOnly->SetFileId(file);
    TCvnPlaylistItem* unknown = FManager.MCPlaylist()->AddItem();
    unknown->SetTitle("stale");
    FBrowser.SetSelSong(FManager.FindSongNode(songId));
    FPrompts.Inputs = {"Mamma Mia"};

    Trigger("actRenameSong");

    std::vector<std::string> titles;
    for (int32_t i = 0; i < FManager.MCPlaylist()->Count(); ++i)
        titles.push_back(FManager.MCPlaylist()->GetItem(i)->Title());
    // The entries take their titles from different places: the song's new name, the file's name
    // without its extension, and a fixed text for the entry that leads to nothing.
    EXPECT_EQ(titles, (std::vector<std::string>{"Mamma Mia", "Track 1", "Unknown Song!"}));
}

// ---- Delete ----------------------------------------------------------------------------------------

TEST_F(LibraryActions, DeletesAskWithTheItemsNameAndOnlyYesDeletes) {
    const int32_t songId = AddSong("Abba", "Gold", "Waterloo", AddFile("rock", "Track01.mp3"));
    Show(mstMyFolders);
    FBrowser.SetSelDir(FBrowser.TopDir());
    FBrowser.SetSelFile(FBrowser.TopDir()->Files().front());
    // The fake prompts answer No until ConfirmAnswer is set, so the five commands change nothing
    // and the nodes selected for one are still there for the next.
    Trigger("actDelFile");
    Trigger("actDelDir");
    Show(mstMyArtists);
    FBrowser.SetSelArtist(FBrowser.TopArtist());
    FBrowser.TopArtist()->SetSelAlbum(FBrowser.TopArtist()->GetAlbum(0));
    FBrowser.SetSelSong(FManager.FindSongNode(songId));
    Trigger("actDelSong");
    Trigger("actDelAlbum");
    Trigger("actDelArtist");

    EXPECT_EQ(FPrompts.Log.size(), 5U);
    EXPECT_EQ(FPrompts.Log[0], "confirm: Are you sure to delete file: \"Track01.mp3\" ?");
    // Just the start is compared here, because the folder's caption is not spelt out in this test.
    EXPECT_TRUE(FPrompts.Log[1].starts_with("confirm: Are you sure to delete folder: \"")) << FPrompts.Log[1];
    EXPECT_EQ(FPrompts.Log[2], "confirm: Are you sure to delete song: \"Waterloo\" ?");
    EXPECT_EQ(FPrompts.Log[3], "confirm: Are you sure to delete album: \"Gold\" ?");
    EXPECT_EQ(FPrompts.Log[4], "confirm: Are you sure to delete artist: \"Abba\" ?");
    EXPECT_EQ(Library().GetSongCount(), 1) << "No deletes nothing";
    EXPECT_EQ(Library().GetFileCount(), 1);

    // The song selected earlier is still selected, since nothing was deleted, so the same command
    // now goes through without a new selection.
    FPrompts.ConfirmAnswer = true;
    Trigger("actDelSong");
    EXPECT_EQ(Library().GetSongCount(), 0);
}

// Removing one favourite frees its node: every selected favourite must still
// go, and an entry of another folder stays where it is.
TEST_F(LibraryActions, DeletingSelectedFavouritesRemovesEachOfThemAndNothingElse) {
    const int32_t a = AddFile("pop", "a.mp3");
    const int32_t b = AddFile("pop", "b.mp3");
    const int32_t c = AddFile("pop", "c.mp3");
    // b is added second of three, so it sits in the middle whichever end new favourites go to.
    // Selecting the entries 0 and 2 below therefore picks a and c and leaves b.
    for (const int32_t file : {c, b, a})
        FManager.AddToMyFavoriteSongs(0, file);
    FManager.RecordPlayedSong(0, b);
    FManager.SetShowType(mstMyFavoriteSongs);
    // The folders have to exist before RefreshHabitsView, which fills them from the stored habits.
    const HabitsFolders dirs = AddHabitsFolders();
    FManager.RefreshHabitsView();
    ASSERT_EQ(dirs.favourites->Files().size(), 3U);
    FBrowser.SetSelFile(dirs.favourites->Files()[0]);
    FBrowser.SetSelFile(dirs.favourites->Files()[2]);
    ASSERT_FALSE(dirs.recent->Files().empty());
    // This entry stands for the same file as the favourite that has to stay. A delete that went by
    // the file ids of the whole selection would wrongly take b out of the favourites as well, or
    // drop the entry from the recently played songs.
    FBrowser.SetSelFile(dirs.recent->Files().front());

    Trigger("actDeleteMyFavoriteSelectedSongs");

    ASSERT_EQ(Habits().GetFavoriteSongCount(), 1);
    EXPECT_EQ(Habits().GetFavoriteSong(0)->FileId(), b);
    EXPECT_EQ(Habits().GetRecentlyPlayedCount(), 1);
    // Unlike the delete commands for files, folders, songs, albums and artists, this one goes
    // ahead without a confirmation.
    EXPECT_TRUE(FPrompts.Log.empty()) << "asks nothing";
}

} // namespace
