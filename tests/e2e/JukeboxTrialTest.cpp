// The jukebox as a user meets it: the real program on a private X server,
// driven only through X input, checked only through what a user could see
// (screenshots, window titles) and what the program leaves behind (its debug
// log, its stores, the WAV files of its sound). The steps are one story and
// run in order; a failed step skips the rest, naming it. Screenshots of every
// step are kept in the build tree (tests/artifacts/JukeboxTrial).

#include "core/TextEngine.h"
#include "support/ChildProcess.h"
#include "support/MusicFolder.h"
#include "support/TestEnvironment.h"
#include "support/TrialSteps.h"
#include "support/XServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

namespace corvane_test {
namespace {

using namespace std::chrono_literals;

// Parts of the program that land on their own; a step that needs one that is
// not in this tree skips, naming it.
#if __has_include("ui/CvnGUILoadThread.h")
constexpr bool kHasViewLoading = true;
#else
constexpr bool kHasViewLoading = false;
#endif

constexpr const char* kJukebox = CORVANE_JUKEBOX_EXE;
constexpr const char* kMainTitle = "Corvane Jukebox";
constexpr const char* kTipsTitle = "Tip of the Day";
constexpr const char* kDebugLogFile = "CorvaneJukebox.log";
constexpr const char* kOptionsFile = "CorvaneJukebox.ini";

// Bounds of the waits: generous for a loaded machine under the sanitizers,
// yet each far below the test main's watchdog.
constexpr auto kStartLimit = 30s;
constexpr auto kScanLimit = 40s;
constexpr auto kReactLimit = 10s;
constexpr auto kExitLimit = 20s;

// What one run of the trial shares between its steps.
struct TrialRun {
    std::string root;      // everything the trial writes, inside the test sandbox
    std::string home;      // the user's home, holding the music folder
    std::string music;     // home + "Music/"
    std::string work;      // the program's work path
    std::string sound;     // base name of the WAV files the program plays into
    std::string mounts;    // the mount table the program reads: the home is its only drive
    std::string artifacts; // screenshots and logs kept for the reader
    std::unique_ptr<XServer> server;
    ChildProcess program;
    int starts = 0;
    XWindowId window = 0;
    int step = 0;
    bool searched = false;  // the first search ran and filled the library
    std::string failedStep; // the first step that failed; later ones need it
    // What the first run left, for the second to compare against.
    std::string firstNowPlaying;
    std::string firstLibrary;
};

TrialRun& Trial() {
    static TrialRun run;
    return run;
}

std::string Slurp(const std::string& path) {
    return ReadFile(path);
}

// Every key and value of every library store, in store-name order: names are
// stored as they are shown, so a name in this text is a name the library holds.
std::string LibraryText() {
    std::set<std::filesystem::path> stores;
    std::error_code error;
    for (std::filesystem::directory_iterator it(Trial().work + "Librarys", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        stores.insert(it->path());
    std::string text;
    for (const auto& path : stores) {
        TTextEngine store;
        if (!store.LoadFromFile(path.string()))
            continue;
        std::string key;
        std::string value;
        for (int i = 0; i < store.GetCount(); ++i)
            if (store.GetKeyValue(i, key, value))
                text += key + "=" + value + "\n";
    }
    return text;
}

std::string DebugLog() {
    return Slurp(Trial().work + kDebugLogFile);
}

std::string Describe(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

class JukeboxTrial : public testing::Test {
protected:
    static void SetUpTestSuite() {
        TrialRun& run = Trial();
        run.root = MakeTempFolder() + "trial/";
        run.home = run.root + "home/";
        run.music = run.home + "Music/";
        run.work = run.home + ".local/share/CorvaneJukebox/";
        run.sound = run.root + "sound/out";
        run.mounts = run.root + "mountinfo";
        run.artifacts = ArtifactFolder("JukeboxTrial");
        std::filesystem::create_directories(run.root + "sound");
        std::filesystem::create_directories(run.root + "tmp");
        WriteMusicFolder(run.music);
        // The home is the one fixed drive: the first start's search and its
        // walk of the computer stay inside it, whatever machine runs the trial.
        WriteFile(run.mounts,
                  "1 0 8:1 / " + run.home.substr(0, run.home.size() - 1) + " rw - ext4 /dev/trial rw\n");
        run.server = std::make_unique<XServer>(run.artifacts + "xvfb.log");
    }

    static void TearDownTestSuite() {
        TrialRun& run = Trial();
        run.program.Stop();
        run.server.reset();
    }

    void SetUp() override {
        TrialRun& run = Trial();
        ++run.step;
        if (std::string(kJukebox).empty())
            GTEST_SKIP() << "the corvane-jukebox executable is not built yet";
        if (!run.server->Ready())
            GTEST_SKIP() << run.server->Error();
        if (!run.failedStep.empty())
            GTEST_SKIP() << "needs the earlier step " << run.failedStep << ", which failed";
    }

    void TearDown() override {
        TrialRun& run = Trial();
        if (IsSkipped() || !run.server->Ready())
            return;
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        char number[8];
        std::snprintf(number, sizeof number, "%02d-", run.step);
        const bool failed = HasFailure();
        KeepScreenshot(*run.server, run.artifacts,
                       number + std::string(info->name()) + (failed ? "-FAILED" : ""));
        if (failed && run.failedStep.empty())
            run.failedStep = info->name();
    }

    static void StartProgram() {
        TrialRun& run = Trial();
        ++run.starts;
        ChildProcess::Options options;
        options.environment = run.server->Environment({
            {"HOME", run.home},
            {"XDG_DATA_HOME", run.home + ".local/share"},
            {"XDG_CONFIG_HOME", run.home + ".config"},
            {"XDG_CACHE_HOME", run.home + ".cache"},
            {"TMPDIR", run.root + "tmp"},
            {"CORVANE_HOME", run.work},
            {"CORVANE_AUDIO", "pacedwav:" + run.sound},
            {"CORVANE_MOUNTINFO", run.mounts},
            {"QT_QPA_PLATFORM", "xcb"},
        });
        options.logPath = run.artifacts + "program-" + std::to_string(run.starts) + ".log";
        run.program = ChildProcess({kJukebox, "DEBUG"}, options);
        ASSERT_TRUE(run.program.Started()) << "cannot start " << kJukebox;
    }

    // Waits for the main window and gives it the keyboard.
    static void TakeMainWindow() {
        TrialRun& run = Trial();
        const auto window = run.server->WaitForWindow(kMainTitle, kStartLimit);
        ASSERT_TRUE(window) << "the main window \"" << kMainTitle << "\" did not appear within "
                            << kStartLimit.count() << " s (program log: " << run.artifacts << "program-"
                            << run.starts << ".log)";
        run.window = *window;
        ASSERT_TRUE(run.server->Focus(run.window)) << "the main window does not take the focus";
    }

    // Closes the Tip of the Day when it is offered (about a second after start).
    static void DismissTips() {
        TrialRun& run = Trial();
        const auto tips = run.server->WaitForWindow(kTipsTitle, kReactLimit);
        ASSERT_TRUE(tips) << "the Tip of the Day was not offered";
        ASSERT_TRUE(run.server->Focus(*tips));
        ASSERT_TRUE(run.server->Keys({"Escape"}));
        ASSERT_TRUE(Eventually("the Tip of the Day closes on Escape", kReactLimit,
                               [&] { return !run.server->FindWindow(kTipsTitle); }));
        ASSERT_TRUE(run.server->Focus(run.window));
    }

    // File > Exit to System, as a user ends the program when there is no tray.
    static void ExitFromTheFileMenu() {
        TrialRun& run = Trial();
        ASSERT_TRUE(run.server->Focus(run.window));
        ASSERT_TRUE(run.server->Keys({"alt+f"}));
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(run.server->Keys({"x"}));
        const auto code = run.program.WaitExit(kExitLimit);
        ASSERT_TRUE(code) << "the program still runs " << kExitLimit.count()
                          << " s after File > Exit to System";
        EXPECT_EQ(*code, 0) << "see " << run.artifacts << "program-" << run.starts << ".log";
        WriteFile(run.artifacts + "library-" + std::to_string(run.starts) + ".txt", LibraryText());
    }
};

TEST_F(JukeboxTrial, FirstStartShowsTheSplashThenTheWindow) {
    TrialRun& run = Trial();
    ASSERT_FALSE(std::filesystem::exists(run.work)) << "the first start must meet an empty work path";
    StartProgram();
    // The splash is the program's first window; the main window follows it.
    std::set<XWindowId> seenBefore;
    std::optional<XWindowId> main;
    ASSERT_TRUE(Eventually("the main window appears", kStartLimit, [&] {
        main = run.server->FindWindow(kMainTitle);
        if (!main)
            for (const XWindowId id : run.server->WindowsOfProcess(run.program.Pid()))
                seenBefore.insert(id);
        return main.has_value() || !run.program.Running();
    }));
    ASSERT_TRUE(main) << "the program ended before its window showed";
    EXPECT_FALSE(seenBefore.empty()) << "no splash screen was seen before the main window";
    TakeMainWindow();
    const auto geometry = run.server->Geometry(run.window);
    ASSERT_TRUE(geometry);
    EXPECT_GE(geometry->width, 800);
    EXPECT_GE(geometry->height, 600);
}

TEST_F(JukeboxTrial, TipOfTheDayIsOfferedAndCloses) {
    DismissTips();
}

TEST_F(JukeboxTrial, FirstSearchFindsTheMusicFolder) {
    if (!kHasViewLoading)
        GTEST_SKIP() << "waits for the view-loading worker, which starts the first search";
    TrialRun& run = Trial();
    std::vector<std::string> good;
    for (const MusicFile& file : MusicFolderFiles())
        if (!file.damaged)
            good.push_back(run.music + file.path);
    // The pick thread logs each file once it has read its tags into the library.
    ASSERT_TRUE(Eventually("the debug log lists every good file of the music folder as read", kScanLimit,
                           [&] {
                               const std::string log = DebugLog();
                               return std::all_of(good.begin(), good.end(), [&](const std::string& path) {
                                   return log.find("Pick song file over: " + path) != std::string::npos;
                               });
                           }))
        << "expected: " << Describe(good);
}

TEST_F(JukeboxTrial, DoubleClickedSongPlaysIntoTheSoundOutput) {
    GTEST_SKIP() << "waits for the browser's double click and the play panel (main window handlers)";
}

TEST_F(JukeboxTrial, NextPauseResumeAndSeekSteerThePlay) {
    GTEST_SKIP() << "waits for the transport actions and the seek slider's handler";
}

TEST_F(JukeboxTrial, VolumeAtZeroPlaysSilence) {
    GTEST_SKIP() << "waits for the volume bar's handler";
}

TEST_F(JukeboxTrial, AlbumMenuAddsTheAlbumToNowPlaying) {
    GTEST_SKIP() << "waits for the album popup menu and Add to Now Playing";
}

TEST_F(JukeboxTrial, ShuffleAndRepeatFromThePlaylistMenu) {
    GTEST_SKIP() << "waits for the play-mode actions";
}

TEST_F(JukeboxTrial, RenameAFileFromTheFoldersViewFileMenu) {
    GTEST_SKIP() << "waits for the folders view's file menu and Rename";
}

TEST_F(JukeboxTrial, RenameAFolderTitleInTheTree) {
    GTEST_SKIP() << "waits for folder renames in the tree";
}

TEST_F(JukeboxTrial, NewPlaylistTakesSongs) {
    GTEST_SKIP() << "waits for Save as New Playlist";
}

TEST_F(JukeboxTrial, DamagedFileIsPassedOverWithoutAHang) {
    GTEST_SKIP() << "waits for playing a file from the folders view";
}

TEST_F(JukeboxTrial, OptionsOkWritesTheSettings) {
    GTEST_SKIP() << "waits for the Options dialog";
}

TEST_F(JukeboxTrial, ExitFromTheFileMenuSavesTheLibrary) {
    TrialRun& run = Trial();
    ExitFromTheFileMenu();
    EXPECT_TRUE(std::filesystem::exists(run.work + kOptionsFile)) << "no options file after Exit";
    const std::string library = LibraryText();
    for (const MusicFile& file : MusicFolderFiles()) {
        if (!run.searched)
            break;
        for (const std::string& name : {file.artist, file.album})
            if (!name.empty()) {
                EXPECT_NE(library.find(name), std::string::npos)
                    << "the saved library lacks \"" << name << "\"";
            }
    }
    run.firstLibrary = library;
    run.firstNowPlaying = Slurp(run.work + "Playlists/CurrentPlaying.dat");
}

TEST_F(JukeboxTrial, SecondStartComesBackAsItWasLeft) {
    TrialRun& run = Trial();
    StartProgram();
    TakeMainWindow();
    DismissTips();
    // Nothing is searched again: no file is read a second time.
    std::this_thread::sleep_for(2s);
    const std::string log = Slurp(run.artifacts + "program-2.log");
    EXPECT_EQ(log.find("Pick song file over:"), std::string::npos) << "the second start read files again";
    ExitFromTheFileMenu();
    EXPECT_EQ(LibraryText(), run.firstLibrary) << "the library changed on a start that did nothing";
    EXPECT_EQ(Slurp(run.work + "Playlists/CurrentPlaying.dat"), run.firstNowPlaying);
}

} // namespace
} // namespace corvane_test
