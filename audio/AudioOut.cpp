#include "audio/AudioOut.h"

namespace {

constexpr size_t kMaxBufferSize = 65535; // the refill's Size is 16-bit
constexpr uint32_t kDeviceIdLimit = 10;

} // namespace

template <typename T> void TAudioSettings::Change(T& field, T value) {
    if (field == value)
        return;
    field = value;
    FormatChanged();
}

void TAudioSettings::SetBitsPerSample(TBPS value) {
    Change(FBitsPerSample, value);
}

void TAudioSettings::SetChannels(TChannels value) {
    Change(FChannels, value);
}

void TAudioSettings::SetSampleRate(uint32_t value) {
    Change(FSampleRate, value);
}

void TAudioSettings::SetNoSamples(uint16_t value) {
    Change(FNoSamples, value);
}

platform::PcmFormat TPlayer::Format() const {
    return platform::PcmFormat{Channels() == TChannels::Mono ? 1 : 2, static_cast<int>(SampleRate()),
                               BitsPerSample() == TBPS::_8 ? 8 : 16};
}

void TPlayer::FormatChanged() {
    FOwner.FreeBuffers();
    FOwner.AllocateBuffers();
}

// Linux always has an output (the null sink at least), so the buffers are
// allocated at once.
TAudioOut::TAudioOut(const platform::PlaybackClock* clock)
    : FPlayer(std::make_unique<TPlayer>(*this)), FDevice(clock) {
    AllocateBuffers();
}

// An open device is closed whether or not buffers are still queued.
TAudioOut::~TAudioOut() {
    if (FPlayer->FOpened)
        CloseDevice();
}

void TAudioOut::SetAudioDeviceID(uint32_t value) {
    const uint32_t id = value < kDeviceIdLimit ? value : kWaveMapper;
    if (id == FAudioDeviceID)
        return;
    FAudioDeviceID = id;
    FreeBuffers();
    AllocateBuffers();
}

void TAudioOut::AllocateBuffers() {
    const size_t size = FPlayer->BufferSize();
    if (size == 0 || size > kMaxBufferSize || !FPlayer->Format().IsValid()) {
        FLastError = "Not enough memory to allocate Wave Buffer";
        return;
    }
    for (auto& buffer : FPlayer->FBuffers)
        buffer.assign(size, 0);
    FReadyToGo = true;
}

// The device may hold buffers of the old format: it is closed first.
void TAudioOut::FreeBuffers() {
    if (FPlayer->FOpened)
        CloseDevice();
    for (auto& buffer : FPlayer->FBuffers)
        std::vector<uint8_t>().swap(buffer);
    FReadyToGo = false;
}

bool TAudioOut::OpenDevice() {
    FDeviceGeneration.Next();
    if (!FDevice.Open(FPlayer->Format(),
                      [this](platform::WaveOut::Event event, const void*) { DeviceEvent(event); })) {
        FLastError = "Could not open the output device for playing: unsupported format";
        return false;
    }
    FPlayer->FOpened = true;
    return true;
}

void TAudioOut::CloseDevice() {
    FDevice.Close();
    FPlayer->FOpened = false;
    FPlayer->FDeviceOpen.store(false, std::memory_order_release);
    FPlayer->FQueued.store(0, std::memory_order_release);
    FDeviceGeneration.Next(); // what the closed device posted is dropped
}

bool TAudioOut::Start() {
    if (!FReadyToGo || (!FPlayer->FOpened && !OpenDevice()))
        return false;
    TPlayer& player = *FPlayer;
    player.FRingIndex = 0;
    player.FRefillPosted.store(false);
    player.FPriming.store(true, std::memory_order_release);
    player.FContinue.store(true, std::memory_order_release);
    const int filled = FillRing(TPlayer::kBufferCount);
    if (filled < TPlayer::kBufferCount)
        player.FContinue.store(false, std::memory_order_release);
    if (filled == 0) {
        player.FPriming.store(false, std::memory_order_release);
        return false;
    }
    player.FQueued.store(0, std::memory_order_release);
    const bool queued = WriteRing(filled) > 0;
    player.FPriming.store(false);
    if (queued && !player.FContinue.load(std::memory_order_acquire))
        EndOfData(); // every buffer may have come back while priming
    return queued;
}

void TAudioOut::RequestStop() {
    if (FPlayer->FOpened)
        EndOfData();
}

void TAudioOut::Pause() {
    if (FPlayer->FOpened)
        FDevice.Pause();
}

void TAudioOut::Restart() {
    if (FPlayer->FOpened)
        FDevice.Restart();
}

