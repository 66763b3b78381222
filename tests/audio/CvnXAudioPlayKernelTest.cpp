#include "audio/CvnXAudioPlayKernel.h"

#include "support/AudioFixtures.h"
#include "KitFixtures.h"
#include "audio/xaudio/XAPlayer.h"
#include "platform/ProgramPaths.h"
#include "support/TestEnvironment.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

using namespace corvane_test;
using namespace fixtures;
using namespace std::chrono_literals;

namespace {

constexpr size_t kToneFrames = 32000; // tone.mp3: about a second at 32000 Hz
constexpr double kFrameSlack = 1152 * 2;

// The engine over the statically linked kit, counting what it raises.
struct Engine {
    explicit Engine(bool staticKit = true) : kit(staticKit ? std::make_unique<StaticKitScope>() : nullptr) {
        kernel.OnPlayComplete = [this](TCvnPlayKernelObject* sender) {
            EXPECT_EQ(sender, &kernel);
            ++completions;
        };
        kernel.OnSetMaxValue = [this](TCvnPlayKernelObject*) { ++maxValues; };
        kernel.SetWorkPath(platform::ProgramFolder());
    }
    void Load(const std::string& path = DataPath("audio/tone.mp3")) {
        kernel.SetFileName(path);
        kernel.Open();
    }
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kHangGuard) {
        return TestUi().RunUntil(done, bound);
    }
    bool WaitForLength() {
        return RunUntil([this] { return kernel.AudioLength() > 0; });
    }
    void Settle(std::chrono::milliseconds time = 100ms) {
        TestUi().RunUntil([] { return false; }, time);
    }
    // The position notification a kit would post about the file open now.
    void Notify(uint32_t offset, uint32_t range) {
        fixtures::Notify(kernel.Player(), XA_MSG_NOTIFY_INPUT_POSITION, offset, range, 0, inputs);
    }

    std::unique_ptr<StaticKitScope> kit;
    TCvnXAudioPlayKernel kernel{nullptr};
    int completions = 0;
    int maxValues = 0;
    uint32_t inputs = 1; // input opens and closes sent so far, once Load ran
};

} // namespace

TEST(CvnXAudioPlayKernel, PlaysAnMp3IntoTheOutputAndCompletesExactlyOnce) {
    WavSinkScope sink;
    Engine engine;
    engine.Load();
    engine.kernel.Play();
    ASSERT_TRUE(engine.RunUntil([&] { return engine.completions > 0; }));
    engine.Settle();
    EXPECT_EQ(engine.completions, 1);
    EXPECT_EQ(engine.maxValues, 1);
    EXPECT_NEAR(double(engine.kernel.AudioLength()), 1000, 80);
    EXPECT_EQ(engine.kernel.AudioPosition(), engine.kernel.AudioLength());
    const WavFile wav = sink.File(1);
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.sampleRate, 32000);
    EXPECT_NEAR(double(wav.Frames()), double(kToneFrames), kFrameSlack);
    EXPECT_EQ(wav.Frames() * 1000 / 32000, size_t(engine.kernel.AudioLength()));
    EXPECT_GT(wav.Peak(0), 1000);
}

TEST(CvnXAudioPlayKernel, PlaysThroughTheSharedKitInTheProgramFolder) {
    WavSinkScope sink;
    Engine engine(false);
    engine.Load();
    engine.kernel.Play();
    ASSERT_TRUE(engine.RunUntil([&] { return engine.completions > 0; }));
    engine.Settle();
    EXPECT_EQ(engine.completions, 1);
    EXPECT_NEAR(double(sink.File(1).Frames()), double(kToneFrames), kFrameSlack);
}

TEST(CvnXAudioPlayKernel, SeekBeforePlayStartsHalfWay) {
    WavSinkScope sink;
    Engine engine;
    engine.Load();
    ASSERT_TRUE(engine.WaitForLength());
    engine.kernel.SetAudioPosition(engine.kernel.AudioLength() / 2);
    engine.kernel.Play();
    ASSERT_TRUE(engine.RunUntil([&] { return engine.completions > 0; }));
    engine.Settle();
    EXPECT_EQ(engine.completions, 1);
    EXPECT_NEAR(double(sink.File(1).Frames()), kToneFrames / 2.0, kFrameSlack);
}

