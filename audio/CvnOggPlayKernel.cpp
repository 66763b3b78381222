/*
 * Plays Ogg files by passing the play core's calls to one TOggPlayer and turning the player's
 * callbacks into engine state and events. Open stores the length, position reports keep FPosition
 * current, and the end of play becomes a posted completion. FGeneration moves on at every Open and
 * Close, which ties a posted completion to the file it was made for. A failed open is only
 * remembered, and comes out when Play is called.
 */
#include "audio/CvnOggPlayKernel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kMaxVolume = 65535;
// Must stay twice kCentre, so that a balance at either end brings the far side to exactly 0.
constexpr int32_t kMaxBalance = 100;
constexpr int32_t kCentre = 50;

} // namespace

TCvnOggPlayKernel::TCvnOggPlayKernel(TCvnPlayCore* core, const TDecoderLibraries& libraries,
                                     const platform::PlaybackClock* clock)
    : TCvnPlayKernelObject(core), FPlayer(std::make_unique<TOggPlayer>(libraries, clock)) {
    SetMinVolume(0);
    SetMaxVolume(kMaxVolume);
    SetMinBalance(0);
    SetMaxBalance(kMaxBalance);
    FPlayer->OnPosChange = [this](TOggPlayer*, uint32_t newPos) { PosChanged(newPos); };
    FPlayer->OnPlayEnd = [this](TOggPlayer*) { PlayEnded(); };
}

TCvnOggPlayKernel::~TCvnOggPlayKernel() {
    // The player is closed here in the body because its callbacks use members, FGeneration among
    // them, that are destroyed before FPlayer.
    FGeneration.Next();
    FPlayer->Close();
}

// The left volume sits in the low 16 bits, the right in the high 16. Volume 65535 at balance 25
// keeps left at 65535 and makes right 65535 * 25 / 50 = 32767.5, rounded to 32768.
uint32_t TCvnOggPlayKernel::SplitVolume(int32_t volume, int32_t balance) {
    const int32_t v = std::clamp(volume, 0, kMaxVolume);
    const int32_t b = std::clamp(balance, 0, kMaxBalance);
    uint32_t left = static_cast<uint32_t>(v);
    uint32_t right = static_cast<uint32_t>(v);
    if (b < kCentre)
        right = static_cast<uint32_t>(std::lrint(double(v) * b / kCentre));
    else if (b > kCentre)
        left = static_cast<uint32_t>(std::lrint(double(v) * (kMaxBalance - b) / kCentre));
    return left | right << 16;
}

int32_t TCvnOggPlayKernel::GetVolume() const {
    const TAudioOut* out = FPlayer->AudioOut();
    if (out == nullptr)
        return 0;
    const uint32_t volume = out->DeviceVolume();
    // The split leaves one side at full volume, so the louder side is the volume before the split.
    return static_cast<int32_t>(std::max(volume & 0xFFFF, volume >> 16));
}

void TCvnOggPlayKernel::SetVolume(int32_t value) {
    if (TAudioOut* out = FPlayer->AudioOut())
        out->SetDeviceVolume(SplitVolume(value, FBalance));
}

void TCvnOggPlayKernel::SetBalance(int32_t value) {
    // Stored first because SetVolume splits by FBalance; GetVolume then recovers the unsplit
    // volume from the device.
    FBalance = value;
    SetVolume(GetVolume());
}

void TCvnOggPlayKernel::Open() {
    TCvnPlayKernelObject::Open();
    FGeneration.Next();
    FOpenFailed = !FPlayer->Open(FileName());
    FLength = FOpenFailed ? 0 : FPlayer->Length();
}

// A completion still on its way belongs to the file being closed. It is
// dropped before the stop, which runs the queue while the output drains.
void TCvnOggPlayKernel::Close() {
    FGeneration.Next();
    TCvnPlayKernelObject::Close();
    FPlayer->Close();
    FOpenFailed = false;
}

void TCvnOggPlayKernel::Play() {
    // Read before the base call, which may change it. A second Play of a failed file that still
    // counts as playing does not end it again.
    const bool wasPlaying = Playing();
    TCvnPlayKernelObject::Play();
    if (!FOpenFailed)
        FPlayer->Play();
    else if (!wasPlaying)
        EndFailedPlay();
}

void TCvnOggPlayKernel::Resume() {
    TCvnPlayKernelObject::Resume();
    FPlayer->Play();
}

void TCvnOggPlayKernel::Pause() {
    TCvnPlayKernelObject::Pause();
    FPlayer->Pause(true);
}

void TCvnOggPlayKernel::Stop() {
    TCvnPlayKernelObject::Stop();
    FPlayer->Stop();
}

void TCvnOggPlayKernel::StepForward() {
    TCvnPlayKernelObject::StepForward();
    SeekTo(FPosition + kStep);
}

void TCvnOggPlayKernel::StepBackward() {
    TCvnPlayKernelObject::StepBackward();
    SeekTo(FPosition - kStep);
}

void TCvnOggPlayKernel::SeekTo(int64_t position) {
    // FPosition moves at once, so quick steps add up without waiting for the player's report. A
    // step back from 40 gives -60 and lands on 0.
    FPosition = std::clamp<int64_t>(position, 0, FLength);
    FPlayer->Seek(static_cast<uint32_t>(FPosition));
}

void TCvnOggPlayKernel::DoSetAudioPosition(int64_t value) {
    // A value outside 32 bits is ignored, not clamped; FPosition follows with the player's next
    // report.
    if (value >= 0 && value <= UINT32_MAX)
        FPlayer->Seek(static_cast<uint32_t>(value));
}

void TCvnOggPlayKernel::PosChanged(uint32_t newPos) {
    FPosition = newPos;
}

void TCvnOggPlayKernel::PlayEnded() {
    // The failure is marked before the post, so the completion handler already finds it.
    if (!FPlayer->GaveSound())
        MarkPlayFailed();
    platform::Ui().Post(Life().Guard(FGeneration.Guard([this] { DoPlayComplete(); })));
}
