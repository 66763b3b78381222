/*
 * Exercises a real main window over a fake play core and a temporary work folder, from start-up
 * and settings through tray, exit, messages, menus and painting. A test first puts files into the
 * work folder or sets the start-up hook, then calls Start(), which hands the fakes to the window
 * and keeps plain pointers to them for later checks. Time and posted work are moved by hand
 * through the test executor, while Qt's own events need processEvents(), so several tests pump
 * both. Most checks read the window's state; those on saving also read the files it leaves behind.
 */
#include "ui/mainwindow/fmCorvaneJukebox.h"

#include "ui/support/FakePrompts.h"
#include "ui/support/SkinFixtures.h"
#include "ui/support/UiTestSupport.h"
#include "ui/support/WidgetApplication.h"
#include "ui/browser/CvnUltraFrameShow.h"
#include "ui/browser/CvnUltraTreeShow.h"
#include "core/CvnMainSetting.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/center/CvnMediaCenter.h"
#include "library/catalogue/CvnMediaLibrarys.h"
#include "library/lists/CvnMyHabitsManager.h"
#include "library/FakePlayCore.h"
#include "library/scan/UltraScanFrame.h"
#include "platform/TerminationSignals.h"
#include "platform/UserNotices.h"
#include "support/TestEnvironment.h"
#include "ui/widgets/CvnSkinPanel.h"
#include "ui/songsmanager/CvnSongsManager.h"
#include "ui/nowplaying/CvnUltraPlaylist.h"
#include "ui/widgets/epMorphButton.h"
#include "ui/dialogs/fmAbout.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using corvane_test::FakePlayCore;
using corvane_test::MakeTempFolder;
using corvane_test::ReadFile;
using corvane_test::Rgb;
using corvane_test::WriteFile;

// Stands for the desktop's tray: available or not, and what it was shown.
class FakeTray : public TCvnTrayIcon {
public:
    explicit FakeTray(bool available) : Available(available) {}
    bool IsAvailable() const override { return Available; }
    // Keeps what the last call passed, so a test can compare it; the icon is not recorded.
    void Show(const QIcon& /*icon*/, const QString& hint, QMenu* menu) override {
        Shown = true;
        Hint = hint;
        Menu = menu;
    }
    void Hide() override { Shown = false; }

    bool Available;
    // Follows the last Show() or Hide(). Hint and Menu keep their values after Hide(), so only
    // this flag tells whether the icon is up.
    bool Shown = false;
    QString Hint;
    // Borrowed: the menu belongs to the caller, and tests only compare the pointer.
    QMenu* Menu = nullptr;
};

// Processes Qt's events until done() holds, at most for the hang guard.
bool ProcessEventsUntil(const std::function<bool()>& done) {
    // The Qt events are pumped inside the condition, so each check of done() sees fresh results
    // from both queues: the executor's posts, run by RunUntil, and Qt's paints, layouts and
    // timers. The result is false when the guard time ran out first, so callers wrap the call in
    // an expectation.
    return platform::Ui().RunUntil(
        [&] {
            QCoreApplication::processEvents();
            return done();
        },
        corvane_test::kHangGuard);
}

// What a test may change before the window is made. The defaults give a window with the test
// pictures, no arguments, a working tray, no splash and the program's own prompts.
struct JukeboxOptions {
    std::string ProgramFolder = CORVANE_TEST_PROGRAM_DIR "/";
    std::vector<std::string> Arguments;
    bool TrayAvailable = true;
    bool ShowSplash = false;
    // The window's messages are recorded instead of shown (Prompts).
    bool FakePrompts = false;
};

// googletest makes a new fixture object for each test, so no window, work folder or counter
// carries over from one test to the next. The window does not exist until the test calls Start(),
// which leaves room to seed files first.
class MainWindow : public ui_test::WidgetTest {
protected:
    // Creates the window over a fresh work path and runs its start-up.
    TfmCorvaneJukebox& Start(const std::function<void(JukeboxOptions&)>& adjust = {}) {
        JukeboxOptions options;
        // The default argument is an empty std::function, and calling that would throw, so it is
        // tested first.
        if (adjust)
            adjust(options);
        TfmCorvaneJukeboxSetup setup;
        setup.ProgramFolder = options.ProgramFolder;
        setup.WorkPath = FWork;
        setup.Arguments = options.Arguments;
        setup.ShowSplash = options.ShowSplash;
        setup.StartViewLoader = false;
        // Without this option Prompts stays null, so a test that reads the recorded messages must
        // switch it on.
        if (options.FakePrompts) {
            auto prompts = std::make_unique<ui_test::FakePrompts>();
            // The plain pointer is taken before the move, since the unique_ptr is null afterwards.
            // The core and the tray below are handled the same way.
            Prompts = prompts.get();
            setup.Prompts = std::move(prompts);
        }
        // The window calls this during its own start-up, so OnStartup must be set before Start(),
        // and Core is null until the call has happened.
        setup.CreateMediaCenter = [this] {
            if (OnStartup)
                OnStartup();
            auto core = std::make_unique<FakePlayCore>();
            Core = core.get();
            return std::make_unique<TCvnMediaCenter>(std::move(core));
        };
        auto tray = std::make_unique<FakeTray>(options.TrayAvailable);
        Tray = tray.get();
        setup.TrayIcon = std::move(tray);
        Window = std::make_unique<TfmCorvaneJukebox>(std::move(setup));
        // Set before FormCreate(), so that a close reported during the start-up would be counted
        // too.
        Window->OnClosed = [this] { ++ClosedCount; };
        Window->FormCreate();
        return *Window;
    }

