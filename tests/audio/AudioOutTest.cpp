#include "audio/AudioOut.h"

#include "support/TestEnvironment.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace corvane_test;
using namespace std::chrono_literals;

namespace {

// An owner with a fixed number of buffers of data; each buffer is filled with
// its own number so the written order can be checked.
struct Owner {
    int available = 0;
    int asked = 0;
    int played = 0;

    void Attach(TAudioOut& out) {
        out.OnBufferPlayed = [this](uint8_t* buffer, uint16_t& size) {
            ++asked;
            if (available == 0)
                return false;
            --available;
            std::memset(buffer, asked, size);
            return true;
        };
        out.OnPlayed = [this](TAudioOut*) { ++played; };
    }
};

void SmallFormat(TAudioOut& out) {
    out.Player().SetNoSamples(100);
    out.Player().SetChannels(TChannels::Mono);
    out.Player().SetSampleRate(8000);
}

// The small format, the owner attached, and the output started.
bool StartSmall(TAudioOut& out, Owner& owner) {
    SmallFormat(out);
    owner.Attach(out);
    return out.Start();
}

bool RunUntil(const std::function<bool()>& done) {
    return TestUi().RunUntil(done, 5s);
}

// Waits (without running the user-interface queue) until the device handed
// every queued buffer back.
bool AllBuffersCameBack(const TAudioOut& out) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (out.QueuedCount() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return out.QueuedCount() == 0;
}

} // namespace

TEST(AudioOut, FormatSetsTheBufferSizeAndDeviceIdsAboveNineAreTheMapper) {
    TAudioOut out;
    EXPECT_TRUE(out.ReadyToGo());
    EXPECT_EQ(out.Player().BufferSize(), 8192u * 4);
    out.Player().SetNoSamples(2304);
    EXPECT_EQ(out.Player().BufferSize(), 9216u);
    out.Player().SetBitsPerSample(TBPS::_8);
    out.Player().SetChannels(TChannels::Mono);
    EXPECT_EQ(out.Player().BufferSize(), 2304u);
    out.Player().SetBitsPerSample(TBPS::_16);
    out.Player().SetChannels(TChannels::Stereo);
    out.Player().SetNoSamples(20000); // 80000 bytes: more than a refill can report
    EXPECT_FALSE(out.ReadyToGo());
    EXPECT_FALSE(out.Start());
    out.Player().SetNoSamples(2304);
    EXPECT_TRUE(out.ReadyToGo());
    EXPECT_EQ(out.AudioDeviceID(), TAudioOut::kWaveMapper);
    out.SetAudioDeviceID(5);
    EXPECT_EQ(out.AudioDeviceID(), 5u);
    out.SetAudioDeviceID(12);
    EXPECT_EQ(out.AudioDeviceID(), TAudioOut::kWaveMapper);
    out.SetVersion("9.9");
    EXPECT_EQ(out.Version(), "4.1 (32bit)");
}

TEST(AudioOut, PlaysWhatTheOwnerHasInOrderThenClosesAndReportsOnce) {
    struct Case {
        int buffers;
    } cases[] = {{3}, {8}, {21}};
    for (const Case& c : cases) {
        WavSinkScope sink;
        TAudioOut out;
        SmallFormat(out);
        Owner owner{c.buffers};
        owner.Attach(out);
        ASSERT_TRUE(out.Start());
        ASSERT_TRUE(RunUntil([&] { return owner.played > 0; })) << c.buffers;
        TestUi().RunUntil([] { return false; }, 20ms);
        EXPECT_EQ(owner.played, 1);
        EXPECT_EQ(owner.asked, c.buffers + 1); // the one that found no data, then no more
        EXPECT_FALSE(out.DeviceOpened());
        const WavFile wav = sink.File(1);
        ASSERT_TRUE(wav.valid);
        ASSERT_EQ(wav.data.size(), size_t(c.buffers) * 200);
        for (int i = 0; i < c.buffers; ++i)
            EXPECT_EQ(wav.data[size_t(i) * 200], char(i + 1));
    }
}

