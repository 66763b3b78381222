#include "platform/Inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace platform {

namespace {

// The output grows as the data turns out to need it, from a size that a
// short text fits in.
constexpr size_t kFirstOutputSize = 4096;

} // namespace

std::optional<std::string> Inflate(std::string_view compressed, size_t maxBytes) {
    if (compressed.size() > UINT_MAX)
        return std::nullopt;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    // zlib takes its input through a non-const pointer but never writes it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::string out(std::min(kFirstOutputSize, maxBytes), '\0');
    int result = Z_OK;
    while (result == Z_OK) {
        if (stream.total_out == out.size()) {
            if (out.size() >= maxBytes)
                break;
            out.resize(std::min(out.size() * 2, maxBytes));
        }
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + stream.total_out);
        stream.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - stream.total_out, UINT_MAX));
        result = inflate(&stream, Z_NO_FLUSH);
    }
    const size_t produced = stream.total_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    out.resize(produced);
    return out;
}

} // namespace platform