    // Dereferences the window, so it may be called only after Start().
    TCvnLocalManager& Library() { return *Window->MediaCenter()->Lib()->LocalMan(); }

    // A file of the library, in the Now Playing list, played.
    void PlayAFile() {
        // Takes the whole path a song takes: a file on disk, an id from the library, an entry in
        // the Now Playing list, then play. The content need not be audio because the fake core
        // plays it.
        const std::string path = FWork + "music/a.mp3";
        WriteFile(path, "not really audio");
        const int32_t fileId = Library().AddFileByPath(path);
        TCvnPlaylistItem* item = Window->NowPlaying()->AddItem();
        item->SetFileId(fileId);
        Window->MediaCenter()->PlayFirst();
        // A fatal assertion inside a helper leaves only the helper: the calling test goes on, with
        // the failure recorded.
        ASSERT_EQ(Window->MediaCenter()->PlayState(), TCvnPlayState::mpsPlaying);
    }

    // Captions of the root nodes in tree order, column 0 only; children are not visited.
    std::vector<std::string> TopLevelCaptions() const {
        std::vector<std::string> captions;
        for (int i = 0; i < Window->TreeLib->topLevelItemCount(); ++i)
            captions.push_back(Window->TreeLib->topLevelItem(i)->text(0).toStdString());
        return captions;
    }

    // File names are appended to this directly, so it has to end with a separator.
    std::string FWork = MakeTempFolder();
    std::unique_ptr<TfmCorvaneJukebox> Window;
    // Tray, Core and Prompts point into objects the window took over. They are null before Start()
    // and must not be used once the window is gone.
    FakeTray* Tray = nullptr;
    FakePlayCore* Core = nullptr;
    ui_test::FakePrompts* Prompts = nullptr;
    int ClosedCount = 0;
    // Runs inside the start-up, as the media center is made.
    std::function<void()> OnStartup;
};

// --- Start-up ------------------------------------------------------------------

TEST_F(MainWindow, EmptyWorkPathAndNoImagesGiveTheEightTreeRootsInOrder) {
    // An empty folder stands in for the program folder, so no picture can be loaded. The eight
    // nodes are the four top-level roots plus the four children of My Habits.
    TfmCorvaneJukebox& window = Start([](JukeboxOptions& o) { o.ProgramFolder = MakeTempFolder(); });

    ASSERT_TRUE(window.StartupDone());
    EXPECT_EQ(TopLevelCaptions(),
              (std::vector<std::string>{"My Artists", "My Folders", "My Habits", "My Playlists"}));
    // Index 2 is "My Habits" in the order checked just above.
    const QTreeWidgetItem* habits = window.TreeLib->topLevelItem(2);
    std::vector<std::string> children;
    for (int i = 0; i < habits->childCount(); ++i)
        children.push_back(habits->child(i)->text(0).toStdString());
    EXPECT_EQ(children, (std::vector<std::string>{"My Favorite Songs", "Recently Played Songs",
                                                  "Top Hits Songs", "Top Hits Artists"}));
    // The roots keep their image indexes though every picture is missing.
    EXPECT_EQ(window.MyFavoriteSongsNode->ImageIndex(), 14);
    EXPECT_EQ(window.PlaylistsNode->SelectedIndex(), 9);
    EXPECT_EQ(window.SongsManager()->MyHabitsNode(), window.MyHabitsNode);
    EXPECT_FALSE(window.SongsManager()->GotoShow()) << "the roots' insertions left tree selections muted";
    EXPECT_TRUE(window.windowTitle() == QStringLiteral("Corvane Jukebox"));
    EXPECT_GE(window.minimumWidth(), 800);
    EXPECT_GE(window.minimumHeight(), 600);
    // Start() never shows the window itself, so this looks for a modal dialog that the start-up
    // opened and left behind.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible() && top->isModal())
            << "a dialog is open: " << top->objectName().toStdString();
}

