// The jukebox as a user meets it: the real program on a private X server,
// driven only through X input, checked only through what a user could see
// (screenshots, window titles) and what the program leaves behind (its debug
// log, its stores, the WAV files of its sound). The steps are one story and
// run in order (the album joins Now Playing before Next, so Next has somewhere
// to go); a failed step skips the rest, naming it. Screenshots of every
// step are kept in the build tree (tests/artifacts/JukeboxTrial).

#include "core/TextEngine.h"
#include "support/ChildProcess.h"
#include "support/MusicFolder.h"
#include "support/TestEnvironment.h"
#include "support/TrialSteps.h"
#include "support/WavFile.h"
#include "support/XServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

namespace corvane_test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kJukebox = CORVANE_JUKEBOX_EXE;
constexpr const char* kMainTitle = "Corvane Jukebox";
constexpr const char* kTipsTitle = "Tip of the Day";
constexpr const char* kOptionsTitle = "Options";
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
    ChildProcess windowManager; // openbox, for the steps that need one
    int starts = 0;
    XWindowId window = 0;
    WindowGeometry size; // of the main window
    int step = 0;
    bool searched = false;  // the first search ran and filled the library
    bool shuffled = false;  // shuffle was switched on from the menu
    QImage shuffleShown;    // the screen right after
    QImage seekAtStart;     // the seek slider before anything played
    std::string failedStep; // the first step that failed; later ones need it
    // What the first run left, for the second to compare against.
    std::string firstNowPlaying;
    std::string firstOptions;
    std::string firstLibrary;
    std::string firstPlaylists; // the playlist index once the new playlist is saved
    QImage firstAlbumInfo;      // the first album's release date as the first run showed it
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

// The browser's album caption bars are this grey (its default caption colour).
constexpr QRgb kAlbumBarGrey = qRgb(127, 127, 127);
// Points in the main window. The menu bar, the toolbar and the tree keep their
// place; the browser grows with the window, its album action buttons keep to
// its right edge, and the play panel keeps to the window's bottom edge, so
// those are given from the right or the bottom (as the window opens on an
// empty screen, without a window manager).
constexpr int kAlbumBarColumn = 600; // crosses every album caption bar
// The letter bar above the browser holds its letters in two rows at the width
// the window opens with, so the browser starts one row of letters lower than
// in a window wide enough for one.
constexpr int kLetterRowHeight = 27;
constexpr int kBrowserTop = 95 + kLetterRowHeight;
constexpr int kBrowserBottomMargin = 130;
constexpr int kAlbumBarHeight = 18;
constexpr int kSongRowCentre = 11; // below the caption bar
constexpr int kFirstSongColumn = 500;
constexpr int kAlbumActionButtonFromRight = 72;
constexpr int kFolderPlayButtonFromRight = 90; // a browser folder's Play button, left of its text
constexpr WindowPoint kPlaylistMenuTitle{160, 8};
constexpr WindowPoint kToolsMenuTitle{211, 8};
// The tree's rows under My Folders, in title order, once the folders view shows.
constexpr WindowPoint kFirstFolderInTree{130, 142};     // Borealis Choir
constexpr WindowPoint kDamagedFolderInTree{130, 160};   // Broken Tapes
constexpr WindowPoint kFolderToRetitleInTree{120, 196}; // Night Ferry
// The first file of the folder the folders view shows first.
constexpr WindowPoint kFirstFileInFolders{kFirstSongColumn, 185 + kLetterRowHeight};
// From the bottom edge.
constexpr WindowPoint kPauseButton{71, 82};
constexpr WindowPoint kNextButton{203, 82};
constexpr WindowPoint kSeekSliderThreeQuarters{300, 40};
// The seek slider's track, thumb and all, from the left and the bottom edge.
constexpr int kSeekSliderLeft = 80;
constexpr int kSeekSliderWidth = 300;
constexpr int kSeekSliderTopFromBottom = 48;
constexpr int kSeekSliderHeight = 16;
constexpr WindowPoint kVolumeThumb{451, 81};
constexpr WindowPoint kVolumeZero{335, 81}; // the thumb's centre at the track's left end
constexpr WindowPoint kRepeatButton{21, 40};
constexpr WindowPoint kShuffleButton{54, 40};

// The artists view's tree: My Artists' children in name order, one row each.
constexpr WindowPoint kFirstArtistInTree{130, 124};  // Aurelia Quartz
constexpr WindowPoint kSecondArtistInTree{130, 142}; // Cobalt Drift
// The folders view's tree row of the singles' folder, the last one.
constexpr WindowPoint kSinglesFolderInTree{130, 250};
// The letter bar's button of letter "A" above the browser; each next letter 29 further right.
constexpr WindowPoint kLetterA{262, 86};
constexpr int kLetterStep = 29;
// The top of the browser, where the artist the view starts with shows its name.
constexpr int kBrowserStripLeft = 250;
constexpr int kBrowserStripTop = 100 + kLetterRowHeight;
constexpr int kBrowserStripHeight = 40;
// Below an album's caption bar, under its cover: "Release Date: ...".
constexpr int kReleaseDateLeft = 270;
constexpr int kReleaseDateBelowBar = 130;
constexpr int kReleaseDateWidth = 180;
constexpr int kReleaseDateHeight = 20;
// The Now Playing list, right of the player, from the bottom edge: its rows'
// band from the right of the entries' numbers, which change with a delete.
constexpr int kNowPlayingLeft = 518;
constexpr int kNowPlayingTopFromBottom = 103;
constexpr int kNowPlayingRowsHeight = 60;
constexpr int kNowPlayingFirstRowFromBottom = 95;
constexpr int kNowPlayingRowHalf = 9; // from a row's centre to its edge
constexpr int kNowPlayingRowHeight = 16;

// A point given from the bottom edge of the main window, in its own pixels.
WindowPoint FromBottom(WindowPoint point) {
    return {point.x, Trial().size.height - point.y};
}

// Whether a row of the tree shows a node (anything but the white ground right of the row's icon).
bool TreeRowHasText(const QImage& screen, int y) {
    for (int x = 90; x < 200; ++x)
        if (qGray(PixelAt(screen, Trial().size, {x, y})) < 160)
            return true;
    return false;
}

// A rectangle of the main window as it shows on a screenshot.
QImage WindowPart(const QImage& screen, int x, int y, int width, int height) {
    const WindowGeometry& window = Trial().size;
    return screen.copy(window.x + x, window.y + y, width, height);
}

// Whether two pictures hold the same pixels, give or take a tolerance.
bool SamePixels(const QImage& a, const QImage& b) {
    if (a.isNull() || a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!ColoursClose(a.pixel(x, y), b.pixel(x, y), 6))
                return false;
    return true;
}

