#include "platform/gst/RealMediaLayout.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>

namespace platform {

namespace {

// Every chunk begins with its four-letter id, its size (header included) and
// a version; numbers are big-endian.
constexpr size_t kChunkHeaderBytes = 10;
constexpr size_t kDataHeaderBytes = 18; // the chunk header, a packet count, the next data chunk
constexpr uint64_t kPropIndexOffsetAt = kChunkHeaderBytes + 28;
constexpr size_t kPropBytes = kPropIndexOffsetAt + 4;
constexpr size_t kMdprStreamNumberAt = kChunkHeaderBytes;
constexpr size_t kMdprNameSizeAt = kChunkHeaderBytes + 30;
// The headers before the data chunk are few; more means a damaged file.
constexpr int kMaxHeaderChunks = 64;

// A packet: version, length (header included), stream number, time in ms,
// then a byte of its own and the flags, whose second bit marks a keyframe.
constexpr size_t kPacketHeaderBytes = 12;
constexpr uint8_t kKeyframeFlag = 0x02;
// Resumes kept: one per quarter second at most, and a bounded table (past its
// end a seek resumes at the last one, later sound is still reached, by
// decoding up to it).
constexpr uint32_t kResumeSpacingMs = 250;
constexpr size_t kMaxResumes = size_t{1} << 16;

uint32_t BigEndian(const uint8_t* bytes, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

struct Chunk {
    std::array<uint8_t, 4> id{};
    uint32_t size = 0;
    uint64_t offset = 0;

    bool Is(const char* name) const { return std::equal(id.begin(), id.end(), name); }
};

std::optional<Chunk> ReadChunkHeader(ByteStream& file, uint64_t offset) {
    std::array<uint8_t, kChunkHeaderBytes> header{};
    if (!file.Seek(offset) || !file.ReadExact(header.data(), header.size()))
        return std::nullopt;
    Chunk chunk;
    std::copy_n(header.begin(), 4, chunk.id.begin());
    chunk.size = BigEndian(header.data() + 4, 4);
    chunk.offset = offset;
    return chunk;
}

// The start of a chunk's own bytes, read at most `count` of them.
std::optional<std::string> ChunkBytes(ByteStream& file, const Chunk& chunk, size_t count) {
    if (chunk.size < count || !file.Seek(chunk.offset))
        return std::nullopt;
    return file.ReadBytes(count);
}

// The stream number of a media header whose type is audio.
std::optional<uint16_t> AudioStreamOf(ByteStream& file, const Chunk& chunk) {
    const std::optional<std::string> head = ChunkBytes(file, chunk, kMdprNameSizeAt + 1);
    if (!head)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uint8_t*>(head->data());
    const uint64_t typeSizeAt = kMdprNameSizeAt + 1 + bytes[kMdprNameSizeAt];
    const std::optional<std::string> withType = ChunkBytes(file, chunk, size_t(typeSizeAt) + 1);
    if (!withType)
        return std::nullopt;
    const auto typeSize = static_cast<uint8_t>((*withType)[typeSizeAt]);
    const std::optional<std::string> type = file.ReadBytes(typeSize);
    if (!type || type->rfind("audio/", 0) != 0)
        return std::nullopt;
    return static_cast<uint16_t>(BigEndian(bytes + kMdprStreamNumberAt, 2));
}

// The keyframes of the audio streams, from the first packet on.
void ReadResumes(ByteStream& file, const Chunk& data, const std::set<uint16_t>& audio,
                 RealMediaLayout& layout) {
    const uint64_t end = data.size > kDataHeaderBytes ? std::min(file.Size(), data.offset + data.size)
                                                      : file.Size(); // a size of 0: up to the end
    std::array<uint8_t, kPacketHeaderBytes> header{};
    for (uint64_t at = layout.headerBytes; at + kPacketHeaderBytes <= end;) {
        if (!file.Seek(at) || !file.ReadExact(header.data(), header.size()))
            return;
        const uint32_t version = BigEndian(header.data(), 2);
        const uint32_t length = BigEndian(header.data() + 2, 2);
        if (version > 1 || length < kPacketHeaderBytes)
            return;
        const uint32_t timeMs = BigEndian(header.data() + 6, 4);
        const bool keyframe = (header[11] & kKeyframeFlag) != 0;
        if (keyframe && audio.count(static_cast<uint16_t>(BigEndian(header.data() + 4, 2))) > 0 &&
            (layout.resumes.empty() || timeMs >= layout.resumes.back().timeMs + kResumeSpacingMs)) {
            if (layout.resumes.size() == kMaxResumes)
                return;
            layout.resumes.push_back({timeMs, at});
        }
        at += length;
    }
}

} // namespace

RealMediaLayout::Resume RealMediaLayout::ResumeFor(uint32_t timeMs) const {
    const auto after =
        std::upper_bound(resumes.begin(), resumes.end(), timeMs,
                         [](uint32_t time, const Resume& resume) { return time < resume.timeMs; });
    return after == resumes.begin() ? resumes.front() : *std::prev(after);
}

std::optional<RealMediaLayout> ReadRealMediaLayout(ByteStream& file) {
    std::optional<Chunk> chunk = ReadChunkHeader(file, 0);
    if (!chunk || !chunk->Is(".RMF"))
        return std::nullopt;
    std::set<uint16_t> audio;
    for (int read = 0; read < kMaxHeaderChunks; ++read) {
        if (chunk->size < kChunkHeaderBytes)
            return std::nullopt;
        chunk = ReadChunkHeader(file, chunk->offset + chunk->size);
        if (!chunk)
            return std::nullopt;
        if (chunk->Is("PROP")) {
            const std::optional<std::string> prop = ChunkBytes(file, *chunk, kPropBytes);
            if (!prop ||
                BigEndian(reinterpret_cast<const uint8_t*>(prop->data()) + kPropIndexOffsetAt, 4) != 0)
                return std::nullopt;
        } else if (chunk->Is("MDPR")) {
            if (const std::optional<uint16_t> stream = AudioStreamOf(file, *chunk))
                audio.insert(*stream);
        } else if (chunk->Is("DATA")) {
            RealMediaLayout layout;
            layout.headerBytes = chunk->offset + kDataHeaderBytes;
            ReadResumes(file, *chunk, audio, layout);
            if (layout.resumes.empty())
                return std::nullopt;
            return layout;
        }
    }
    return std::nullopt;
}

} // namespace platform
