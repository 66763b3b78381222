/*
 * Drives the wave output device through its file, null and ALSA sinks. The environment variable
 * CORVANE_AUDIO chooses the sink when a device is opened; tests that change it set it back to
 * null, on which the tests that leave it alone rely. A test queues buffers with Write, the writer
 * thread plays them and reports through the Recorder, and the test waits for the number of
 * finished buffers. Where speed matters, a virtual clock takes the place of real time, so the test
 * decides how much sound may have been played.
 */
#include "platform/waveout/WaveOut.h"

#include "support/TestEnvironment.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

using platform::PcmFormat;
using platform::WaveOut;
using namespace corvane_test;
using namespace std::chrono_literals;

namespace {

// Records the writer thread's notifications.
struct Recorder {
    // Guards events, which the writer thread fills; done is atomic so that a test can poll it
    // without the lock.
    std::mutex lock;
    std::vector<std::string> events;
    std::atomic<int> done{0};

    // The callback holds a pointer to this recorder, so the recorder has to outlive the device.
    // Tests that open one declare the recorder first, as locals are destroyed in reverse order.
    WaveOut::Callback Callback() {
        return [this](WaveOut::Event event, const void*) {
            std::lock_guard guard(lock);
            events.push_back(event == WaveOut::Event::Opened       ? "open"
                             : event == WaveOut::Event::BufferDone ? "done"
                                                                   : "close");
            // Counted after the event is stored, so a test that sees the new count can also rely
            // on the event being in the list.
            if (event == WaveOut::Event::BufferDone)
                ++done;
        };
    }
};

// A clock that stands still until a test moves it. The time is atomic because the writer thread
// reads it while the test thread advances it.
class VirtualClock : public platform::PlaybackClock {
public:
    int64_t NowUs() const override { return FNow.load(); }
    void AdvanceMs(int64_t ms) { FNow += ms * 1000; }

private:
    std::atomic<int64_t> FNow{0};
};

// Polls about once a millisecond and gives up after the bound, so a buffer that does not finish
// fails the test instead of hanging it. The condition is tried before the time is checked, so it
// runs at least once.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Builds interleaved stereo samples of constant level. The result has two 16-bit samples a frame,
// which is why callers pass size() * 2 as the byte count.
std::vector<int16_t> Tone(size_t frames, int16_t left, int16_t right) {
    std::vector<int16_t> samples;
    for (size_t i = 0; i < frames; ++i) {
        samples.push_back(left);
        samples.push_back(right);
    }
    return samples;
}

} // namespace

TEST(WaveOut, WavSinkWritesOneCompleteNumberedFilePerOpen) {
    const std::string base = MakeTempFolder() + "out";
    ::setenv("CORVANE_AUDIO", ("wav:" + base).c_str(), 1);
    const auto tone = Tone(1000, 1000, -1000);
    Recorder recorder;
    WaveOut out;
    // The first open writes one buffer and the second two, so the files must differ in length.
    for (int open = 1; open <= 2; ++open) {
        ASSERT_TRUE(out.Open(PcmFormat{2, 22050, 16}, recorder.Callback()));
        EXPECT_EQ(out.SinkKind(), "wav");
        EXPECT_EQ(out.SinkPath(), base + "-" + std::to_string(open) + ".wav");
        for (int i = 0; i < open; ++i)
            out.Write(tone.data(), tone.size() * 2);
        // The recorder counts over both opens: 1 buffer after the first, 1 + 2 = 3 after the
        // second.
        ASSERT_TRUE(WaitFor([&] { return recorder.done == open * (open + 1) / 2; }));
        out.Close();
    }
    ::setenv("CORVANE_AUDIO", "null", 1);
    for (int open = 1; open <= 2; ++open) {
        const WavFile wav = WavFile::Parse(ReadFile(base + "-" + std::to_string(open) + ".wav"));
        ASSERT_TRUE(wav.valid);
        EXPECT_EQ(wav.channels, 2);
        EXPECT_EQ(wav.sampleRate, 22050);
        EXPECT_EQ(wav.bitsPerSample, 16);
        // 1000 frames in the first file and 2000 in the second, so no sound has slipped from one
        // file into the other.
        EXPECT_EQ(wav.Frames(), 1000u * open);
        // Sample 1 is the right channel of the first frame, so its sign shows that the channels
        // are not swapped.
        EXPECT_EQ(wav.Samples()[1], -1000);
    }
    EXPECT_EQ(recorder.events.front(), "open");
    EXPECT_EQ(recorder.events.back(), "close");
}