// Whether any pixel within 8 pixels of a window point differs between two screenshots.
bool RegionChanged(const QImage& before, const QImage& after, const WindowGeometry& window,
                   WindowPoint centre) {
    for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 8; ++dx) {
            const WindowPoint at{centre.x + dx, centre.y + dy};
            if (!ColoursClose(PixelAt(before, window, at), PixelAt(after, window, at), 4))
                return true;
        }
    return false;
}

// Waits until a part of the screen stops changing (two looks in a row
// alike): the window has done what the last input asked, however busy the
// machine.
testing::AssertionResult Settles(const std::string& what, const std::function<QImage()>& look) {
    QImage last;
    int alike = 0;
    return Eventually(what + " settles", kReactLimit, [&] {
        const QImage now = look();
        alike = SamePixels(now, last) ? alike + 1 : 0;
        last = now;
        return alike >= 1;
    });
}

QImage SeekSlider() {
    const TrialRun& run = Trial();
    return WindowPart(run.server->Screenshot(), kSeekSliderLeft, run.size.height - kSeekSliderTopFromBottom,
                      kSeekSliderWidth, kSeekSliderHeight);
}

// The rows of the Now Playing list, right of the entries' numbers.
QImage NowPlayingRows() {
    const TrialRun& run = Trial();
    return WindowPart(run.server->Screenshot(), kNowPlayingLeft, run.size.height - kNowPlayingTopFromBottom,
                      run.size.width - kNowPlayingLeft - 20, kNowPlayingRowsHeight);
}

// Whether the first row of Now Playing is gone: the rows below it show one
// row higher (some shift maps the new rows onto the old).
bool FirstRowGone(const QImage& before, const QImage& after) {
    if (SamePixels(after, before))
        return false;
    for (int shift = 12; shift <= 24; ++shift) {
        const int band = kNowPlayingRowsHeight - 2 * shift;
        if (SamePixels(after.copy(0, shift, after.width(), band),
                       before.copy(0, 2 * shift, before.width(), band)))
            return true;
    }
    return false;
}

// The top of the first album caption bar in the browser, from a screenshot.
std::optional<int> FirstAlbumBar() {
    TrialRun& run = Trial();
    const QImage screen = run.server->Screenshot();
    const auto geometry = run.server->Geometry(run.window);
    if (screen.isNull() || !geometry)
        return std::nullopt;
    for (int y = kBrowserTop; y < geometry->height - kBrowserBottomMargin; ++y)
        if (ColoursClose(PixelAt(screen, *geometry, {kAlbumBarColumn, y}), kAlbumBarGrey, 2) &&
            ColoursClose(PixelAt(screen, *geometry, {kAlbumBarColumn, y + kAlbumBarHeight - 1}),
                         kAlbumBarGrey, 2))
            return y;
    return std::nullopt;
}

std::vector<std::string> SoundFilePaths() {
    std::vector<std::string> paths;
    for (int n = 1;; ++n) {
        const std::string path = Trial().sound + "-" + std::to_string(n) + ".wav";
        if (!std::filesystem::exists(path))
            return paths;
        paths.push_back(path);
    }
}

WavFile LatestSound() {
    const auto paths = SoundFilePaths();
    return paths.empty() ? WavFile() : WavFile::Parse(Slurp(paths.back()));
}

