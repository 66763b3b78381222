#include "platform/vorbislib/VorbisLib.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

namespace rec = platform::vorbis_record;

constexpr int32_t kOk = 0;
constexpr int32_t kFailed = 1;
// 1152 frames per read, the size of one MPEG-1 frame: two reads fill the
// output's 2304-frame buffers exactly, mono or stereo.
constexpr uint32_t kFramesPerChunk = 1152;
// A damaged stream may report holes; this many in one read end the stream.
constexpr int kMaxHolesPerRead = 64;
constexpr platform::VorbisVersion kVersion{1, 0, 0, 0, 17, 12, 2026};

// Surround streams are mixed down to stereo: each channel's share of the left
// and right output, in the Vorbis channel order for that count (front left,
// centre, front right, side or rear pairs, low-frequency effects last). The
// centre and the surrounds come in at -3 dB, the LFE not at all, as the ITU
// downmix has it; each side is then scaled so that it cannot clip.
struct ChannelShare {
    float left;
    float right;
};
constexpr float kMinus3dB = 0.70710678F;
constexpr ChannelShare kFrontLeft{1, 0}, kFrontRight{0, 1}, kCentre{kMinus3dB, kMinus3dB},
    kLeftSurround{kMinus3dB, 0}, kRightSurround{0, kMinus3dB}, kBackCentre{kMinus3dB / 2, kMinus3dB / 2},
    kLowFrequency{0, 0};
constexpr int kMaxMixedChannels = 8;
// Indexed by channel count - 3.
constexpr std::array<std::array<ChannelShare, kMaxMixedChannels>, kMaxMixedChannels - 2> kDownmix{{
    {kFrontLeft, kCentre, kFrontRight},
    {kFrontLeft, kFrontRight, kLeftSurround, kRightSurround},
    {kFrontLeft, kCentre, kFrontRight, kLeftSurround, kRightSurround},
    {kFrontLeft, kCentre, kFrontRight, kLeftSurround, kRightSurround, kLowFrequency},
    {kFrontLeft, kCentre, kFrontRight, kLeftSurround, kRightSurround, kBackCentre, kLowFrequency},
    {kFrontLeft, kCentre, kFrontRight, kLeftSurround, kRightSurround, kLeftSurround, kRightSurround,
     kLowFrequency},
}};
constexpr int kOutputChannels = 2;

struct Decoder {
    OggVorbis_File file;
    int channels;
    long sampleRate;
    // The downmix of a surround stream, each share already scaled; empty for
    // mono and stereo, which are decoded as they are.
    std::vector<ChannelShare> mix;
};

std::vector<ChannelShare> DownmixFor(int channels) {
    if (channels <= kOutputChannels)
        return {};
    const auto& shares = kDownmix[static_cast<size_t>(channels - 3)];
    std::vector<ChannelShare> mix(shares.begin(), shares.begin() + channels);
    float leftSum = 0;
    float rightSum = 0;
    for (const ChannelShare& share : mix) {
        leftSum += share.left;
        rightSum += share.right;
    }
    for (ChannelShare& share : mix)
        share = {share.left / leftSum, share.right / rightSum};
    return mix;
}

int16_t Sample16(float value) {
    return static_cast<int16_t>(std::lrint(std::clamp(value * 32768.0F, -32768.0F, 32767.0F)));
}

// Decodes up to maxBytes of a surround stream as 16-bit stereo, as ov_read
// does: the bytes written, 0 at the end, or the library's error.
long ReadMixedDown(Decoder& decoder, uint8_t* buffer, uint32_t maxBytes, int& section) {
    constexpr uint32_t kFrameBytes = kOutputChannels * sizeof(int16_t);
    float** pcm = nullptr;
    const long frames =
        ov_read_float(&decoder.file, &pcm, static_cast<int>(maxBytes / kFrameBytes), &section);
    for (long frame = 0; frame < frames; ++frame) {
        float left = 0;
        float right = 0;
        for (size_t channel = 0; channel < decoder.mix.size(); ++channel) {
            left += pcm[channel][frame] * decoder.mix[channel].left;
            right += pcm[channel][frame] * decoder.mix[channel].right;
        }
        const std::array<int16_t, kOutputChannels> samples{Sample16(left), Sample16(right)};
        std::memcpy(buffer + frame * kFrameBytes, samples.data(), sizeof samples);
    }
    return frames > 0 ? frames * kFrameBytes : frames;
}

