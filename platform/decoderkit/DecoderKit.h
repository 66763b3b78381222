#pragma once

#include <cstddef>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

// "xaudio.dll": the MP3 decoder kit. A player object decodes a file on a
// thread of its own and plays it through the waveform output; it is driven by
// control messages and reports back through notifications that it posts to a
// target given at creation. Offsets, ranges and durations are milliseconds.
//
// A notification is posted as three numbers (id, wParam, lParam), the way a
// window message travels; control_win32_params_to_message turns them back into
// a message record. The poster must never block.
extern "C" {

// Version word: major in bits 16..23, minor in bits 8..15.
inline constexpr uint32_t XAUDIO_VERSION_MAJOR = 3;
#ifndef XAUDIO_VERSION_MINOR
#define XAUDIO_VERSION_MINOR 8
#endif

// Notification ids are XA_NOTIFICATION_BASE + code in their low 16 bits.
inline constexpr uint32_t XA_NOTIFICATION_BASE = 0x9000;

// Control message codes.
enum : int {
    XA_MSG_COMMAND_PLAY = 4,
    XA_MSG_COMMAND_PAUSE = 5,
    XA_MSG_COMMAND_STOP = 6,
    XA_MSG_COMMAND_SEEK = 7,
    XA_MSG_COMMAND_INPUT_OPEN = 8,
    XA_MSG_COMMAND_INPUT_CLOSE = 18,
    XA_MSG_COMMAND_OUTPUT_CLOSE = 22,
    XA_MSG_COMMAND_OUTPUT_ADD_FILTER = 24,
    XA_MSG_SET_PLAYER_MODE = 47,
    XA_MSG_SET_OUTPUT_VOLUME = 57,
    XA_MSG_GET_OUTPUT_VOLUME = 58,
    XA_MSG_SET_FEEDBACK_HANDLER_MODULE = 125,
    XA_MSG_COMMAND_FEEDBACK_HANDLER_START = 129,
    XA_MSG_COMMAND_FEEDBACK_HANDLER_STOP = 130,
    XA_MSG_SET_FEEDBACK_AUDIO_EVENT_RATE = 139,
    XA_MSG_SET_FEEDBACK_HANDLER_NAME = 141,
    XA_MSG_SET_FEEDBACK_HANDLER_ENVIRONMENT_INTEGER = 145,
};

// Notification codes the kit sends.
enum : int {
    XA_MSG_NOTIFY_READY = 73,
    XA_MSG_NOTIFY_PLAYER_STATE = 78,
    XA_MSG_NOTIFY_PLAYER_MODE = 79,
    XA_MSG_NOTIFY_INPUT_STATE = 82,
    XA_MSG_NOTIFY_INPUT_POSITION = 85,
    XA_MSG_NOTIFY_OUTPUT_STATE = 93,
    XA_MSG_NOTIFY_OUTPUT_VOLUME = 100,
    XA_MSG_NOTIFY_STREAM_DURATION = 111,
    XA_MSG_NOTIFY_STREAM_PARAMETERS = 112,
    XA_MSG_NOTIFY_ERROR = 123,
    XA_MSG_NOTIFY_FEEDBACK_HANDLER_STATE = 151,
};

enum : int {
    XA_PLAYER_STATE_STOPPED = 0,
    XA_PLAYER_STATE_PLAYING = 1,
    XA_PLAYER_STATE_PAUSED = 2,
    XA_PLAYER_STATE_EOS = 3
};
enum : int { XA_INPUT_STATE_CLOSED = 0, XA_INPUT_STATE_OPEN = 1 };
enum : int { XA_OUTPUT_STATE_CLOSED = 0, XA_OUTPUT_STATE_OPEN = 1 };
enum : int {
    XA_ERROR_INPUT_OPEN_FAILED = -1,
    XA_ERROR_OUTPUT_OPEN_FAILED = -2,
    XA_ERROR_MODULE_REFUSED = -3
};
enum : int { XA_ERROR_SOURCE_INPUT = 1, XA_ERROR_SOURCE_OUTPUT = 2, XA_ERROR_SOURCE_MODULE = 3 };

// Volume levels are 0..100 (balance: 0 left .. 50 centre .. 100 right);
// XA_LEVEL_UNCHANGED leaves a level as it is.
inline constexpr int XA_LEVEL_UNCHANGED = 255;

// The message record. Texts point to constant text of the kit.
struct XA_Message {
    int code;
    // The number of inputs opened or closed before this notification was made:
    // tells a notification of a file already closed from one of the file open now.
    uint32_t input_serial;
    union {
        int state;
        unsigned mode;
        struct {
            uint32_t offset;
            uint32_t range;
        } input_position;
        struct {
            uint8_t master_level;
            uint8_t pcm_level;
            uint8_t balance;
        } volume;
        uint32_t duration;
        struct {
            uint32_t frequency;
            uint32_t bitrate;
            uint32_t nb_channels;
        } stream_parameters;
        struct {
            int source;
            int code;
            const char* message;
        } error;
        struct {
            uint32_t a;
            uint32_t b;
            uint32_t c;
        } values; // the fields of any other notification, in order
    } data;
};

// Where a player posts its notifications; stands for a window handle.
typedef void (*XA_PostFunction)(void* context, uint32_t id, uintptr_t wParam, intptr_t lParam);
struct XA_NotificationTarget {
    XA_PostFunction post;
    void* context;
};

struct XA_Player;
struct XA_FftAnalyzer;

// The kit's version word; the argument is ignored.
int xaudio_get_version(int which);

// Creates a player that posts to *target (copied); 0 on success.
int player_new(XA_Player** player, const XA_NotificationTarget* target);
// Ends the player's thread (waiting for it) and frees the player.
void player_delete(XA_Player* player);
int player_set_priority(XA_Player* player, int priority);
int player_get_priority(XA_Player* player);

// Control messages, queued in order for the player's thread; 0 when queued.
int control_message_send_N(XA_Player* player, int code);
int control_message_send_I(XA_Player* player, int code, intptr_t i1);
int control_message_send_II(XA_Player* player, int code, intptr_t i1, intptr_t i2);
int control_message_send_III(XA_Player* player, int code, intptr_t i1, intptr_t i2, intptr_t i3);
int control_message_send_S(XA_Player* player, int code, const char* s);
int control_message_send_SI(XA_Player* player, int code, const char* s, intptr_t i);

// 0 when (id, wParam, lParam) is a kit notification, decoded into *message.
int control_win32_params_to_message(XA_Player* player, XA_Message* message, uint32_t id, uintptr_t wParam,
                                    intptr_t lParam);

// The spectrum analyser: up to 128 signed 8-bit samples in, 64 band levels
// (0..255, band i around (i + 1) / 128 of the sample rate) out.
int fft_analyzer_new(XA_FftAnalyzer** analyzer);
int fft_analyzer_delete(XA_FftAnalyzer** analyzer);
int fft_analyzer_set_samples(XA_FftAnalyzer* analyzer, const int8_t* samples, unsigned count);
int fft_analyzer_get_spectrum(XA_FftAnalyzer* analyzer, uint8_t* bands, unsigned count);
// Stretches count samples over out_count display values by linear interpolation.
int fft_analyzer_interpolate_samples_signed(const int8_t* samples, unsigned count, int8_t* out,
                                            unsigned out_count);
// The same for unsigned samples (128 = silence); the values out are signed.
int fft_analyzer_interpolate_samples_unsigned(const uint8_t* samples, unsigned count, int8_t* out,
                                              unsigned out_count);

// ---- Modules ----
// A module is named by the text "function@<hex address>" of its registration
// function, which the kit calls with the table to fill (0 = success).
typedef int (*XA_ModuleRegisterFunction)(void* table);

// What a module's information callback fills.
struct XA_ModuleInfo {
    int32_t id;
    char name[255];
    char description[255];
};

// One stage of the output chain. A filter's write does its work on the
// buffer and passes everything on to stage->next, whose write it calls.
struct XA_OutputStage {
    int (*write)(XA_OutputStage* stage, void* buffer, uint32_t size, intptr_t bytes_per_sample,
                 intptr_t channels, intptr_t frequency);
    XA_OutputStage* next;
    void* instance;
};

inline constexpr uint32_t XA_OUTPUT_FILTER_API_VERSION = 0x40400;
struct XA_OutputFilterModule {
    uint32_t api_version;
    int (*get_info)(XA_ModuleInfo* info, unsigned flags);
    int (*filter_new)(void** instance);
    int (*filter_delete)(void* instance);
    void* unused1;
    void* unused2;
    int (*write)(XA_OutputStage* stage, void* buffer, uint32_t size, intptr_t bytes_per_sample,
                 intptr_t channels, intptr_t frequency);
    uint8_t reserved[24];
};

// What a feedback handler's new instance may ask of the kit: integers set
// with XA_MSG_SET_FEEDBACK_HANDLER_ENVIRONMENT_INTEGER; 0 when known.
struct XA_FeedbackEnvironment {
    void* context;
    int (*get_integer)(void* context, const char* name, intptr_t* value);
};

// The audio being played: nb_samples signed 8-bit samples per channel, all of
// the left channel first, then the right one.
struct XA_FeedbackAudioEvent {
    uint32_t when; // milliseconds into the file
    uint32_t frequency;
    uint32_t nb_channels;
    uint32_t nb_samples;
    const int8_t* samples;
};

inline constexpr uint32_t XA_FEEDBACK_HANDLER_API_VERSION = 0x030801;
struct XA_FeedbackHandlerModule {
    uint32_t api_version;
    int (*probe)(const char* name);
    int (*query_info)(XA_ModuleInfo* info, unsigned flags);
    int (*handler_new)(void** instance, const XA_FeedbackEnvironment* environment);
    int (*handler_delete)(void* instance);
    int (*unused1)(void* instance);
    int (*unused2)(void* instance);
    int (*handle_message)(void* instance, int code, const void* data);
    int (*handle_audio_event)(void* instance, const XA_FeedbackAudioEvent* event);
};

// Feedback handler message codes (handle_message).
enum : int { XA_FEEDBACK_MESSAGE_START = 3072, XA_FEEDBACK_MESSAGE_STOP = 3073 };
}

namespace platform {

inline constexpr const char* kXAudioFileName = "xaudio.dll";

inline constexpr const char* kXAudioModulePrefix = "function@";

// The module text "function@<hex>" of a registration function, its address
// printed at pointer width.
inline std::string XAudioModuleText(XA_ModuleRegisterFunction function) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%" PRIxPTR, kXAudioModulePrefix,
                  reinterpret_cast<uintptr_t>(function));
    return text;
}

// One entry point of the kit by name, for binding it like the shared library.
struct DecoderKitSymbol {
    const char* name;
    void* address;
};

// The entry points of the statically linked kit (tests only).
const DecoderKitSymbol* DecoderKitStaticSymbols(size_t* count);

} // namespace platform
