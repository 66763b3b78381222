/*
 * Times real Play calls and asks wave_channel whether anything still sounds, to pin down how
 * waiting, async, loop and no-stop plays behave. Every player here works on that one shared
 * channel, so one player's Play can stop another's sound or be refused because of it. The waves
 * are silent images built in memory, so only their length matters. The last test leaves playing
 * aside and follows a TepWave's bytes through loading, assigning and saving.
 */
#include "ui/epWave.h"

#include "UiTestSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace corvane_test;

namespace {

// Appends the lowest count bytes, low byte first: 8000 (0x1F40) with count 4 gives 40 1F 00 00.
// count must not pass 4, because shifting a 32-bit value by 32 is undefined.
void PutLe(std::vector<uint8_t>& bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

// A mono 8 kHz 16-bit RIFF WAVE image of silence lasting `ms`.
std::vector<uint8_t> WaveBytes(int ms) {
    // Eight samples a millisecond at two bytes each: 60 ms gives 960 bytes.
    const uint32_t dataBytes = uint32_t(8 * ms * 2);
    std::vector<uint8_t> bytes{'R', 'I', 'F', 'F'};
    // The RIFF size counts what follows it: 4 bytes of WAVE, 24 of format chunk and 8 of data
    // header, then the samples.
    PutLe(bytes, 36 + dataBytes, 4);
    for (char c : std::string("WAVEfmt "))
        bytes.push_back(uint8_t(c));
    PutLe(bytes, 16, 4);
    PutLe(bytes, 1, 2);     // PCM
    PutLe(bytes, 1, 2);     // mono
    PutLe(bytes, 8000, 4);  // samples per second
    PutLe(bytes, 16000, 4); // bytes per second
    PutLe(bytes, 2, 2);     // block align
    PutLe(bytes, 16, 2);    // bits per sample
    for (char c : std::string("data"))
        bytes.push_back(uint8_t(c));
    PutLe(bytes, dataBytes, 4);
    bytes.resize(bytes.size() + dataBytes, 0);
    return bytes;
}

TepWavePlayOpts Async() {
    return WavePlayOpt(TepWavePlayOpt::wpoAsync);
}

TEST(WavePlayer, AsyncPlayReturnsAtOnceAndAnEmptyWaveStopsIt) {
    TepWavePlayer player, silence;
    player.Wave().LoadFromBytes(WaveBytes(2000));
    player.SetOptions(Async());
    const auto start = std::chrono::steady_clock::now();
    player.Play();
    // Half the sound's length: a blocking Play would fail this, while a slow machine still has
    // room.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_TRUE(wave_channel::IsPlaying());
    silence.Play(); // its wave holds no bytes
    EXPECT_FALSE(wave_channel::IsPlaying());
}

TEST(WavePlayer, SyncPlayReturnsWhenTheSoundHasEnded) {
    TepWavePlayer player;
    player.Wave().LoadFromBytes(WaveBytes(60));
    const auto start = std::chrono::steady_clock::now();
    player.Play();
    // The bound lies 20 ms under the sound's length, so an end reported slightly early still
    // passes.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
    EXPECT_FALSE(wave_channel::IsPlaying());
}

TEST(WavePlayer, NoStopLeavesThePlayingSoundAlone) {
    TepWavePlayer first, second;
    first.Wave().LoadFromBytes(WaveBytes(2000));
    first.SetOptions(Async());
    second.Wave().LoadFromBytes(WaveBytes(60));
    // Without wpoAsync an accepted play would block for about 60 ms, so returning within 40 ms
    // shows the refusal.
    second.SetOptions(WavePlayOpt(TepWavePlayOpt::wpoNoStop));
    first.Play();
    const auto start = std::chrono::steady_clock::now();
    second.Play();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40))
        << "refused, not played";
    EXPECT_TRUE(wave_channel::IsPlaying());
}

TEST(WavePlayer, LoopPlaysOnUntilStopped) {
    TepWavePlayer player;
    player.Wave().LoadFromBytes(WaveBytes(30));
    player.SetOptions(WavePlayOpt(TepWavePlayOpt::wpoLoop)); // a loop never blocks, even without async
    player.Play();
    for (int i = 0; i < 15; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        TestUi().Drain();
    }
    EXPECT_TRUE(wave_channel::IsPlaying()) << "still playing after five lengths";
    wave_channel::Stop();
    EXPECT_FALSE(wave_channel::IsPlaying());
}

TEST(WavePlayer, DamagedOrDisabledWavesPlayNothingButStillReport) {
    const std::vector<uint8_t> cut = [] {
        auto bytes = WaveBytes(100);
        // Thirty bytes hold the 12-byte RIFF header, the 8-byte chunk header and 10 of the 16
        // format bytes.
        bytes.resize(30); // inside the format chunk
        return bytes;
    }();
    for (const auto& bytes :
         {cut, std::vector<uint8_t>{'R', 'I', 'F', 'F'}, std::vector<uint8_t>(64, 0xFF)}) {
        TepWavePlayer player;
        std::string events;
        player.BeforePlay = [&](TepWavePlayer&) { events += "before "; };
        player.AfterPlay = [&](TepWavePlayer&) { events += "after"; };
        player.Wave().LoadFromBytes(bytes);
        player.Play();
        EXPECT_EQ(events, "before after");
        EXPECT_FALSE(wave_channel::IsPlaying());
    }
    TepWavePlayer disabled;
    // Long enough that a wrongly started sound would still be playing at the check.
    disabled.Wave().LoadFromBytes(WaveBytes(2000));
    disabled.SetOptions(Async());
    disabled.SetEnabled(false);
    disabled.Play();
    EXPECT_FALSE(wave_channel::IsPlaying());
}

TEST(Wave, KeepsItsBytesThroughFilesAndAssignment) {
    TepWave wave;
    int changes = 0;
    wave.OnChange = [&](TepWave&) { ++changes; };
    const std::string path = MakeTempFolder() + "click.wav";
    WriteFile(path, std::string(10, 'x'));
    ASSERT_TRUE(wave.LoadFromFile(path));
    EXPECT_EQ(wave.Bytes().size(), 10u);
    EXPECT_TRUE(wave.Modified());
    // The failed load must neither touch the bytes nor raise OnChange: the file saved below still
    // holds ten x's and changes stays 1.
    EXPECT_FALSE(wave.LoadFromFile(path + ".missing"));
    TepWave copy;
    copy.Assign(&wave);
    copy.Assign(nullptr); // keeps the bytes
    EXPECT_EQ(copy.Bytes(), wave.Bytes());
    ASSERT_TRUE(copy.SaveToFile(path + ".2"));
    EXPECT_EQ(ReadFile(path + ".2"), std::string(10, 'x'));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(TepWave().IsEmpty());
}

} // namespace