// The largest magnitude among the last second of what a sound file holds.
int PeakOfLastSecond(const WavFile& wav) {
    const auto samples = wav.Samples();
    const size_t window =
        static_cast<size_t>(wav.sampleRate) * static_cast<size_t>(std::max(wav.channels, 1));
    int peak = 0;
    for (size_t i = samples.size() > window ? samples.size() - window : 0; i < samples.size(); ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
}

constexpr int kAudible = 1000;

// Waits until a sound file stops growing: the same size over a second of looks.
testing::AssertionResult OutputStops(const std::string& after, const std::string& path) {
    std::uintmax_t last = 0;
    auto since = std::chrono::steady_clock::now();
    return Eventually("the sound output stops after " + after, kReactLimit, [&] {
        std::error_code error;
        const std::uintmax_t now = std::filesystem::file_size(path, error);
        if (now != last) {
            last = now;
            since = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - since >= 1s;
    });
}

constexpr const char* kRenamedFile = "Renamed In The Trial";
constexpr const char* kFolderTitle = "Retitled In The Trial";
constexpr const char* kPlaylistName = "Made In The Trial";
constexpr const char* kPlaylistIndex = "Playlist.ini";

// Every file below a folder, sorted.
std::vector<std::string> FilesUnder(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file())
            files.push_back(it->path().string());
    std::sort(files.begin(), files.end());
    return files;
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
        run.windowManager.Stop();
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

    // Playing needs a library to play from; a step without one is skipped,
    // naming what it waits for.
    static void SkipUnlessSongsCanPlay() {
        if (!Trial().searched)
            GTEST_SKIP() << "needs the library that the first search fills";
    }

    // Clicks in the first album of the artists view: at.x in the window, at.y
    // below the top of the album's caption bar.
    static void ClickInFirstAlbum(WindowPoint at, int count = 1, int button = 1) {
        TrialRun& run = Trial();
        std::optional<int> bar;
        ASSERT_TRUE(Eventually("the artists view shows an album", kReactLimit,
                               [&] { return (bar = FirstAlbumBar()).has_value(); }));
        ASSERT_TRUE(run.server->Click(run.window, {at.x, *bar + at.y}, count, button));
    }

    // The program's windows on the screen now.
    static std::set<XWindowId> ShownWindows() {
        TrialRun& run = Trial();
        const std::vector<XWindowId> shown = run.server->WindowsOfProcess(run.program.Pid());
        return {shown.begin(), shown.end()};
    }

    // Gives the input that opens a menu, then waits for the menu (a window of
    // the program that was not on the screen before): keys sent sooner would
    // reach the window under it.
    static void OpenMenu(const std::string& what, const std::function<bool()>& input) {
        const std::set<XWindowId> before = ShownWindows();
        ASSERT_TRUE(input()) << what;
        ASSERT_TRUE(Eventually(what + " opens", kReactLimit, [&] {
            const std::set<XWindowId> now = ShownWindows();
            return std::any_of(now.begin(), now.end(), [&](XWindowId id) { return !before.contains(id); });
        }));
    }

    // Waits until every menu is closed again: what was chosen in it has run.
    static void WaitForMenusToClose(const std::string& what) {
        TrialRun& run = Trial();
        ASSERT_TRUE(Eventually(what, kReactLimit, [&] {
            const std::set<XWindowId> now = ShownWindows();
            return now.size() == 1 && now.contains(run.window);
        }));
    }

    // The browser, below the letter bar.
    static QImage BrowserPart() {
        TrialRun& run = Trial();
        return WindowPart(run.server->Screenshot(), kBrowserStripLeft, kBrowserTop,
                          run.size.width - kBrowserStripLeft - 40,
                          run.size.height - kBrowserTop - kBrowserBottomMargin);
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
        const auto geometry = run.server->Geometry(run.window);
        ASSERT_TRUE(geometry);
        run.size = *geometry;
    }

    // Closes the Tip of the Day when it is offered (about a second after start).
    static void DismissTips() {
        TrialRun& run = Trial();
        const auto tips = run.server->WaitForWindow(kTipsTitle, kReactLimit);
        ASSERT_TRUE(tips) << "the Tip of the Day was not offered";
        ASSERT_TRUE(run.server->Focus(*tips));
        KeepScreenshot(*run.server, run.artifacts, "tip-of-the-day-" + std::to_string(run.starts));
        ASSERT_TRUE(run.server->Keys({"Escape"}));
        ASSERT_TRUE(Eventually("the Tip of the Day closes on Escape", kReactLimit,
                               [&] { return !run.server->FindWindow(kTipsTitle); }));
        ASSERT_TRUE(run.server->Focus(run.window));
    }

    // Stop, then Play: Now Playing plays from its first entry. The songs are
    // a few seconds long, so on a busy machine the one an earlier step
    // started may have ended, and the list with it.
    static void PlayNowPlayingFromTheStart() {
        TrialRun& run = Trial();
        ASSERT_TRUE(run.server->Focus(run.window));
        const size_t opened = SoundFilePaths().size();
        ASSERT_TRUE(run.server->Keys({"alt+s", "alt+p"}));
        ASSERT_TRUE(Eventually("Stop and Play start Now Playing again", kReactLimit, [&] {
            return SoundFilePaths().size() > opened && LatestSound().Peak() > kAudible;
        }));
    }

    // Switches the browser by its View menu item's mnemonic.
    static void ShowView(const std::string& key) {
        TrialRun& run = Trial();
        ASSERT_TRUE(run.server->Focus(run.window));
        OpenMenu("the View menu", [&] { return run.server->Keys({"alt+v"}); });
        ASSERT_TRUE(run.server->Keys({key}));
        WaitForMenusToClose("the View menu closes on " + key);
    }

    // Right-clicks a window point and picks an item of the menu it opens by its mnemonic.
    static void ChooseFromContextMenu(WindowPoint at, const std::string& key, const std::string& screenshot) {
        TrialRun& run = Trial();
        OpenMenu("the menu of a right click", [&] { return run.server->Click(run.window, at, 1, 3); });
        KeepScreenshot(*run.server, run.artifacts, screenshot);
        ASSERT_TRUE(run.server->Keys({key}));
    }

    // The artists view at its top: the first artist chosen in the tree, once the tree lists all eleven.
    static void ShowFirstArtistAtTheTop() {
        TrialRun& run = Trial();
        ShowView("a");
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Eventually("the tree lists the eleven artists", kReactLimit, [&] {
            return TreeRowHasText(run.server->Screenshot(), kFirstArtistInTree.y + 10 * 18);
        }));
        ASSERT_TRUE(run.server->Click(run.window, kFirstArtistInTree));
        ASSERT_TRUE(Settles("the browser at the first artist", BrowserPart));
    }

    // Folders view, the tree menu of a folder, "&Play All"; opened: how many
    // sound files were opened before.
    static void PlayAllOfFolderInTree(WindowPoint row, const std::string& screenshot, size_t& opened) {
        ShowView("f");
        if (HasFatalFailure())
            return;
        opened = SoundFilePaths().size();
        ChooseFromContextMenu(row, "p", screenshot);
    }

    // The program's questions share the main window's title; the one that is
    // not the main window is the question.
    static std::optional<XWindowId> OpenQuestion() {
        TrialRun& run = Trial();
        for (const XWindowId id : run.server->WindowsOfProcess(run.program.Pid()))
            if (id != run.window && run.server->WindowTitle(id) == std::string(kMainTitle))
                return id;
        return std::nullopt;
    }

    // Answers the question the program asks with text, as typed over its default.
    static void AnswerQuestion(const std::string& what, const std::string& text) {
        TrialRun& run = Trial();
        std::optional<XWindowId> question;
        ASSERT_TRUE(Eventually(what + " is asked", kReactLimit,
                               [&] { return (question = OpenQuestion()).has_value(); }));
        ASSERT_TRUE(run.server->Focus(*question));
        KeepScreenshot(*run.server, run.artifacts, what);
        ASSERT_TRUE(run.server->Keys({"ctrl+a"}));
        ASSERT_TRUE(run.server->Type(text));
        ASSERT_TRUE(run.server->Keys({"Return"}));
        ASSERT_TRUE(Eventually("the question " + what + " closes on Return", kReactLimit,
                               [&] { return !OpenQuestion(); }));
        ASSERT_TRUE(run.server->Focus(run.window));
    }

    // File > Exit to System, as a user ends the program when there is no tray.
    static void ExitFromTheFileMenu() {
        TrialRun& run = Trial();
        ASSERT_TRUE(run.server->Focus(run.window));
        OpenMenu("the File menu", [&] { return run.server->Keys({"alt+f"}); });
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
    // Every poll notes the program's other windows: on a busy machine the
    // poll that first sees the main window may be the only one to see the
    // splash, still closing beside it.
    std::set<XWindowId> seenBefore;
    std::optional<XWindowId> main;
    ASSERT_TRUE(Eventually("the main window appears", kStartLimit, [&] {
        main = run.server->FindWindow(kMainTitle);
        for (const XWindowId id : run.server->WindowsOfProcess(run.program.Pid()))
            if (id != main && run.server->WindowTitle(id) != std::string(kMainTitle))
                seenBefore.insert(id);
        return main.has_value() || !run.program.Running();
    }));
    ASSERT_TRUE(main) << "the program ended before its window showed";
    EXPECT_FALSE(seenBefore.empty()) << "no splash screen was seen before the main window";
    TakeMainWindow();
    ASSERT_TRUE(Settles("the seek slider", SeekSlider));
    run.seekAtStart = SeekSlider();
    const auto geometry = run.server->Geometry(run.window);
    ASSERT_TRUE(geometry);
    EXPECT_GE(geometry->width, 800);
    EXPECT_GE(geometry->height, 600);
}

TEST_F(JukeboxTrial, TipOfTheDayIsOfferedAndCloses) {
    DismissTips();
}

TEST_F(JukeboxTrial, FirstSearchFindsTheMusicFolder) {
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
    run.searched = true;
    // The search follows each artist it adds: back to the top.
    ShowFirstArtistAtTheTop();
    ASSERT_FALSE(HasFatalFailure());
    // The artists view shows the first artist's first album with its songs.
    ASSERT_TRUE(Eventually("the artists view shows an album", kReactLimit,
                           [] { return FirstAlbumBar().has_value(); }));
}

// Nothing has played yet, so Now Playing is empty: Save as New Playlist asks
// for no name but says why nothing is saved, and stores nothing.
TEST_F(JukeboxTrial, SavingAnEmptyNowPlayingTellsWhyInsteadOfAskingAName) {
    TrialRun& run = Trial();
    const std::string folder = run.work + "Playlists/";
    const auto before = FilesUnder(folder);
    ASSERT_TRUE(run.server->Focus(run.window));
    // "&Save as New Playlist" is the Playlist menu's third S, after "&Stop" and "&Shuffled".
    OpenMenu("the Playlist menu", [&] { return run.server->Click(run.window, kPlaylistMenuTitle); });
    ASSERT_TRUE(run.server->Keys({"s", "s", "s", "Return"}));
    std::optional<XWindowId> shown;
    ASSERT_TRUE(Eventually("a window of the program's title opens", kReactLimit,
                           [&] { return (shown = OpenQuestion()).has_value(); }));
    const auto geometry = run.server->Geometry(*shown);
    ASSERT_TRUE(geometry);
    // The warning's yellow sign tells the message from the name prompt, which has none.
    const auto showsTheWarningSign = [&] {
        const QImage dialog =
            run.server->Screenshot().copy(geometry->x, geometry->y, geometry->width, geometry->height);
        for (int y = 0; y < dialog.height(); ++y)
            for (int x = 0; x < dialog.width(); ++x) {
                const QRgb colour = dialog.pixel(x, y);
                if (qRed(colour) > 200 && qGreen(colour) > 150 && qBlue(colour) < 90)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(Eventually("the window is a warning, not the name prompt", kReactLimit, showsTheWarningSign));
    KeepScreenshot(*run.server, run.artifacts, "empty-now-playing-message");
    ASSERT_TRUE(run.server->Focus(*shown));
    ASSERT_TRUE(run.server->Keys({"Return"}));
    ASSERT_TRUE(Eventually("the message closes on Return", kReactLimit, [&] { return !OpenQuestion(); }));
    EXPECT_EQ(FilesUnder(folder), before) << "a playlist was stored from an empty Now Playing";
    ASSERT_TRUE(run.server->Focus(run.window));
}

TEST_F(JukeboxTrial, DoubleClickedSongPlaysIntoTheSoundOutput) {
    SkipUnlessSongsCanPlay();
    if (IsSkipped())
        return;
    ClickInFirstAlbum({kFirstSongColumn, kAlbumBarHeight + kSongRowCentre}, 2);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Eventually("the double-clicked song's sound reaches the output", kReactLimit, [] {
        const WavFile wav = LatestSound();
        return wav.sampleRate > 0 && wav.Frames() > size_t(wav.sampleRate) / 2 && wav.Peak() > kAudible;
    }));
    EXPECT_EQ(SoundFilePaths().size(), 1u) << "one double click opened the output more than once";
}

// Now Playing holds the double-clicked song; the album's songs join it in the rows below.
TEST_F(JukeboxTrial, AlbumMenuAddsTheAlbumToNowPlaying) {
    SkipUnlessSongsCanPlay();
    if (IsSkipped())
        return;
    TrialRun& run = Trial();
    const auto rowsBelowTheFirst = [&] {
        return WindowPart(run.server->Screenshot(), kNowPlayingLeft,
                          run.size.height - kNowPlayingFirstRowFromBottom + kNowPlayingRowHalf,
                          run.size.width - kNowPlayingLeft - 20,
                          kNowPlayingRowsHeight - 2 * kNowPlayingRowHalf);
    };
    const QImage before = rowsBelowTheFirst();
    // The album's action button opens its menu; "&Add to Now Playing" takes the album.
    OpenMenu("the album menu", [&] {
        ClickInFirstAlbum({run.size.width - kAlbumActionButtonFromRight, kAlbumBarHeight / 2});
        return !HasFatalFailure();
    });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(run.server->Keys({"a"}));
    EXPECT_TRUE(Eventually("the album's songs show below the first entry of Now Playing", kReactLimit,
                           [&] { return !SamePixels(rowsBelowTheFirst(), before); }));
}

TEST_F(JukeboxTrial, NextPauseResumeAndSeekSteerThePlay) {
    SkipUnlessSongsCanPlay();
    if (IsSkipped())
        return;
    TrialRun& run = Trial();
    PlayNowPlayingFromTheStart();
    ASSERT_FALSE(HasFatalFailure());
    const size_t opened = SoundFilePaths().size();
    ASSERT_TRUE(run.server->Click(run.window, FromBottom(kNextButton)));
    ASSERT_TRUE(Eventually("Next plays the next song of Now Playing", kReactLimit, [&] {
        const WavFile wav = LatestSound();
        return SoundFilePaths().size() > opened && wav.Peak() > kAudible;
    }));
    const std::string playing = SoundFilePaths().back();
    const auto size = [&] { return std::filesystem::file_size(playing); };

    ASSERT_TRUE(run.server->Click(run.window, FromBottom(kPauseButton)));
    ASSERT_TRUE(OutputStops("Pause", playing));
    const auto paused = size();
    // The seek bar steps a tenth at a time while its track is held, until the
    // thumb reaches the pointer; the song is paused meanwhile so that the
    // thumb's own advance cannot pass the pointer first.
    ASSERT_TRUE(run.server->Hold(run.window, FromBottom(kSeekSliderThreeQuarters), 2500ms));
    EXPECT_LT(size() - paused, 16u * 1024) << "the output went on growing while paused";

    ASSERT_TRUE(run.server->Click(run.window, FromBottom(kPauseButton)));
    ASSERT_TRUE(Eventually("a second Pause resumes the song", kReactLimit,
                           [&] { return size() > paused + 64 * 1024; }));

    // Sought to three quarters, the song ends well before its length.
    ASSERT_TRUE(Eventually("the sought song ends and the next one starts", kReactLimit,
                           [&] { return SoundFilePaths().back() != playing; }));
    const WavFile sought = WavFile::Parse(Slurp(playing));
    const size_t wholeSong = size_t(6.2 * sought.sampleRate);
    EXPECT_LT(sought.Frames(), wholeSong * 3 / 4) << "the seek did not skip the middle of the song";
}

TEST_F(JukeboxTrial, VolumeAtZeroPlaysSilence) {
    SkipUnlessSongsCanPlay();
    if (IsSkipped())
        return;
    TrialRun& run = Trial();
    PlayNowPlayingFromTheStart();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Eventually("a song is playing", kReactLimit,
                           [] { return PeakOfLastSecond(LatestSound()) > kAudible; }));
    ASSERT_TRUE(run.server->Drag(run.window, FromBottom(kVolumeThumb), FromBottom(kVolumeZero)));
    EXPECT_TRUE(Eventually("a whole second played at volume zero is silent", kReactLimit,
                           [] { return PeakOfLastSecond(LatestSound()) < 50; }));
    // The thumb dragged back brings the sound back.
    ASSERT_TRUE(run.server->Drag(run.window, FromBottom(kVolumeZero), FromBottom(kVolumeThumb)));
    EXPECT_TRUE(Eventually("the sound comes back with the volume", kReactLimit,
                           [] { return PeakOfLastSecond(LatestSound()) > kAudible; }));
}

// Once Now Playing has played to its end the seek slider is back at its
// start, as it was before anything played.
TEST_F(JukeboxTrial, SeekSliderIsBackAtTheStartWhenNowPlayingEnds) {
    SkipUnlessSongsCanPlay();
    if (IsSkipped())
        return;
    // Three entries of six seconds, the first started by the step before.
    size_t files = 0;
    std::uintmax_t bytes = 0;
    auto since = std::chrono::steady_clock::now();
    ASSERT_TRUE(Eventually("Now Playing plays to its end", 6 * kReactLimit, [&] {
        const std::vector<std::string> paths = SoundFilePaths();
        std::error_code error;
        const std::uintmax_t size = paths.empty() ? 0 : std::filesystem::file_size(paths.back(), error);
        if (paths.size() != files || size != bytes) {
            files = paths.size();
            bytes = size;
            since = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - since >= 2s;
    }));
    EXPECT_TRUE(Eventually("the seek slider is back at its start", kReactLimit,
                           [] { return SamePixels(SeekSlider(), Trial().seekAtStart); }));
}

// A letter of the bar above the browser offers the artists of that letter;
// choosing one brings its name to the top of the view, as choosing it in the
// tree does.
TEST_F(JukeboxTrial, LetterBarJumpsTheArtistsViewToTheChosenArtist) {
    SkipUnlessSongsCanPlay();
    if (IsSkipped())
        return;
    TrialRun& run = Trial();
    const auto browserTop = [&] {
        return WindowPart(run.server->Screenshot(), kBrowserStripLeft, kBrowserStripTop,
                          run.size.width - kBrowserStripLeft - 40, kBrowserStripHeight);
    };
    ASSERT_TRUE(run.server->Click(run.window, kSecondArtistInTree));
    ASSERT_TRUE(Settles("the browser at the second artist", BrowserPart));
    const QImage cobaltAtTheTop = browserTop();
    ASSERT_TRUE(run.server->Click(run.window, kFirstArtistInTree));
    ASSERT_TRUE(Eventually("the tree moves the view to the first artist", kReactLimit,
                           [&] { return !SamePixels(browserTop(), cobaltAtTheTop); }));
    ASSERT_TRUE(Settles("the browser at the first artist", BrowserPart));

    // The menu of the letter's artists opens below the bar, where the browser showed before.
    const QImage beforeTheClick = run.server->Screenshot();
    const WindowPoint letterC{kLetterA.x + 2 * kLetterStep, kLetterA.y};
    ASSERT_TRUE(run.server->Click(run.window, letterC));
    ASSERT_TRUE(Eventually("the letter C opens the menu of its artists", kReactLimit, [&] {
        return RegionChanged(beforeTheClick, run.server->Screenshot(), run.size,
                             {letterC.x + 30, letterC.y + kLetterRowHeight + 30});
    }));
    KeepScreenshot(*run.server, run.artifacts, "letter-c-menu");
    ASSERT_TRUE(run.server->Keys({"Down", "Return"}));
    EXPECT_TRUE(Eventually("the letter C brings Cobalt Drift to the top of the view", kReactLimit,
                           [&] { return SamePixels(browserTop(), cobaltAtTheTop); }));
    // Back to the top for the steps that follow, the first album's date kept for the restart.
    ShowFirstArtistAtTheTop();
    ASSERT_FALSE(HasFatalFailure());
    const auto bar = FirstAlbumBar();
    ASSERT_TRUE(bar);
    run.firstAlbumInfo = WindowPart(run.server->Screenshot(), kReleaseDateLeft, *bar + kReleaseDateBelowBar,
                                    kReleaseDateWidth, kReleaseDateHeight);
}

// Delete in the Now Playing popup takes the playing entry off the list at
// once: the rows below move up, and Next plays the entry that followed it.
TEST_F(JukeboxTrial, NowPlayingDeleteShowsTheEntriesLeftAndNextPlaysTheFollowingOne) {
    SkipUnlessSongsCanPlay();
    if (IsSkipped())
        return;
    TrialRun& run = Trial();
    // The singles, 3, 4, 5, ... seconds long: Play All starts the first.
    size_t opened = 0;
    PlayAllOfFolderInTree(kSinglesFolderInTree, "singles-folder-menu", opened);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Eventually("Play All plays the first single", kReactLimit,
                           [&] { return SoundFilePaths().size() > opened; }));
    ASSERT_TRUE(run.server->Click(run.window, FromBottom(kPauseButton)));
    ASSERT_TRUE(OutputStops("Pause", SoundFilePaths().back()));
    ASSERT_TRUE(Settles("Now Playing", NowPlayingRows));
    const QImage before = NowPlayingRows();
    ChooseFromContextMenu({kNowPlayingLeft + 60, run.size.height - kNowPlayingFirstRowFromBottom}, "d",
                          "now-playing-menu");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Eventually("the control shows the entries left, one row higher", kReactLimit,
                           [&] { return FirstRowGone(before, NowPlayingRows()); }));
    KeepScreenshot(*run.server, run.artifacts, "now-playing-after-delete");

    // Next plays the single that followed the deleted one: the one 4 seconds long.
    const size_t beforeNext = SoundFilePaths().size();
    ASSERT_TRUE(run.server->Click(run.window, FromBottom(kNextButton)));
    ASSERT_TRUE(Eventually("Next plays a song and the list goes on after it", 3 * kReactLimit,
                           [&] { return SoundFilePaths().size() > beforeNext + 1; }));
    ASSERT_TRUE(run.server->Click(run.window, FromBottom(kPauseButton)));
    const WavFile played = WavFile::Parse(Slurp(SoundFilePaths()[beforeNext]));
    ASSERT_GT(played.sampleRate, 0);
    const double seconds = double(played.Frames()) / played.sampleRate;
    EXPECT_GT(seconds, 3.7) << "Next played the deleted entry again";
    EXPECT_LT(seconds, 4.7) << "Next skipped the entry after the deleted one";
}

