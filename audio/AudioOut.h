#pragma once

#include "platform/UiExecutor.h"
#include "platform/waveout/WaveOut.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class TBPS : uint8_t { _8, _16 };
enum class TChannels : uint8_t { Mono, Stereo };

// The output format. Changing any of it to another value frees and
// re-allocates the buffers.
class TAudioSettings {
public:
    virtual ~TAudioSettings() = default;

    TBPS BitsPerSample() const { return FBitsPerSample; }
    void SetBitsPerSample(TBPS value);
    TChannels Channels() const { return FChannels; }
    void SetChannels(TChannels value);
    // Hz. 32-bit: rates above 65535 Hz (88.2 and 96 kHz files) play as they are.
    uint32_t SampleRate() const { return FSampleRate; }
    void SetSampleRate(uint32_t value);
    // Samples per buffer.
    uint16_t NoSamples() const { return FNoSamples; }
    void SetNoSamples(uint16_t value);

protected:
    virtual void FormatChanged() {}

private:
    template <typename T> void Change(T& field, T value);

    TBPS FBitsPerSample = TBPS::_16;
    TChannels FChannels = TChannels::Stereo;
    uint32_t FSampleRate = 44100;
    uint16_t FNoSamples = 8192;
};

class TAudioOut;

// The format and the ring of buffers that TAudioOut owns, with the state that
// the device's callback thread and the user-interface thread share.
class TPlayer : public TAudioSettings {
public:
    static constexpr int kBufferCount = 8;

    explicit TPlayer(TAudioOut& owner) : FOwner(owner) {}

    platform::PcmFormat Format() const;
    int BlockAlign() const { return Format().BlockAlign(); }
    // NoSamples x block align; allocation refuses 65536 bytes or more.
    size_t BufferSize() const { return static_cast<size_t>(NoSamples()) * static_cast<size_t>(BlockAlign()); }

protected:
    void FormatChanged() override;

private:
    friend class TAudioOut;

    TAudioOut& FOwner;
    std::array<std::vector<uint8_t>, kBufferCount> FBuffers;
    std::array<uint16_t, kBufferCount> FLengths{};
    int FRingIndex = 0;
    bool FOpened = false;                   // user-interface thread: device open
    std::atomic<bool> FDeviceOpen{false};   // written by the callback thread
    std::atomic<int> FQueued{0};            // buffers handed to the device, not yet back
    std::atomic<bool> FPriming{false};      // the first buffers are being filled
    std::atomic<bool> FContinue{false};     // false once the owner has no more data or a stop came
    std::atomic<bool> FRefillPosted{false}; // a refill is on its way to the user-interface thread
};

// PCM output through a ring of 8 buffers that it refills by asking its owner
// for data (OnBufferPlayed). When the owner has no more data, or a stop was
// asked for, the last buffers play out, the device closes and OnPlayed is
// raised.
//
// Threads: everything runs on the user-interface thread but the device
// callback, which only counts returned buffers and posts to that thread. One
// refill is posted at a time and it refills every buffer that came back by
// then: a device that takes buffers faster than they are decoded then wakes
// each thread once per batch, not once per buffer.
class TAudioOut {
public:
    // Size comes in as the buffer's capacity and goes out as the bytes written;
    // true when data was written.
    using TBufferPlayedEvent = std::function<bool(uint8_t* buffer, uint16_t& size)>;
    using TNotifyEvent = std::function<void(TAudioOut* sender)>;

    static constexpr uint32_t kWaveMapper = 0xFFFFFFFFu;

    explicit TAudioOut(const platform::PlaybackClock* clock = nullptr);
    ~TAudioOut();
    TAudioOut(const TAudioOut&) = delete;
    TAudioOut& operator=(const TAudioOut&) = delete;

    uint32_t AudioDeviceID() const { return FAudioDeviceID; }
    // A value below 10 is taken, any other is the wave mapper.
    void SetAudioDeviceID(uint32_t value);
    TPlayer& Player() { return *FPlayer; }
    const std::string& Version() const { return FVersion; }
    void SetVersion(const std::string&) { FVersion = kVersionText; }
    bool ReadyToGo() const { return FReadyToGo; }
    const std::string& LastError() const { return FLastError; }

    // Opens the device unless it is open and queues the first buffers; true
    // when audio is now queued.
    bool Start();
    // Lets what is queued play out and no more; the caller then waits until
    // QueuedCount() is 0 (the device then closes and OnPlayed comes).
    void RequestStop();
    // Holds the sound where it is; Restart goes on from there. Buffers queued
    // meanwhile wait. Both return at once.
    void Pause();
    void Restart();
    // Silences at once and forgets every queued buffer, unheard; no more are
    // asked for and no OnPlayed comes. The device stays open (and paused if
    // it was), so a Start queues new sound without reopening it.
    void Drop();
    // Closes the device at once, without OnPlayed.
    void Close();
    int QueuedCount() const { return FPlayer->FQueued.load(std::memory_order_acquire); }
    bool DeviceOpened() const { return FPlayer->FOpened; }

    // Left volume in the low 16 bits, right in the high 16 bits.
    uint32_t DeviceVolume() const { return FDevice.Volume(); }
    void SetDeviceVolume(uint32_t leftRight) { FDevice.SetVolume(leftRight); }

    TBufferPlayedEvent OnBufferPlayed;
    TNotifyEvent OnPlayed;

private:
    friend class TPlayer;
    static constexpr const char* kVersionText = "4.1 (32bit)";

    void AllocateBuffers();
    void FreeBuffers();
    bool OpenDevice();
    void CloseDevice();
    bool FillBuffer(int index);
    bool WriteBuffer(int index);
    int FillRing(int count);
    int WriteRing(int count);
    void EndOfData();
    void DeviceEvent(platform::WaveOut::Event event);
    void PostToUi(void (TAudioOut::*handler)());
    void BufferDoneMessage();
    void DrainedMessage();

    uint32_t FAudioDeviceID = kWaveMapper;
    std::string FVersion = kVersionText;
    bool FReadyToGo = false;
    std::string FLastError;
    std::unique_ptr<TPlayer> FPlayer;
    platform::WaveOut FDevice;
    platform::OpenGeneration FDeviceGeneration;
    platform::LifeToken FLife;
};
