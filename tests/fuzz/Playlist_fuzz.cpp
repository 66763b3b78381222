// Feeds arbitrary bytes to the M3U and PLS readers, from memory.

#include "audio/playlist/CvnPlaylistFormat.h"
#include "platform/ByteStream.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TCvnPlaylistFormat playlist;
    platform::MemoryByteStream m3u(bytes);
    playlist.ReadM3U(m3u, "/lists/");
    TCvnPlaylistFormat pls;
    platform::MemoryByteStream plsStream(bytes);
    pls.ReadPLS(plsStream, "/lists/");
    return 0;
}