TEST(WaveOut, VolumeIsAGainPerChannelKeptAcrossOpens) {
    const std::string base = MakeTempFolder() + "gain";
    ::setenv("CORVANE_AUDIO", ("wav:" + base).c_str(), 1);
    const auto tone = Tone(100, 20000, 20000);
    Recorder recorder;
    WaveOut out;
    out.SetVolume(0x0000FFFF); // left full, right silent
    for (const PcmFormat format : {PcmFormat{2, 8000, 16}, PcmFormat{1, 8000, 16}}) {
        ASSERT_TRUE(out.Open(format, recorder.Callback()));
        // The low 16 bits are the left gain and the high 16 bits the right. Stereo gets full left
        // and half right; mono takes its half gain from the low word.
        out.SetVolume(format.channels == 2 ? 0x8000FFFFu : 0x00008000u);
        out.Write(tone.data(), tone.size() * 2);
        // The stereo format comes first and gives 2 % 2 + 1 = 1, the mono one 1 % 2 + 1 = 2: the
        // total of finished buffers after each open.
        ASSERT_TRUE(WaitFor([&] { return recorder.done == format.channels % 2 + 1; }));
        out.Close();
    }
    ::setenv("CORVANE_AUDIO", "null", 1);
    const auto stereo = WavFile::Parse(ReadFile(base + "-1.wav")).Samples();
    ASSERT_EQ(stereo.size(), 200u);
    EXPECT_EQ(stereo[0], 20000);
    // The gain 0x8000 is half of full scale, so 20000 becomes 10000.
    EXPECT_EQ(stereo[1], 10000);
    const auto mono = WavFile::Parse(ReadFile(base + "-2.wav")).Samples();
    // The same 400 bytes are 100 stereo frames but 200 mono ones.
    ASSERT_EQ(mono.size(), 200u);
    EXPECT_EQ(mono[0], 10000);
    EXPECT_EQ(out.Volume(), 0x00008000u);
}

TEST(WaveOut, NullSinkPlaysAtTheRealTimeRateOfItsClock) {
    VirtualClock clock;
    Recorder recorder;
    WaveOut out(&clock);
    ASSERT_TRUE(out.Open(PcmFormat{2, 10000, 16}, recorder.Callback()));
    EXPECT_EQ(out.SinkKind(), "null");
    const auto tone = Tone(1000, 1, 1); // 100 ms each
    for (int i = 0; i < 3; ++i)
        out.Write(tone.data(), tone.size() * 2);
    // The sink starts its clock when the writer takes the first buffer, right
    // after it reports the device open: the clock must not move before that.
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard guard(recorder.lock);
        return !recorder.events.empty();
    }));
    // Real time passes while the virtual clock stands still, so a sink that went by real time or
    // did not wait at all would have finished something by now.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(recorder.done, 0);
    for (int played = 1; played <= 3; ++played) {
        clock.AdvanceMs(100);
        ASSERT_TRUE(WaitFor([&] { return recorder.done == played; }));
        // Gives a wrongly hurried second buffer time to show before the count is checked again.
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(recorder.done, played);
    }
}

