// The program started as the README starts it (the executable of the build
// tree with its Images/, tips and help beside it) on a private X server.

#include "support/TestEnvironment.h"
#include "support/TrialSteps.h"
#include "support/XServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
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

TEST(MainWindowOnX, ShowsTheSkinnedWindowOnceAndEndsOnSigtermWithTheIniWritten) {
    if (std::string(kProgram).empty())
        GTEST_SKIP() << "the corvane-jukebox executable is not built";
    const std::string artifacts = ArtifactFolder("MainWindowOnX");
    XServer server(artifacts + "xvfb.log", 1024, 768);
    ASSERT_TRUE(server.Ready()) << server.Error();
    const std::string root = MakeTempFolder();
    const std::string home = root + "home";
    const std::string work = root + "work/";
    std::filesystem::create_directories(home);
    // One small drive, so that nothing the program does walks the machine.
    WriteFile(root + "mountinfo", "1 0 8:1 / " + home + " rw - ext4 /dev/trial rw\n");
    const std::map<std::string, std::string> environment = {
        {"HOME", home},
        {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_CACHE_HOME", home + "/.cache"},
        {"CORVANE_HOME", work},
        {"CORVANE_AUDIO", "null"},
        {"CORVANE_MOUNTINFO", root + "mountinfo"},
        {"QT_QPA_PLATFORM", "xcb"},
    };
    ChildProcess::Options options;
    options.environment = server.Environment(environment);
    options.logPath = artifacts + "program.log";
    ChildProcess program({kProgram}, options);
    ASSERT_TRUE(program.Started());

    const auto window = server.WaitForWindow(kTitle, 30s);
    ASSERT_TRUE(window) << "no window \"" << kTitle << "\" (see " << options.logPath << ")";
    EXPECT_EQ(server.WindowTitle(*window).value_or(""), kTitle);
    const auto geometry = server.Geometry(*window);
    ASSERT_TRUE(geometry);
    EXPECT_GE(geometry->width, 800);
    EXPECT_GE(geometry->height, 600);
    // The Tip of the Day follows a second later; it goes before the screenshot.
    if (const auto tips = server.WaitForWindow("Tip of the Day", 10s)) {
        ASSERT_TRUE(server.Focus(*tips));
        ASSERT_TRUE(server.Keys({"Escape"}));
        ASSERT_TRUE(Eventually("the tips close", 10s, [&] { return !server.FindWindow("Tip of the Day"); }));
    }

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

} // namespace
} // namespace corvane_test
