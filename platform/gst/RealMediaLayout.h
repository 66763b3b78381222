#pragma once

#include "platform/ByteStream.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// Where the sound of a RealMedia file without an index can be picked up
// again: its headers, which a demuxer reads first, and the audio packets that
// start a block of sound (keyframes), with their times. A seek plays the
// headers and then the file from the last such packet before the position,
// instead of the whole file up to it.
struct RealMediaLayout {
    struct Resume {
        uint32_t timeMs = 0;
        uint64_t offset = 0; // of the packet in the file
    };

    // The headers: the file up to and including its data chunk's header.
    uint64_t headerBytes = 0;
    // Ascending in time and place; the first is the first audio keyframe.
    std::vector<Resume> resumes;

    // The packet to resume at for a position: the last one at or before it,
    // the first when none is.
    Resume ResumeFor(uint32_t timeMs) const;
};

// Walks the packet headers of a RealMedia file once. Nothing for a file that
// is not RealMedia, one that has an index (its demuxer seeks by itself), or
// one whose headers are damaged or that holds no audio keyframe. Damaged
// packets end the walk: the resumes before them stand.
std::optional<RealMediaLayout> ReadRealMediaLayout(ByteStream& file);

} // namespace platform