TEST_F(MainWindow, StartUpRunsInsideTheSplashAndWorkerPostsWaitForIt) {
    bool ranEarly = false;
    bool ranAfter = false;
    // The post records whether the start-up was over when it ran. Window is tested first because
    // it stays null until the window's constructor has returned.
    platform::Ui().Post([&] { ranAfter = Window && Window->StartupDone(); });
    OnStartup = [&] {
        // A wait inside the start-up that runs the queue leaves the post queued.
        platform::Ui().RunUntil([] { return false; }, std::chrono::milliseconds(5));
        // Two signs that the post ran too soon: its flag is set, or the queue is empty. The second
        // is needed because a post run in mid start-up sees StartupDone() as false and leaves
        // ranAfter false.
        ranEarly = ranAfter || corvane_test::TestUi().PendingCount() == 0;
    };
    TfmCorvaneJukebox& window = Start([](JukeboxOptions& o) { o.ShowSplash = true; });

    EXPECT_TRUE(window.StartupDone());
    EXPECT_FALSE(ranEarly);
    // The start-up is over, so the held post may run now and finds StartupDone() true.
    corvane_test::TestUi().RunPending();
    EXPECT_TRUE(ranAfter);
    // Holds for the main window as well as the splash, since nothing has called show() on the main
    // window.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible()) << top->metaObject()->className() << " still shown";
    EXPECT_EQ(corvane_test::TestUi().ActiveTimerCount(), 1u) << "the start-up timer that offers the tips";
    // One millisecond short of the second after which the timer fires, so the timer must still be
    // pending.
    corvane_test::TestUi().AdvanceBy(999);
    EXPECT_EQ(corvane_test::TestUi().ActiveTimerCount(), 1u) << "not before a second has passed";
}

// One row of the table below. Name becomes part of the test's name, so it must be unique and hold
// only letters and digits.
struct DebugCase {
    const char* Name;
    std::vector<std::string> Arguments;
    bool Enabled;
};

class DebugSwitch : public testing::TestWithParam<DebugCase> {};

// The check is a static function of the argument list and needs no window. The comparison is exact
// and case-sensitive and looks at the first entry alone: {"other", "DEBUG"} gives false, and so
// does an empty list.
TEST_P(DebugSwitch, OnlyTheExactFirstArgumentTurnsTracingOn) {
    EXPECT_EQ(TfmCorvaneJukebox::IsDebugSwitch(GetParam().Arguments), GetParam().Enabled);
}

const DebugCase DebugCases[] = {
    {"Exact", {"DEBUG"}, true},       {"FirstOfTwo", {"DEBUG", "more"}, true},
    {"LowerCase", {"debug"}, false},  {"LeadingSlash", {"/DEBUG"}, false},
    {"Longer", {"DEBUGGING"}, false}, {"SecondArgument", {"other", "DEBUG"}, false},
    {"NoArguments", {}, false},
};

// The name generator replaces the default numbering, so a failing case ends in "/LowerCase" and
// not in "/2".
INSTANTIATE_TEST_SUITE_P(MainWindow, DebugSwitch, testing::ValuesIn(DebugCases),
                         [](const testing::TestParamInfo<DebugCase>& info) {
                             return std::string(info.param.Name);
                         });

// googletest finds this by argument-dependent lookup when it prints a parameter, so a case reads
// "Exact -> on" and not as raw bytes.
void PrintTo(const DebugCase& value, std::ostream* out) {
    *out << value.Name << " -> " << (value.Enabled ? "on" : "off");
}

TEST_F(MainWindow, DebugSwitchTracesAndTimesTheFirstPaint) {
    TfmCorvaneJukebox& window = Start([](JukeboxOptions& o) { o.Arguments = {"DEBUG"}; });
    ASSERT_TRUE(window.SongsManager()->DebugEnabled());

    window.resize(900, 650);
    window.show();
    const std::string log = FWork + "CorvaneJukebox.log";
    // The paint arrives through Qt's event loop some time after show(), so the log is read afresh
    // at each check until the line is there.
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return ReadFile(log).find("First paint of the main window: ") != std::string::npos;
    })) << ReadFile(log);
}

// --- Settings ------------------------------------------------------------------

