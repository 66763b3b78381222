/*
 * Takes samples through libvorbis to finished file bytes: the header packets go first, then blocks
 * of samples pass through analysis and bitrate management into packets, and the packets into Ogg
 * pages appended to one string. A last write of zero samples closes the stream.
 */
#include "support/OggEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace fixtures {

namespace {

constexpr size_t kBlockFrames = 4096;

// The next function decides when pages come out: ogg_stream_pageout waits until enough data has
// gathered, ogg_stream_flush gives whatever is left. A page points into the stream's own memory,
// so its bytes are copied before the next call.
void TakePages(ogg_stream_state& stream, std::string& bytes, int (*next)(ogg_stream_state*, ogg_page*)) {
    ogg_page page;
    while (next(&stream, &page) != 0) {
        bytes.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
        bytes.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
    }
}

} // namespace

std::string EncodeOgg(int channels, long rate, size_t frames, const std::function<float(int, size_t)>& sample,
                      float quality) {
    vorbis_info info;
    vorbis_info_init(&info);
    std::string bytes;
    // Settings the encoder refuses give an empty string.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return bytes;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_packet headers[3];
    vorbis_analysis_headerout(&dsp, &comment, &headers[0], &headers[1], &headers[2]);
    for (ogg_packet& header : headers)
        ogg_stream_packetin(&stream, &header);
    // Flushed here because Vorbis audio must begin on a fresh page after the headers.
    TakePages(stream, bytes, &ogg_stream_flush);
    for (size_t at = 0;; at += kBlockFrames) {
        // The inner min keeps the subtraction from wrapping below zero: 5000 frames give 4096,
        // 904, then 0.
        const size_t count = std::min(kBlockFrames, frames - std::min(at, frames));
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (int channel = 0; channel < channels; ++channel)
                for (size_t frame = 0; frame < count; ++frame)
                    buffer[channel][frame] = sample(channel, at + frame);
        }
        vorbis_analysis_wrote(&dsp, int(count)); // 0: the end
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                TakePages(stream, bytes, &ogg_stream_pageout);
            }
        }
        // Checked only after the loop above has drained the last blocks.
        if (count == 0)
            break;
    }
    TakePages(stream, bytes, &ogg_stream_flush);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    // The info goes last because dsp keeps a pointer to it.
    vorbis_info_clear(&info);
    return bytes;
}

} // namespace fixtures