// A right click on an entry whose menu is closed with Escape leaves no aim
// behind: Alt+D deletes the entry clicked afterwards.
TEST_F(JukeboxTrial, NowPlayingDeleteTakesTheEntryClickedAfterAClosedMenu) {
    SkipUnlessSongsCanPlay();
    if (IsSkipped())
        return;
    TrialRun& run = Trial();
    ASSERT_TRUE(Settles("Now Playing", NowPlayingRows));
    const QImage before = NowPlayingRows();
    const WindowPoint firstRow{kNowPlayingLeft + 60, run.size.height - kNowPlayingFirstRowFromBottom};
    const WindowPoint thirdRow{firstRow.x, firstRow.y + 2 * kNowPlayingRowHeight};
    OpenMenu("the Now Playing menu", [&] { return run.server->Click(run.window, thirdRow, 1, 3); });
    ASSERT_TRUE(run.server->Keys({"Escape"}));
    WaitForMenusToClose("the Now Playing menu closes on Escape");
    ASSERT_TRUE(run.server->Click(run.window, firstRow));
    ASSERT_TRUE(run.server->Keys({"alt+d"}));
    EXPECT_TRUE(Eventually("Alt+D deletes the first entry, the one clicked last", kReactLimit,
                           [&] { return FirstRowGone(before, NowPlayingRows()); }));
    KeepScreenshot(*run.server, run.artifacts, "now-playing-after-alt-d");
}

