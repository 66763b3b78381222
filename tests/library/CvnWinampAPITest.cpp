/*
 * Drives TCvnWinampAPI through a fake transport, so that no real player is needed. The fixture
 * hands the transport to the bridge and keeps a pointer to it. Through that pointer a test sets
 * the player's state and its answers, calls the bridge, then checks the result and the messages
 * that the fake recorded. The launch tests also name a player program in the registry and replace
 * the waiting between looks with a pause function that only counts.
 */
#include "library/handoffs/CvnWinampAPI.h"

#include "FakeWinampTransport.h"
#include "platform/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

using corvane_test::FakeWinampTransport;
using namespace std::chrono_literals;

// 24 * 60 * 60 * 1000. The bridge gives times as fractions of a day, so 90500 ms is expected as
// 90500 / 86400000, about 0.00105.
constexpr double MillisecondsPerDay = 86400000.0;

// Exchange blocks are named machine-wide: each bridge of this process gets a
// name of its own, so test binaries running side by side never share one.
std::string BlockName() {
    static int count = 0;
    return "CvnWinampAPITest." + std::to_string(::getpid()) + "." + std::to_string(++count);
}

class WinampAPI : public testing::Test {
protected:
    // The raw pointer is taken before the move, because the unique_ptr is empty afterwards. From
    // then on the bridge's side owns the transport, and FPlayer may only be used while FBridge
    // lives.
    WinampAPI() {
        auto transport = std::make_unique<FakeWinampTransport>();
        FPlayer = transport.get();
        FBridge = std::make_unique<TCvnWinampAPI>(std::move(transport), BlockName());
    }

    // Answers are keyed by the pair of message parameters, so a second call with the same pair
    // replaces the first answer. The pair 0, 0 is the version query.
    void Answer(int64_t wParam, int64_t lParam, int64_t answer) {
        FPlayer->Answers[{wParam, lParam}] = answer;
    }

