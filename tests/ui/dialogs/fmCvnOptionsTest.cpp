/*
 * Drives the options dialog against a real songs manager fixture, with the whole-library commands
 * replaced by a fake. Most tests set up the library, habits or player, call Run to edit the
 * controls while the dialog is modal, and compare the stored values after OK or Cancel. The fake's
 * sizes and hooks and the confirm answer can change while the dialog is open, which lets a test
 * steer a command from inside the edits. The maintenance tests call the dialog's actions directly,
 * with no modal loop, to watch thread pausing and the cursor when a command throws.
 */
#include "ui/fmCvnOptions.h"

#include "audio/CvnFormats.h"
#include "ui/CvnUltraPlaylist.h"
#include "ui/OptionsLibraryCommands.h"
#include "ui/RadioGroup.h"

#include "DialogTestSupport.h"
#include "SongsManagerFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <stdexcept>

namespace {

using ScanLists = std::vector<std::string>;

// Stands for the songs manager's whole-library commands; each command runs
// the test's hook when one is set.
struct FakeLibraryCommands : OptionsLibraryCommands {
    int64_t LibrarySize() override { return Size; }
    int LibraryFileCount() const override { return FileCount; }
    void ClearLibrarys() override {
        // Counted before the hook runs, so a call whose hook throws is counted too.
        ++ClearCalls;
        if (OnClear)
            OnClear();
    }
    void ClearInvalidData() override {
        if (OnClearInvalid)
            OnClearInvalid();
    }

    // Plain fields, so that a hook can change what the dialog reads the next time it asks for the
    // size or the count.
    int64_t Size = 0;
    int FileCount = 0;
    int ClearCalls = 0;
    std::function<void()> OnClear;
    std::function<void()> OnClearInvalid;
};

class Options : public ui_test::SongsManagerFixture {
protected:
    // The confirm callback reads FAnswerYes at the moment of the question, not here, so a test can
    // switch between No and Yes while the dialog is open.
    Options() {
        FManager.SetUltraPlaylist(&FNowPlaying);
        FDialog.SetSongsManager(&FManager);
        FDialog.SetLibraryCommands(&FCommands);
        FDialog.SetConfirm([this](const QString&) { return FAnswerYes; });
    }

    // Executes the dialog, makes the edits while it shows, then presses OK or Cancel.
    bool Run(const std::function<void()>& edits, bool ok = true) {
        // Has to be set up before Execute, which blocks until the dialog closes. The click after
        // the edits is what ends the modal loop; Run then returns true for OK and false for
        // Cancel.
        ui_test::WhileModal([&] {
            edits();
            (ok ? FDialog.btnOK : FDialog.btnCancel)->click();
        });
        return FDialog.Execute();
    }

    // The cast is unchecked: it holds only as long as the fixture's play control really is a
    // FakePlayCore.
    corvane_test::FakePlayCore& Core() {
        return static_cast<corvane_test::FakePlayCore&>(*FCenter.PlayControl());
    }