TEST_F(MainWindow, SettingsReachTheLiveObjectsAndComeBackUnchanged) {
    {
        // The options file has to be complete before Start(), because the start-up reads it from
        // the work folder.
        TCvnMainSetting saved;
        saved.SetOptionsFileName(FWork + "CorvaneJukebox.ini");
        saved.PlaySet().SetShuffled(true);
        saved.PlaySet().SetRepeated(false);
        saved.LocalSet().SetMyComputerScanned(true);
        saved.LocalSet().SetQuickSearched(true);
        saved.LocalSet().SetLastPath("/music/rock/");
        saved.LocalSet().SetSkipLast(true);
        saved.LocalSet().SetRemoteDiskScanned(true);
        saved.PlaylistSet().SetShowMode(TCvnUltraPlaylistShowMode::plsmButtonList);
        saved.PlaylistSet().SetSongDisplayType(TCvnSongDisplayType::sdtFileName);
        saved.PlaylistSet().SetPlayPanelVisibled(false);
        // Three different numbers, so that limits copied into each other's place would be noticed.
        saved.MyHabitsSet().SetMaxRecentlyPlayedSongCount(7);
        saved.MyHabitsSet().SetMaxTopHitsSongCount(8);
        saved.MyHabitsSet().SetMaxTopHitsArtistCount(9);
        ASSERT_TRUE(saved.Save());
    }
    TfmCorvaneJukebox& window = Start();
    TCvnLocalManager& library = Library();
    TCvnMyHabitsManager& habits = *library.MyHabits();
    TCvnUltraPlaylist& nowPlaying = *window.MyUltraPlaylist;

    // Each pair: the live value and the stored one, as text.
    struct Pair {
        // One setting seen from both ends. Live reads the object in use, while Stored takes the
        // settings object as a parameter, so it can be asked again after that object has been
        // overwritten.
        const char* Name;
        std::function<std::string()> Live;
        std::function<std::string(TCvnMainSetting&)> Stored;
        std::string Expected;
    };
    // Booleans and enums share one text form through int: true becomes "1", plsmButtonList "1" and
    // sdtFileName "2". LastPath is text already and bypasses this.
    const auto text = [](auto value) { return std::to_string(static_cast<int>(value)); };
    const Pair pairs[] = {
        {"Shuffled", [&] { return text(Core->Shuffled()); },
         [&](auto& s) { return text(s.PlaySet().Shuffled()); }, "1"},
        {"Repeated", [&] { return text(Core->Repeated()); },
         [&](auto& s) { return text(s.PlaySet().Repeated()); }, "0"},
        {"MyComputerScanned", [&] { return text(library.MyComputerScanned()); },
         [&](auto& s) { return text(s.LocalSet().MyComputerScanned()); }, "1"},
        {"QuickSearched", [&] { return text(library.QuickSearched()); },
         [&](auto& s) { return text(s.LocalSet().QuickSearched()); }, "1"},
        {"LastPath", [&] { return library.LastPath(); }, [&](auto& s) { return s.LocalSet().LastPath(); },
         "/music/rock/"},
        {"SkipLast", [&] { return text(library.SkipLast()); },
         [&](auto& s) { return text(s.LocalSet().SkipLast()); }, "1"},
        {"RemoteDiskScanned", [&] { return text(library.Scan().RemoteDiskScanned()); },
         [&](auto& s) { return text(s.LocalSet().RemoteDiskScanned()); }, "1"},
        {"ShowMode", [&] { return text(nowPlaying.ShowMode()); },
         [&](auto& s) { return text(s.PlaylistSet().ShowMode()); }, "1"},
        {"SongDisplayType", [&] { return text(nowPlaying.SongDisplayType()); },
         [&](auto& s) { return text(s.PlaylistSet().SongDisplayType()); }, "2"},
        {"PlayPanelVisibled", [&] { return text(window.SongsManager()->PlayPanelVisibled()); },
         [&](auto& s) { return text(s.PlaylistSet().PlayPanelVisibled()); }, "0"},
        {"MaxRecentlyPlayedSongCount", [&] { return text(habits.MaxRecentlyPlayedSongCount()); },
         [&](auto& s) { return text(s.MyHabitsSet().MaxRecentlyPlayedSongCount()); }, "7"},
        {"MaxTopHitsSongCount", [&] { return text(habits.MaxTopHitsSongCount()); },
         [&](auto& s) { return text(s.MyHabitsSet().MaxTopHitsSongCount()); }, "8"},
        {"MaxTopHitsArtistCount", [&] { return text(habits.MaxTopHitsArtistCount()); },
         [&](auto& s) { return text(s.MyHabitsSet().MaxTopHitsArtistCount()); }, "9"},
    };
    // First direction, from the file to the live objects.
    for (const Pair& pair : pairs)
        EXPECT_EQ(pair.Live(), pair.Expected) << pair.Name << " after ApplySettings";

    // Overwrite the settings objects, then copy the live values back.
    TCvnMainSetting& settings = *window.Settings();
    settings.SetOptionsFileName("");
    // Needed before StoreSettings(): the settings still hold what was read at start-up, so without
    // the overwrite the second round would pass even if nothing were copied back.
    settings.Load();
    window.StoreSettings();
    for (const Pair& pair : pairs)
        EXPECT_EQ(pair.Stored(settings), pair.Expected) << pair.Name << " after StoreSettings";
}

// --- Tray, close box and exit ----------------------------------------------------

TEST_F(MainWindow, CloseBoxHidesToATrayAndPlaybackGoesOn) {
    TfmCorvaneJukebox& window = Start([](JukeboxOptions& o) { o.TrayAvailable = true; });
    window.show();
    PlayAFile();
    ASSERT_TRUE(Tray->Shown);
    EXPECT_EQ(Tray->Hint, QStringLiteral("Corvane Jukebox"));
    EXPECT_EQ(Tray->Menu, window.pmenuTrayIcon);

    // QWidget::close() returns false when the close event is refused, which here means the window
    // hid instead of closing.
    EXPECT_FALSE(window.close());

    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.MediaCenter()->PlayState(), TCvnPlayState::mpsPlaying);
    EXPECT_FALSE(window.ShutdownDone());
    // The tray brings it back.
    Tray->OnActivate();
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindow, WithoutATrayTheCloseBoxMinimisesSoTheWindowStaysReachable) {
    TfmCorvaneJukebox& window = Start([](JukeboxOptions& o) { o.TrayAvailable = false; });
    window.show();
    PlayAFile();

    EXPECT_FALSE(window.close());

    // Qt counts a minimised window as visible, so both states are checked; together they tell
    // minimising from hiding.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMinimized());
    EXPECT_EQ(window.MediaCenter()->PlayState(), TCvnPlayState::mpsPlaying);
    EXPECT_EQ(ClosedCount, 0);
}