TEST_F(JukeboxTrial, ShuffleAndRepeatFromThePlaylistMenu) {

    TrialRun& run = Trial();
    const auto geometry = run.server->Geometry(run.window);
    ASSERT_TRUE(geometry);
    const QImage before = run.server->Screenshot();
    ASSERT_TRUE(run.server->Focus(run.window));
    // Alt+P is the Play shortcut, so the Playlist menu opens by a click on its
    // title. "&Repeated" is its only R; "&Shuffled" shares its S with "&Stop"
    // and "&Save as New Playlist", so the second S reaches it. The two modes
    // are one check group: shuffle replaces repeat.
    OpenMenu("the Playlist menu", [&] { return run.server->Click(run.window, kPlaylistMenuTitle); });
    ASSERT_TRUE(run.server->Keys({"r"}));
    ASSERT_TRUE(Eventually("the repeat button shows pressed", kReactLimit, [&] {
        return RegionChanged(before, run.server->Screenshot(), *geometry, FromBottom(kRepeatButton));
    }));
    WaitForMenusToClose("the Playlist menu closes on R");
    OpenMenu("the Playlist menu", [&] { return run.server->Click(run.window, kPlaylistMenuTitle); });
    ASSERT_TRUE(run.server->Keys({"s", "s"}));
    KeepScreenshot(*run.server, run.artifacts, "shuffle-in-the-playlist-menu");
    ASSERT_TRUE(run.server->Keys({"Return"}));
    ASSERT_TRUE(Eventually("the shuffle button shows pressed and the repeat button up", kReactLimit, [&] {
        const QImage now = run.server->Screenshot();
        return RegionChanged(before, now, *geometry, FromBottom(kShuffleButton)) &&
               !RegionChanged(before, now, *geometry, FromBottom(kRepeatButton));
    }));
    run.shuffled = true;
    run.shuffleShown = run.server->Screenshot();
}