// Until the kit's next report the position reads what was asked for, held
// within the song.
TEST(CvnXAudioPlayKernel, ASeekOutsideTheSongReadsAsItsNearestEnd) {
    Engine engine;
    engine.Load();
    ASSERT_TRUE(engine.WaitForLength());
    const int64_t length = engine.kernel.AudioLength();
    const struct {
        int64_t asked, reads;
    } cases[] = {{length * 3 / 2, length}, {-5, 0}, {length / 2, length / 2}};
    for (const auto& c : cases) {
        engine.kernel.SetAudioPosition(c.asked);
        EXPECT_EQ(engine.kernel.AudioPosition(), c.reads) << "asked " << c.asked << " of " << length;
    }
}

TEST(CvnXAudioPlayKernel, PauseHoldsThePositionAndResumeGoesOnToTheEnd) {
    Engine engine; // the null sink plays at the real-time rate
    engine.Load();
    engine.kernel.Play();
    ASSERT_TRUE(engine.RunUntil([&] { return engine.kernel.AudioPosition() >= 200; }));
    engine.kernel.Pause();
    engine.Settle(100ms);
    const int64_t paused = engine.kernel.AudioPosition();
    engine.Settle(400ms);
    EXPECT_EQ(engine.kernel.AudioPosition(), paused);
    EXPECT_LT(paused, engine.kernel.AudioLength());
    EXPECT_EQ(engine.completions, 0);
    engine.kernel.Resume();
    ASSERT_TRUE(engine.RunUntil([&] { return engine.completions > 0; }));
    engine.Settle();
    EXPECT_EQ(engine.completions, 1);
}

TEST(CvnXAudioPlayKernel, StopIsNoCompletionAndPlayStartsAgainFromTheBeginning) {
    WavSinkScope sink;
    Engine engine;
    engine.Load();
    engine.kernel.Play();
    engine.kernel.Stop();
    engine.Settle(200ms);
    EXPECT_EQ(engine.completions, 0);
    EXPECT_FALSE(engine.kernel.Playing());
    engine.kernel.Play();
    ASSERT_TRUE(engine.RunUntil([&] { return engine.completions > 0; }));
    engine.Settle();
    EXPECT_EQ(engine.completions, 1);
    // The whole file after the stop, into the second opening of the device.
    EXPECT_NEAR(double(sink.File(2).Frames()), double(kToneFrames), kFrameSlack);
}

TEST(CvnXAudioPlayKernel, VolumeAndBalanceReachTheOutputAndVolumeReadsBack) {
    WavSinkScope sink;
    Engine engine;
    engine.Load();
    std::vector<std::array<int, 3>> levels;
    engine.kernel.Player().OnOutputVolume = [&](TXAPlayer*, uint8_t master, uint8_t pcm, uint8_t balance) {
        levels.push_back({master, pcm, balance});
    };
    engine.kernel.Player().QueryOutputVolume();
    engine.kernel.SetVolume(40);
    engine.kernel.Player().QueryOutputVolume();
    engine.kernel.SetBalance(0); // all left
    engine.kernel.Player().QueryOutputVolume();
    EXPECT_EQ(engine.kernel.Volume(), 40);
    EXPECT_EQ(engine.kernel.Balance(), 0);
    ASSERT_TRUE(engine.RunUntil([&] { return levels.size() == 3; }));
    EXPECT_EQ(levels, (std::vector<std::array<int, 3>>{{100, 80, 50}, {100, 40, 50}, {100, 40, 0}}));

    engine.kernel.Play();
    ASSERT_TRUE(engine.RunUntil([&] { return engine.completions > 0; }));
    const WavFile quiet = sink.File(1);
    Engine full;
    full.Load();
    full.kernel.SetVolume(100);
    full.kernel.Play();
    ASSERT_TRUE(full.RunUntil([&] { return full.completions > 0; }));
    const WavFile loud = sink.File(2);
    EXPECT_NEAR(double(quiet.Peak(0)), loud.Peak(0) * 0.4, 2);
    EXPECT_EQ(quiet.Peak(1), 0);
    EXPECT_GT(loud.Peak(1), 1000);
}