TEST_F(MainWindow, AboutFromTheTrayWhileHiddenLeavesTheProgramRunning) {
    TfmCorvaneJukebox& window = Start();
    window.show();
    window.close();
    ASSERT_FALSE(window.isVisible());

    // The About box closes itself once it is up; the loop ends only by the
    // explicit exit, never because the last visible window closed.
    QTimer::singleShot(0, [&] {
        // Armed before the action is triggered, because a modal box keeps trigger() from
        // returning. The timer then fires inside the box's own event loop and dismisses it.
        QTimer::singleShot(50, [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* about = qobject_cast<TfmAbout*>(top); about != nullptr && about->isVisible())
                    about->reject();
        });
        QAction* about = window.ActAbout;
        about->trigger();
        // The code 7 tells this exit from Qt's own quit after the last window closes, which ends
        // the loop with 0. The delay gives such a quit time to show itself first.
        QTimer::singleShot(200, [] { QCoreApplication::exit(7); });
    });
    EXPECT_EQ(QApplication::exec(), 7);
    EXPECT_FALSE(window.ShutdownDone());
    EXPECT_EQ(ClosedCount, 0);
}

// SIGTERM takes the "Exit to System" path. A worker's last result, posted as
// the exit begins, is in the saved library; a second exit during the
// shut-down changes nothing.
TEST_F(MainWindow, SigtermShutsDownInOrderAndWritesTheIni) {
    TfmCorvaneJukebox& window = Start();
    window.show();
    PlayAFile();
    const std::string lateFile = FWork + "music/late.mp3";
    WriteFile(lateFile, "found as the program ended");
    const platform::TerminationSignals watch([&](int signal) {
        if (signal != SIGTERM)
            return;
        // Queued before ExitToSystem(), so it is waiting when the exit begins. The wait loop below
        // pumps only Qt's events, so this post depends on the shut-down running the queue. It then
        // calls exit and close again from within that shut-down.
        platform::Ui().Post([&] {
            Library().AddFileByPath(lateFile);
            window.ExitToSystem();
            window.close();
        });
        window.ExitToSystem();
    });
    // SIGTERM ends the process by default, so raising it without an active watch would kill the
    // whole test program.
    ASSERT_TRUE(watch.Active());

    ASSERT_EQ(std::raise(SIGTERM), 0);
    // Only Qt's events here: the executor runs inside the shut-down.
    const auto deadline = std::chrono::steady_clock::now() + corvane_test::kHangGuard;
    // Bounded by the hang guard: a shut-down that never ends fails the assertion below and does
    // not block the run.
    while (!window.ShutdownDone() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(window.ShutdownDone());

    // One report, though ExitToSystem() was called twice and close() once on top.
    EXPECT_EQ(ClosedCount, 1);
    EXPECT_TRUE(window.SavedAtExit());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(Tray->Shown);
    EXPECT_EQ(window.MediaCenter()->PlayState(), TCvnPlayState::mpsNone);
    EXPECT_NE(ReadFile(FWork + "CorvaneJukebox.ini").find("[Playback]"), std::string::npos);
    // A second media center over the same folder sees only what reached the disk. The count of 2
    // is a.mp3 from PlayAFile() plus late.mp3 from the post.
    TCvnMediaCenter reopened(std::make_unique<FakePlayCore>());
    reopened.SetWorkPath(FWork);
    reopened.OpenLib();
    EXPECT_EQ(reopened.Lib()->LocalMan()->GetFileCount(), 2) << "the late file was saved";
}

// --- Telling the user ------------------------------------------------------------

std::vector<std::string> Told(const ui_test::FakePrompts& prompts) {
    // The prompt log mixes several kinds of entry. Only those starting with "told: " are kept, in
    // order, and substr(6) drops that six-character prefix: "told: x" gives "x".
    std::vector<std::string> told;
    for (const std::string& entry : prompts.Log)
        if (entry.starts_with("told: "))
            told.push_back(entry.substr(6));
    return told;
}

// Tips are not offered, so the start-up timer only tells.
void WithoutTips(const std::string& work) {
    // Replaces the whole options file, so it must be called before Start() and before anything
    // else is written there.
    WriteFile(work + TfmCorvaneJukebox::OptionsFileName, "[TipsOfDay]\nShowOnStartup=0\n");
}

TEST_F(MainWindow, WhatTheStartUpSetAsideIsToldOnceTheWindowIsUpAndAFailingSaveOnceARun) {
    WithoutTips(FWork);
    // Content that cannot be read as a store, so the start-up puts the file aside under the name
    // with ".damaged" added.
    WriteFile(FWork + "RecentlyPlayed.dat", "not a store");
    Start([](JukeboxOptions& o) { o.FakePrompts = true; });
    // Runs what is queued without moving the clock, so a message tied to the one-second timer must
    // not appear yet.
    corvane_test::TestUi().Drain();
    EXPECT_TRUE(Told(*Prompts).empty()) << "not before the window is up";

    // Reaches the full second, and the start-up timer fires.
    corvane_test::TestUi().AdvanceBy(1000);
    std::vector<std::string> told = Told(*Prompts);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(FWork + "RecentlyPlayed.dat\n    kept as RecentlyPlayed.dat.damaged\n"),
              std::string::npos)
        << told[0];
    const std::string log = FWork + TfmCorvaneJukebox::ProblemsLogFileName;
    EXPECT_NE(told[0].find(log), std::string::npos) << told[0];
    EXPECT_NE(ReadFile(log).find("RecentlyPlayed.dat.damaged"), std::string::npos) << "without DEBUG";

    // The habits are saved after every song; a folder in the file's place refuses each save.
    std::filesystem::create_directories(FWork + "RecentlyPlayed.dat");
    // Three saves fail, yet only one message may follow: the count below is 2, the start-up
    // message plus one, and not 4. Draining after each save lets its outcome arrive before the
    // next begins.
    for (int32_t song = 1; song <= 3; ++song) {
        Window->MyHabits()->AddRecentlyPlayed(song, song);
        Window->SongsManager()->SaveHabits();
        corvane_test::TestUi().Drain();
    }
    told = Told(*Prompts);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[1].find("My Habits and the playlists could not be saved"), std::string::npos) << told[1];
    EXPECT_EQ(told[1].find("kept as"), std::string::npos) << "the set-aside file was told already";
}

