#include "platform/decoderkit/DecoderKit.h"

namespace platform {

const DecoderKitSymbol* DecoderKitStaticSymbols(size_t* count) {
#define KIT_SYMBOL(name)                                                                                     \
    DecoderKitSymbol {                                                                                       \
#name, reinterpret_cast < void*>(&name)                                                              \
    }
    static const DecoderKitSymbol symbols[] = {
        KIT_SYMBOL(xaudio_get_version),
        KIT_SYMBOL(player_new),
        KIT_SYMBOL(player_delete),
        KIT_SYMBOL(player_set_priority),
        KIT_SYMBOL(player_get_priority),
        KIT_SYMBOL(control_message_send_N),
        KIT_SYMBOL(control_message_send_I),
        KIT_SYMBOL(control_message_send_II),
        KIT_SYMBOL(control_message_send_III),
        KIT_SYMBOL(control_message_send_S),
        KIT_SYMBOL(control_message_send_SI),
        KIT_SYMBOL(control_win32_params_to_message),
        KIT_SYMBOL(fft_analyzer_new),
        KIT_SYMBOL(fft_analyzer_delete),
        KIT_SYMBOL(fft_analyzer_set_samples),
        KIT_SYMBOL(fft_analyzer_get_spectrum),
        KIT_SYMBOL(fft_analyzer_interpolate_samples_signed),
        KIT_SYMBOL(fft_analyzer_interpolate_samples_unsigned),
    };
#undef KIT_SYMBOL
    *count = std::size(symbols);
    return symbols;
}

} // namespace platform
