// The program started as the README starts it (the executable of the build
// tree with its Images/, tips and help beside it) on a private X server.

#include "support/TestEnvironment.h"
#include "support/TrialSteps.h"
#include "support/XServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace corvane_test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kProgram = CORVANE_JUKEBOX_EXE;
constexpr const char* kTitle = "Corvane Jukebox";

// The default skin's grounds, as the skin painter draws them.
const QRgb kToolbarGround = qRgb(0xF6, 0xF7, 0xF9);
const QRgb kPlayPanelGround = qRgb(0x26, 0x2C, 0x35);
const QRgb kWindowGround = qRgb(239, 239, 239);

// A fresh work path and home for the program on its own X server.
struct ProgramOnX {
    explicit ProgramOnX(const std::string& artifactFolder)
        : artifacts(artifactFolder), server(artifacts + "xvfb.log", 1024, 768) {
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(work);
        // One small drive, so that nothing the program does walks the machine.
        WriteFile(root + "mountinfo", "1 0 8:1 / " + home + " rw - ext4 /dev/trial rw\n");
        environment = {
            {"HOME", home},
            {"XDG_DATA_HOME", home + "/.local/share"},
            {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_CACHE_HOME", home + "/.cache"},
            {"CORVANE_HOME", work},
            {"CORVANE_AUDIO", "null"},
            {"CORVANE_MOUNTINFO", root + "mountinfo"},
            {"QT_QPA_PLATFORM", "xcb"},
        };
        options.environment = server.Environment(environment);
        options.logPath = artifacts + "program.log";
    }

    ChildProcess Start() const { return ChildProcess({kProgram}, options); }

    std::string artifacts;
    XServer server;
    std::string root = MakeTempFolder();
    std::string home = root + "home";
    std::string work = root + "work/";
    std::map<std::string, std::string> environment;
    ChildProcess::Options options;
};

// The Tip of the Day follows the window by a second; it goes before a screenshot.
void DismissTips(const XServer& server) {
    if (const auto tips = server.WaitForWindow("Tip of the Day", 10s)) {
        ASSERT_TRUE(server.Focus(*tips));
        ASSERT_TRUE(server.Keys({"Escape"}));
        ASSERT_TRUE(Eventually("the tips close", 10s, [&] { return !server.FindWindow("Tip of the Day"); }));
    }
}

TEST(MainWindowOnX, ShowsTheSkinnedWindowOnceAndEndsOnSigtermWithTheIniWritten) {
    if (std::string(kProgram).empty())
        GTEST_SKIP() << "the corvane-jukebox executable is not built";
    ProgramOnX run(ArtifactFolder("MainWindowOnX"));
    XServer& server = run.server;
    ASSERT_TRUE(server.Ready()) << server.Error();
    const std::string& artifacts = run.artifacts;
    const std::string& work = run.work;
    const auto& environment = run.environment;
    const ChildProcess::Options& options = run.options;
    ChildProcess program = run.Start();
    ASSERT_TRUE(program.Started());

    const auto window = server.WaitForWindow(kTitle, 30s);
    ASSERT_TRUE(window) << "no window \"" << kTitle << "\" (see " << options.logPath << ")";
    EXPECT_EQ(server.WindowTitle(*window).value_or(""), kTitle);
    const auto geometry = server.Geometry(*window);
    ASSERT_TRUE(geometry);
    EXPECT_GE(geometry->width, 800);
    EXPECT_GE(geometry->height, 600);
    ASSERT_NO_FATAL_FAILURE(DismissTips(server));

    QImage screen;
    ASSERT_TRUE(Eventually("the window is painted", 10s,
                           [&] {
                               screen = server.Screenshot();
                               return !screen.isNull() &&
                                      ColoursClose(PixelAt(screen, *geometry, {geometry->width - 10, 60}),
                                                   kToolbarGround);
                           }))
        << "toolbar ground: " << std::hex << PixelAt(screen, *geometry, {geometry->width - 10, 60});
    KeepScreenshot(server, artifacts, "main-window");
    EXPECT_TRUE(ColoursClose(PixelAt(screen, *geometry, {460, geometry->height - 30}), kPlayPanelGround))
        << "play panel ground: " << std::hex << PixelAt(screen, *geometry, {460, geometry->height - 30});
    EXPECT_TRUE(ColoursClose(PixelAt(screen, *geometry, {10, geometry->height / 2}), kWindowGround))
        << "node selector ground: " << std::hex << PixelAt(screen, *geometry, {10, geometry->height / 2});

    // A second start needs no display: it finds the first and ends at once.
    ChildProcess::Options second = options;
    second.environment = server.Environment([&] {
        auto changed = environment;
        changed["DISPLAY"] = "";
        return changed;
    }());
    second.logPath = artifacts + "second-start.log";
    ChildProcess again({kProgram}, second);
    const auto secondExit = again.WaitExit(10s);
    ASSERT_TRUE(secondExit) << "the second start still runs";
    EXPECT_EQ(*secondExit, 0);
    EXPECT_TRUE(program.Running());

    program.Signal(SIGTERM);
    const auto exit = program.WaitExit(20s);
    ASSERT_TRUE(exit) << "the program still runs 20 s after SIGTERM";
    EXPECT_EQ(*exit, 0) << "see " << options.logPath;
    EXPECT_NE(ReadFile(work + "CorvaneJukebox.ini").find("[Playback]"), std::string::npos);
    EXPECT_FALSE(server.FindWindow(kTitle));
}

// The start-up runs behind the splash, in the event loop, before the main
// window exists: a stop signal then ends the program as the menu does once
// the start-up is through, never at once.
TEST(MainWindowOnX, AStopSignalDuringTheStartUpEndsTheProgramAsTheMenuDoes) {
    if (std::string(kProgram).empty())
        GTEST_SKIP() << "the corvane-jukebox executable is not built";
    ProgramOnX run(ArtifactFolder("StopDuringStartUp"));
    ASSERT_TRUE(run.server.Ready()) << run.server.Error();
    // On a busy machine one look at the screen may take longer than the
    // splash shows: a start whose window came first is ended, and the
    // program started again.
    constexpr int kStarts = 5;
    ChildProcess program;
    bool duringStartUp = false;
    for (int start = 0; start < kStarts; ++start) {
        program = run.Start();
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(Eventually("the splash shows", 30s, [&] {
            return !run.server.WindowsOfProcess(program.Pid()).empty() || !program.Running();
        }));
        duringStartUp = !run.server.FindWindow(kTitle);
        if (duringStartUp)
            break;
        program.Signal(SIGTERM);
        ASSERT_TRUE(program.WaitExit(60s)) << "the program still runs 60 s after SIGTERM";
        std::filesystem::remove(run.work + "CorvaneJukebox.ini");
    }
    ASSERT_TRUE(duringStartUp) << "each of " << kStarts << " start-ups was over before the signal";
    program.Signal(SIGTERM);

    const auto exit = program.WaitExit(60s);
    ASSERT_TRUE(exit) << "the program still runs 60 s after SIGTERM";
    EXPECT_EQ(*exit, 0) << "see " << run.options.logPath;
    EXPECT_NE(ReadFile(run.work + "CorvaneJukebox.ini").find("[Playback]"), std::string::npos);
}

// What the start-up set aside is shown in a message beside the window; a
// save that fails at exit is written out, and the exit status says it.
TEST(MainWindowOnX, SetAsideFilesAreShownAndAFailedSaveAtExitIsWrittenOutWithItsStatus) {
    if (std::string(kProgram).empty())
        GTEST_SKIP() << "the corvane-jukebox executable is not built";
    ProgramOnX run(ArtifactFolder("NoticesOnX"));
    XServer& server = run.server;
    ASSERT_TRUE(server.Ready()) << server.Error();
    WriteFile(run.work + "RecentlyPlayed.dat", "not a store");
    // A folder in the options file's place refuses the settings' save at exit.
    std::filesystem::create_directories(run.work + "CorvaneJukebox.ini");
    ChildProcess program = run.Start();
    ASSERT_TRUE(program.Started());

    const auto window = server.WaitForWindow(kTitle, 30s);
    ASSERT_TRUE(window) << "no window \"" << kTitle << "\" (see " << run.options.logPath << ")";
    std::optional<XWindowId> message;
    ASSERT_TRUE(Eventually("the message shows", 15s, [&] {
        for (const XWindowId id : server.WindowsOfProcess(program.Pid())) {
            const auto geometry = server.Geometry(id);
            if (server.WindowTitle(id).value_or("") == kTitle && geometry && geometry->width < 800)
                message = id;
        }
        return message.has_value();
    }));
    ASSERT_NO_FATAL_FAILURE(DismissTips(server));
    const auto geometry = server.Geometry(*message);
    ASSERT_TRUE(geometry);
    EXPECT_GE(geometry->width, 300) << "the message is wide enough to read the paths";
    KeepScreenshot(server, run.artifacts, "set-aside-message");
    EXPECT_EQ(ReadFile(run.work + "RecentlyPlayed.dat.damaged"), "not a store");

    program.Signal(SIGTERM);
    const auto exit = program.WaitExit(20s);
    ASSERT_TRUE(exit) << "the program still runs 20 s after SIGTERM (a dialog waiting?)";
    EXPECT_NE(*exit, 0);
    EXPECT_NE(*exit, 128 + SIGTERM);
    EXPECT_NE(ReadFile(run.options.logPath).find("at exit the settings could not be saved"),
              std::string::npos)
        << "standard error, see " << run.options.logPath;
    const std::string problems = ReadFile(run.work + "CorvaneJukebox-problems.log");
    EXPECT_NE(problems.find("RecentlyPlayed.dat.damaged"), std::string::npos) << problems;
    EXPECT_NE(problems.find("at exit the settings could not be saved"), std::string::npos) << problems;
}

} // namespace
} // namespace corvane_test