// A hostile folder may hold thousands of names the library cannot store: the
// message names a few, the log all of them.
TEST_F(MainWindow, FilesLeftOutAreToldWithTheFirstTenNamed) {
    WithoutTips(FWork);
    // Noted before the window exists, so the notices have to be kept until the window can tell
    // them. Each name holds a line break, and the searches below use only the part after it.
    for (int i = 0; i < 12; ++i)
        platform::Notices().NoteLeftOut("/music/line\nbreak " + std::to_string(i) + ".mp3");
    Start([](JukeboxOptions& o) { o.FakePrompts = true; });
    corvane_test::TestUi().AdvanceBy(1000);
    const std::vector<std::string> told = Told(*Prompts);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("left out of the library"), std::string::npos) << told[0];
    // Names 0 to 9 make the ten that are listed, and 12 - 10 leaves "2 more". The last check makes
    // sure that number 10 is not listed as an eleventh.
    EXPECT_NE(told[0].find("break 9.mp3\n… and 2 more"), std::string::npos) << told[0];
    EXPECT_EQ(told[0].find("break 10.mp3"), std::string::npos) << told[0];
}

// Nothing waits for a dialog at exit: a save that fails there goes to
// standard error and the log, and the window says the exit lost something.
TEST_F(MainWindow, ASaveThatFailsAtExitIsWrittenOutNotShown) {
    // A folder where the options file belongs makes writing the settings fail.
    std::filesystem::create_directories(FWork + TfmCorvaneJukebox::OptionsFileName);
    TfmCorvaneJukebox& window = Start([](JukeboxOptions& o) { o.FakePrompts = true; });
    window.show();
    corvane_test::TestUi().Drain();
    // Capturing starts right before the exit, so the text holds nothing from the start-up.
    testing::internal::CaptureStderr();
    window.ExitToSystem();
    const std::string stderrText = testing::internal::GetCapturedStderr();

    // A failed save must not stop the shut-down; it only makes SavedAtExit() false.
    ASSERT_TRUE(window.ShutdownDone());
    EXPECT_FALSE(window.SavedAtExit());
    EXPECT_NE(stderrText.find("at exit the settings could not be saved"), std::string::npos) << stderrText;
    EXPECT_NE(ReadFile(FWork + TfmCorvaneJukebox::ProblemsLogFileName).find("at exit the settings"),
              std::string::npos);
    // Runs whatever the exit may have queued, so a message that was merely postponed would show up
    // here.
    corvane_test::TestUi().Drain();
    EXPECT_TRUE(Told(*Prompts).empty());
}

// --- Now Playing target --------------------------------------------------------

