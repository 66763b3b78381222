// Feeds arbitrary bytes to the M3U and PLS readers (PLS files through a
// temporary file, as the ini reader reads files).

#include "audio/playlist/CvnPlaylistFormat.h"
#include "platform/ByteStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TCvnPlaylistFormat playlist;
    platform::MemoryByteStream m3u(bytes);
    playlist.ReadM3U(m3u, "/lists/");
    static const std::string path = [] {
        const char* base = std::getenv("TMPDIR");
        return std::string(base && *base ? base : "/tmp") + "/Playlist_fuzz-" + std::to_string(::getpid()) +
               ".pls";
    }();
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        TCvnPlaylistFormat pls;
        pls.SetFileName(path);
        pls.ReadPLS();
        ::unlink(path.c_str());
    }
    return 0;
}