TEST_F(JukeboxTrial, RenameAFileFromTheFoldersViewFileMenu) {
    SkipUnlessSongsCanPlay();
    if (IsSkipped())
        return;
    TrialRun& run = Trial();
    const auto before = FilesUnder(run.music);
    ShowView("f");
    ASSERT_FALSE(HasFatalFailure());
    KeepScreenshot(*run.server, run.artifacts, "folders-view");
    // A click selects the folder's first file; a right click opens its file menu.
    ASSERT_TRUE(run.server->Click(run.window, kFirstFolderInTree));
    ASSERT_TRUE(run.server->Click(run.window, kFirstFileInFolders));
    ChooseFromContextMenu(kFirstFileInFolders, "r", "file-menu");
    AnswerQuestion("the new file name", kRenamedFile);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> gone;
    ASSERT_TRUE(Eventually("one file of the music folder takes the new name", kReactLimit,
                           [&] {
                               const auto now = FilesUnder(run.music);
                               gone.clear();
                               std::set_difference(before.begin(), before.end(), now.begin(), now.end(),
                                                   std::back_inserter(gone));
                               return gone.size() == 1 && now.size() == before.size() &&
                                      std::any_of(now.begin(), now.end(), [](const std::string& path) {
                                          return std::filesystem::path(path).stem() == kRenamedFile;
                                      });
                           }))
        << "files now: " << Describe(FilesUnder(run.music));
}

TEST_F(JukeboxTrial, RenameAFolderTitleInTheTree) {
    SkipUnlessSongsCanPlay();
    if (IsSkipped())
        return;
    ChooseFromContextMenu(kFolderToRetitleInTree, "e", "folder-menu");
    AnswerQuestion("the new folder title", kFolderTitle);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Eventually("the library stores the folder's new title", kReactLimit,
                           [] { return LibraryText().find(kFolderTitle) != std::string::npos; }));
}

TEST_F(JukeboxTrial, NewPlaylistTakesSongs) {
    SkipUnlessSongsCanPlay();
    if (IsSkipped())
        return;
    TrialRun& run = Trial();
    const std::string folder = run.work + "Playlists/";
    const auto before = FilesUnder(folder);
    ShowView("a");
    ASSERT_FALSE(HasFatalFailure());
    // "&Save Album as New Playlist" is the album menu's only S.
    OpenMenu("the album menu", [&] {
        ClickInFirstAlbum({run.size.width - kAlbumActionButtonFromRight, kAlbumBarHeight / 2});
        return !HasFatalFailure();
    });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(run.server->Keys({"s"}));
    AnswerQuestion("the new playlist name", kPlaylistName);
    ASSERT_FALSE(HasFatalFailure());
    // The index names the playlist; its own file holds the album's songs.
    std::vector<std::string> added;
    ASSERT_TRUE(Eventually("the new playlist is stored", kReactLimit,
                           [&] {
                               const auto now = FilesUnder(folder);
                               added.clear();
                               std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                                                   std::back_inserter(added));
                               return Slurp(folder + kPlaylistIndex).find(kPlaylistName) !=
                                          std::string::npos &&
                                      std::any_of(added.begin(), added.end(), [](const std::string& path) {
                                          return path.ends_with(".dat");
                                      });
                           }))
        << "files now: " << Describe(FilesUnder(folder));
    run.firstPlaylists = Slurp(folder + kPlaylistIndex);
    for (const std::string& path : added)
        if (path.ends_with(".dat")) {
            const std::string songs = Slurp(path);
            EXPECT_NE(songs.find("Tide"), std::string::npos)
                << "the playlist lacks the album's songs: " << songs;
        }
}