// Every buffer came back before the first refill ran: the refill that finds no
// data must report "drained" itself, since no buffer is left to do it.
TEST(AudioOut, RefillWithoutDataWhileNothingIsQueuedStillEnds) {
    WavSinkScope sink;
    TAudioOut out;
    SmallFormat(out);
    Owner owner{8};
    owner.Attach(out);
    ASSERT_TRUE(out.Start());
    AllBuffersCameBack(out);
    ASSERT_TRUE(RunUntil([&] { return owner.played == 1; }));
    EXPECT_FALSE(out.DeviceOpened());
}

// A device that plays buffers as fast as they come (the WAV file) hands all
// eight back before the user-interface thread runs: one refill takes them all,
// so each thread wakes once per ring, not once per buffer.
TEST(AudioOut, OneRefillTakesEveryBufferThatCameBack) {
    WavSinkScope sink;
    TAudioOut out;
    Owner owner{1000};
    ASSERT_TRUE(StartSmall(out, owner));
    ASSERT_TRUE(AllBuffersCameBack(out));
    EXPECT_EQ(TestUi().RunPending(), 1u);
    EXPECT_EQ(owner.asked, 16);
    ASSERT_TRUE(AllBuffersCameBack(out));
    out.Close();
    const WavFile wav = sink.File(1);
    ASSERT_EQ(wav.data.size(), 16u * 200);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(wav.data[size_t(i) * 200], char(i + 1)) << i;
}

TEST(AudioOut, StopRequestLetsTheQueuedBuffersPlayAndAsksForNoMore) {
    WavSinkScope sink;
    TAudioOut out;
    Owner owner{1000};
    ASSERT_TRUE(StartSmall(out, owner));
    out.RequestStop();
    ASSERT_TRUE(RunUntil([&] { return owner.played == 1; }));
    EXPECT_EQ(owner.asked, 8);
    EXPECT_EQ(out.QueuedCount(), 0);
    EXPECT_EQ(sink.File(1).data.size(), 8u * 200);
    // A new start opens the device again.
    ASSERT_TRUE(out.Start());
    out.RequestStop();
    ASSERT_TRUE(RunUntil([&] { return owner.played == 2; }));
    EXPECT_EQ(sink.File(2).data.size(), 8u * 200);
}

TEST(AudioOut, NoDataAtStartReturnsFalseAndDestructionClosesTheDevice) {
    WavSinkScope sink;
    Owner owner{0};
    {
        TAudioOut out;
        SmallFormat(out);
        owner.Attach(out);
        EXPECT_FALSE(out.Start());
        EXPECT_TRUE(out.DeviceOpened());
    }
    EXPECT_TRUE(sink.File(1).valid);
    EXPECT_EQ(owner.played, 0);
}

TEST(AudioOut, DestructionWhilePlayingClosesTheDeviceAndDropsItsPosts) {
    WavSinkScope sink;
    Owner owner{1000};
    {
        TAudioOut out;
        SmallFormat(out);
        owner.Attach(out);
        ASSERT_TRUE(out.Start());
    }
    TestUi().Drain();
    EXPECT_EQ(owner.asked, 8);
    EXPECT_EQ(owner.played, 0);
    EXPECT_TRUE(sink.File(1).valid);
}

TEST(AudioOut, FormatChangeOfAnOpenDeviceReopensItInTheNewFormat) {
    WavSinkScope sink;
    TAudioOut out;
    SmallFormat(out);
    Owner owner{0};
    owner.Attach(out);
    EXPECT_FALSE(out.Start()); // leaves the device open at 8000 Hz
    out.Player().SetSampleRate(22050);
    EXPECT_FALSE(out.DeviceOpened());
    owner.available = 2;
    ASSERT_TRUE(out.Start());
    ASSERT_TRUE(RunUntil([&] { return owner.played == 1; }));
    EXPECT_EQ(sink.File(2).sampleRate, 22050);
}
