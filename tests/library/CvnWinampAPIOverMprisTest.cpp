// The outside-player bridge over its MPRIS transport, against the fake player
// on a private session bus of each test's own (dbus-run-session).

#include "library/handoffs/CvnWinampAPI.h"

#include "library/handoffs/CvnPlayWithManager.h"

#include "platform/MprisTransport.h"
#include "platform/Registry.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The bridge gives times as fractions of a day: 245000 ms is about 0.0028357.
constexpr double MillisecondsPerDay = 86400000.0;

// QtDBus needs an application object; one serves the whole binary.
void EnsureApplication() {
    // QCoreApplication keeps referring to argc and argv for as long as it lives, so they are
    // static.
    static int argc = 1;
    static char name[] = "library_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr)
        new QCoreApplication(argc, argv); // lives until the binary ends
}

class WinampAPIOverMpris : public testing::Test {
protected:
    // The order matters: the bus comes first, then the connection to it, then the environment and
    // registry that a launched player and the bridge rely on, and the bridge last. A failed
    // assertion ends the set-up there, and TearDown still runs.
    void SetUp() override {
        EnsureApplication();
        // dbus-run-session starts a private bus and the fake player on it, which writes the bus
        // address as its first line and holds the bus until its input is closed.
        FBusProcess.start(
            QStringLiteral("dbus-run-session"),
            {QStringLiteral("--"), QStringLiteral(CORVANE_FAKE_PLAYER), QStringLiteral("--hold-bus")});
        ASSERT_TRUE(FBusProcess.waitForStarted(5000)) << "dbus-run-session (package dbus) is needed";
        // Output can arrive in pieces, so wait for a whole line before reading.
        while (!FBusProcess.canReadLine())
            ASSERT_TRUE(FBusProcess.waitForReadyRead(5000)) << "no bus address";
        FAddress = QString::fromUtf8(FBusProcess.readLine()).trimmed();
        ASSERT_FALSE(FAddress.isEmpty());
        // QtDBus keeps connections by name for the whole process, so each test needs a new name.
        static int count = 0;
        FConnectionName = QStringLiteral("corvane-test-%1").arg(++count);
        FBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(FAddress, FConnectionName));
        ASSERT_TRUE(FBus->isConnected());

        // Players started by the bridge inherit the private bus and write the log.
        FLog = corvane_test::MakeTempFolder() + "player.log";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", FAddress.toUtf8().constData(), 1);
        ::setenv("FAKE_MPRIS_LOG", FLog.c_str(), 1);
        ::unsetenv("FAKE_MPRIS_NO_TRACKLIST");
        // The key's default value names the player program, here the fake one.
        auto key = platform::RegistryKey::Open(platform::RegistryHive::CurrentUser, "Software\\Winamp", true);
        ASSERT_TRUE(key && key->WriteString("", CORVANE_FAKE_PLAYER));

