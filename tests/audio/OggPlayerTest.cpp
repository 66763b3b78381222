/*
 * Plays short fixtures through the engine and through the bare player, and compares what reaches
 * the output with what the files hold. Sound is caught in numbered WAV files by a sink scope,
 * while events arrive through the queue that TestUi runs. The player's end-of-play hook fires
 * first and posts the engine's completion, which runs later from that queue; many tests step in
 * between the two. Decoder faults are staged by copying the static function table and replacing
 * one entry, and file faults by cutting or overwriting copies of the fixtures. The rule behind
 * most tests is that a play-through ends in exactly one completion, and a stopped or closed one in
 * none.
 */
#include "audio/CvnOggPlayKernel.h"
#include "audio/OggPlayer.h"
#include "support/AudioFixtures.h"
#include "platform/ProgramPaths.h"

#include "support/TestEnvironment.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

using namespace corvane_test;
using namespace std::chrono_literals;

namespace {

// Holds pointers to the two function tables, MP3 first and Vorbis second. Either may be null,
// which the tests for missing libraries use.
const TDecoderLibraries kStaticLibraries{&platform::MpgLibStaticApi(), &platform::VorbisStaticApi()};

constexpr size_t kStereoFrames = 33075; // tone-stereo.ogg: 1.5 s at 22050 Hz
constexpr uint32_t kStereoLengthMs = 1500;

// An engine over the statically linked decoders that counts its completions.
struct Engine {
    // The handler captures this, so an Engine must stay where it was built; a copy or a move would
    // leave the kernel counting into the old object.
    explicit Engine(const TDecoderLibraries& libraries = kStaticLibraries) : kernel(nullptr, libraries) {
        kernel.OnPlayComplete = [this](TCvnPlayKernelObject* sender) {
            EXPECT_EQ(sender, &kernel);
            ++completions;
        };
    }
    // Opening reports nothing back here. A file that cannot be opened shows only when it is
    // played, as a completion marked as failed.
    void Load(const std::string& path) {
        kernel.SetFileName(path);
        kernel.Open();
    }
    bool PlayToEnd() {
        kernel.Play();
        return RunUntilComplete();
    }
    // Runs the queue until a completion has been counted, and gives false when the hang guard's
    // time is up. It returns at once if the count is already above zero, so a test that plays
    // twice must reset the count in between.
    bool RunUntilComplete() {
        return TestUi().RunUntil([this] { return completions > 0; }, kHangGuard);
    }
    // Runs what is still queued, to see that nothing more comes.
    void Settle() {
        // The condition is never met, so the queue runs for the full 30 ms.
        TestUi().RunUntil([] { return false; }, 30ms);
    }
    // Exactly one completion comes, and nothing after it.
    void ExpectOneCompletion(const std::string& what = "") {
        EXPECT_TRUE(RunUntilComplete()) << what;
        Settle();
        EXPECT_EQ(completions, 1) << what;
    }

    // Runs then right after the engine's end-of-play handler, which posts the
    // completion: before that completion runs.
    void AfterPlayEnd(const std::function<void()>& then) {
        auto engineHook = kernel.Player().OnPlayEnd;
        kernel.Player().OnPlayEnd = [this, engineHook, then](TOggPlayer* sender) {
            ++ends;
            engineHook(sender);
            then();
        };
    }

    TCvnOggPlayKernel kernel;
    int completions = 0;
    int ends = 0;
};

// Writes the first keep bytes of a fixture to a temporary folder and returns the path; the fixture
// itself is not touched. Junk replaces bytes in place, so the size stays as it was, and it stops
// at the end of the data however large junkLength is. The pattern depends only on the index, which
// makes each run damage the file alike: byte 7 becomes 259 mod 256 = 3.
std::string CopyOfFixture(const std::string& name, size_t keep, size_t junkAt = 0, size_t junkLength = 0) {
    std::string bytes = ReadFile(DataPath("audio/" + name)).substr(0, keep);
    for (size_t i = junkAt; i < junkAt + junkLength && i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 37);
    const std::string path = MakeTempFolder() + name;
    WriteFile(path, bytes);
    return path;
}

} // namespace

