/*
 * Lengthens a short clip by repeating its packets. One walk through the fixture's chunks copies
 * everything up to and including the DATA header and splits what follows into packets. These are
 * then written over and over with later timestamps, and the counts, durations and DATA size in the
 * copied headers are patched to match.
 */
#include "support/RealMediaClip.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace corvane_test {

namespace {

// A field that runs past the end makes at() throw instead of giving a wrong number.
uint32_t BigEndian(const std::string& bytes, size_t at, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value = value << 8 | uint8_t(bytes.at(at + i));
    return value;
}

void PutBigEndian(std::string& bytes, size_t at, size_t count, uint32_t value) {
    for (size_t i = 0; i < count; ++i)
        bytes.at(at + i) = char(value >> (8 * (count - 1 - i)));
}

// Offsets within the chunks (each begins with id, size and version: 10 bytes).
constexpr size_t kPropPacketsAt = 26;
constexpr size_t kPropDurationAt = 30;
constexpr size_t kMdprDurationAt = 36;
constexpr size_t kDataPacketsAt = 10;
constexpr size_t kDataHeaderBytes = 18;
constexpr size_t kPacketHeaderBytes = 12;
constexpr size_t kPacketTimeAt = 6;

} // namespace

std::string LongRealMediaClip(const std::string& fixture, unsigned seconds) {
    std::string headers;
    std::vector<std::string> packets;
    size_t prop = 0, mdpr = 0;
    for (size_t at = 0; at + 10 <= fixture.size();) {
        const std::string id = fixture.substr(at, 4);
        const uint32_t size = BigEndian(fixture, at + 4, 4);
        // Both positions are offsets into headers. Zero stands for not found, so the fixture must
        // begin with some other chunk.
        if (id == "PROP")
            prop = headers.size();
        if (id == "MDPR")
            mdpr = headers.size();
        if (id == "DATA") {
            headers += fixture.substr(at, kDataHeaderBytes);
            for (size_t p = at + kDataHeaderBytes; p + kPacketHeaderBytes <= fixture.size();) {
                const uint32_t length = BigEndian(fixture, p + 2, 2);
                // A length below the packet header's own 12 bytes ends the walk; a zero would
                // never move p on.
                if (length < kPacketHeaderBytes || p + length > fixture.size())
                    break;
                packets.push_back(fixture.substr(p, length));
                p += length;
            }
            break;
        }
        headers += fixture.substr(at, size);
        at += size;
    }
    if (packets.size() < 2 || prop == 0 || mdpr == 0)
        throw std::runtime_error("not the RealMedia fixture");
    // The gap between the first two packets stands for all of them: 48 ms times 21 packets is a
    // cycle of 1008 ms. Rounded up, 60 seconds take 60 cycles, or 60.48 s.
    const uint32_t step = BigEndian(packets[1], kPacketTimeAt, 4) - BigEndian(packets[0], kPacketTimeAt, 4);
    const uint32_t cycleMs = step * uint32_t(packets.size());
    const uint32_t cycles = (seconds * 1000 + cycleMs - 1) / cycleMs;
    std::string data;
    data.reserve(size_t(cycles) * packets.size() * packets[0].size());
    for (uint32_t cycle = 0; cycle < cycles; ++cycle) {
        // Taken by value, so each cycle stamps a fresh copy: a packet at 48 ms moves to 2064 ms in
        // cycle 2.
        for (std::string packet : packets) {
            PutBigEndian(packet, kPacketTimeAt, 4, BigEndian(packet, kPacketTimeAt, 4) + cycle * cycleMs);
            data += packet;
        }
    }
    const uint32_t count = cycles * uint32_t(packets.size());
    const uint32_t durationMs = cycles * cycleMs;
    PutBigEndian(headers, prop + kPropPacketsAt, 4, count);
    PutBigEndian(headers, prop + kPropDurationAt, 4, durationMs);
    PutBigEndian(headers, mdpr + kMdprDurationAt, 4, durationMs);
    // The walk stopped right after copying the DATA header, so that header is the last 18 bytes
    // here.
    const size_t dataChunk = headers.size() - kDataHeaderBytes;
    PutBigEndian(headers, dataChunk + 4, 4, uint32_t(kDataHeaderBytes + data.size()));
    PutBigEndian(headers, dataChunk + kDataPacketsAt, 4, count);
    return headers + data;
}

} // namespace corvane_test