TEST_F(JukeboxTrial, DamagedFileIsPassedOverWithoutAHang) {
    SkipUnlessSongsCanPlay();
    if (IsSkipped())
        return;
    TrialRun& run = Trial();
    // The damaged file's folder holds nothing else: Play All meets only it.
    size_t opened = 0;
    PlayAllOfFolderInTree(kDamagedFolderInTree, "damaged-folder-menu", opened);
    ASSERT_FALSE(HasFatalFailure());
    std::this_thread::sleep_for(2s);
    ASSERT_TRUE(run.program.Running()) << "the damaged file ended the program";
    // Passed over, it plays no sound, and the window still answers at once.
    const auto paths = SoundFilePaths();
    for (size_t n = opened; n < paths.size(); ++n)
        EXPECT_LT(WavFile::Parse(Slurp(paths[n])).Peak(), kAudible)
            << "the damaged file played: " << paths[n];
    ShowView("a");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(
        Eventually("the artists view shows again", kReactLimit, [] { return FirstAlbumBar().has_value(); }));
}

TEST_F(JukeboxTrial, OptionsOkWritesTheSettings) {
    TrialRun& run = Trial();
    const std::string options = run.work + kOptionsFile;
    std::error_code error;
    std::filesystem::remove(options, error);
    ASSERT_TRUE(run.server->Focus(run.window));
    OpenMenu("the Tools menu", [&] { return run.server->Click(run.window, kToolsMenuTitle); });
    ASSERT_TRUE(run.server->Keys({"o"}));
    const auto dialog = run.server->WaitForWindow(kOptionsTitle, kReactLimit);
    ASSERT_TRUE(dialog) << "Tools > Options opened no dialog titled \"" << kOptionsTitle << "\"";
    ASSERT_TRUE(run.server->Focus(*dialog));
    KeepScreenshot(*run.server, run.artifacts, "options-dialog");
    ASSERT_TRUE(run.server->Keys({"Return"}));
    ASSERT_TRUE(Eventually("OK closes the Options dialog", kReactLimit,
                           [&] { return !run.server->FindWindow(kOptionsTitle); }));
    // OK writes the live settings at once, the play mode among them.
    ASSERT_TRUE(Eventually("OK writes the options file", kReactLimit,
                           [&] { return std::filesystem::exists(options); }));
    if (run.shuffled) {
        EXPECT_NE(Slurp(options).find("Shuffled=1"), std::string::npos) << Slurp(options);
    }
    ASSERT_TRUE(run.server->Focus(run.window));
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
    if (run.shuffled) {
        const std::string options = Slurp(run.work + kOptionsFile);
        EXPECT_NE(options.find("Repeated=0"), std::string::npos) << options;
        EXPECT_NE(options.find("Shuffled=1"), std::string::npos) << options;
    }
    run.firstLibrary = library;
    run.firstOptions = Slurp(run.work + kOptionsFile);
    run.firstNowPlaying = Slurp(run.work + "Playlists/CurrentPlaying.dat");
}

TEST_F(JukeboxTrial, SecondStartComesBackAsItWasLeft) {
    TrialRun& run = Trial();
    StartProgram();
    TakeMainWindow();
    DismissTips();
    if (run.shuffled) {
        const auto geometry = run.server->Geometry(run.window);
        ASSERT_TRUE(geometry);
        EXPECT_TRUE(Eventually("the shuffle button comes back pressed", kReactLimit, [&] {
            const QImage now = run.server->Screenshot();
            return !RegionChanged(run.shuffleShown, now, *geometry, FromBottom(kRepeatButton)) &&
                   !RegionChanged(run.shuffleShown, now, *geometry, FromBottom(kShuffleButton));
        }));
    }
    // The albums keep the dates the first run showed.
    ShowFirstArtistAtTheTop();
    ASSERT_FALSE(HasFatalFailure());
    const auto bar = FirstAlbumBar();
    ASSERT_TRUE(bar) << "the artists view shows no album";
    EXPECT_TRUE(SamePixels(WindowPart(run.server->Screenshot(), kReleaseDateLeft, *bar + kReleaseDateBelowBar,
                                      kReleaseDateWidth, kReleaseDateHeight),
                           run.firstAlbumInfo))
        << "the first album's release date changed with the restart";
    // Nothing is searched again: no file is read a second time.
    std::this_thread::sleep_for(2s);

    const std::string log = Slurp(run.artifacts + "program-2.log");
    EXPECT_EQ(log.find("Pick song file over:"), std::string::npos) << "the second start read files again";
    ExitFromTheFileMenu();
    EXPECT_EQ(LibraryText(), run.firstLibrary) << "the library changed on a start that did nothing";
    EXPECT_EQ(Slurp(run.work + "Playlists/CurrentPlaying.dat"), run.firstNowPlaying);
    if (!run.firstPlaylists.empty()) {
        EXPECT_EQ(Slurp(run.work + "Playlists/" + kPlaylistIndex), run.firstPlaylists);
    }
    if (run.shuffled) {
        const std::string options = Slurp(run.work + kOptionsFile);
        EXPECT_NE(options.find("Repeated=0"), std::string::npos) << options;
        EXPECT_NE(options.find("Shuffled=1"), std::string::npos) << options;
    }
}