TEST_F(MainWindow, TheNowPlayingTargetIsForgottenWhenItsEntryIsRemoved) {
    TfmCorvaneJukebox& window = Start();
    TCvnUltraPlaylist& control = *window.MyUltraPlaylist;
    for (int i = 0; i < 3; ++i)
        control.AddItem();

    // The target is the second of three entries. Deleting entry 0 moves it to index 0 and it stays
    // the target; deleting index 0 again removes the target itself, so the pointer must become
    // null and not dangle.
    window.SetNowPlayingTarget(control.GetItem(1));
    control.DeleteItem(0);
    EXPECT_EQ(window.NowPlayingTarget(), control.GetItem(0)) << "another entry's removal keeps it";
    control.DeleteItem(0);
    EXPECT_EQ(window.NowPlayingTarget(), nullptr);

    // One entry is left. Clear() removes it by another route than DeleteItem(), and the target
    // must be forgotten there as well.
    window.SetNowPlayingTarget(control.GetItem(0));
    control.Clear();
    EXPECT_EQ(window.NowPlayingTarget(), nullptr);
}

// --- Actions and menus ------------------------------------------------------------

TEST_F(MainWindow, ActionsCarryTheirShortcutsAndCheckGroups) {
    TfmCorvaneJukebox& window = Start();
    // An exact count, so adding or removing an action means changing this number.
    EXPECT_EQ(window.ActList().size(), 118u);
    // Key texts in the portable form of QKeySequence::toString(). The empty text in the last row
    // expects an action without a shortcut.
    const std::pair<const char*, const char*> shortcuts[] = {
        {"ActImportFiles", "Ctrl+Alt+I"},
        {"ActClose", "Alt+F4"},
        {"ActHelpContent", "F1"},
        {"actPLClear", "Alt+C"},
        {"actPLPlay", "Alt+P"},
        {"actPLSaveToPlaylists", "Ctrl+Alt+S"},
        {"actRescanMyComputer", "Ctrl+Alt+R"},
        {"actShowItemProperties", "Alt+Return"},
        {"actPlayNow", "Ctrl+Shift+P"},
        {"actSaveNowToPlaylists", "Ctrl+Shift+S"},
        {"actPLShowTextMode", ""},
    };
    for (const auto& [name, keys] : shortcuts) {
        const QAction* action = window.ActionByName(name);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->shortcut().toString().toStdString(), keys) << name;
    }
    // The tree actions exclude each other, and so do the two playlist modes below: triggering one
    // must leave the other unchecked.
    window.actShowFoldersTree->trigger();
    EXPECT_FALSE(window.actShowArtistsTree->isChecked());
    window.actPLShowButtonMode->trigger();
    EXPECT_FALSE(window.actPLShowTextMode->isChecked());
    EXPECT_FALSE(window.actExportDirToHTML->isVisible());
    EXPECT_FALSE(window.actCreateNewAlbum->isVisible());
    EXPECT_EQ(window.actPLPlayCurr->toolTip(), QStringLiteral("Play you selected!"));
}

// Every item of the menu and its submenus, depth first.
void CollectItems(const QMenu* menu, std::vector<QAction*>& items) {
    // An item with a submenu is replaced by that submenu's items and is not collected itself.
    // Separators are dropped, and results are appended, so several menus can share one list.
    for (QAction* item : menu->actions()) {
        if (item->menu() != nullptr)
            CollectItems(item->menu(), items);
        else if (!item->isSeparator())
            items.push_back(item);
    }
}

TEST_F(MainWindow, EveryMenuItemInvokesAnActionOfTheList) {
    TfmCorvaneJukebox& window = Start();
    std::vector<QAction*> items;
    for (QAction* top : window.menuBar()->actions())
        CollectItems(top->menu(), items);
    // These popups are opened from elsewhere than the menu bar, so they are added by hand.
    for (QMenu* popup : {window.pmenuArtists, window.pmenuFile, window.pmenuPlaylist, window.pmenuTrayIcon,
                         window.pmenuTopHitsArtistsSelectedArtists, window.pmenuActMyFavoriteSongs})
        CollectItems(popup, items);
    // Guards the loop below, which would pass without checking anything if the list were empty.
    ASSERT_GT(items.size(), 100u);
    for (const QAction* item : items) {
        // A menu item carries the name of its action as its object name, and that is how the two
        // are matched.
        const QAction* action = window.ActionByName(item->objectName().toStdString());
        ASSERT_NE(action, nullptr) << item->text().toStdString();
        EXPECT_TRUE(action->isVisible()) << "hidden action on a menu: " << action->objectName().toStdString();
    }
    for (QMenu* view : {window.mbArtists, window.mbFolders, window.mbMyHabits, window.mbMyPlaylists})
        ASSERT_NE(view, nullptr);
    // "My Playlists" shows Play All twice: first the do-nothing one, then the playing one.
    std::vector<QAction*> playlistItems;
    // Positions count real items only, since CollectItems() leaves out separators; a new item
    // among the first five shifts these indexes.
    CollectItems(window.mbMyPlaylists, playlistItems);
    EXPECT_EQ(playlistItems[0]->text(), QStringLiteral("&Play All"));
    EXPECT_EQ(playlistItems[0]->objectName(), QStringLiteral("actPlaySelPlaylists"));
    EXPECT_EQ(playlistItems[4]->text(), QStringLiteral("&Play All"));
    EXPECT_EQ(playlistItems[4]->objectName(), QStringLiteral("actPlayPlaylists"));
}

