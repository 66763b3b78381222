#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A wave sound kept in memory: the bytes of a complete RIFF WAVE file.
class TepWave {
public:
    TepWave() = default;

    bool LoadFromFile(const std::string& fileName);
    bool SaveToFile(const std::string& fileName) const;
    void LoadFromBytes(std::vector<uint8_t> bytes);
    const std::vector<uint8_t>& Bytes() const { return FData; }

    // Copies another wave's bytes (nothing keeps the bytes); either way Changed.
    void Assign(const TepWave* source);
    // Only a wave that was never constructed is empty, so every TepWave answers
    // false: a player hands even an empty wave over, which stops the sound.
    bool IsEmpty() const { return false; }
    bool Modified() const { return FModified; }
    void Changed();

    std::function<void(TepWave& sender)> OnChange;

private:
    bool FModified = false;
    std::vector<uint8_t> FData;
};

enum class TepWavePlayOpt : uint8_t { wpoSync, wpoAsync, wpoNoDefault, wpoLoop, wpoNoStop };
using TepWavePlayOpts = uint8_t; // one bit per TepWavePlayOpt
constexpr TepWavePlayOpts WavePlayOpt(TepWavePlayOpt opt) {
    return TepWavePlayOpts(1u << unsigned(opt));
}

// Plays its wave on the program's one sound channel, as the system's sound
// player did: a new sound (or an empty one) ends the sound playing now.
// User-interface thread only.
class TepWavePlayer : public QObject {
    Q_OBJECT
public:
    explicit TepWavePlayer(QObject* parent = nullptr);
    ~TepWavePlayer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    TepWavePlayOpts Options() const { return FOptions; }
    void SetOptions(TepWavePlayOpts options);
    TepWave& Wave() { return FWave; }
    void SetWave(const TepWave& wave) { FWave.Assign(&wave); }

    void Play();

    std::function<void(TepWavePlayer& sender)> BeforePlay;
    std::function<void(TepWavePlayer& sender)> AfterPlay;

private:
    bool FEnabled = true;
    TepWavePlayOpts FOptions = WavePlayOpt(TepWavePlayOpt::wpoSync);
    TepWave FWave;
};

// The sound channel the players share; exposed so tests can wait for the end
// of an asynchronous sound and see whether one plays.
namespace wave_channel {
bool IsPlaying();
// Stops whatever plays (the effect of playing an empty sound).
void Stop();
} // namespace wave_channel