    // Adds to the saved list that SavedPlaylists reads back. No tree node is made here;
    // PlaylistDeletions adds its own so that it can choose their order.
    TCvnPlaylistManager* AddPlaylist(const std::string& title) {
        TCvnPlaylistManager* playlist = Habits().AddPlaylist();
        playlist->SetTitle(title);
        return playlist;
    }
    std::vector<std::string> SavedPlaylists() {
        std::vector<std::string> titles;
        for (int32_t i = 0; i < Habits().GetPlaylistCount(); ++i)
            titles.push_back(Habits().GetPlaylist(i)->Title());
        return titles;
    }
    // Emits the list's click signal instead of moving the mouse. The dialog toggles the row's mark
    // on each click. A failed ASSERT leaves just this helper, and the calling test goes on.
    void CheckPlaylist(const QString& title) {
        const QList<QListWidgetItem*> items = FDialog.listboxPlaylists->findItems(title, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << title.toStdString();
        emit FDialog.listboxPlaylists->itemClicked(items.front());
    }
    // Gives null when no row or more than one matches. The match respects case and callers
    // dereference the result at once, so they must name an extension exactly as the list shows it.
    QListWidgetItem* ExtItem(const char* ext) {
        const QList<QListWidgetItem*> items = FDialog.listScanExts->findItems(ext, Qt::MatchExactly);
        return items.size() == 1 ? items.front() : nullptr;
    }
    // The result follows the order of the rows, whatever order they were checked in.
    ScanLists CheckedExts() const {
        ScanLists checked;
        for (int i = 0; i < FDialog.listScanExts->count(); ++i)
            if (FDialog.listScanExts->item(i)->checkState() == Qt::Checked)
                checked.push_back(FDialog.listScanExts->item(i)->text().toStdString());
        return checked;
    }

    TCvnUltraPlaylist FNowPlaying;
    FakeLibraryCommands FCommands;
    bool FAnswerYes = true;
    // Declared last and so destroyed first, while FCommands and FAnswerYes, which it reaches
    // through a pointer and the confirm callback, still exist.
    TfmCvnOptions FDialog;
};

// Turns the library's output-parameter call into a value, so that expected lists can be built with
// the same splitting the library uses.
ScanLists Split(const std::string& exts) {
    ScanLists list;
    TCvnLocalManager::SplitExtList(exts, list);
    return list;
}

// ---- Scan My Computer ------------------------------------------------------------

TEST_F(Options, OkWithoutEditsLeavesTheScanListsAloneAndAppliesTheRestAgain) {
    // Lists that a round trip through the page would change: a last empty
    // path, a lower-case and an unknown extension.
    Library().SetGeneralMusicPaths({"/srv/music/", ""});
    Library().SetExcludeRootPaths({"tmp"});
    Library().SetScanFileExts({"*.mp3", "*.xyz"});
    Library().Scan().SetRemoteDiskScanned(true);
    Habits().SetMaxRecentlyPlayedSongCount(7);
    Core().IsShuffled = true;
    Core().IsRepeated = false;

    EXPECT_TRUE(Run([&] {
        // Changed behind the dialog's back: OK puts the page's values back.
        Library().Scan().SetRemoteDiskScanned(false);
        Habits().SetMaxRecentlyPlayedSongCount(1);
        Core().IsShuffled = false;
    }));

    EXPECT_EQ(Library().GeneralMusicPaths(), (ScanLists{"/srv/music/", ""}));
    EXPECT_EQ(Library().ExcludeRootPaths(), ScanLists{"tmp"});
    // Written back from the check list, these would have come out as "*.MP3" alone, since "*.xyz"
    // has no row there.
    EXPECT_EQ(Library().ScanFileExts(), (ScanLists{"*.mp3", "*.xyz"}));
    EXPECT_TRUE(Library().Scan().RemoteDiskScanned());
    EXPECT_EQ(Habits().MaxRecentlyPlayedSongCount(), 7);
    EXPECT_TRUE(Core().IsShuffled);
    EXPECT_FALSE(Core().IsRepeated);
}

TEST_F(Options, PathsAreTakenAsTypedWithEmptyLinesKept) {
    Library().SetGeneralMusicPaths({"/old/"});
    Library().SetExcludeRootPaths({"tmp", "cache"});
    EXPECT_TRUE(Run([&] {
        // The text splits into "/a/", an empty line and " /not/checked " with its blanks. The
        // final line break ends the last path and does not add another empty one.
        FDialog.editGeneralMusicPaths->setPlainText("/a/\n\n /not/checked \n");
        FDialog.editExcludeRootPaths->clear();
    }));
    EXPECT_EQ(Library().GeneralMusicPaths(), (ScanLists{"/a/", "", " /not/checked "}));
    // An emptied editor stands for no paths at all, not for one empty path.
    EXPECT_TRUE(Library().ExcludeRootPaths().empty());
}

TEST_F(Options, ExtensionListShowsEveryKnownTypeCheckedIgnoringCase) {
    Library().SetScanFileExts({"*.mp3", "*.Ogg", "*.xyz"});
    std::vector<std::string> shown;
    ScanLists checked;
    Run(
        [&] {
            for (int i = 0; i < FDialog.listScanExts->count(); ++i)
                shown.push_back(FDialog.listScanExts->item(i)->text().toStdString());
            checked = CheckedExts();
        },
        false);
    EXPECT_EQ(shown, Split(TCvnFormats::AllExts()));
    // "*.Ogg" checks the "*.OGG" row despite its case, and "*.xyz" checks nothing because it is
    // not a known type. Neither changes which rows are shown.
    EXPECT_EQ(checked, (ScanLists{"*.MP3", "*.OGG"}));
}

TEST_F(Options, CheckedExtensionsReplaceTheScanListInListOrder) {
    Library().SetScanFileExts({"*.MP3"});
    EXPECT_TRUE(Run([&] {
        // Selecting all and then unselecting all leaves no row checked, which also drops the
        // "*.MP3" the dialog was filled with.
        FDialog.btnSelectAllScanFileExt->click();
        FDialog.btnUnselectAllScanFileExt->click();
        ExtItem("*.OGG")->setCheckState(Qt::Checked);
        ExtItem("*.WMA")->setCheckState(Qt::Checked);
    }));
    // "*.OGG" was checked first, but "*.WMA" has the earlier row and therefore comes first in the
    // saved list.
    EXPECT_EQ(Library().ScanFileExts(), (ScanLists{"*.WMA", "*.OGG"}));
}

TEST_F(Options, SetDefaultTakesEffectOnlyOnOk) {
    const ScanLists defaults = Split(TCvnFormats::ScanFileExts());
    Library().SetScanFileExts({"*.M3U"});
    ScanLists checkedAfterSetDefault;
    // The first run ends with Cancel: the rows change at once, as the copy taken inside shows,
    // while the library keeps its "*.M3U".
    EXPECT_FALSE(Run(
        [&] {
            FDialog.btnSetDefaultScanFileExts->click();
            checkedAfterSetDefault = CheckedExts();
        },
        false));
    EXPECT_EQ(Library().ScanFileExts(), ScanLists{"*.M3U"});
    // Every default the list can show is checked, and nothing else.
    ScanLists shownDefaults;
    // Walks the known types and keeps those among the defaults, so the expected list has the order
    // of the rows and leaves out a default with no row.
    for (const std::string& ext : Split(TCvnFormats::AllExts()))
        if (std::ranges::find(defaults, ext) != defaults.end())
            shownDefaults.push_back(ext);
    // Two empty lists would compare equal below, so this makes sure there is something to compare.
    EXPECT_FALSE(shownDefaults.empty());
    EXPECT_EQ(checkedAfterSetDefault, shownDefaults);

    EXPECT_TRUE(Run([&] { FDialog.btnSetDefaultScanFileExts->click(); }));
    EXPECT_EQ(Library().ScanFileExts(), shownDefaults);
}

// ---- Playlists page ----------------------------------------------------------------

TEST_F(Options, PlayModesExcludeEachOtherAndBothMayBeOff) {
    Core().IsRepeated = true;
    Core().IsShuffled = false;
    // Both flags start at the value that fails, so the test can't pass when the edits did not run.
    bool repeatedAfterShuffle = true;
    bool shuffledAfterRepeat = true;
    EXPECT_TRUE(Run([&] {
        // Checking shuffle clears the repeat mark set at the start, then checking repeat clears
        // shuffle. Unchecking repeat does not bring shuffle back, so both modes are off when OK is
        // pressed.
        FDialog.ckbPlayShuffled->setChecked(true);
        repeatedAfterShuffle = FDialog.ckbPlayRepeated->isChecked();
        FDialog.ckbPlayRepeated->setChecked(true);
        shuffledAfterRepeat = FDialog.ckbPlayShuffled->isChecked();
        FDialog.ckbPlayRepeated->setChecked(false);
    }));
    EXPECT_FALSE(repeatedAfterShuffle);
    EXPECT_FALSE(shuffledAfterRepeat);
    EXPECT_FALSE(Core().IsRepeated);
    EXPECT_FALSE(Core().IsShuffled);
}

TEST_F(Options, NowPlayingDisplayAndPlayPanelFollowThePageOnOk) {
    FManager.SetPlayPanelVisibled(true);
    int panelEvents = 0;
    // Installed after the panel was made visible, so the one event expected below is the hiding
    // done by OK.
    FManager.OnPlayPanelVisibleChanged = [&](TCvnSongsManager*) { ++panelEvents; };
    bool filledAutoDetect = false;
    EXPECT_TRUE(Run([&] {
        // Read before the click on the third button, which would clear it: the first button must
        // be the one checked when the page is filled.
        filledAutoDetect = FDialog.rgPlaylistSongDisplayType->Button(0)->isChecked();
        FDialog.rgPlaylistSongDisplayType->Button(2)->click();
        FDialog.rgPlaylistShowMode->Button(1)->click();
        FDialog.cbPlayPanelVisibled->setChecked(false);
    }));
    EXPECT_TRUE(filledAutoDetect);
    EXPECT_EQ(FNowPlaying.SongDisplayType(), TCvnSongDisplayType::sdtFileName);
    EXPECT_EQ(FNowPlaying.ShowMode(), TCvnUltraPlaylistShowMode::plsmButtonList);
    EXPECT_FALSE(FManager.PlayPanelVisibled());
    EXPECT_EQ(panelEvents, 1);
}

// One run of the playlists page with the state expected after it. A treeOrder of {1, 2}, for
// example, gives nodes to "B" and "C" and none to "A", so the saved list and the tree have
// different lengths.
struct PlaylistDeletionCase {
    const char* name;
    std::vector<int> treeOrder; // positions in the saved list of "A", "B", "C"; missing ones have no node
    std::vector<QString> checked;
    bool clearAll;
    bool ok;
    std::vector<std::string> saved;
    std::vector<std::string> tree;
};

std::ostream& operator<<(std::ostream& out, const PlaylistDeletionCase& c) {
    return out << c.name;
}

class PlaylistDeletions : public Options, public testing::WithParamInterface<PlaylistDeletionCase> {};

// Positions in the saved list and in the tree may not be mixed up. In TreeInAnotherOrder the nodes
// stand as C, A, B, and "B" is second in the saved list; removing the second node would take "A"
// and leave C, B instead of the expected C, A.
TEST_P(PlaylistDeletions, RemoveExactlyThePlaylistsThatLeftTheListWithTheirNodes) {
    const PlaylistDeletionCase& c = GetParam();
    const std::vector<TCvnPlaylistManager*> playlists = {AddPlaylist("A"), AddPlaylist("B"),
                                                         AddPlaylist("C")};
    for (int position : c.treeOrder) {
        TTreeNode* node =
            FTree.AddChild(FManager.PlaylistsNode(), playlists[static_cast<size_t>(position)]->Title());
        // Ties the node to its playlist by pointer, so the link does not depend on the node's
        // position.
        node->Data().Playlist = playlists[static_cast<size_t>(position)];
    }
    EXPECT_EQ(Run(
                  [&] {
                      // A title listed twice is clicked twice, which takes its mark off again;
                      // ClickTwiceKeeps therefore deletes nothing.
                      for (const QString& title : c.checked)
                          CheckPlaylist(title);
                      FDialog.btnDeletePlaylist->click();
                      // Clearing comes after deleting, so CancelKeepsAll shows that Cancel
                      // discards both.
                      if (c.clearAll)
                          FDialog.btnClearPlaylist->click();
                  },
                  c.ok),
              c.ok);
    EXPECT_EQ(SavedPlaylists(), c.saved);
    EXPECT_EQ(Children(FManager.PlaylistsNode()), c.tree);
}

INSTANTIATE_TEST_SUITE_P(
    Options, PlaylistDeletions,
    testing::Values(
        PlaylistDeletionCase{"SecondOfThree", {0, 1, 2}, {"B"}, false, true, {"A", "C"}, {"A", "C"}},
        PlaylistDeletionCase{"TreeInAnotherOrder", {2, 0, 1}, {"B"}, false, true, {"A", "C"}, {"C", "A"}},
        PlaylistDeletionCase{"NodeMissingForAnother", {1, 2}, {"B"}, false, true, {"A", "C"}, {"C"}},
        PlaylistDeletionCase{"FirstAndLast", {0, 1, 2}, {"A", "C"}, false, true, {"B"}, {"B"}},
        PlaylistDeletionCase{
            "ClickTwiceKeeps", {0, 1, 2}, {"B", "B"}, false, true, {"A", "B", "C"}, {"A", "B", "C"}},
        PlaylistDeletionCase{"ClearAll", {0, 1, 2}, {}, true, true, {}, {}},
        PlaylistDeletionCase{
            "CancelKeepsAll", {0, 1, 2}, {"B"}, true, false, {"A", "B", "C"}, {"A", "B", "C"}}),
    [](const testing::TestParamInfo<PlaylistDeletionCase>& info) { return std::string(info.param.name); });

TEST_F(Options, DeletingAPlaylistRebuildsThePlaylistsViewWhenShown) {
    AddPlaylist("A");
    AddPlaylist("B");
    AddPlaylist("C");
    // The view has to be open before the dialog runs, since the test is about a list already on
    // screen. The check after it proves that all three playlists were there to begin with.
    Show(TCvnCatalogShowType::mstPlaylists);
    ASSERT_EQ(BrowserFolders(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(Run([&] {
        CheckPlaylist("A");
        FDialog.btnDeletePlaylist->click();
    }));
    EXPECT_EQ(BrowserFolders(), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(Children(FManager.PlaylistsNode()), (std::vector<std::string>{"B", "C"}));
}

// ---- Advanced page ----------------------------------------------------------------

struct SizeCase {
    int64_t bytes;
    const char* shown;
};

// GoogleTest prints a failing case through this operator.
std::ostream& operator<<(std::ostream& out, const SizeCase& c) {
    return out << c.bytes << " bytes -> " << c.shown;
}

class LibrarySize : public testing::TestWithParam<SizeCase> {};

// An exact half goes to the even number: 1536 bytes are 1.5K and show as 2K, and 2560 bytes are
// 2.5K and show as 2K as well. One byte over a half, as in 513, rounds up. The last case is 5 TiB,
// whose count of kilobytes no longer fits 32 bits.
TEST_P(LibrarySize, IsShownInKilobytesWithHalvesToTheEvenNeighbour) {
    EXPECT_EQ(TfmCvnOptions::LibrarySizeText(GetParam().bytes).toStdString(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Options, LibrarySize,
                         testing::Values(SizeCase{0, "0K"}, SizeCase{511, "0K"}, SizeCase{512, "0K"},
                                         SizeCase{513, "1K"}, SizeCase{1536, "2K"}, SizeCase{2560, "2K"},
                                         SizeCase{3584, "4K"}, SizeCase{int64_t{5} << 40, "5368709120K"}));

TEST_F(Options, HabitLimitsFillFromTheHabitsAndApplyOnOk) {
    Habits().SetMaxRecentlyPlayedSongCount(30);
    Habits().SetMaxTopHitsSongCount(40);
    Habits().SetMaxTopHitsArtistCount(20);
    int filled = 0;
    EXPECT_TRUE(Run([&] {
        // Taken before the edits, so it shows the 40 that came from the habits.
        filled = FDialog.seMaxTopHitsSongCount->value();
        FDialog.seMaxRecentlyPlayedSongCount->setValue(100);
        // Zero is a valid limit and must be stored as zero, not replaced by a default.
        FDialog.seMaxTopHitsSongCount->setValue(0);
        FDialog.seMaxTopHitsArtistCount->setValue(101); // beyond the range: 100
    }));
    EXPECT_EQ(filled, 40);
    EXPECT_EQ(Habits().MaxRecentlyPlayedSongCount(), 100);
    EXPECT_EQ(Habits().MaxTopHitsSongCount(), 0);
    EXPECT_EQ(Habits().MaxTopHitsArtistCount(), 100);
}

// Stopping acts on the library at once, so it lasts although both runs end with Cancel.
TEST_F(Options, StopScanMarksBothScansDoneAndTheLabelsSayOver) {
    Library().SetMyComputerScanned(false);
    Library().SetQuickSearched(false);
    QStringList before;
    QStringList after;
    Run(
        [&] {
            before = {FDialog.labelMyComputerSearched->text(), FDialog.labelQuickSearched->text()};
            FDialog.btnStopScanFiles->click();
            after = {FDialog.labelMyComputerSearched->text(), FDialog.labelQuickSearched->text()};
        },
        false);
    EXPECT_EQ(before, (QStringList{"My Computer Searching ...", "Quick Searching ..."}));
    EXPECT_EQ(after, (QStringList{"My Computer Search Over.", "Quick Search Over."}));
    EXPECT_TRUE(Library().MyComputerScanned());
    EXPECT_TRUE(Library().QuickSearched());
    // A second run fills the labels anew, which shows that their text comes from the library's
    // flags and was not just set by the button.
    QStringList reopened;
    Run(
        [&] {
            reopened = {FDialog.labelMyComputerSearched->text(), FDialog.labelQuickSearched->text()};
        },
        false);
    EXPECT_EQ(reopened, after);
}

TEST_F(Options, ClearLibrarysRunsOnlyOnYesAndShowsTheNewSize) {
    FCommands.Size = 4096;
    FCommands.FileCount = 12;
    // The hook changes what the fake reports, so the dialog shows "0K" and "0" only if it asks
    // again after the command.
    FCommands.OnClear = [&] {
        FCommands.Size = 0;
        FCommands.FileCount = 0;
    };
    QStringList shown;
    Run(
        [&] {
            shown << FDialog.edLibrarySize->text() << FDialog.edTableCount->text();
            // First the answer is No: the size must still read 4K, from 4096 bytes, before the
            // same button is tried with Yes.
            FAnswerYes = false;
            FDialog.btnClearLibrarys->click();
            shown << FDialog.edLibrarySize->text();
            FAnswerYes = true;
            FDialog.btnClearLibrarys->click();
            shown << FDialog.edLibrarySize->text() << FDialog.edTableCount->text();
        },
        false);
    EXPECT_EQ(shown, (QStringList{"4K", "12", "4K", "0K", "0"}));
    EXPECT_EQ(FCommands.ClearCalls, 1); // and Cancel does not undo it
}

// What the workers' pause looks like while a maintenance command stops the
// scan, and after it, for a caller that paused them or not, a command that
// fails half-way, and a command run from inside another.
enum class Command : uint8_t { ClearLibrarys, StopScan, StopScanInsideClearLibrarys };

// One maintenance command, with the state of the workers before it and whether the clearing
// throws.
struct PauseCase {
    const char* name;
    Command command;
    bool callerPaused;
    bool fails;
};

std::ostream& operator<<(std::ostream& out, const PauseCase& c) {
    return out << c.name;
}

class MaintenancePause : public Options, public testing::WithParamInterface<PauseCase> {};

// The scan's path callback samples the pause while the command stops the scan, and the checks
// after it compare the final state with the one before. The actions are called directly, so no
// modal loop or confirm answer from Run takes part.
TEST_P(MaintenancePause, WorkersGoForTheCommandAndEndPausedAsTheCallerLeftThem) {
    const PauseCase& c = GetParam();
    std::vector<bool> pausedWhileStopping;
    Library().Scan().OnPath = [&](void*, const std::string&) {
        pausedWhileStopping.push_back(FManager.AllThreadPaused());
    };
    FCommands.OnClear = [&] {
        // Runs the second command while the first is still under way. Both adjust the pause, and
        // the inner one must not undo or repeat the work of the outer.
        if (c.command == Command::StopScanInsideClearLibrarys)
            FDialog.actStopScanFilesExecute();
        if (c.fails)
            throw std::runtime_error("disk gone");
    };
    // Must come before the command, because this is the state the command has to put back.
    if (c.callerPaused)
        FManager.PauseAllThreads();

    if (c.command == Command::StopScan) {
        FDialog.actStopScanFilesExecute();
    } else if (c.fails) {
        // The error has to reach the caller, and the pause must be restored on the way out; the
        // checks below are the same as for a command that succeeds.
        EXPECT_THROW(FDialog.actClearLibrarysExecute(), std::runtime_error);
    } else {
        FDialog.actClearLibrarysExecute();
    }

    // The expected list has as many entries as were recorded, all false, so a single sample taken
    // while the workers were paused fails.
    EXPECT_EQ(pausedWhileStopping, std::vector<bool>(pausedWhileStopping.size(), false));
    // With no samples the comparison above would hold trivially.
    EXPECT_FALSE(pausedWhileStopping.empty());
    EXPECT_EQ(FManager.AllThreadPaused(), c.callerPaused);
    // The dialog's own mark must be cleared too, or it would still claim to have let the workers
    // go.
    EXPECT_FALSE(FDialog.ThreadResumed());
    if (c.callerPaused) {
        FManager.ResumeAllThreads();
        EXPECT_FALSE(FManager.AllThreadPaused()); // one resume lets them go: the count is as it was
    }
}

INSTANTIATE_TEST_SUITE_P(
    Options, MaintenancePause,
    testing::Values(PauseCase{"StopScan", Command::StopScan, true, false},
                    PauseCase{"ClearLibrarys", Command::ClearLibrarys, true, false},
                    PauseCase{"ClearLibrarysFailing", Command::ClearLibrarys, true, true},
                    PauseCase{"NestedStopScan", Command::StopScanInsideClearLibrarys, true, false},
                    PauseCase{"StopScanUnpaused", Command::StopScan, false, false},
                    PauseCase{"ClearLibrarysUnpausedFailing", Command::ClearLibrarys, false, true}),
    [](const testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

TEST_F(Options, ClearInvalidDataShowsTheHourglassAndPutsTheCursorBackAfterAnError) {
    // Starts as a different shape, so the hourglass can only have been seen from inside the
    // command.
    Qt::CursorShape during = Qt::ArrowCursor;
    FCommands.OnClearInvalid = [&] {
        // overrideCursor() is null when no override is set, so it is tested before its shape is
        // read.
        if (const QCursor* cursor = QApplication::overrideCursor())
            during = cursor->shape();
        throw std::runtime_error("disk gone");
    };
    EXPECT_THROW(FDialog.actClearInvalidDataExecute(), std::runtime_error);
    EXPECT_EQ(during, Qt::WaitCursor);
    // Qt keeps override cursors on a stack, so null means that each one set was also restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The red pixels of the warning as it is drawn now.
int RedPixels(QLabel& label) {
    // grab() renders the label even when its page is not the current one, so the warning can be
    // examined from another page.
    const QImage image = label.grab().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // The limits leave room for softened letter edges: a colour of 200, 50, 50 counts as
            // red, while 160, 120, 120 does not.
            red += colour.red() > 150 && colour.green() < 100 && colour.blue() < 100 ? 1 : 0;
        }
    return red;
}

// Five notes are taken: on the first page, on opening the advanced page, after one tick, after
// two, and after leaving. The first tick hides the warning and the second shows it again.
TEST_F(Options, WarningBlinksOnlyWhileTheAdvancedPageIsShown) {
    std::vector<bool> blinking;
    std::vector<bool> drawn;
    Run(
        [&] {
            const auto note = [&] {
                blinking.push_back(FDialog.tmAdvanceWarn->isActive());
                drawn.push_back(RedPixels(*FDialog.labelAdvanceWarn) > 0);
            };
            // Fires the timer's signal by name instead of waiting for it; timeout is a private
            // signal of QTimer and can't be emitted from here.
            const auto Tick = [&] { QMetaObject::invokeMethod(FDialog.tmAdvanceWarn, "timeout"); };
            note();
            FDialog.pcOptions->setCurrentWidget(FDialog.tabAdvanced);
            note();
            Tick();
            note();
            Tick();
            note();
            // This third tick hides the warning once more, so the last note also proves that
            // leaving the page draws it again and does not just stop the timer.
            Tick();
            FDialog.pcOptions->setCurrentWidget(FDialog.TabSheet1);
            note();
        },
        false);
    EXPECT_EQ(blinking, (std::vector<bool>{false, true, true, true, false}));
    EXPECT_EQ(drawn, (std::vector<bool>{true, true, false, true, true}));
}

TEST_F(Options, EveryPageShowsItsCaptionsWhole) {
    AddPlaylist("A playlist with a rather long title");
    // Shows as 3145728K, a wide text for the size field. The 64-bit type is needed because 3
    // shifted by 30 does not fit a 32-bit int.
    FCommands.Size = int64_t{3} << 30;
    FCommands.FileCount = 12;
    Run([] {}, false); // fills the pages
    for (int page = 0; page < FDialog.pcOptions->count(); ++page) {
        SCOPED_TRACE(FDialog.pcOptions->tabText(page).toStdString());
        // Each page is made current before it is measured, so the check sees it as the user would.
        FDialog.pcOptions->setCurrentIndex(page);
        ui_test::ExpectNothingCutOff(FDialog);
    }
}

} // namespace