TEST(CvnOggPlayKernel, PlaysAnOggFileToTheEndAndCompletesOnceAfterTheLastBuffer) {
    struct Case {
        const char* file;
        int rate;
        int channels;
        size_t frames;
    } cases[] = {{"tone-stereo.ogg", 22050, 2, kStereoFrames}, {"tone-mono.ogg", 11025, 1, 11025}};
    for (const Case& c : cases) {
        WavSinkScope sink;
        Engine engine;
        engine.Load(DataPath(std::string("audio/") + c.file));
        // 33075 * 1000 / 22050 = 1500 ms for the stereo tone, and 1000 ms for the mono one.
        EXPECT_EQ(engine.kernel.AudioLength(), int64_t(c.frames * 1000 / c.rate));
        bool completedInsideTheDriver = false;
        auto engineHook = engine.kernel.Player().OnPlayEnd;
        // Looks at the count straight after the engine's hook. A completion already counted here
        // would have run inside the player's callback instead of being posted.
        engine.kernel.Player().OnPlayEnd = [&](TOggPlayer* sender) {
            engineHook(sender);
            completedInsideTheDriver = engine.completions > 0;
        };
        engine.kernel.Play();
        ASSERT_TRUE(engine.RunUntilComplete()) << c.file;
        engine.Settle();
        EXPECT_EQ(engine.completions, 1) << c.file;
        EXPECT_FALSE(engine.kernel.PlayFailed()) << c.file;
        EXPECT_FALSE(completedInsideTheDriver);
        EXPECT_EQ(engine.kernel.AudioPosition(), engine.kernel.AudioLength());
        EXPECT_EQ(engine.kernel.Player().State(), TOggPlayerState::Stopped);
        const WavFile wav = sink.File(1);
        ASSERT_TRUE(wav.valid) << c.file;
        EXPECT_EQ(wav.sampleRate, c.rate);
        EXPECT_EQ(wav.channels, c.channels);
        EXPECT_EQ(wav.Frames(), c.frames);
    }
}

TEST(CvnOggPlayKernel, PlayAfterTheEndStartsAgainFromTheBeginning) {
    WavSinkScope sink;
    Engine engine;
    engine.Load(DataPath("audio/tone-stereo.ogg"));
    ASSERT_TRUE(engine.PlayToEnd());
    engine.kernel.Stop();
    // Without the reset the wait below would be satisfied by the first completion.
    engine.completions = 0;
    engine.kernel.Play();
    engine.ExpectOneCompletion();
    // The second play-through writes a WAV file of its own, and a full one.
    EXPECT_EQ(sink.File(2).Frames(), kStereoFrames);
}

namespace {

// What a straight play of the file writes, to hold what another play wrote against.
std::string StraightPlay(const std::string& path) {
    WavSinkScope sink;
    Engine engine;
    engine.Load(path);
    EXPECT_TRUE(engine.PlayToEnd());
    return sink.File(1).data;
}

} // namespace

TEST(CvnOggPlayKernel, PauseHoldsTheSoundAndResumeGoesOnWithNothingSkippedOrReplayed) {
    const std::string straight = StraightPlay(DataPath("audio/tone-stereo.ogg"));
    WavSinkScope sink;
    Engine engine;
    engine.Load(DataPath("audio/tone-stereo.ogg"));
    engine.kernel.Play();
    // No queue runs between Play and Pause, so only the buffers filled by Play itself can have
    // been written.
    engine.kernel.Pause();
    EXPECT_EQ(engine.kernel.Player().State(), TOggPlayerState::Paused);
    EXPECT_FALSE(engine.kernel.Playing());
    engine.Settle();
    EXPECT_EQ(engine.completions, 0);
    EXPECT_LT(sink.File(1).Frames(), kStereoFrames); // nothing is refilled while paused
    engine.kernel.Resume();
    engine.ExpectOneCompletion();
    // Equal data in the same file, with no second file, shows that Resume carries on with the open
    // output rather than opening a new one.
    EXPECT_EQ(sink.File(1).data, straight);
    EXPECT_FALSE(std::filesystem::exists(sink.Path(2)));
}