uint32_t GetField(const uint8_t* record, size_t offset) {
    uint32_t value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

void SetField(uint8_t* record, size_t offset, uint32_t value) {
    std::memcpy(record + offset, &value, sizeof value);
}

bool IsRecord(const uint8_t* record) {
    return record != nullptr && GetField(record, rec::kSizeField) == rec::kSize;
}

Decoder* DecoderOf(const uint8_t* record) {
    if (!IsRecord(record))
        return nullptr;
    uintptr_t handle = 0;
    std::memcpy(&handle, record + rec::kDecoderHandle, sizeof handle);
    return reinterpret_cast<Decoder*>(handle);
}

void SetDecoder(uint8_t* record, Decoder* decoder) {
    const auto handle = reinterpret_cast<uintptr_t>(decoder);
    std::memcpy(record + rec::kDecoderHandle, &handle, sizeof handle);
}

uint32_t Milliseconds(ogg_int64_t samples, long sampleRate) {
    if (samples <= 0 || sampleRate <= 0)
        return 0;
    const ogg_int64_t ms = samples * 1000 / sampleRate;
    return ms > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(ms);
}

void UpdatePosition(uint8_t* record, Decoder& decoder) {
    SetField(record, rec::kPosition, Milliseconds(ov_pcm_tell(&decoder.file), decoder.sampleRate));
}

// A chained stream that changes its layout ends there.
bool SameLayout(Decoder& decoder, int section) {
    const vorbis_info* info = ov_info(&decoder.file, section);
    return info != nullptr && info->channels == decoder.channels && info->rate == decoder.sampleRate;
}

} // namespace

extern "C" {

int32_t vbDecOpen(uint8_t* record, void** info, const char* path) {
    if (!IsRecord(record) || info == nullptr || path == nullptr)
        return kFailed;
    auto decoder = std::make_unique<Decoder>();
    if (ov_fopen(path, &decoder->file) != 0)
        return kFailed;
    const vorbis_info* stream = ov_info(&decoder->file, -1);
    if (stream == nullptr || stream->channels < 1 || stream->channels > kMaxMixedChannels ||
        stream->rate <= 0) {
        ov_clear(&decoder->file);
        return kFailed;
    }
    decoder->channels = stream->channels;
    decoder->sampleRate = stream->rate;
    decoder->mix = DownmixFor(stream->channels);
    const auto outputChannels = static_cast<uint16_t>(std::min(stream->channels, kOutputChannels));
    // The measured average, else what the encoder was asked for.
    long bitRate = ov_bitrate(&decoder->file, -1);
    if (bitRate <= 0)
        bitRate = stream->bitrate_nominal;
    SetField(record, rec::kLength, Milliseconds(ov_pcm_total(&decoder->file, -1), stream->rate));
    SetField(record, rec::kPosition, 0);
    SetField(record, rec::kChunkSize, kFramesPerChunk * 2 * outputChannels);
    SetField(record, rec::kBitRate, bitRate > 0 ? static_cast<uint32_t>(bitRate) : 0);
    SetField(record, rec::kSampleRate, static_cast<uint32_t>(stream->rate));
    std::memcpy(record + rec::kChannels, &outputChannels, sizeof outputChannels);
    *info = const_cast<vorbis_info*>(stream);
    SetDecoder(record, decoder.release());
    return kOk;
}

int32_t vbDecRead(uint8_t* record, uint8_t* buffer, uint32_t* bytes) {
    Decoder* decoder = DecoderOf(record);
    if (bytes != nullptr)
        *bytes = 0;
    if (decoder == nullptr || buffer == nullptr || bytes == nullptr)
        return kFailed;
    const uint32_t chunk = GetField(record, rec::kChunkSize);
    uint32_t got = 0;
    int holes = 0;
    while (got < chunk) {
        int section = 0;
        const long read = decoder->mix.empty()
                              ? ov_read(&decoder->file, reinterpret_cast<char*>(buffer + got),
                                        static_cast<int>(chunk - got), 0, 2, 1, &section)
                              : ReadMixedDown(*decoder, buffer + got, chunk - got, section);
        if (read == OV_HOLE && ++holes < kMaxHolesPerRead)
            continue;
        if (read <= 0 || !SameLayout(*decoder, section))
            break;
        got += static_cast<uint32_t>(read);
    }
    UpdatePosition(record, *decoder);
    *bytes = got;
    return got > 0 ? kOk : kFailed;
}

int32_t vbDecSeek(uint8_t* record, uint32_t position) {
    Decoder* decoder = DecoderOf(record);
    if (decoder == nullptr)
        return kFailed;
    const ogg_int64_t sample = static_cast<ogg_int64_t>(position) * decoder->sampleRate / 1000;
    if (ov_pcm_seek(&decoder->file, sample) != 0)
        return kFailed;
    UpdatePosition(record, *decoder);
    return kOk;
}

void vbDecClose(uint8_t* record) {
    Decoder* decoder = DecoderOf(record);
    if (decoder == nullptr)
        return;
    ov_clear(&decoder->file);
    delete decoder;
    SetDecoder(record, nullptr);
}

void vbVersion(uint8_t* version) {
    if (version == nullptr)
        return;
    platform::VorbisVersion filled = kVersion;
    int major = 0, minor = 0;
    // "Xiph.Org libVorbis 1.3.7": the engine is the libvorbis in use.
    if (std::sscanf(vorbis_version_string(), "%*s %*s %d.%d", &major, &minor) == 2) {
        filled.engineMajor = static_cast<uint8_t>(major);
        filled.engineMinor = static_cast<uint8_t>(minor);
    }
    std::memcpy(version, &filled, sizeof filled);
}

int32_t vbEncOpen(uint8_t*, const char*, int32_t, int32_t) {
    return kFailed;
}
int32_t vbEncWrite(uint8_t*, const uint8_t*, uint32_t) {
    return kFailed;
}
int32_t vbEncClose(uint8_t*) {
    return kFailed;
}
}