TEST(CvnXAudioPlayKernel, TheEndOfAClosedFileDoesNotCompleteTheNextOne) {
    WavSinkScope sink;
    Engine engine;
    engine.Load();
    engine.kernel.Play();
    // The whole file plays out unpaced while nobody runs the queue, so its
    // last position waits there when the next file is opened. The file's
    // sizes are written when the device closes, just before that position.
    const auto playedOut = [&] { return sink.File(1).Frames() > 0; };
    for (int i = 0; i < 500 && !playedOut(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(playedOut());
    engine.Load(DataPath("audio/tone.mp3"));
    engine.Settle(300ms);
    EXPECT_EQ(engine.completions, 0);
    EXPECT_EQ(engine.maxValues, 1); // the new file's first notification only
    engine.kernel.Play();
    ASSERT_TRUE(engine.RunUntil([&] { return engine.completions > 0; }));
    engine.Settle();
    EXPECT_EQ(engine.completions, 1);
}

TEST(CvnXAudioPlayKernel, PositionNotificationsSetTheRangeOnceAndCompleteAtTheEnd) {
    Engine engine;
    engine.Load("/nonexistent/none.mp3");
    engine.Settle(50ms);
    engine.Notify(0, 0); // a length of 0 is no end
    engine.Notify(398, 400);
    EXPECT_EQ(engine.maxValues, 1);
    EXPECT_EQ(engine.completions, 0);
    engine.Notify(399, 400);
    engine.Notify(400, 400);
    EXPECT_EQ(engine.completions, 1);
    EXPECT_EQ(engine.kernel.AudioPosition(), 400);
    engine.kernel.Open(); // the same file again: a new range, a new end
    engine.inputs += 2;
    engine.Notify(399, 400);
    EXPECT_EQ(engine.maxValues, 2);
    EXPECT_EQ(engine.completions, 2);
}

TEST(CvnXAudioPlayKernel, StepsMoveByOneHundredWithinTheFile) {
    Engine engine;
    engine.Load("/nonexistent/none.mp3");
    engine.Settle(50ms);
    engine.Notify(950, 1000);
    engine.kernel.StepForward();
    EXPECT_EQ(engine.kernel.AudioPosition(), 1000);
    engine.Notify(50, 1000);
    engine.kernel.StepBackward();
    EXPECT_EQ(engine.kernel.AudioPosition(), 0);
    engine.Notify(500, 1000);
    engine.kernel.StepForward();
    EXPECT_EQ(engine.kernel.AudioPosition(), 600);
}

namespace {
int gFiltersAdded = 0;
int CountingSendSI(XA_Player* player, int code, const char* text, intptr_t value) {
    if (code == XA_MSG_COMMAND_OUTPUT_ADD_FILTER)
        ++gFiltersAdded;
    return control_message_send_SI(player, code, text, value);
}
} // namespace

TEST(CvnXAudioPlayKernel, TheEffectsFilterJoinsTheOutputChainOnce) {
    StaticKitScope kit;
    kit.Replace("control_message_send_SI", reinterpret_cast<void*>(&CountingSendSI));
    gFiltersAdded = 0;
    TCvnXAudioPlayKernel kernel(nullptr);
    for (int file = 0; file < 3; ++file)
        kernel.SetWorkPath(platform::ProgramFolder());
    EXPECT_EQ(gFiltersAdded, 1);
}

// Without a kit nothing plays: Play ends at once as a failure, posted.
TEST(CvnXAudioPlayKernel, WithoutTheKitPlayEndsAtOnceAsAFailure) {
    TCvnXAudioPlayKernel kernel(nullptr);
    int completions = 0;
    kernel.OnPlayComplete = [&](TCvnPlayKernelObject*) { ++completions; };
    kernel.SetWorkPath(MakeTempFolder());
    kernel.SetFileName(DataPath("audio/tone.mp3"));
    kernel.Open();
    kernel.Play();
    EXPECT_TRUE(kernel.Playing()); // the engine's own state still follows the calls
    EXPECT_EQ(completions, 0);
    TestUi().RunUntil([] { return false; }, 200ms);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(kernel.PlayFailed());
    EXPECT_EQ(kernel.AudioLength(), 0);
    EXPECT_EQ(kernel.Volume(), 80);
    kernel.Close();
}

// A damaged file plays what it can; one the kit cannot open plays nothing and
// is marked as a failure. Either ends like a finished one: one completion,
// posted after Play, never one inside it.
TEST(CvnXAudioPlayKernel, DamagedMp3FilesCompleteOnceAndThoseTheKitCannotOpenFail) {
    const std::string mp3 = ReadFile(DataPath("audio/tone.mp3"));
    const std::string folder = MakeTempFolder();
    struct Case {
        const char* what;
        std::string bytes;
        bool fails;
    } cases[] = {
        {"cut short", mp3.substr(0, mp3.size() / 2), false},
        {"cut inside a frame", mp3.substr(0, mp3.size() / 2 + 100), false},
        {"junk inside",
         mp3.substr(0, mp3.size() / 3) + std::string(mp3.size() / 3, '\x5A') + mp3.substr(2 * mp3.size() / 3),
         false},
        {"junk", std::string(3000, 'j'), true},
        {"empty", "", true},
        {"one frame header", Mp3Header128k, true},
        {"id3 tag only", Id3v2Tag(2048, Id3v2Frame("TIT2", std::string("\0Title", 6))), true}};
    for (const Case& c : cases) {
        WavSinkScope sink;
        Engine engine;
        const std::string path = folder + c.what + ".mp3";
        WriteFile(path, c.bytes);
        engine.Load(path);
        engine.kernel.Play();
        EXPECT_EQ(engine.completions, 0) << c.what;
        ASSERT_TRUE(engine.RunUntil([&] { return engine.completions > 0; })) << c.what;
        engine.Settle();
        EXPECT_EQ(engine.completions, 1) << c.what;
        EXPECT_EQ(engine.kernel.PlayFailed(), c.fails) << c.what;
        if (c.fails) {
            EXPECT_FALSE(std::filesystem::exists(sink.Path(1))) << c.what;
        } else {
            EXPECT_LT(sink.File(1).Frames(), kToneFrames) << c.what;
        }
    }
}

namespace {

// A file the kit refuses.
std::string JunkMp3() {
    const std::string path = MakeTempFolder() + "junk.mp3";
    WriteFile(path, std::string(3000, 'j'));
    return path;
}

} // namespace

// The kit's refusal of a file closed since, and the failure it started, do
// not end the file opened after it.
TEST(CvnXAudioPlayKernel, AFailureOfAClosedFileDoesNotEndTheNextOne) {
    WavSinkScope sink;
    Engine engine;
    engine.Load(JunkMp3());
    engine.kernel.Play();
    engine.kernel.Close();
    engine.Load();
    engine.kernel.Play();
    ASSERT_TRUE(engine.RunUntil([&] { return engine.completions > 0; }));
    engine.Settle();
    EXPECT_EQ(engine.completions, 1);
    EXPECT_FALSE(engine.kernel.PlayFailed());
    EXPECT_NEAR(double(sink.File(1).Frames()), double(kToneFrames), kFrameSlack);
}

// The kit's refusal may arrive while the song is paused: resuming it ends the
// song as a failure, as playing it would.
TEST(CvnXAudioPlayKernel, AFileRefusedWhilePausedEndsOnResume) {
    WavSinkScope sink;
    Engine engine;
    engine.Load(JunkMp3());
    engine.kernel.Play();
    engine.kernel.Pause();
    engine.Settle();
    EXPECT_EQ(engine.completions, 0);
    engine.kernel.Resume();
    ASSERT_TRUE(engine.RunUntil([&] { return engine.completions > 0; }));
    engine.Settle();
    EXPECT_EQ(engine.completions, 1);
    EXPECT_TRUE(engine.kernel.PlayFailed());
}
