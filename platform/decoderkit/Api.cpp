/*
 * Gives the player class a flat C interface. The sending functions wrap their arguments in a
 * Command and put it in the player's queue, so they return before it is carried out, and its
 * outcome arrives later as a notification. The last function undoes the packing that the player
 * does when it posts one.
 */
#include "platform/decoderkit/DecoderKit.h"
#include "platform/decoderkit/KitPlayer.h"

#include <mpg123.h>

#include <mutex>

using platform::decoderkit::Command;
using platform::decoderkit::KitPlayer;

struct XA_Player : KitPlayer {
    using KitPlayer::KitPlayer;
};

namespace {

constexpr int kHighestCode = 0x0FFF;

int Send(XA_Player* player, Command command) {
    if (player == nullptr)
        return -1;
    player->Send(std::move(command));
    return 0;
}

// The texts are literals, so the pointer stored in a message stays valid for as long as the caller
// keeps it.
const char* ErrorText(int code) {
    switch (code) {
    case XA_ERROR_INPUT_OPEN_FAILED:
        return "cannot open or decode the input";
    case XA_ERROR_OUTPUT_OPEN_FAILED:
        return "cannot open the output device";
    case XA_ERROR_MODULE_REFUSED:
        return "module refused";
    default:
        return "error";
    }
}

} // namespace

extern "C" {

int xaudio_get_version(int) {
    return static_cast<int>(XAUDIO_VERSION_MAJOR << 16 | XAUDIO_VERSION_MINOR << 8);
}

int player_new(XA_Player** player, const XA_NotificationTarget* target) {
    if (player == nullptr || target == nullptr)
        return -1;
    static std::once_flag initialised;
    // Runs once per process even when two threads create players together, and before the new
    // player's thread can open an input.
    std::call_once(initialised, [] { mpg123_init(); });
    *player = new XA_Player(*target);
    return 0;
}

// Must not be called from the post function: that runs on the player's thread, which the
// destructor joins.
void player_delete(XA_Player* player) {
    delete player;
}

int player_set_priority(XA_Player* player, int priority) {
    if (player == nullptr)
        return -1;
    player->SetPriority(priority);
    return 0;
}

int player_get_priority(XA_Player* player) {
    return player != nullptr ? player->Priority() : -1;
}

int control_message_send_N(XA_Player* player, int code) {
    return Send(player, Command{code, {}, {}});
}

// The values not given are 0, so a seek sent this way has range 0 and is ignored.
int control_message_send_I(XA_Player* player, int code, intptr_t i1) {
    return Send(player, Command{code, {i1, 0, 0}, {}});
}

int control_message_send_II(XA_Player* player, int code, intptr_t i1, intptr_t i2) {
    return Send(player, Command{code, {i1, i2, 0}, {}});
}

// An output volume takes balance, PCM, master: the reverse of the order in which its notification
// carries them.
int control_message_send_III(XA_Player* player, int code, intptr_t i1, intptr_t i2, intptr_t i3) {
    return Send(player, Command{code, {i1, i2, i3}, {}});
}

int control_message_send_S(XA_Player* player, int code, const char* s) {
    return Send(player, Command{code, {}, s != nullptr ? s : ""});
}

int control_message_send_SI(XA_Player* player, int code, const char* s, intptr_t i) {
    return Send(player, Command{code, {i, 0, 0}, s != nullptr ? s : ""});
}

int control_win32_params_to_message(XA_Player*, XA_Message* message, uint32_t id, uintptr_t wParam,
                                    intptr_t lParam) {
    if (message == nullptr || id < XA_NOTIFICATION_BASE || id - XA_NOTIFICATION_BASE > kHighestCode)
        return -1;
    *message = XA_Message{};
    message->code = static_cast<int>(id - XA_NOTIFICATION_BASE);
    message->input_serial = static_cast<uint32_t>(static_cast<uint64_t>(lParam) >> 32);
    // An error with source 1 and code -1 arrives as wParam 0xFFFFFFFF00000001: a is 1, and b,
    // 0xFFFFFFFF, turns back into -1 when cast to int.
    const uint32_t a = static_cast<uint32_t>(wParam), b = static_cast<uint32_t>(wParam >> 32);
    const uint32_t c = static_cast<uint32_t>(static_cast<uint64_t>(lParam) & 0xFFFFFFFFu);
    switch (message->code) {
    case XA_MSG_NOTIFY_OUTPUT_VOLUME:
        message->data.volume = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c)};
        break;
    case XA_MSG_NOTIFY_ERROR:
        message->data.error = {static_cast<int>(a), static_cast<int>(b), ErrorText(static_cast<int>(b))};
        break;
    default:
        message->data.values = {a, b, c};
        break;
    }
    return 0;
}
}