TEST(CvnOggPlayKernel, StopEndsWithoutCompletionAndPlayThenStartsOver) {
    WavSinkScope sink;
    Engine engine;
    engine.Load(DataPath("audio/tone-stereo.ogg"));
    engine.kernel.Play();
    engine.kernel.Stop();
    engine.Settle();
    EXPECT_EQ(engine.completions, 0);
    EXPECT_EQ(engine.kernel.Player().State(), TOggPlayerState::Stopped);
    // Stopping must also end the engine's timer, not only the sound.
    EXPECT_FALSE(engine.kernel.TimerRunning());
    ASSERT_TRUE(engine.PlayToEnd());
    // File 1 holds what the stopped play had written, so the full play is in file 2.
    EXPECT_EQ(sink.File(2).Frames(), kStereoFrames);
}

// Everything of the mono tone is decoded into the first buffers: its end is
// already reached when Stop comes, and still a stop is not a completion.
TEST(CvnOggPlayKernel, StopAfterTheLastDecodeIsNoCompletion) {
    WavSinkScope sink;
    Engine engine;
    engine.Load(DataPath("audio/tone-mono.ogg"));
    engine.kernel.Play();
    // Confirms the situation this test is about: without everything decoded, the stop would come
    // in mid-file and prove less.
    EXPECT_EQ(engine.kernel.Player().Position(), engine.kernel.Player().Length());
    engine.kernel.Stop();
    engine.Settle();
    EXPECT_EQ(engine.completions, 0);
}

// None of them waits for the output to play out what it holds (they once took
// half a second each). The benchmark holds them to 20 ms; the bound here
// leaves room for a busy machine under the sanitizers.
TEST(CvnOggPlayKernel, PauseSeekAndStopReturnWithoutWaitingForTheOutput) {
    Engine engine; // the null sink plays at the real-time rate
    engine.Load(DataPath("audio/tone-stereo.ogg"));
    const auto took = [](const std::function<void()>& call) {
        const auto start = std::chrono::steady_clock::now();
        call();
        return std::chrono::steady_clock::now() - start;
    };
    engine.kernel.Play();
    // Lets the output play for a while, so that it is holding queued sound when the calls are
    // timed.
    TestUi().RunUntil([] { return false; }, 100ms);
    EXPECT_LT(took([&] { engine.kernel.Pause(); }), 150ms);
    engine.kernel.Resume();
    EXPECT_LT(took([&] { engine.kernel.SetAudioPosition(700); }), 150ms);
    EXPECT_LT(took([&] { engine.kernel.Stop(); }), 150ms);
    engine.Settle();
    EXPECT_EQ(engine.completions, 0);
}

// What was queued before the seek is dropped: the sound written next is the
// target's, sample for sample.
TEST(CvnOggPlayKernel, SeekWhilePlayingGoesOnFromTheTargetAtOnce) {
    const std::string straight = StraightPlay(DataPath("audio/tone-stereo.ogg"));
    // Two channels of 16 bits. At 22050 frames a second, the target at 1000 ms lies 88200 bytes
    // into the data.
    constexpr size_t kFrameBytes = 4;
    const std::string fromTarget = straight.substr(22050 * kFrameBytes); // 1000 ms
    WavSinkScope sink;
    Engine engine;
    engine.Load(DataPath("audio/tone-stereo.ogg"));
    engine.kernel.Play();
    engine.kernel.SetAudioPosition(1000);
    EXPECT_EQ(engine.kernel.AudioPosition(), 1000);
    EXPECT_EQ(engine.kernel.Player().State(), TOggPlayerState::Playing);
    // A target past the end is ignored and not cut back to the length; stepping forward behaves
    // differently.
    engine.kernel.SetAudioPosition(kStereoLengthMs + 1); // beyond the end: nothing
    EXPECT_EQ(engine.kernel.AudioPosition(), 1000);
    engine.ExpectOneCompletion();
    const std::string written = sink.File(1).data;
    ASSERT_GE(written.size(), fromTarget.size());
    // What is not the target's tail was written before the seek. It must be shorter than the 88200
    // bytes up to the target and match the start of the straight play. Together the two
    // comparisons cover the whole file, so a gap, a repeat or a leftover buffer at the join would
    // show.
    const size_t beforeSeek = written.size() - fromTarget.size();
    EXPECT_LT(beforeSeek, straight.size() - fromTarget.size());
    EXPECT_EQ(written.substr(0, beforeSeek), straight.substr(0, beforeSeek));
    EXPECT_EQ(written.substr(beforeSeek), fromTarget);
}

