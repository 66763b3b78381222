// Feeds arbitrary bytes to the Ogg Vorbis reader and the ID3v2 skip in front of it.

#include "audio/ogg/ID3v2.h"
#include "audio/ogg/OggVorbis.h"
#include "platform/ByteStream.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::MemoryByteStream stream(bytes);
    TOggVorbis ogg;
    ogg.ReadFromStream(stream);
    TID3v2 tag;
    tag.ReadFromStream(stream);
    return 0;
}