// A pause holds the sound mid-buffer. Time spent paused, or idle with nothing
// queued, is not made up for: the rest plays from the restart on. The clock
// moves in steps until a buffer is done, so a writer slow to wake on a busy
// machine only makes the count larger; playing the backlog at once makes it 0.
TEST(WaveOut, NullSinkGoesOnFromWherePauseHeldIt) {
    VirtualClock clock;
    Recorder recorder;
    WaveOut out(&clock);
    // Moves the clock by 10 ms at a time until count buffers are done and returns how much virtual
    // time that took. Each step waits up to 20 ms of real time for the writer; the limit of 2000
    // ms ends the loop if nothing finishes.
    const auto advanceUntilDone = [&](int count) {
        int64_t advancedMs = 0;
        while (recorder.done < count && advancedMs < 2000) {
            clock.AdvanceMs(10);
            advancedMs += 10;
            WaitFor([&] { return recorder.done >= count; }, 20ms);
        }
        return advancedMs;
    };
    ASSERT_TRUE(out.Open(PcmFormat{2, 10000, 16}, recorder.Callback()));
    const auto tone = Tone(1000, 1, 1); // 100 ms each
    out.Write(tone.data(), tone.size() * 2);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard guard(recorder.lock);
        return !recorder.events.empty();
    }));
    // 40 of the first buffer's 100 ms may play before the pause, which leaves 60.
    clock.AdvanceMs(40);
    out.Pause();
    EXPECT_TRUE(out.Paused());
    out.Write(tone.data(), tone.size() * 2);
    // A whole second goes by during the pause, enough for both queued buffers, yet neither may
    // finish.
    clock.AdvanceMs(1000);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(recorder.done, 0);
    out.Restart();
    EXPECT_FALSE(out.Paused());
    EXPECT_GE(advanceUntilDone(1), 60); // what the pause held back (all 100 ms if it came first)
    EXPECT_EQ(recorder.done, 1);
    // The second buffer needs its own full 100 ms. Had the paused second been credited, it would
    // have finished with no advance at all.
    EXPECT_GE(advanceUntilDone(2), 100);

    // Idle with nothing queued: the next buffer takes its full time from now.
    clock.AdvanceMs(1000);
    out.Write(tone.data(), tone.size() * 2);
    EXPECT_GE(advanceUntilDone(3), 100);
    EXPECT_EQ(recorder.done, 3);
}

// The unpaced wav sink stops writing while paused; a reset empties the queue
// and leaves the device paused.
TEST(WaveOut, PausedWavSinkWritesNothingUntilRestart) {
    // The file sink does not wait for a clock, so with the device open the pause alone can hold
    // the buffers back.
    const std::string base = MakeTempFolder() + "paused";
    ::setenv("CORVANE_AUDIO", ("wav:" + base).c_str(), 1);
    const auto tone = Tone(500, 7, 7);
    Recorder recorder;
    WaveOut out;
    ASSERT_TRUE(out.Open(PcmFormat{2, 8000, 16}, recorder.Callback()));
    out.Pause();
    out.Write(tone.data(), tone.size() * 2);
    out.Write(tone.data(), tone.size() * 2);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(recorder.done, 0);
    out.Reset();
    // Checked without waiting: both buffers must have been reported by the time Reset returns.
    EXPECT_EQ(recorder.done, 2);
    EXPECT_TRUE(out.Paused());
    out.Write(tone.data(), tone.size() * 2);
    // The reset has not lifted the pause, so the third buffer has to stay in the queue as well.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(recorder.done, 2);
    out.Restart();
    ASSERT_TRUE(WaitFor([&] { return recorder.done == 3; }));
    out.Pause();
    out.Close(); // a paused device closes without waiting for anything
    ::setenv("CORVANE_AUDIO", "null", 1);
    // Just the third buffer's 500 frames are in the file; the two that the reset returned were not
    // written.
    EXPECT_EQ(WavFile::Parse(ReadFile(base + "-1.wav")).Frames(), 500u);
}