TEST(CvnOggPlayKernel, RefusedSeekLeavesThePlayerPlaying) {
    WavSinkScope sink;
    platform::VorbisApi refusing = platform::VorbisStaticApi();
    // Position 0 still goes to the real decoder, so rewinding to the start keeps working; any
    // other target gets a nonzero result, which means refused. The changed table is declared
    // before the engine and so outlives it.
    refusing.DecSeek = [](uint8_t* record, uint32_t position) -> int32_t {
        return position == 0 ? platform::VorbisStaticApi().DecSeek(record, 0) : 1;
    };
    Engine engine(TDecoderLibraries{nullptr, &refusing});
    engine.Load(DataPath("audio/tone-stereo.ogg"));
    engine.kernel.Play();
    engine.kernel.SetAudioPosition(700);
    EXPECT_EQ(engine.kernel.Player().State(), TOggPlayerState::Playing);
    EXPECT_TRUE(engine.kernel.Playing());
    engine.ExpectOneCompletion();
    // The full frame count shows that the refused seek lost and repeated nothing.
    EXPECT_EQ(sink.File(1).Frames(), kStereoFrames);
}

TEST(CvnOggPlayKernel, PositionReportsComeOncePerHundredAndEndAtTheLength) {
    WavSinkScope sink;
    Engine engine;
    std::vector<uint32_t> reports;
    TOggPlayer& player = engine.kernel.Player();
    engine.Load(DataPath("audio/tone-stereo.ogg"));
    // The engine's own hook is still called after the report is noted, so the engine goes on
    // working as it does without the test.
    auto engineHook = player.OnPosChange;
    player.OnPosChange = [&](TOggPlayer* sender, uint32_t position) {
        reports.push_back(position);
        engineHook(sender, position);
    };
    ASSERT_TRUE(engine.PlayToEnd());
    // Decoding reports each new hundred; the end of play reports the length.
    ASSERT_GE(reports.size(), 3u);
    // The last report is left out of the comparison, because the length at the end of play may
    // fall in the same hundred as the report before it. Any two neighbours before that must lie in
    // rising hundreds.
    for (size_t i = 1; i + 1 < reports.size(); ++i)
        EXPECT_LT(reports[i - 1] / 100, reports[i] / 100) << i;
    EXPECT_EQ(reports.back(), kStereoLengthMs);
    EXPECT_EQ(engine.completions, 1);
}

TEST(CvnOggPlayKernel, DamagedFilesEndLikeFinishedOnesWithOneCompletion) {
    const size_t size = ReadFile(DataPath("audio/tone-stereo.ogg")).size();
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {{"cut short", CopyOfFixture("tone-stereo.ogg", size * 3 / 4)},
                 {"junk inside", CopyOfFixture("tone-stereo.ogg", size, size - 2000, 600)}};
    // A decoder that stops delivering without ever saying "end".
    static int reads;
    reads = 0;
    platform::VorbisApi stalling = platform::VorbisStaticApi();
    // Four reads are real; after that each one succeeds with zero bytes. The player has to take
    // that as the end, or it would ask for ever.
    stalling.DecRead = [](uint8_t* record, uint8_t* buffer, uint32_t* bytes) -> int32_t {
        if (++reads <= 4)
            return platform::VorbisStaticApi().DecRead(record, buffer, bytes);
        *bytes = 0;
        return 0;
    };
    for (const Case& c : cases) {
        WavSinkScope sink;
        Engine engine;
        engine.Load(c.path);
        // The damage lies behind the headers, so these files open normally and fail only while
        // decoding.
        ASSERT_TRUE(engine.kernel.Player().State() == TOggPlayerState::Opened) << c.what;
        engine.kernel.Play();
        engine.ExpectOneCompletion(c.what);
        // The fixture's sound is one page: damage in it leaves no sound, a failure.
        EXPECT_TRUE(engine.kernel.PlayFailed()) << c.what;
        EXPECT_LT(sink.File(1).Frames(), kStereoFrames) << c.what;
    }
    {
        WavSinkScope sink;
        Engine engine(TDecoderLibraries{nullptr, &stalling});
        engine.Load(DataPath("audio/tone-stereo.ogg"));
        engine.kernel.Play();
        engine.ExpectOneCompletion();
        EXPECT_FALSE(engine.kernel.PlayFailed()); // it played what it gave
        // Each of the four real reads delivers 1152 frames, 4608 in all, and none of them is lost.
        EXPECT_EQ(sink.File(1).Frames(), 4u * 1152);
    }
}