// After a restart, without My Playlists opened, a playlist saved from another
// view joins the saved ones: My Playlists then lists both in the tree and in
// the browser.
TEST_F(JukeboxTrial, AfterARestartANewPlaylistJoinsTheSavedOnesInTreeAndBrowser) {
    SkipUnlessSongsCanPlay();
    if (IsSkipped())
        return;
    TrialRun& run = Trial();
    StartProgram();
    TakeMainWindow();
    DismissTips();
    // "&Save as New Playlist" is the Playlist menu's third S, after "&Stop" and "&Shuffled".
    OpenMenu("the Playlist menu", [&] { return run.server->Click(run.window, kPlaylistMenuTitle); });
    ASSERT_TRUE(run.server->Keys({"s", "s", "s"}));
    KeepScreenshot(*run.server, run.artifacts, "save-as-new-playlist-in-the-menu");
    ASSERT_TRUE(run.server->Keys({"Return"}));
    AnswerQuestion("the second playlist's name", "Playlist 0");
    ASSERT_FALSE(HasFatalFailure());
    ShowView("p");
    ASSERT_FALSE(HasFatalFailure());
    // Below My Artists the tree lists My Folders, My Habits, My Playlists and
    // its two playlists; the browser shows both, each with its blue Play button.
    const auto isButtonBlue = [](QRgb colour) { return qBlue(colour) > 180 && qRed(colour) < 100; };
    int rowsWithText = 0;
    int playButtons = 0;
    EXPECT_TRUE(Eventually("the tree and the browser show both playlists", kReactLimit,
                           [&] {
                               const QImage screen = run.server->Screenshot();
                               rowsWithText = 0;
                               for (int row = 0; row < 12; ++row)
                                   rowsWithText +=
                                       TreeRowHasText(screen, kFirstArtistInTree.y + row * 18) ? 1 : 0;
                               playButtons = 0;
                               const int x = run.size.width - kFolderPlayButtonFromRight;
                               for (int y = kBrowserTop; y < run.size.height - kBrowserBottomMargin; ++y)
                                   if (isButtonBlue(PixelAt(screen, run.size, {x, y})) &&
                                       !isButtonBlue(PixelAt(screen, run.size, {x, y - 1})))
                                       ++playButtons;
                               return rowsWithText == 5 && playButtons == 2;
                           }))
        << "tree rows with text: " << rowsWithText << ", Play buttons: " << playButtons;
    KeepScreenshot(*run.server, run.artifacts, "my-playlists");
    ExitFromTheFileMenu();
}

// Under a real window manager the window opens maximised; restored by a
// double click on its title bar, it is a normal window whose title bar and
// bottom edge lie on the screen, so it can be moved.
TEST_F(JukeboxTrial, UnderAWindowManagerTheRestoredWindowKeepsItsTitleBarOnScreen) {
    TrialRun& run = Trial();
    run.windowManager = run.server->StartWindowManager(run.artifacts + "openbox.log");
    if (!run.windowManager.Started())
        GTEST_SKIP() << "openbox is missing (bash scripts/install-deps installs it)";
    ASSERT_TRUE(Eventually("openbox manages the screen", kReactLimit, [&] {
        return run.server->Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).output.find("window id") !=
               std::string::npos;
    }));
    StartProgram();
    TakeMainWindow();
    DismissTips();
    const QImage screen = run.server->Screenshot();
    ASSERT_FALSE(screen.isNull());
    std::optional<FrameExtents> frame;
    ASSERT_TRUE(Eventually("the window is framed and maximised", kReactLimit, [&] {
        frame = run.server->Frame(run.window);
        const auto geometry = run.server->Geometry(run.window);
        return frame && geometry && geometry->width + frame->left + frame->right >= screen.width() - 2;
    }));
    KeepScreenshot(*run.server, run.artifacts, "maximised-under-openbox");

    // A double click on the title bar restores the window.
    ASSERT_TRUE(run.server->ClickOnScreen(screen.width() / 2, frame->top / 2, 2));
    std::optional<WindowGeometry> restored;
    ASSERT_TRUE(Eventually("a double click on the title bar restores the window", kReactLimit, [&] {
        restored = run.server->Geometry(run.window);
        return restored && restored->width < screen.width() * 9 / 10;
    }));
    std::optional<WindowGeometry> last;
    int alike = 0;
    ASSERT_TRUE(Eventually("the restored window keeps its place", kReactLimit, [&] {
        restored = run.server->Geometry(run.window);
        const bool same = restored && last && restored->x == last->x && restored->y == last->y &&
                          restored->width == last->width && restored->height == last->height;
        alike = same ? alike + 1 : 0;
        last = restored;
        return alike >= 2;
    }));
    frame = run.server->Frame(run.window);
    ASSERT_TRUE(restored && frame);
    KeepScreenshot(*run.server, run.artifacts, "restored-under-openbox");
    EXPECT_GE(restored->y - frame->top, 0) << "the title bar lies above the screen";
    EXPECT_GE(restored->x - frame->left, 0);
    EXPECT_LE(restored->x + restored->width + frame->right, screen.width());
    EXPECT_LE(restored->y + restored->height + frame->bottom, screen.height())
        << "the bottom lies below the screen";
    EXPECT_GE(restored->width, 800);
    EXPECT_GE(restored->height, 600);
    run.size = *restored;
}

// The close box of the title bar puts the window away without ending the
// program: hidden to the tray, or minimised where there is no tray (as on this
// server). Brought back, the window shows again at the size it had.
TEST_F(JukeboxTrial, UnderAWindowManagerTheCloseBoxPutsTheWindowAwayAndTheProgramRunsOn) {
    TrialRun& run = Trial();
    if (!run.windowManager.Running())
        GTEST_SKIP() << "needs openbox from the step before";
    const auto frame = run.server->Frame(run.window);
    ASSERT_TRUE(frame);
    const WindowGeometry& window = run.size;
    // openbox puts the close box at the title bar's right end, a square as high as the bar.
    const int closeBoxX = window.x + window.width + frame->right - frame->top / 2 - 2;
    const int titleMiddle = window.y - frame->top / 2;
    ASSERT_TRUE(run.server->ClickOnScreen(closeBoxX, titleMiddle));
    ASSERT_TRUE(Eventually("the close box puts the window away", kReactLimit,
                           [&] { return !run.server->FindWindow(kMainTitle); }));
    std::this_thread::sleep_for(1s);
    KeepScreenshot(*run.server, run.artifacts, "closed-under-openbox");
    EXPECT_TRUE(run.program.Running()) << "the close box ended the program";
    EXPECT_FALSE(run.server->FindWindow(kMainTitle)) << "the window came back by itself";

    ASSERT_TRUE(run.server->Activate(run.window));
    ASSERT_TRUE(Eventually("the window comes back", kReactLimit,
                           [&] { return run.server->FindWindow(kMainTitle).has_value(); }));
    std::optional<WindowGeometry> back;
    EXPECT_TRUE(Eventually("the window comes back at the size it had", kReactLimit, [&] {
        back = run.server->Geometry(run.window);
        return back && back->width == window.width && back->height == window.height;
    }));
    KeepScreenshot(*run.server, run.artifacts, "back-under-openbox");
    ExitFromTheFileMenu();
    run.windowManager.Stop();
}

} // namespace
} // namespace corvane_test