// The paced file takes a buffer only as fast as its clock lets a device play
// it, and still holds every sample played.
TEST(WaveOut, PacedWavSinkWritesAtTheRealTimeRateOfItsClock) {
    const std::string base = MakeTempFolder() + "paced";
    ::setenv("CORVANE_AUDIO", ("pacedwav:" + base).c_str(), 1);
    VirtualClock clock;
    Recorder recorder;
    WaveOut out(&clock);
    ASSERT_TRUE(out.Open(PcmFormat{2, 10000, 16}, recorder.Callback()));
    // The paced variant reports the same kind as the plain file sink.
    EXPECT_EQ(out.SinkKind(), "wav");
    const auto tone = Tone(1000, 300, -300); // 100 ms
    out.Write(tone.data(), tone.size() * 2);
    out.Write(tone.data(), tone.size() * 2);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(recorder.done, 0);
    int64_t advancedMs = 0;
    // Steps the clock until both buffers are done, with 1000 ms as the limit for a writer that is
    // stuck.
    while (recorder.done < 2 && advancedMs < 1000) {
        clock.AdvanceMs(10);
        advancedMs += 10;
        std::this_thread::sleep_for(2ms);
    }
    // Two buffers of 1000 frames at 10000 Hz last 200 ms. This is a lower bound because a writer
    // that wakes late lets the clock run further.
    EXPECT_GE(advancedMs, 200);
    out.Close();
    ::setenv("CORVANE_AUDIO", "null", 1);
    const WavFile wav = WavFile::Parse(ReadFile(base + "-1.wav"));
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.Frames(), 2000u);
    EXPECT_EQ(wav.Peak(1), 300);
}

TEST(WaveOut, ResetReturnsEveryQueuedBufferAtOnce) {
    VirtualClock clock; // never moves: nothing would finish on its own
    Recorder recorder;
    WaveOut out(&clock);
    ASSERT_TRUE(out.Open(PcmFormat{1, 8000, 8}, recorder.Callback()));
    // 128 is the middle level of unsigned 8-bit sound, and 8000 such samples at 8000 Hz last one
    // second.
    const std::vector<uint8_t> silence(8000, 128);
    for (int i = 0; i < 5; ++i)
        out.Write(silence.data(), silence.size());
    out.Reset();
    // No wait here either: Reset itself has to bring all five buffers back.
    EXPECT_EQ(recorder.done, 5);
    out.Write(silence.data(), silence.size());
    out.Close();
    // Close returns the buffer still queued too, making six, and reports it before the close
    // event, which stays last.
    EXPECT_EQ(recorder.done, 6);
    EXPECT_EQ(recorder.events.back(), "close");
    EXPECT_FALSE(out.IsOpen());
    // A closed device refuses the buffer with false, so no callback is to be expected for it.
    EXPECT_FALSE(out.Write(silence.data(), silence.size()));
}

TEST(WaveOut, RefusesFormatsThatAreNotPlayablePcm) {
    WaveOut out;
    Recorder recorder;
    // In turn no channels, three channels, 24 bits and a rate of zero; each is refused for that
    // one value.
    for (const PcmFormat format :
         {PcmFormat{0, 44100, 16}, PcmFormat{3, 44100, 16}, PcmFormat{2, 44100, 24}, PcmFormat{2, 0, 16}})
        EXPECT_FALSE(out.Open(format, recorder.Callback()));
}

TEST(WaveOut, AlsaNullDeviceOpensAndAMissingDeviceFallsBackToNull) {
    struct Case {
        const char* choice;
        // The name null inside ALSA is its own silent device, so the sink is still ALSA there. A
        // card that cannot be opened and an unknown choice both end in the null sink, and Open
        // succeeds all the same.
        const char* kind;
    } cases[] = {{"alsa:null", "alsa"}, {"alsa:hw:99,0", "null"}, {"nonsense", "null"}};
    for (const Case& c : cases) {
        ::setenv("CORVANE_AUDIO", c.choice, 1);
        Recorder recorder;
        WaveOut out;
        ASSERT_TRUE(out.Open(PcmFormat{2, 44100, 16}, recorder.Callback()));
        EXPECT_EQ(out.SinkKind(), c.kind) << c.choice;
        // 441 frames at 44100 Hz are 10 ms, so playing both buffers in real time stays far below
        // the wait's five seconds.
        const auto tone = Tone(441, 5, 5);
        out.Write(tone.data(), tone.size() * 2);
        out.Pause();
        // Queued during the pause, so this buffer can finish only if Restart sets the sink going
        // again.
        out.Write(tone.data(), tone.size() * 2);
        out.Restart();
        EXPECT_TRUE(WaitFor([&] { return recorder.done == 2; })) << c.choice;
        out.Close();
    }
    ::setenv("CORVANE_AUDIO", "null", 1);
}