TEST(CvnOggPlayKernel, CompletionForAFileClosedMeanwhileIsDropped) {
    WavSinkScope sink;
    Engine engine;
    engine.Load(DataPath("audio/tone-stereo.ogg"));
    // The completion is already queued when the file is closed. Opening the same path again makes
    // the engine look just as it did before, so neither the name nor the open state is enough to
    // tell that the completion is out of date.
    engine.AfterPlayEnd([&] {
        engine.kernel.Close();
        engine.kernel.Open();
    });
    engine.kernel.Play();
    ASSERT_TRUE(TestUi().RunUntil([&] { return engine.ends > 0; }, kHangGuard));
    engine.Settle();
    EXPECT_EQ(engine.completions, 0);
}

// Left sits in the low word and right in the high one. At balance 50 both sides get the full
// volume; moving away lowers only the opposite side, so 40000 at 75 gives left 40000 * 25 / 50 =
// 20000 and leaves right at 40000. A volume above 65535 is cut to 65535 first.
TEST(CvnOggPlayKernel, VolumeIsSplitByTheBalance) {
    struct Case {
        int32_t volume, balance;
        uint32_t left, right;
    } cases[] = {{40000, 75, 20000, 40000}, {40000, 25, 40000, 20000}, {40000, 50, 40000, 40000},
                 {65535, 0, 65535, 0},      {65535, 100, 0, 65535},    {5, 45, 5, 4}, // 4.5 rounds to even
                 {70000, 50, 65535, 65535}};
    for (const Case& c : cases) {
        const uint32_t split = TCvnOggPlayKernel::SplitVolume(c.volume, c.balance);
        EXPECT_EQ(split & 0xFFFF, c.left) << c.volume << "/" << c.balance;
        EXPECT_EQ(split >> 16, c.right) << c.volume << "/" << c.balance;
    }
    Engine engine;
    EXPECT_EQ(engine.kernel.MaxVolume(), 65535);
    EXPECT_EQ(engine.kernel.Balance(), 50);
    engine.kernel.SetVolume(40000);
    engine.kernel.SetBalance(75);
    EXPECT_EQ(engine.kernel.Volume(), 40000);
    // No file is loaded yet: the output takes the split volume as soon as it is set.
    EXPECT_EQ(engine.kernel.Player().AudioOut()->DeviceVolume(), 20000u | 40000u << 16);
}

TEST(CvnOggPlayKernel, VolumeAndBalanceChangeWhatIsWritten) {
    WavSinkScope sink;
    Engine engine;
    // Volume and balance are set before the file is loaded, so they must survive the opening and
    // reach the samples.
    engine.kernel.SetVolume(65535);
    engine.kernel.SetBalance(100); // left silent
    engine.Load(DataPath("audio/tone-stereo.ogg"));
    ASSERT_TRUE(engine.PlayToEnd());
    const WavFile written = sink.File(1);
    ASSERT_EQ(written.channels, 2);
    EXPECT_EQ(written.Peak(0), 0);
    EXPECT_GT(written.Peak(1), 5000);
}

