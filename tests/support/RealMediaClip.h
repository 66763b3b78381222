#pragma once

#include <string>

namespace corvane_test {

// A RealMedia file of about `seconds` of sound without an index, as ffmpeg
// writes them: the packets of the AC-3 fixture (one second of a tone, 21
// packets of 48 ms, each a keyframe) over and over, stamped on, under its
// headers with the new packet count and length. Returns its bytes.
std::string LongRealMediaClip(const std::string& fixture, unsigned seconds);

} // namespace corvane_test