        // The process id and the test's number keep the name passed last apart from that of other
        // tests and of other runs at the same time.
        FBridge = std::make_unique<TCvnWinampAPI>(
            std::make_unique<platform::MprisTransport>(*FBus, &TCvnWinampAPI::PlayerProgram, 2000ms),
            "CvnMprisTest." + std::to_string(::getpid()) + "." + std::to_string(count));
    }

    void TearDown() override {
        // The bridge works on the connection in FBus and so has to go first. FBus is still null if
        // the set-up stopped early.
        FBridge.reset();
        if (FBus) {
            QDBusMessage quit = QDBusMessage::createMethodCall(
                platform::MprisTransport::ServiceOf(CORVANE_FAKE_PLAYER),
                QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.mpris.MediaPlayer2"),
                QStringLiteral("Quit"));
            FBus->call(quit, QDBus::Block, 1000);
            FBus.reset();
            // Dropping FBus alone would leave the connection registered under its name.
            QDBusConnection::disconnectFromBus(FConnectionName);
        }
        // The bus ends with the holder, and with it any player still on it.
        FBusProcess.closeWriteChannel();
        if (!FBusProcess.waitForFinished(5000))
            FBusProcess.kill();
        FBusProcess.waitForFinished(1000);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::unsetenv("FAKE_MPRIS_LOG");
        ::unsetenv("FAKE_MPRIS_NO_TRACKLIST");
    }

    // Only text that ends with a newline counts, so a line the player is still writing is not
    // returned half done.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::string text = corvane_test::ReadFile(FLog);
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    // Launch as the play-with worker runs it: pausing in real time between looks.
    bool Launched() {
        return FBridge->Launch([](std::chrono::milliseconds time) {
            std::this_thread::sleep_for(time);
            return true;
        }) == TWLaunch::wlRunning;
    }

    // Waits (bounded) for a line written by a player that runs on its own.
    bool LogGets(const std::string& line) const {
        // At most 100 looks 50 ms apart, about five seconds.
        for (int i = 0; i < 100; ++i) {
            const auto lines = LogLines();
            if (std::find(lines.begin(), lines.end(), line) != lines.end())
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    std::string FileUrl(const std::string& path) const {
        return platform::MprisTransport::FileUrl(path).toStdString();
    }

    QProcess FBusProcess;
    QString FAddress;
    QString FConnectionName;
    std::unique_ptr<QDBusConnection> FBus;
    std::string FLog;
    std::unique_ptr<TCvnWinampAPI> FBridge;
};

TEST_F(WinampAPIOverMpris, LaunchedPlayerGetsTheFilesInPlaceOfItsListAndPlaysTheFirst) {
    EXPECT_FALSE(FBridge->WinampPresent());
    ASSERT_TRUE(Launched());
    // Put in beforehand so that ClearPlaylist has something to remove, seen in the log as
    // RemoveTrack 0.
    ASSERT_TRUE(FBridge->EnqueueFile("/music/old.mp3"));
    ASSERT_EQ(FBridge->ListLength(), 1);

    FBridge->Stop();
    FBridge->ClearPlaylist();
    ASSERT_TRUE(FBridge->EnqueueFile("/music/first.mp3"));
    ASSERT_TRUE(FBridge->EnqueueFile("/music/Música \xff 100%.mp3"));
    FBridge->SetPlaylistPos(0);
    FBridge->Play();

    EXPECT_EQ(FBridge->WinampMajorVersion(), 2);
    EXPECT_EQ(FBridge->WinampMinorVersion(), 9);
    EXPECT_EQ(FBridge->ListLength(), 2);
    EXPECT_EQ(FBridge->PlaylistPos(), 0);
    EXPECT_EQ(FBridge->WinampStatus(), TWStatus::wsPlaying);
    EXPECT_DOUBLE_EQ(FBridge->SongLength(), 245000 / MillisecondsPerDay);
    const auto lines = LogLines();
    // The bare argv line shows a start without files; the actions follow in the order they were
    // made, and the queries leave no line. In the last name ú is escaped as its two UTF-8 bytes,
    // the lone byte \xff, which is no valid UTF-8, as %FF, and the percent sign itself as %25.
    const std::vector<std::string> expected = {
        "argv ",
        "AddTrack file:///music/old.mp3",
        "Stop",
        "RemoveTrack 0",
        "AddTrack file:///music/first.mp3",
        "AddTrack file:///music/M%C3%BAsica%20%FF%20100%25.mp3",
        "GoTo 0",
        "Play",
    };
    EXPECT_EQ(lines, expected);
    // The first 9 characters are the word AddTrack and a blank.
    EXPECT_EQ(FileUrl("/music/Música \xff 100%.mp3"), expected[5].substr(9))
        << "every byte of the name is kept";
}

TEST_F(WinampAPIOverMpris, PositionIsReadAndSetOnTheCurrentTrack) {
    ASSERT_TRUE(Launched());
    ASSERT_TRUE(FBridge->EnqueueFile("/music/a.mp3"));
    FBridge->SetPlaylistPos(0);
    // MPRIS counts positions in microseconds: 90500 ms goes in as a fraction of a day and reaches
    // the player as 90500000, together with the id of the current track.
    FBridge->SetSongPosition(90500 / MillisecondsPerDay);
    EXPECT_DOUBLE_EQ(FBridge->SongPosition(), 90500 / MillisecondsPerDay);
    EXPECT_EQ(LogLines().back(), "SetPosition /org/corvane/fake/track1 90500000");
    EXPECT_EQ(FBridge->SampleRate(), 0) << "MPRIS does not tell";
}

TEST_F(WinampAPIOverMpris, PlayerWithoutATrackListGetsTheFilesAsArgumentsOfANewStart) {
    ::setenv("FAKE_MPRIS_NO_TRACKLIST", "1", 1);
    // The player inherits the variable only because it is set before this launch.
    ASSERT_TRUE(Launched());
    FBridge->Stop();
    FBridge->ClearPlaylist();
    ASSERT_TRUE(FBridge->EnqueueFile("/music/first.mp3"));
    ASSERT_TRUE(FBridge->EnqueueFile("/music/second one.mp3"));
    FBridge->SetPlaylistPos(0);
    FBridge->Play();
    // The files cannot be added over the bus, so both go as arguments to a new start, in list
    // order. That process writes the log in its own time, hence the wait.
    EXPECT_TRUE(LogGets("argv /music/first.mp3 /music/second one.mp3"));
}

TEST_F(WinampAPIOverMpris, PlayerThatQuitMakesActionsRaiseAndQueriesNeutral) {
    ASSERT_TRUE(Launched());
    // Sent past the bridge, as if the user had closed the player.
    FBus->call(QDBusMessage::createMethodCall(platform::MprisTransport::ServiceOf(CORVANE_FAKE_PLAYER),
                                              QStringLiteral("/org/mpris/MediaPlayer2"),
                                              QStringLiteral("org.mpris.MediaPlayer2"),
                                              QStringLiteral("Quit")),
               QDBus::Block, 1000);
    // The player may take a moment to leave the bus; this waits about two seconds at most.
    for (int i = 0; i < 100 && FBridge->WinampPresent(); ++i)
        std::this_thread::sleep_for(20ms);

    EXPECT_THROW(FBridge->Stop(), EWinampError);
    EXPECT_EQ(FBridge->WinampStatus(), TWStatus::wsNotAvailable);
    EXPECT_EQ(FBridge->PlaylistPos(), -1);
}

// A player that hangs (stopped) holds each call to it for the transport's
// whole time limit: the window thread's calls of a play-with action return at
// once all the same, and what came of it is told later through the window's
// queue, which keeps running meanwhile.
TEST_F(WinampAPIOverMpris, PlayWithAHungPlayerNeverHoldsTheWindowAndItsErrorStillArrives) {
    QProcess player;
    // Started here and not by the bridge, so its process id is known for the signals below.
    player.start(QStringLiteral(CORVANE_FAKE_PLAYER), {});
    ASSERT_TRUE(player.waitForStarted(5000));
    for (int i = 0; i < 250 && !FBridge->WinampPresent(); ++i)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(FBridge->WinampPresent());
    // SIGSTOP cannot be caught: the process freezes but its bus connection stays open, so calls to
    // it wait for an answer instead of failing at once.
    ASSERT_EQ(::kill(static_cast<pid_t>(player.processId()), SIGSTOP), 0);

    // As the program makes it: the bridge and its bus connection are made on
    // the worker. No file is handed over, so the shared block is never written.
    auto manager = std::make_unique<TCvnPlayWithManager>();
    // Measures how long a call holds the calling thread, which here is the window's.
    const auto held = [](const std::function<void()>& call) {
        const auto start = std::chrono::steady_clock::now();
        call();
        return std::chrono::steady_clock::now() - start;
    };
    std::optional<TWLaunch> launched;
    EXPECT_LT(held([&] { manager->Open([&launched](TWLaunch answer) { launched = answer; }); }), 100ms);
    // The answer comes through the window's queue, so it is seen only once RunUntil works that
    // queue. launched is captured by reference and must outlive the closure.
    ASSERT_TRUE(
        corvane_test::TestUi().RunUntil([&] { return launched.has_value(); }, corvane_test::kHangGuard));
    ASSERT_EQ(launched, TWLaunch::wlRunning) << "a stopped player still holds its bus name";

    std::optional<std::string> told;
    EXPECT_LT(held([&] {
                  manager->Clear();
                  manager->Play([&told](const std::string& error) { told = error; });
              }),
              100ms);
    // The window's queue keeps running: a closure posted meanwhile is run
    // long before the player's time limit is over.
    const auto posted = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::duration> ranAfter;
    platform::Ui().Post([&] { ranAfter = std::chrono::steady_clock::now() - posted; });
    // Runs the queue until the error is told. The closure posted above has to run on the way,
    // which shows that this thread does not wait for the player.
    ASSERT_TRUE(corvane_test::TestUi().RunUntil([&] { return told.has_value(); }, corvane_test::kHangGuard));
    ASSERT_TRUE(ranAfter.has_value());
    EXPECT_LT(*ranAfter, 100ms);
    EXPECT_GE(std::chrono::steady_clock::now() - posted, 1500ms) << "the player answered: it was not hung";
    EXPECT_EQ(told, "Could not find winamp window");

    // The manager goes before the player. A stopped process still ends on SIGKILL, while SIGTERM
    // would stay pending until it is continued.
    manager.reset();
    ::kill(static_cast<pid_t>(player.processId()), SIGKILL);
    player.waitForFinished(5000);
}

} // namespace