TEST(OggPlayer, DecodesTheMp3PathToo) {
    WavSinkScope sink;
    // The player is used without an engine here, so its end-of-play hook is counted directly and
    // no completion is posted.
    TOggPlayer player(kStaticLibraries);
    int ends = 0;
    player.OnPlayEnd = [&](TOggPlayer*) { ++ends; };
    ASSERT_TRUE(player.Open(DataPath("audio/tone.mp3")));
    EXPECT_EQ(player.Kind(), TOggStreamKind::MP3);
    EXPECT_GT(player.Length(), 900u);
    player.Play();
    ASSERT_TRUE(TestUi().RunUntil([&] { return ends > 0; }, kHangGuard));
    const WavFile wav = sink.File(1);
    EXPECT_EQ(wav.sampleRate, 32000);
    EXPECT_EQ(wav.channels, 2);
    // One second, give or take the encoder's delay and padding frames.
    EXPECT_NEAR(double(wav.Frames()), 32000.0, 1152.0 * 2);
    EXPECT_EQ(ends, 1);
}

TEST(OggPlayer, MissingLibrariesLeaveThePlayerUnreadyOrRefuseOgg) {
    {
        // With neither library the player never becomes ready and has no output, so a volume set
        // now is not kept and reads back as 0. The engine still reports itself opened and playing,
        // with length 0.
        Engine engine(TDecoderLibraries{});
        TOggPlayer& player = engine.kernel.Player();
        EXPECT_EQ(player.State(), TOggPlayerState::NotReady);
        EXPECT_EQ(player.VersionText(), "MpgLib.dll : N.A., Vorbis.dll : N.A.");
        EXPECT_EQ(player.AudioOut(), nullptr);
        engine.kernel.SetVolume(30000);
        EXPECT_EQ(engine.kernel.Volume(), 0);
        engine.Load(DataPath("audio/tone-stereo.ogg"));
        engine.kernel.Play();
        EXPECT_TRUE(engine.kernel.Opened());
        EXPECT_TRUE(engine.kernel.Playing());
        EXPECT_EQ(engine.kernel.AudioLength(), 0);
        EXPECT_EQ(player.State(), TOggPlayerState::NotReady);
    }
    // One library is enough to be ready. The refused Ogg file must not keep the same player from
    // opening an MP3 file afterwards.
    TOggPlayer mp3Only(TDecoderLibraries{&platform::MpgLibStaticApi(), nullptr});
    EXPECT_EQ(mp3Only.State(), TOggPlayerState::Ready);
    EXPECT_TRUE(mp3Only.VersionText().ends_with(", Vorbis.dll : N.A."));
    EXPECT_FALSE(mp3Only.Open(DataPath("audio/tone-stereo.ogg")));
    EXPECT_TRUE(mp3Only.Open(DataPath("audio/tone.mp3")));
}

TEST(OggPlayer, RefusesWhatItCannotOpen) {
    TOggPlayer player(kStaticLibraries);
    const std::string folder = MakeTempFolder();
    WriteFile(folder + "junk.ogg", std::string(3000, 'j'));
    WriteFile(folder + "junk.mp3", std::string(3000, 'j'));
    WriteFile(folder + "tone.wav", "RIFF");
    // The order matters: one player goes through the whole list, and the good file comes last, so
    // it also shows that four refusals leave the player usable. That file stays open for the check
    // below.
    for (const std::string& path : {folder + "junk.ogg", folder + "junk.mp3", folder + "tone.wav",
                                    folder + "missing.ogg", DataPath("audio/tone-stereo.ogg")}) {
        const bool valid = path == DataPath("audio/tone-stereo.ogg");
        EXPECT_EQ(player.Open(path), valid) << path;
    }
    EXPECT_FALSE(player.Open(DataPath("audio/tone.mp3"))); // one file at a time
    player.Close();
    EXPECT_EQ(player.State(), TOggPlayerState::Ready);
    EXPECT_TRUE(player.FileName().empty());
}

