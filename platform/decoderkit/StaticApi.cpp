/*
 * Pairs the kit's C entry points with their names in one table, so that a caller can find a
 * function by its name and gets the table's length along with it.
 */
#include "platform/decoderkit/DecoderKit.h"

namespace platform {

namespace {

// The signature is deduced, so one helper takes them all; the cast drops it, and a caller must
// cast back to the exact type before calling.
template <typename Function> DecoderKitSymbol Entry(const char* name, Function* function) {
    return DecoderKitSymbol{name, reinterpret_cast<void*>(function)};
}

} // namespace

// The table has no end marker: the count, 18 here, is its only bound, and the pointer to it must
// not be null.
const DecoderKitSymbol* DecoderKitStaticSymbols(size_t* count) {
    // Static, so the returned pointer stays valid after the call.
    static const DecoderKitSymbol symbols[] = {
        Entry("xaudio_get_version", &xaudio_get_version),
        Entry("player_new", &player_new),
        Entry("player_delete", &player_delete),
        Entry("player_set_priority", &player_set_priority),
        Entry("player_get_priority", &player_get_priority),
        Entry("control_message_send_N", &control_message_send_N),
        Entry("control_message_send_I", &control_message_send_I),
        Entry("control_message_send_II", &control_message_send_II),
        Entry("control_message_send_III", &control_message_send_III),
        Entry("control_message_send_S", &control_message_send_S),
        Entry("control_message_send_SI", &control_message_send_SI),
        Entry("control_win32_params_to_message", &control_win32_params_to_message),
        Entry("fft_analyzer_new", &fft_analyzer_new),
        Entry("fft_analyzer_delete", &fft_analyzer_delete),
        Entry("fft_analyzer_set_samples", &fft_analyzer_set_samples),
        Entry("fft_analyzer_get_spectrum", &fft_analyzer_get_spectrum),
        Entry("fft_analyzer_interpolate_samples_signed", &fft_analyzer_interpolate_samples_signed),
        Entry("fft_analyzer_interpolate_samples_unsigned", &fft_analyzer_interpolate_samples_unsigned),
    };
    *count = std::size(symbols);
    return symbols;
}

} // namespace platform