    // ASSERT_TRUE needs a function that returns void. A failure here leaves only this helper; the
    // calling test is marked as failed but runs on.
    static void NamePlayer(const std::string& program) {
        auto key = platform::RegistryKey::Open(platform::RegistryHive::CurrentUser, "Software\\Winamp", true);
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->WriteString("", program));
    }

    static std::string MakeProgram() {
        // The file must be executable: PlayerProgram gives an empty string for one that is not,
        // and Launch would then answer wlNoProgram.
        const std::string path = corvane_test::MakeTempFolder() + "player";
        corvane_test::WriteFile(path, "#!/bin/sh\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }

    // Launch with pauses that take no time; the pauses it made are counted.
    TWLaunch Launch(int pausesBeforeClosing = -1) {
        // Counts afresh for each launch. With pausesBeforeClosing = 3, pauses 1 to 3 return true
        // and the fourth returns false, which tells the bridge to stop looking; a negative value
        // never stops it.
        FPauses = 0;
        return FBridge->Launch([this, pausesBeforeClosing](std::chrono::milliseconds time) {
            EXPECT_EQ(time, TCvnWinampAPI::LaunchLookInterval);
            ++FPauses;
            return pausesBeforeClosing < 0 || FPauses <= pausesBeforeClosing;
        });
    }

    // Catches EWinampError alone; any other exception passes through and fails the test. The text
    // returned when nothing is raised matches no expected message, so a missing error shows up in
    // the comparison.
    static std::string ErrorText(const std::function<void()>& action) {
        try {
            action();
        } catch (const EWinampError& error) {
            return error.what();
        }
        return "(nothing raised)";
    }

    FakeWinampTransport* FPlayer;
    std::unique_ptr<TCvnWinampAPI> FBridge;
    int FPauses = 0;
};

struct VersionCase {
    int64_t Answer;
    int Major;
    int Minor;
};

void PrintTo(const VersionCase& c, std::ostream* out) {
    *out << "0x" << std::hex << c.Answer << std::dec << " -> " << c.Major << "." << c.Minor;
}

class WinampVersion : public WinampAPI, public testing::WithParamInterface<VersionCase> {};

// Major is the top hex digit. For 2.x and later the two digits after it are read as decimal
// places: 0x2501 gives 5 * 10 + 0 = 50, and 0x50A0 gives 0 * 10 + 10 = 10. For 1.x the minor
// number is the last digit, so 0x1506 gives 6.
TEST_P(WinampVersion, AnswerSplitsIntoMajorAndMinor) {
    Answer(0, 0, GetParam().Answer);
    EXPECT_EQ(FBridge->WinampMajorVersion(), GetParam().Major);
    EXPECT_EQ(FBridge->WinampMinorVersion(), GetParam().Minor);
}

INSTANTIATE_TEST_SUITE_P(Answers, WinampVersion,
                         testing::Values(VersionCase{0x2091, 2, 9}, VersionCase{0x1506, 1, 6},
                                         VersionCase{0x2501, 2, 50}, VersionCase{0x50A0, 5, 0x0A}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, hence no
                             // dot between the numbers.
                             return "Version" + std::to_string(info.param.Major) + "_" +
                                    std::to_string(info.param.Minor);
                         });

TEST_F(WinampAPI, QueriesSendTheirMessageAndConvertTheAnswer) {
    struct Query {
        const char* Name;
        int64_t WParam, LParam, Answer;
        std::function<double(TCvnWinampAPI&)> Read;
        double Expected;
    };
    // The position is answered in milliseconds but the length in seconds, so 245 becomes 245000 ms
    // before the division. An answer of -1 reads as 0.0, and a status other than 0, 1 or 3 as
    // wsNotAvailable.
    const std::vector<Query> queries = {
        {"status stopped", 0, 104, 0, [](auto& b) { return double(b.WinampStatus()); },
         double(TWStatus::wsStopped)},
        {"status playing", 0, 104, 1, [](auto& b) { return double(b.WinampStatus()); },
         double(TWStatus::wsPlaying)},
        {"status paused", 0, 104, 3, [](auto& b) { return double(b.WinampStatus()); },
         double(TWStatus::wsPaused)},
        {"status other", 0, 104, 2, [](auto& b) { return double(b.WinampStatus()); },
         double(TWStatus::wsNotAvailable)},
        {"position ms", 0, 105, 90500, [](auto& b) { return b.SongPosition(); }, 90500 / MillisecondsPerDay},
        {"position unknown", 0, 105, -1, [](auto& b) { return b.SongPosition(); }, 0.0},
        {"length s", 1, 105, 245, [](auto& b) { return b.SongLength(); }, 245000 / MillisecondsPerDay},
        {"length unknown", 1, 105, -1, [](auto& b) { return b.SongLength(); }, 0.0},
        {"list position", 0, 125, 4, [](auto& b) { return double(b.PlaylistPos()); }, 4},
        {"list length", 0, 124, 12, [](auto& b) { return double(b.ListLength()); }, 12},
        {"sample rate", 0, 126, 44100, [](auto& b) { return double(b.SampleRate()); }, 44100},
        {"bit rate", 1, 126, 128, [](auto& b) { return double(b.BitRate()); }, 128},
        {"channels", 2, 126, 2, [](auto& b) { return double(b.Channels()); }, 2},
    };
    for (const Query& query : queries) {
        SCOPED_TRACE(query.Name);
        // Without this the messages of earlier rows would still be in the list, and the check for
        // exactly one message would fail.
        FPlayer->Sent.clear();
        Answer(query.WParam, query.LParam, query.Answer);
        EXPECT_DOUBLE_EQ(query.Read(*FBridge), query.Expected);
        EXPECT_EQ(FPlayer->Actions(), std::vector<std::string>{"user " + std::to_string(query.WParam) + " " +
                                                               std::to_string(query.LParam)});
    }
}

TEST_F(WinampAPI, WithoutThePlayerQueriesAreNeutralAndActionsRaise) {
    FPlayer->Present = false;
    EXPECT_FALSE(FBridge->WinampPresent());
    EXPECT_EQ(FBridge->WinampMajorVersion(), 255);
    EXPECT_EQ(FBridge->WinampMinorVersion(), -1);
    EXPECT_EQ(FBridge->WinampStatus(), TWStatus::wsNotAvailable);
    EXPECT_EQ(FBridge->SongPosition(), 0.0);
    EXPECT_EQ(FBridge->SongLength(), 0.0);
    EXPECT_EQ(FBridge->PlaylistPos(), -1);
    EXPECT_EQ(FBridge->ListLength(), 0);
    EXPECT_EQ(FBridge->SampleRate(), 0);
    // The two setters do nothing without a player, whereas the actions below raise. Neither kind
    // may send a message.
    FBridge->SetPlaylistPos(1);
    FBridge->SetSongPosition(0.5);
    EXPECT_TRUE(FPlayer->Sent.empty());

    const std::vector<std::pair<const char*, std::function<void()>>> actions = {
        {"clear", [&] { FBridge->ClearPlaylist(); }},
        {"play", [&] { FBridge->Play(); }},
        {"stop", [&] { FBridge->Stop(); }},
        {"enqueue", [&] { FBridge->EnqueueFile("/m/a.mp3"); }},
    };
    for (const auto& [name, action] : actions)
        EXPECT_EQ(ErrorText(action), "Could not find winamp window") << name;
    EXPECT_TRUE(FPlayer->Sent.empty());
}

TEST_F(WinampAPI, PlayerGoneDuringACallRaisesForActions) {
    // The player is still reported as present, but calls to it fail. That is the case of a window
    // that closes between the look and the message.
    FPlayer->Reachable = false;
    EXPECT_EQ(ErrorText([&] { FBridge->Stop(); }), "Could not find winamp window");
    EXPECT_EQ(ErrorText([&] { FBridge->Play(); }), "Could not find winamp window");
    EXPECT_EQ(FBridge->WinampStatus(), TWStatus::wsNotAvailable);
}

TEST_F(WinampAPI, VersionGatesSendOnlyToANewEnoughPlayer) {
    FBridge->SetPlaylistPos(3);
    // The two whole days are dropped, and the remaining 1500 ms travel as wParam.
    FBridge->SetSongPosition(2.0 + 1500 / MillisecondsPerDay);
    EXPECT_EQ(FPlayer->Actions(), (std::vector<std::string>{"user 3 121", "user 1500 106"}))
        << "the position is the time of day in milliseconds";

    FPlayer->Sent.clear();
    // 0x1506 reads as version 1.6. That is below 2.0, and also below 1.60, because the minor
    // numbers are compared as 6 against 60.
    Answer(0, 0, 0x1506);
    EXPECT_EQ(ErrorText([&] { FBridge->SetPlaylistPos(3); }),
              "You must have Winamp 2.0 or higher to execute this Api");
    EXPECT_EQ(ErrorText([&] { FBridge->ListLength(); }),
              "You must have Winamp 2.0 or higher to execute this Api");
    EXPECT_EQ(ErrorText([&] { FBridge->SetSongPosition(0.1); }),
              "You must have Winamp 1.60 or higher to execute this Api")
        << "a 1.x minor version has four bits and never reaches 60";
    EXPECT_TRUE(FPlayer->Actions().empty());
}

TEST_F(WinampAPI, EnqueueSendsThePathInAZeroedBlockAndRefusesOneTooLong) {
    ASSERT_TRUE(FBridge->EnqueueFile("/m/long-name-first.mp3"));
    ASSERT_TRUE(FBridge->EnqueueFile("/m/ü.mp3"));
    EXPECT_EQ(FPlayer->Actions(),
              (std::vector<std::string>{"copydata 100 /m/long-name-first.mp3", "copydata 100 /m/ü.mp3"}));
    // The ü takes two bytes in UTF-8, so the path has 9 bytes and the zero makes 10. The explicit
    // length keeps that zero in the expected string.
    EXPECT_EQ(FPlayer->LastCopyData, std::string("/m/ü.mp3\0", 10)) << "length counts the terminating zero";
    EXPECT_EQ(FPlayer->BlockAfterCopy.find_first_not_of('\0', 10), std::string::npos)
        << "no bytes of the longer path before it";

    // 16383 bytes and the terminating zero make 16384, the most that is accepted. One more byte in
    // the path is refused before anything is sent.
    const std::string fits(16383, 'a');
    EXPECT_TRUE(FBridge->EnqueueFile(fits));
    FPlayer->Sent.clear();
    EXPECT_FALSE(FBridge->EnqueueFile(std::string(16384, 'a')));
    EXPECT_TRUE(FPlayer->Sent.empty());
}

TEST_F(WinampAPI, LaunchAnswersAtOnceWhenThePlayerRunsOrCannotStart) {
    EXPECT_EQ(Launch(), TWLaunch::wlRunning) << "already running";
    EXPECT_TRUE(FPlayer->Started.empty());

    FPlayer->Present = false;
    EXPECT_EQ(Launch(), TWLaunch::wlNoProgram) << "no registry key";
    NamePlayer("/nonexistent/player");
    EXPECT_EQ(Launch(), TWLaunch::wlNoProgram) << "program missing";
    EXPECT_TRUE(FPlayer->Started.empty());
    NamePlayer(MakeProgram());
    FPlayer->StartSucceeds = false;
    EXPECT_EQ(Launch(), TWLaunch::wlNotStarted) << "the program does not start";
    // Launch resets the count, so this speaks for the last launch only: a failed start is answered
    // without waiting.
    EXPECT_EQ(FPauses, 0);
}

// The started player is looked for after each pause the caller makes (the
// worker's, off the window thread), fifty times.
TEST_F(WinampAPI, StartedPlayerIsAwaitedFiftyLooks) {
    const std::string program = MakeProgram();
    NamePlayer(program);
    FPlayer->Present = false;
    FPlayer->PresentFromLook = 51; // the look before the start, then fifty after it
    EXPECT_EQ(Launch(), TWLaunch::wlRunning);
    EXPECT_EQ(FPlayer->Started, std::vector<std::string>{program});
    EXPECT_EQ(FPauses, 50);

    // The fake's count of looks runs on across launches and has to restart for the second one. The
    // player would now appear at look 52, one after the last look that is made.
    FPlayer->Looks = 0;
    FPlayer->PresentFromLook = 52;
    EXPECT_EQ(Launch(), TWLaunch::wlNotUp) << "a slower start is not waited for";
    EXPECT_EQ(FPlayer->Looks, 51);
}

TEST_F(WinampAPI, APauseThatEndsTheLookingEndsTheLaunchAtOnce) {
    NamePlayer(MakeProgram());
    FPlayer->Present = false;
    // Look 10 lies well within the fifty, so only the refused fourth pause can explain why the
    // launch ends after four looks.
    FPlayer->PresentFromLook = 10;
    EXPECT_EQ(Launch(3), TWLaunch::wlNotUp);
    EXPECT_EQ(FPlayer->Looks, 4) << "the look before the start and one after each of three pauses";
}

TEST_F(WinampAPI, PlayerProgramIsANamedExecutableOrOneFoundOnPath) {
    NamePlayer("sh");
    // Only the last part of the path is compared, since the folder that holds sh differs between
    // systems.
    EXPECT_EQ(TCvnWinampAPI::PlayerProgram().substr(TCvnWinampAPI::PlayerProgram().rfind('/')), "/sh");
    const std::string notExecutable = corvane_test::MakeTempFolder() + "player";
    corvane_test::WriteFile(notExecutable, "x");
    NamePlayer(notExecutable);
    EXPECT_EQ(TCvnWinampAPI::PlayerProgram(), "");
}

} // namespace
