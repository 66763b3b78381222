// Feeds arbitrary bytes to the MPEG frame search and the MP3 stream information
// reader (ID3v2 skip, first frame, ID3v1 tag, length).

#include "audio/id3v1/MP3Id3v1.h"
#include "audio/mpeg/MP3FileInfo.h"
#include "audio/mpeg/MPEGFrameHeader.h"
#include "platform/ByteStream.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::MemoryByteStream stream(bytes);
    TMPEGFrameHeader header;
    FindFirstFrame(stream, LengthScanLimit, header);
    stream.Seek(0);
    TMP3FileInfo info;
    ReadMP3StreamInfo(stream, info);
    TMP3Id3v1 tag;
    tag.ReadTag(stream);
    return 0;
}