TEST(DecoderLibraries, BindsTheProgramFolderLibrariesByPathAndNothingElsewhere) {
    // The folder has no libraries in it, so both pointers stay null even though the program's own
    // folder holds them.
    const TDecoderLibraries none = LoadDecoderLibraries(MakeTempFolder());
    EXPECT_EQ(none.Mpg, nullptr);
    EXPECT_EQ(none.Vorbis, nullptr);
    // Each library under the other's name: present, but without its entry points.
    const std::string swapped = MakeTempFolder();
    std::filesystem::copy_file(platform::ProgramFolder() + "Vorbis.DLL", swapped + "MPGLib.DLL");
    std::filesystem::copy_file(platform::ProgramFolder() + "MPGLib.DLL", swapped + "Vorbis.DLL");
    const TDecoderLibraries incomplete = LoadDecoderLibraries(swapped);
    EXPECT_EQ(incomplete.Mpg, nullptr);
    EXPECT_EQ(incomplete.Vorbis, nullptr);
    const TDecoderLibraries shipped = ProgramDecoderLibraries();
    ASSERT_NE(shipped.Mpg, nullptr);
    ASSERT_NE(shipped.Vorbis, nullptr);
    // Different addresses for the same function show that the code comes from the library file and
    // not from the copy linked into the test.
    EXPECT_NE(shipped.Vorbis->DecOpen, platform::VorbisStaticApi().DecOpen); // the shared build
    TOggPlayer player(shipped);
    EXPECT_EQ(player.VersionText().find("N.A."), std::string::npos) << player.VersionText();
    WavSinkScope sink;
    int ends = 0;
    player.OnPlayEnd = [&](TOggPlayer*) { ++ends; };
    ASSERT_TRUE(player.Open(DataPath("audio/tone-stereo.ogg")));
    player.Play();
    ASSERT_TRUE(TestUi().RunUntil([&] { return ends > 0; }, kHangGuard));
    EXPECT_EQ(sink.File(1).Frames(), kStereoFrames);
}

// Stepping works on an opened file that is not playing. Two steps forward give 200; three back go
// to 100, then 0, and stay there. From 1450 a step would reach 1550 and is held at the length,
// 1500.
TEST(CvnOggPlayKernel, StepsMoveAHundredWithinTheLength) {
    Engine engine;
    engine.Load(DataPath("audio/tone-stereo.ogg"));
    engine.kernel.StepForward();
    engine.kernel.StepForward();
    EXPECT_EQ(engine.kernel.AudioPosition(), 200);
    for (int i = 0; i < 3; ++i)
        engine.kernel.StepBackward();
    EXPECT_EQ(engine.kernel.AudioPosition(), 0);
    engine.kernel.SetAudioPosition(1450);
    engine.kernel.StepForward();
    EXPECT_EQ(engine.kernel.AudioPosition(), int64_t(kStereoLengthMs));
}

TEST(OggPlayer, DamagedMp3FilesEndLikeFinishedOnes) {
    const std::string mp3 = ReadFile(DataPath("audio/tone.mp3"));
    const size_t size = mp3.size();
    struct Case {
        const char* what;
        // In the third case the junk length is the whole file size; CopyOfFixture stops at the end
        // of the data, so all from byte 2000 on is junk.
        std::string path;
    } cases[] = {{"cut short", CopyOfFixture("tone.mp3", size / 2)},
                 {"junk inside", CopyOfFixture("tone.mp3", size, size / 3, size / 3)},
                 {"junk after the first frames", CopyOfFixture("tone.mp3", size, 2000, size)}};
    for (const Case& c : cases) {
        WavSinkScope sink;
        TOggPlayer player(kStaticLibraries);
        int ends = 0;
        player.OnPlayEnd = [&](TOggPlayer*) { ++ends; };
        ASSERT_TRUE(player.Open(c.path)) << c.what;
        player.Play();
        ASSERT_TRUE(TestUi().RunUntil([&] { return ends > 0; }, kHangGuard)) << c.what;
        // Gives a second end of play the time to show up before the count is checked.
        TestUi().RunUntil([] { return false; }, 30ms);
        EXPECT_EQ(ends, 1) << c.what;
        EXPECT_EQ(player.State(), TOggPlayerState::Stopped) << c.what;
        // The intact file holds about one second, 32000 frames; damage may only shorten it.
        EXPECT_LT(sink.File(1).Frames(), 32000u) << c.what;
    }
}