// What the reset hands back was posted under the old generation and is dropped.
void TAudioOut::Drop() {
    if (!FPlayer->FOpened)
        return;
    FPlayer->FContinue.store(false);
    FDevice.Reset();
    FDeviceGeneration.Next();
    FPlayer->FQueued.store(0, std::memory_order_release);
}

void TAudioOut::Close() {
    if (FPlayer->FOpened)
        CloseDevice();
}

bool TAudioOut::FillBuffer(int index) {
    uint16_t size = static_cast<uint16_t>(FPlayer->BufferSize());
    if (!OnBufferPlayed || !OnBufferPlayed(FPlayer->FBuffers[index].data(), size) || size == 0)
        return false;
    FPlayer->FLengths[index] = std::min<uint16_t>(size, static_cast<uint16_t>(FPlayer->BufferSize()));
    return true;
}

// Counted before the write: the device may hand the buffer back at once.
bool TAudioOut::WriteBuffer(int index) {
    FPlayer->FQueued.fetch_add(1, std::memory_order_acq_rel);
    if (FDevice.Write(FPlayer->FBuffers[index].data(), FPlayer->FLengths[index]))
        return true;
    FPlayer->FQueued.fetch_sub(1, std::memory_order_acq_rel);
    return false;
}

// Fills up to count buffers from the ring index on, in ring order; how many
// were filled. All are filled before any is written, so a device that plays
// them at once is woken once for the lot.
int TAudioOut::FillRing(int count) {
    int filled = 0;
    while (filled < count && FillBuffer((FPlayer->FRingIndex + filled) % TPlayer::kBufferCount))
        ++filled;
    return filled;
}

// Hands count filled buffers to the device in ring order. A failed write
// does not advance the ring index: the next write tries that buffer again.
// How many were written.
int TAudioOut::WriteRing(int count) {
    TPlayer& player = *FPlayer;
    int written = 0;
    while (written < count && WriteBuffer(player.FRingIndex)) {
        player.FRingIndex = (player.FRingIndex + 1) % TPlayer::kBufferCount;
        ++written;
    }
    return written;
}

// No more data will be queued. When nothing is queued either, no buffer will
// come back to report "drained", so it is reported here. This side writes the
// flag then reads the count, the callback the other way round: sequentially
// consistent, so one of them always sees the other's write (with acquire and
// release alone both may read stale values, and "drained" never comes).
void TAudioOut::EndOfData() {
    FPlayer->FContinue.store(false);
    if (FPlayer->FQueued.load() == 0)
        PostToUi(&TAudioOut::DrainedMessage);
}

// The device's callback thread: atomics and posts only.
void TAudioOut::DeviceEvent(platform::WaveOut::Event event) {
    TPlayer& player = *FPlayer;
    switch (event) {
    case platform::WaveOut::Event::Opened:
        player.FDeviceOpen.store(true, std::memory_order_release);
        break;
    case platform::WaveOut::Event::Closed:
        player.FDeviceOpen.store(false, std::memory_order_release);
        break;
    case platform::WaveOut::Event::BufferDone: {
        if (!player.FDeviceOpen.load(std::memory_order_acquire))
            break;
        const int left = player.FQueued.fetch_sub(1) - 1;
        // While priming more buffers are still to be written: "drained" is
        // left to the end of Start then (see EndOfData for the ordering).
        if (player.FContinue.load()) {
            if (!player.FRefillPosted.exchange(true))
                PostToUi(&TAudioOut::BufferDoneMessage);
        } else if (left == 0 && !player.FPriming.load())
            PostToUi(&TAudioOut::DrainedMessage);
        break;
    }
    }
}

void TAudioOut::PostToUi(void (TAudioOut::*handler)()) {
    platform::Ui().Post(FLife.Guard(FDeviceGeneration.Guard([this, handler] { (this->*handler)(); })));
}

// Refills every buffer that came back since the last refill. The flag is
// cleared before the count is read: a buffer that comes back after the read
// posts the next refill.
void TAudioOut::BufferDoneMessage() {
    TPlayer& player = *FPlayer;
    player.FRefillPosted.store(false);
    if (!player.FOpened || !player.FContinue.load(std::memory_order_acquire))
        return;
    const int returned = TPlayer::kBufferCount - player.FQueued.load();
    const int filled = FillRing(returned);
    WriteRing(filled);
    if (filled < returned)
        EndOfData();
}

void TAudioOut::DrainedMessage() {
    if (!FPlayer->FOpened)
        return;
    CloseDevice();
    if (OnPlayed)
        OnPlayed(this);
}
