#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace fixtures {

// An Ogg Vorbis file encoded with libvorbisenc at the given VBR quality (-0.1
// to 1); sample(channel, frame) gives each sample, -1 to 1.
std::string EncodeOgg(int channels, long rate, size_t frames, const std::function<float(int, size_t)>& sample,
                      float quality = 0.5F);

} // namespace fixtures
