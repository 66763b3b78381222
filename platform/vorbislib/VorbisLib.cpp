#include "platform/vorbislib/VorbisLib.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>
#include <memory>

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

struct Decoder {
    OggVorbis_File file;
    int channels;
    long sampleRate;
};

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

// Only mono and stereo play; a chained stream that changes its layout ends there.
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
    if (stream == nullptr || stream->channels < 1 || stream->channels > 2 || stream->rate <= 0) {
        ov_clear(&decoder->file);
        return kFailed;
    }
    decoder->channels = stream->channels;
    decoder->sampleRate = stream->rate;
    // The measured average, else what the encoder was asked for.
    long bitRate = ov_bitrate(&decoder->file, -1);
    if (bitRate <= 0)
        bitRate = stream->bitrate_nominal;
    SetField(record, rec::kLength, Milliseconds(ov_pcm_total(&decoder->file, -1), stream->rate));
    SetField(record, rec::kPosition, 0);
    SetField(record, rec::kChunkSize, kFramesPerChunk * 2 * static_cast<uint32_t>(stream->channels));
    SetField(record, rec::kBitRate, bitRate > 0 ? static_cast<uint32_t>(bitRate) : 0);
    SetField(record, rec::kSampleRate, static_cast<uint32_t>(stream->rate));
    const auto channels = static_cast<uint16_t>(stream->channels);
    std::memcpy(record + rec::kChannels, &channels, sizeof channels);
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
        const long read = ov_read(&decoder->file, reinterpret_cast<char*>(buffer + got),
                                  static_cast<int>(chunk - got), 0, 2, 1, &section);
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