// --- Look ----------------------------------------------------------------------

// The bar counts its buttons once, when its pictures are loaded: its margins
// and sizes must be set before that, or it has no buttons to click.
TEST_F(MainWindow, LetterBarHasTheFormsSizesAndALetterOnEveryButton) {
    TfmCorvaneJukebox& window = Start();
    const TCvnUltraFrameShow& bar = *window.fbQuickSeekBar;
    window.resize(1280, 900);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.ButtonCount(), 26) << "A to Z on the 762-pixel strip";
    EXPECT_EQ(bar.height(), 27);
    // Button i starts at x = 6 + 29 * i: 25 pixels of button and a gap of 4. The last starts at
    // 731 and ends before 756, which leaves 6 of the 762 pixels. A covers 6 to 30 and B starts at
    // 35, so x = 33 hits nothing and x = 36 hits B.
    EXPECT_EQ(bar.ButtonRect(0), QRect(6, 1, 25, 25));
    EXPECT_EQ(bar.ButtonRect(25), QRect(6 + 25 * 29, 1, 25, 25));
    EXPECT_EQ(bar.ButtonAtPoint({33, 10}), -1) << "the gap between A and B";
    EXPECT_EQ(bar.ButtonAtPoint({36, 10}), 1);
}

// A restored window (three quarters of a 1280-pixel screen), or a wide tree
// panel, leaves the browser's panel narrower than the strip: the bar then
// takes a second row, and the browser starts below it.
TEST_F(MainWindow, LetterBarKeepsEveryLetterOnScreenInANarrowWindow) {
    TfmCorvaneJukebox& window = Start();
    const TCvnUltraFrameShow& bar = *window.fbQuickSeekBar;
    window.resize(1280, 900);
    window.show();
    for (const int treeWidth : {212, 500}) {
        window.resize(960, 720);
        // The sizes are only a request: Qt shares out the difference when they do not add up to
        // the splitter's width. The test therefore waits for the bar's height, 54 being two rows
        // of 27, and assumes no exact widths.
        window.splitterTreeLib->setSizes({treeWidth, 1000});
        ASSERT_TRUE(ProcessEventsUntil([&] { return bar.height() == 54; }))
            << "tree " << treeWidth << " px: bar " << bar.width() << " x " << bar.height();
        // QRect::bottom() is the last row inside the rectangle, hence the + 1 for the first row
        // below the bar.
        EXPECT_EQ(window.MediaBrowser->geometry().top(), bar.geometry().bottom() + 1);
        for (int i = 0; i < bar.ButtonCount(); ++i)
            EXPECT_TRUE(bar.rect().contains(bar.ButtonRect(i)))
                << "tree " << treeWidth << " px: letter " << char('A' + i) << " is cut off";
        // Going back to one row also resets the next round, whose wait for 54 would otherwise be
        // met at once by the old layout.
        window.resize(1280, 900);
        window.splitterTreeLib->setSizes({212, 1000});
        ASSERT_TRUE(ProcessEventsUntil([&] { return bar.height() == 27; })) << "back to one row";
    }
}

TEST_F(MainWindow, DefaultSkinPaintsTheToolbarAndThePlayPanel) {
    TfmCorvaneJukebox& window = Start();
    window.resize(1000, 700);
    window.show();
    QCoreApplication::processEvents();
    const QImage shot = corvane_test::Screenshot(window);
    // When the variable names an existing folder, the picture is kept there for viewing; the
    // checks do not depend on it.
    if (const char* keep = std::getenv("CORVANE_KEEP_SCREENSHOTS"))
        shot.save(QString::fromLocal8Bit(keep) + "/main-window.png");

    // The picture covers the whole window, so a point given in a widget's own coordinates is
    // mapped to the window before the pixel is read.
    const auto at = [&](QWidget* widget, QPoint p) { return Rgb(shot.pixel(widget->mapTo(&window, p))); };
    const QImage toolbar = window.pnlToolbar->Background();
    const QImage panel = window.pnlPlayPanel->Background();
    // A null image has no pixels to compare with, so the test stops here if a skin picture is
    // missing.
    ASSERT_FALSE(toolbar.isNull());
    ASSERT_FALSE(panel.isNull());
    // Right of the last toolbar button, and below the player's controls.
    EXPECT_EQ(at(window.pnlToolbar, {window.pnlToolbar->width() - 20, 20}), Rgb(toolbar.pixel(900, 20)));
    // Both sides use the same coordinates, so the player area must show the panel's picture from
    // the same origin, without an offset.
    EXPECT_EQ(at(window.pnlPlayer, {460, 80}), Rgb(panel.pixel(460, 80)));
    EXPECT_EQ(at(window.pnlNodeSelector, {10, window.pnlNodeSelector->height() - 10}),
              Rgb(qRgb(239, 239, 239)));
    // The skinned play button, not the panel's ground.
    EXPECT_NE(at(window.btnPLPlay, {20, 20}), Rgb(panel.pixel(20, 20)));
}

} // namespace
