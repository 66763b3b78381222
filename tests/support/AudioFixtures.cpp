/*
 * Assembles pieces of audio files in memory as std::string values, which can hold NUL bytes. The
 * functions share no state, so a test can join their results in the order its file needs. ID3,
 * Xing and VBRI numbers go through the big-endian helper of id3v2_test, Ogg and Vorbis numbers are
 * written lowest byte first. Both Ogg builders cut packets into segments with Lacing and end in
 * PageOf, which lays out the page header and its checksum.
 */
#include "support/AudioFixtures.h"

#include "support/Id3v2TagBuilder.h"

#include <array>

namespace fixtures {

namespace {

std::string Field(std::string text, size_t width) {
    // Cuts a longer text as well as padding a shorter one, so the fields after it keep their
    // places.
    text.resize(width, '\0');
    return text;
}

std::string LittleEndian32(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// The Ogg checksum: CRC-32 with polynomial 0x04C11DB7, no reflection, zero start.
uint32_t OggCrc(const std::string& bytes) {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
        table[i] = r;
    }
    uint32_t crc = 0;
    for (const char c : bytes)
        crc = (crc << 8) ^ table[((crc >> 24) ^ static_cast<uint8_t>(c)) & 0xFF];
    return crc;
}

// The segment table of one packet: 255 for each full segment, then the rest.
std::string Lacing(size_t packetSize) {
    // 600 bytes give 255, 255, 90. The last value is written even when it is 0, so 510 bytes give
    // 255, 255, 0: only a value below 255 ends a packet.
    return std::string(packetSize / 255, '\xFF') + static_cast<char>(packetSize % 255);
}

// The segment count is a single byte, so lacing may hold at most 255 values; they must add up to
// the size of body.
std::string PageOf(const std::string& lacing, const std::string& body, uint64_t granule, uint32_t sequence,
                   uint8_t headerType) {
    std::string page = "OggS";
    page += '\0';
    page += static_cast<char>(headerType);
    for (int i = 0; i < 8; ++i)
        page += static_cast<char>(granule >> (8 * i));
    page += LittleEndian32(0x1234); // stream serial number
    page += LittleEndian32(sequence);
    page += LittleEndian32(0); // checksum, filled below
    page += static_cast<char>(lacing.size());
    page += lacing + body;
    // The checksum covers the page with its own field still zero, so it is computed first and put
    // in afterwards. The field starts at 4 + 1 + 1 + 8 + 4 + 4 = 22.
    const std::string crc = LittleEndian32(OggCrc(page));
    page.replace(22, 4, crc);
    return page;
}

} // namespace

std::string Mp3Frames(int count, const std::string& header, size_t frameLength) {
    std::string frame = header;
    frame.resize(frameLength, '\0');
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += frame;
    return bytes;
}

std::string Mp3FrameWith(const std::string& header, size_t frameLength, size_t offset,
                         const std::string& content) {
    std::string frame = header;
    frame.resize(offset, '\0');
    frame += content;
    // Keeps the frame length fixed, cutting content that would run past it.
    frame.resize(frameLength, '\0');
    return frame;
}

std::string XingHeader(uint32_t frames, const std::string& tag, uint32_t flags) {
    return tag + id3v2_test::BigEndian(flags, 4) + id3v2_test::BigEndian(frames, 4) +
           id3v2_test::BigEndian(frames * 300, 4);
}

std::string VbriHeader(uint32_t frames) {
    // version, delay, quality, bytes, frames
    return "VBRI" + id3v2_test::BigEndian(1, 2) + id3v2_test::BigEndian(0x0240, 2) +
           id3v2_test::BigEndian(75, 2) + id3v2_test::BigEndian(frames * 300, 4) +
           id3v2_test::BigEndian(frames, 4);
}

std::string Id3v1Block(const std::string& title, const std::string& artist, const std::string& album,
                       const std::string& year, const std::string& comment, uint8_t genre) {
    return "TAG" + Field(title, 30) + Field(artist, 30) + Field(album, 30) + Field(year, 4) +
           Field(comment, 30) + std::string(1, static_cast<char>(genre));
}

std::string Id3v2Frame(const std::string& id, const std::string& data) {
    return id3v2_test::Frame(id, data);
}

std::string Id3v2Tag(size_t totalSize, const std::string& frames, uint8_t version) {
    constexpr size_t HeaderSize = 10;
    std::string body = frames;
    // totalSize must be at least 10, or the subtraction wraps round. 2000 gives a body of 1990
    // bytes, and longer frames are cut to fit.
    body.resize(totalSize - HeaderSize, '\0');
    return id3v2_test::Tag(body, version);
}

std::string OggPage(const std::vector<std::string>& packets, uint64_t granule, uint32_t sequence,
                    uint8_t headerType) {
    std::string lacing;
    std::string body;
    for (const auto& packet : packets) {
        lacing += Lacing(packet.size());
        body += packet;
    }
    return PageOf(lacing, body, granule, sequence, headerType);
}

// With 600 bytes and two segments a page, the first page carries 255 + 255 = 510 bytes and the
// second 90. segmentsPerPage must be 1 to 255; zero would never advance the loop.
std::vector<std::string> OggPacketPages(const std::string& packet, size_t segmentsPerPage,
                                        uint32_t firstSequence) {
    constexpr uint8_t ContinuedPacket = 0x01;
    constexpr uint64_t NoPacketEnds = ~uint64_t{0};
    const std::string lacing = Lacing(packet.size());
    std::vector<std::string> pages;
    size_t bodyStart = 0;
    for (size_t first = 0; first < lacing.size(); first += segmentsPerPage) {
        const std::string segments = lacing.substr(first, segmentsPerPage);
        size_t bodySize = 0;
        // The cast matters where char is signed: 0xFF would otherwise add -1 instead of 255.
        for (const char value : segments)
            bodySize += static_cast<uint8_t>(value);
        const bool last = first + segmentsPerPage >= lacing.size();
        pages.push_back(PageOf(segments, packet.substr(bodyStart, bodySize), last ? 0 : NoPacketEnds,
                               firstSequence + static_cast<uint32_t>(pages.size()),
                               pages.empty() ? 0 : ContinuedPacket));
        bodyStart += bodySize;
    }
    return pages;
}

std::string VorbisIdentification(uint8_t channels, uint32_t sampleRate, int32_t nominalBitRate) {
    return std::string("\x01vorbis") + LittleEndian32(0) + std::string(1, static_cast<char>(channels)) +
           LittleEndian32(sampleRate) + LittleEndian32(0) +
           LittleEndian32(static_cast<uint32_t>(nominalBitRate)) + LittleEndian32(0) + "\xB8\x01";
}

// Lengths count bytes and take the place of a terminator: "ab" is stored as 02 00 00 00 61 62.
std::string VorbisComments(const std::string& vendor, const std::vector<std::string>& comments) {
    std::string packet = "\x03vorbis" + LittleEndian32(static_cast<uint32_t>(vendor.size())) + vendor +
                         LittleEndian32(static_cast<uint32_t>(comments.size()));
    for (const auto& comment : comments)
        packet += LittleEndian32(static_cast<uint32_t>(comment.size())) + comment;
    return packet + "\x01";
}

} // namespace fixtures