// Closing a playing engine waits for the output and runs the queue meanwhile;
// a completion still queued from an earlier play-through belongs to the file
// being closed and must not run inside Close.
TEST(CvnOggPlayKernel, CloseDropsAQueuedCompletionEvenWhileItWaitsForTheOutput) {
    WavSinkScope sink;
    Engine engine;
    engine.Load(DataPath("audio/tone-mono.ogg"));
    // Plays again the moment the first end has queued its completion, which leaves a playing
    // engine with a stale completion waiting. The mono tone keeps this short, since its sound fits
    // into the first buffers.
    engine.AfterPlayEnd([&] { engine.kernel.Play(); });
    engine.kernel.Play();
    ASSERT_TRUE(TestUi().RunUntil([&] { return engine.ends > 0; }, kHangGuard));
    ASSERT_EQ(engine.kernel.Player().State(), TOggPlayerState::Playing);
    engine.kernel.Close();
    EXPECT_EQ(engine.completions, 0);
    engine.Settle();
    EXPECT_EQ(engine.completions, 0);
}

// A stream whose format the output cannot play (here a sample rate far above
// any device's) is damaged as far as playing goes: it ends like a finished
// one instead of leaving the engine silent for ever.
TEST(CvnOggPlayKernel, AStreamTheOutputCannotPlayEndsOnce) {
    platform::VorbisApi tooFast = platform::VorbisStaticApi();
    // The real decoder opens the file, then the sample rate in its record is overwritten with
    // 1000000. The field lies at a byte offset in a raw record, so it is copied in with memcpy
    // rather than written through a cast pointer.
    tooFast.DecOpen = [](uint8_t* record, void** info, const char* path) -> int32_t {
        const int32_t result = platform::VorbisStaticApi().DecOpen(record, info, path);
        const uint32_t rate = 1000000;
        std::memcpy(record + platform::vorbis_record::kSampleRate, &rate, sizeof rate);
        return result;
    };
    WavSinkScope sink;
    Engine engine(TDecoderLibraries{nullptr, &tooFast});
    engine.Load(DataPath("audio/tone-mono.ogg"));
    // The file itself must open properly, so that the end comes from the output and not from a
    // failed opening.
    ASSERT_GT(engine.kernel.AudioLength(), 0);
    engine.kernel.Play();
    engine.ExpectOneCompletion();
}

// A file the player cannot open, or one that gives no sound, ends like a
// finished one when played, marked as a failure: one completion, posted, and
// none for a file closed first.
TEST(CvnOggPlayKernel, UnplayableFilesCompleteOnceAsFailures) {
    using namespace fixtures;
    const std::string identification = OggPage({VorbisIdentification(2, 22050, 64000)}, 0, 0, 0x02);
    const std::string comments = OggPage({VorbisComments("test", {})}, 0, 1);
    const std::string stereo = ReadFile(DataPath("audio/tone-stereo.ogg"));
    // The inner search starts at 1 to pass the page at offset 0 and finds the second page; the
    // outer one goes on from there to the third.
    const size_t firstAudioPage = stereo.find("OggS", stereo.find("OggS", 1) + 1); // after both header pages
    const std::string folder = MakeTempFolder();
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {{"cut after the identification header", identification},
                 {"cut inside the comment header", identification + comments.substr(0, comments.size() / 2)},
                 {"cut inside the first page", identification.substr(0, 20)},
                 {"cut after the headers", stereo.substr(0, firstAudioPage)},
                 {"junk", std::string(3000, 'j')}};
    for (const Case& c : cases) {
        WavSinkScope sink;
        Engine engine;
        WriteFile(folder + c.what + ".ogg", c.bytes);
        engine.Load(folder + c.what + ".ogg");
        EXPECT_EQ(engine.kernel.AudioLength(), 0) << c.what;
        engine.kernel.Play();
        // Nothing may be counted before the queue runs, even though the failure is known as soon
        // as Play is called.
        EXPECT_EQ(engine.completions, 0) << c.what;
        engine.ExpectOneCompletion(c.what);
        EXPECT_TRUE(engine.kernel.PlayFailed()) << c.what;
        EXPECT_EQ(sink.File(1).Frames(), 0u) << c.what;
    }
    Engine engine;
    // Uses the junk file that the last round of the loop has written. Closing before the queue
    // runs must drop the waiting completion and clear the failure mark as well.
    engine.Load(folder + "junk.ogg");
    engine.kernel.Play();
    engine.kernel.Close();
    engine.Settle();
    EXPECT_EQ(engine.completions, 0);
    EXPECT_FALSE(engine.kernel.PlayFailed());
}
