#pragma once

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

namespace fixtures {

// The bytes as a zlib stream (RFC 1950), as compressed ID3v2 frames hold them.
inline std::string Compressed(const std::string& bytes) {
    uLongf size = compressBound(bytes.size());
    std::string out(size, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()),
              Z_OK);
    out.resize(size);
    return out;
}

} // namespace fixtures
