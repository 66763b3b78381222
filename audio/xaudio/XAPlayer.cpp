/*
 * Wraps the kit's player: it loads the library, checks its version, creates the player, sends it
 * commands and turns its notifications into events. Initialize has to succeed before commands have
 * any effect. A notification starts on a kit thread, is posted by PostToWindow, and is then
 * decoded by DispatchMessage, which drops those about an earlier input and passes the rest to
 * RaiseEvent. The bound entry points are shared by all players in the process, while each player
 * has its own library handle and input count.
 */
#include "audio/xaudio/XAPlayer.h"

#include "audio/xaudio/XAKitLoader.h"
#include "platform/DebugLog.h"
#include "platform/ProgramPaths.h"

#include <cstdio>

namespace {

constexpr uint32_t kRequiredMajor = 3;
constexpr uint32_t kRequiredMinor = 8;
constexpr int kVersionWhich = 2;
constexpr char kVersionMismatchText[] =
    "XAudio decoder API version mismatch:\nVersion expected: %.2d.%.2d\nVersion found: %.2d.%.2d";
constexpr char kPlayerFailedText[] = "Unable to create XAudio player-object";

// Used while no box is installed, so messages end in the debug log instead of on the screen.
class DebugLogMessageBox : public TXAMessageBox {
public:
    void ShowError(const std::string& text) override { platform::DebugLog("Error: " + text); }
    void ShowInformation(const std::string& text) override { platform::DebugLog(text); }
};
DebugLogMessageBox gDebugLogBox;
TXAMessageBox* gMessageBox = nullptr;

// The kit's entry points, bound once for the whole process from the first
// instance that loads the kit, and kept until the last one unloads it.
struct KitBinding {
    // Two possible sources of the version; CheckVersion prefers the first and falls back to the
    // second.
    decltype(&xaudio_get_version) get_version = nullptr;
    decltype(&xaudio_get_version) get_api_version = nullptr;
    decltype(&::player_new) new_player = nullptr;
    decltype(&::player_delete) delete_player = nullptr;
    decltype(&::player_set_priority) set_priority = nullptr;
    decltype(&::player_get_priority) get_priority = nullptr;
    decltype(&control_message_send_N) send_N = nullptr;
    decltype(&control_message_send_I) send_I = nullptr;
    decltype(&control_message_send_II) send_II = nullptr;
    decltype(&control_message_send_III) send_III = nullptr;
    decltype(&control_message_send_S) send_S = nullptr;
    decltype(&control_message_send_SI) send_SI = nullptr;
    decltype(&control_win32_params_to_message) params_to_message = nullptr;
};
KitBinding gKit;
// Counts the players that hold the library. Neither it nor gKit is locked, so loading, unloading
// and commands belong on one thread.
int gLoadCount = 0;
void* gBindingHandle = nullptr; // the binding's own reference to the library it came from

// A missing name leaves the entry null and reports nothing, so each user of gKit has to check the
// pointer before calling it.
template <typename F> void Bind(F& entry, void* handle, const char* name) {
    entry = reinterpret_cast<F>(XAKitLoader().Symbol(handle, name));
}

void BindKit(void* handle) {
    Bind(gKit.get_version, handle, "xaudio_get_version");
    Bind(gKit.get_api_version, handle, "xaudio_get_api_version");
    Bind(gKit.new_player, handle, "player_new");
    Bind(gKit.delete_player, handle, "player_delete");
    Bind(gKit.set_priority, handle, "player_set_priority");
    Bind(gKit.get_priority, handle, "player_get_priority");
    Bind(gKit.send_N, handle, "control_message_send_N");
    Bind(gKit.send_I, handle, "control_message_send_I");
    Bind(gKit.send_II, handle, "control_message_send_II");
    Bind(gKit.send_III, handle, "control_message_send_III");
    Bind(gKit.send_S, handle, "control_message_send_S");
    Bind(gKit.send_SI, handle, "control_message_send_SI");
    Bind(gKit.params_to_message, handle, "control_win32_params_to_message");
}

// Notifications about the file open in the kit, as opposed to the player or
// the output device.
bool IsInputBound(int code) {
    // Codes 82 to 92 concern the input and 110 to 118 the stream and its codec; the output codes
    // between them, such as 93 for the output state, do not depend on the open file.
    return code == XA_MSG_NOTIFY_PLAYER_STATE || (code >= 82 && code <= 92) || (code >= 110 && code <= 118);
}

// An input or output error is about the file that was open when it happened.
bool IsAboutInput(const XA_Message& message) {
    // Errors whose source is a module are exempt, so they are reported whichever file is open by
    // then.
    return IsInputBound(message.code) ||
           (message.code == XA_MSG_NOTIFY_ERROR && message.data.error.source != XA_ERROR_SOURCE_MODULE);
}

} // namespace

TXAMessageBox& XAMessageBox() {
    return gMessageBox != nullptr ? *gMessageBox : gDebugLogBox;
}

// The box is not owned and must outlive its use; nullptr brings back the debug log.
void SetXAMessageBox(TXAMessageBox* box) {
    gMessageBox = box;
}

// Stands for the hidden window: what the kit's threads post to. It lives from
// Initialize until Shutdown, and a post that arrives after it is gone does nothing.
struct TXAPlayer::HiddenWindow {
    explicit HiddenWindow(TXAPlayer* player) : owner(player) {}
    // A bare pointer back to the player, which owns this object through FWindow.
    TXAPlayer* owner;
    platform::LifeToken life;
};

TXAPlayer::TXAPlayer() = default;

TXAPlayer::~TXAPlayer() {
    Shutdown();
}

// With a library already loaded the path is ignored and the result is true. An empty path fails
// without asking the loader.
bool TXAPlayer::LoadDecoderLibrary(const std::string& path) {
    if (FDLLHandle != nullptr || path.empty())
        return FDLLHandle != nullptr;
    void* handle = XAKitLoader().Load(path);
    if (handle == nullptr)
        return false;
    // The first player takes a second reference for the shared entry points. If A loads, then B,
    // and A unloads, gKit still points into a library that is held. Should the second load fail,
    // the player's own handle serves for the lookup.
    if (gLoadCount == 0) {
        gBindingHandle = XAKitLoader().Load(path);
        BindKit(gBindingHandle != nullptr ? gBindingHandle : handle);
    }
    ++gLoadCount;
    FDLLHandle = handle;
    return true;
}

void TXAPlayer::UnloadDecoderLibrary() {
    if (FDLLHandle == nullptr)
        return;
    // Nothing of the kit may run once it is unloaded: the player's threads end first.
    if (FPlayer != nullptr && gKit.delete_player != nullptr)
        gKit.delete_player(FPlayer);
    // Cleared before the library goes, so HasPlayer is false from here on and commands return
    // without a call.
    FPlayer = nullptr;
    XAKitLoader().Unload(FDLLHandle);
    FDLLHandle = nullptr;
    // With two players the first unload leaves the count at 1 and the entry points in place. The
    // last one clears gKit before dropping the shared reference, so no pointer into the unloaded
    // library remains.
    if (--gLoadCount == 0) {
        gKit = KitBinding{};
        if (gBindingHandle != nullptr)
            XAKitLoader().Unload(gBindingHandle);
        gBindingHandle = nullptr;
    }
}

// Looks the name up through this player's own handle, not in the shared binding, and gives nullptr
// while no library is loaded.
void* TXAPlayer::GetProc(const char* name) const {
    return FDLLHandle != nullptr ? XAKitLoader().Symbol(FDLLHandle, name) : nullptr;
}

bool TXAPlayer::CheckVersion() {
    const auto getVersion = gKit.get_version != nullptr ? gKit.get_version : gKit.get_api_version;
    const uint32_t version = getVersion != nullptr ? static_cast<uint32_t>(getVersion(kVersionWhich)) : 0;
    // Major and minor sit in the third and second lowest bytes: 0x030805 gives 3 and 8, and the
    // lowest byte is ignored. The match must be exact, so 3.9 is refused as well. With neither
    // entry point the version counts as 0 and is reported as 00.00.
    const uint32_t major = version >> 16 & 0xFF, minor = version >> 8 & 0xFF;
    if (major == kRequiredMajor && minor == kRequiredMinor)
        return true;
    char text[160];
    std::snprintf(text, sizeof text, kVersionMismatchText, int(kRequiredMajor), int(kRequiredMinor),
                  int(major), int(minor));
    XAMessageBox().ShowError(text);
    return false;
}

// The order matters: library, version check, window, then player. When creating the player fails
// and this throws, the library and the window stay until Shutdown or the destructor removes them.
bool TXAPlayer::Initialize() {
    if (FDLLHandle != nullptr)
        return true;
    // The default loader takes absolute paths only, so FWorkPath must be one.
    if (!LoadDecoderLibrary(platform::WithTrailingSlash(FWorkPath) + FDLLName))
        return false;
    // Checked before a player is made, so none is created by a kit of another version. Unloading
    // on failure lets a later call try again from the start.
    if (!CheckVersion()) {
        UnloadDecoderLibrary();
        return false;
    }
    // Must exist before the player, which gets its bare address and may post to it from its own
    // threads straight away.
    FWindow = std::make_unique<HiddenWindow>(this);
    // A new player has no inputs behind it, so our count starts at zero together with the kit's.
    FInputSerial = 0;
    // A player the kit cannot delete would outlive Shutdown, its threads
    // posting to a window that is gone from a library that is unloaded.
    if (gKit.new_player != nullptr && gKit.delete_player != nullptr) {
        const XA_NotificationTarget target{&TXAPlayer::PostToWindow, FWindow.get()};
        if (gKit.new_player(&FPlayer, &target) != 0) {
            // Whatever the failed call may have stored is discarded, so that unloading does not
            // try to delete it.
            FPlayer = nullptr;
            throw EXAException(kPlayerFailedText);
        }
    }
    // Applies a priority that was set while there was no player; the default is left to the kit.
    if (FPriority != kDefaultPriority && HasPlayer() && gKit.set_priority != nullptr)
        gKit.set_priority(FPlayer, FPriority);
    return HasPlayer();
}

// Unloading deletes the player first, and its threads hold the window's bare address. Resetting
// the window before that would leave them posting through a dangling pointer. Repeated calls do
// nothing further.
void TXAPlayer::Shutdown() {
    UnloadDecoderLibrary();
    FWindow.reset();
}

bool TXAPlayer::HasPlayer() const {
    return FDLLHandle != nullptr && FPlayer != nullptr;
}

// A live player is asked for its actual value; without one the stored wish is returned.
int32_t TXAPlayer::Priority() const {
    if (HasPlayer() && gKit.get_priority != nullptr)
        return gKit.get_priority(FPlayer);
    return FPriority;
}

// With a player the value goes to the kit and FPriority keeps its old content. Set 5 before
// Initialize and 7 afterwards, and the next player starts with 5 again.
void TXAPlayer::SetPriority(int32_t value) {
    if (HasPlayer()) {
        if (gKit.set_priority != nullptr)
            gKit.set_priority(FPlayer, value);
        return;
    }
    FPriority = value;
}

// Runs on a kit thread: only a post, which never waits.
void TXAPlayer::PostToWindow(void* context, uint32_t id, uintptr_t wParam, intptr_t lParam) {
    // The context is the address given to the kit in Initialize. The closure carries plain
    // numbers; decoding them waits for DispatchMessage, since it needs the player.
    auto* window = static_cast<HiddenWindow*>(context);
    platform::Ui().Post(window->life.Guard(
        [owner = window->owner, id, wParam, lParam] { owner->DispatchMessage(id, wParam, lParam); }));
}

void TXAPlayer::DispatchMessage(uint32_t id, uintptr_t wParam, intptr_t lParam) {
    // The player may have been shut down between the post and this call, so its state is tested
    // again here.
    if (FWindow == nullptr || !HasPlayer() || id < XA_NOTIFICATION_BASE || gKit.params_to_message == nullptr)
        return;
    XA_Message message{};
    if (gKit.params_to_message(FPlayer, &message, id, wParam, lParam) != 0)
        return;
    // With file A opened as input 1 and B as input 2, a position of A still in the queue carries 1
    // while the count is 2, and is dropped. Without this the position of A would be shown for B.
    if (IsAboutInput(message) && message.input_serial != FInputSerial)
        return; // about a file closed since
    RaiseEvent(message);
}

// ---- Commands ----

template <typename Entry, typename... Args> int32_t TXAPlayer::Send(Entry entry, Args... args) const {
    // Returns 0 both when nothing could be sent and when the kit answers 0, so a result of 0 alone
    // does not prove that a command went out.
    return HasPlayer() && entry != nullptr ? entry(FPlayer, args...) : 0;
}

int32_t TXAPlayer::Play() {
    return Send(gKit.send_N, XA_MSG_COMMAND_PLAY);
}

int32_t TXAPlayer::Pause() {
    return Send(gKit.send_N, XA_MSG_COMMAND_PAUSE);
}

int32_t TXAPlayer::Stop() {
    return Send(gKit.send_N, XA_MSG_COMMAND_STOP);
}

int32_t TXAPlayer::Seek(uint32_t offset, uint32_t range) {
    return Send(gKit.send_II, XA_MSG_COMMAND_SEEK, intptr_t(offset), intptr_t(range));
}

// The kit counts every input open and close it carries out; so do we.
int32_t TXAPlayer::InputCommand(int32_t result) {
    // A command the kit refuses leaves the count alone, so notifications about the input still
    // open keep matching. Open, close and open again, all accepted, bring it to 3. Counting out of
    // step with the kit would make DispatchMessage drop current notifications.
    if (HasPlayer() && result == 0)
        ++FInputSerial;
    return result;
}

int32_t TXAPlayer::InputOpen(const std::string& path) {
    // Opening counts once, even when it replaces a file that is still open; no close is sent from
    // here.
    return InputCommand(Send(gKit.send_S, XA_MSG_COMMAND_INPUT_OPEN, path.c_str()));
}

int32_t TXAPlayer::InputClose() {
    return InputCommand(Send(gKit.send_N, XA_MSG_COMMAND_INPUT_CLOSE));
}

int32_t TXAPlayer::OutputClose() {
    return Send(gKit.send_N, XA_MSG_COMMAND_OUTPUT_CLOSE);
}

int32_t TXAPlayer::AddOutputFilter(const std::string& moduleText, int32_t value) {
    return Send(gKit.send_SI, XA_MSG_COMMAND_OUTPUT_ADD_FILTER, moduleText.c_str(), intptr_t(value));
}

int32_t TXAPlayer::SendCommand47(int32_t value) {
    return Send(gKit.send_I, XA_MSG_SET_PLAYER_MODE, intptr_t(value));
}

// Takes balance, PCM level and master level in this order, while OnOutputVolume reports them the
// other way round, master level first.
int32_t TXAPlayer::SetOutputVolume(int32_t balance, int32_t pcmLevel, int32_t masterLevel) {
    return Send(gKit.send_III, XA_MSG_SET_OUTPUT_VOLUME, intptr_t(balance), intptr_t(pcmLevel),
                intptr_t(masterLevel));
}

// The return value is the result of sending the request, not a level; levels reach the program
// through OnOutputVolume.
int32_t TXAPlayer::QueryOutputVolume() {
    return Send(gKit.send_N, XA_MSG_GET_OUTPUT_VOLUME);
}

int32_t TXAPlayer::SetFeedbackHandlerModule(const std::string& moduleText) {
    return Send(gKit.send_S, XA_MSG_SET_FEEDBACK_HANDLER_MODULE, moduleText.c_str());
}

int32_t TXAPlayer::StartFeedbackHandler() {
    return Send(gKit.send_N, XA_MSG_COMMAND_FEEDBACK_HANDLER_START);
}

int32_t TXAPlayer::StopFeedbackHandler() {
    return Send(gKit.send_N, XA_MSG_COMMAND_FEEDBACK_HANDLER_STOP);
}

int32_t TXAPlayer::SetFeedbackAudioEventRate(int32_t rate) {
    return Send(gKit.send_I, XA_MSG_SET_FEEDBACK_AUDIO_EVENT_RATE, intptr_t(rate));
}

int32_t TXAPlayer::SetFeedbackHandlerName(const std::string& name) {
    return Send(gKit.send_S, XA_MSG_SET_FEEDBACK_HANDLER_NAME, name.c_str());
}

// The display module reads its position and parent window once, in NewInstance, so values meant
// for it have to be set before the handler is created. The pointer-sized integer leaves room for
// the parent window's address.
int32_t TXAPlayer::SetFeedbackEnvironmentInteger(const std::string& name, intptr_t value) {
    return Send(gKit.send_SI, XA_MSG_SET_FEEDBACK_HANDLER_ENVIRONMENT_INTEGER, name.c_str(), value);
}

// ---- Events ----

namespace {

// An event without a handler is skipped. The handler runs directly inside DispatchMessage, and
// RaiseEvent uses no member after it returns.
template <typename Event, typename... Args>
void Raise(const Event& event, TXAPlayer* sender, Args&&... args) {
    if (event)
        event(sender, std::forward<Args>(args)...);
}

} // namespace

// The kit's record carries numbers only (texts only in errors); events with
// texts the record does not hold get empty ones. The codes the kit sends are
// named in its header; the others, which this kit never sends, keep their
// numbers.
void TXAPlayer::RaiseEvent(const XA_Message& m) {
    // General view of the record as the numbers a, b and c; messages with a layout of their own
    // are read through their named fields instead.
    const auto& v = m.data.values;
    const std::string none;
    const auto i = [](uint32_t value) { return static_cast<int32_t>(value); };
    const auto b = [](uint32_t value) { return static_cast<uint8_t>(value); };
    // Two cases of equal value do not compile, so a code that gains a name has to replace its
    // number here, not stand beside it.
    switch (m.code) {
    case XA_MSG_NOTIFY_READY:
        return Raise(OnReady, this);
    case 74:
        return Raise(OnAck, this, v.a);
    case 75:
        return Raise(OnNack, this, v.a, v.b);
    case 76:
        return Raise(OnPong, this, v.a);
    case 77:
        return Raise(OnExited, this);
    case XA_MSG_NOTIFY_PLAYER_STATE:
        return Raise(OnPlayerState, this, v.a);
    case XA_MSG_NOTIFY_PLAYER_MODE:
        return Raise(OnPlayerMode, this, v.a);
    case 80:
        // The number is taken from b, not a, and the name is passed empty; code 156 below works
        // the same way.
        return Raise(OnPlayerEnvironmentInteger, this, none, i(v.b));
    case 81:
        return Raise(OnPlayerEnvironmentString, this, none, none);
    case XA_MSG_NOTIFY_INPUT_STATE:
        return Raise(OnInputState, this, v.a);
    case 83:
        return Raise(OnInputName, this, none);
    case 84:
        return Raise(OnInputCaps, this, v.a);
    case XA_MSG_NOTIFY_INPUT_POSITION:
        return Raise(OnInputPosition, this, m.data.input_position.offset, m.data.input_position.range);
    case 86:
        return Raise(OnInputPositionRange, this, v.a);
    case 87:
        // Four parts packed into one number, lowest byte first: 0x04030201 is raised as 1, 2, 3,
        // 4. The output timecode, code 98, is unpacked in the same way.
        return Raise(OnInputTimecode, this, b(v.a), b(v.a >> 8), b(v.a >> 16), b(v.a >> 24));
    case 88:
        return Raise(OnInputTimecodeGranularity, this, v.a);
    case 89:
        return Raise(OnInputModule, this, v.a);
    case 90:
        return Raise(OnInputModuleInfo, this, i(v.a), i(v.b), none, none);
    case 91:
        return Raise(OnInputDeviceInfo, this, i(v.a), i(v.b), v.c, none, none);
    case 92:
        // The record gives one number for this event; the second argument is a fixed 0.
        return Raise(OnInputFilterInfo, this, i(v.a), 0, none, none);
    case XA_MSG_NOTIFY_OUTPUT_STATE:
        return Raise(OnOutputState, this, v.a);
    case 94:
        return Raise(OnOutputName, this, none);
    case 95:
        return Raise(OnOutputCaps, this, v.a);
    case 96:
        return Raise(OnOutputPosition, this, v.a, v.b);
    case 98:
        return Raise(OnOutputTimecode, this, b(v.a), b(v.a >> 8), b(v.a >> 16), b(v.a >> 24));
    case XA_MSG_NOTIFY_OUTPUT_VOLUME:
        // The order of the event's arguments, master level, PCM level, balance, is the reverse of
        // SetOutputVolume's.
        return Raise(OnOutputVolume, this, m.data.volume.master_level, m.data.volume.pcm_level,
                     m.data.volume.balance);
    case 101:
        return Raise(OnOutputBalance, this, v.a);
    case 102:
        return Raise(OnOutputPcmLevel, this, v.a);
    case 103:
        return Raise(OnOutputMasterLevel, this, v.a);
    case 104:
        return Raise(OnOutputChannels, this, v.a);
    case 105:
        return Raise(OnOutputPorts, this, v.a);
    case 106:
        return Raise(OnOutputModule, this, v.a);
    case 107:
        return Raise(OnOutputModuleInfo, this, i(v.a), i(v.b), none, none);
    case 108:
        return Raise(OnOutputDeviceInfo, this, i(v.a), i(v.b), v.c, none, none);
    case 110:
        return Raise(OnStreamMimeType, this, none);
    case XA_MSG_NOTIFY_STREAM_DURATION:
        return Raise(OnStreamDuration, this, v.a);
    case XA_MSG_NOTIFY_STREAM_PARAMETERS:
        return Raise(OnStreamParameters, this, m.data.stream_parameters.frequency,
                     m.data.stream_parameters.bitrate, m.data.stream_parameters.nb_channels);
    case 114:
        return Raise(OnCodecQuality, this, v.a);
    case 115:
        return Raise(OnCodecEqualizer, this, v.a, v.b, v.c);
    case 116:
        return Raise(OnCodecModule, this, v.a);
    case 117:
        return Raise(OnCodecModuleInfo, this, i(v.a), i(v.b), none, none);
    case 118:
        return Raise(OnCodecDeviceInfo, this, i(v.a), i(v.b), v.c, none, none);
    case 119:
        return Raise(OnNotificationMask, this, v.a);
    case 120:
        return Raise(OnDebugLevel, this, v.a);
    case 121:
        return Raise(OnProgress, this, i(v.a), i(v.b), none);
    case 122:
        return Raise(OnDebug, this, i(v.a), i(v.b), none);
    case XA_MSG_NOTIFY_ERROR:
        // A null message becomes an empty string, since building a std::string from a null pointer
        // is undefined. The handler gets a copy of the text, not the kit's pointer.
        return Raise(OnError, this, m.data.error.source, m.data.error.code,
                     std::string(m.data.error.message != nullptr ? m.data.error.message : ""));
    case 124:
        // No data block comes with the record, so the handler gets a null pointer with length 0
        // and must not read through it.
        return Raise(OnPrivateData, this, i(v.a), i(v.b), nullptr, 0u);
    case 150:
        return Raise(OnFeedbackAudioEventRate, this, v.a);
    case XA_MSG_NOTIFY_FEEDBACK_HANDLER_STATE:
        return Raise(OnFeedbackHandlerState, this, v.a);
    case 152:
        return Raise(OnFeedbackHandlerModule, this, v.a);
    case 153:
        return Raise(OnFeedbackHandlerModuleInfo, this, i(v.a), i(v.b), none, none);
    case 154:
        return Raise(OnFeedbackHandlerName, this, none);
    case 155:
        return Raise(OnFeedbackHandlerInfo, this, i(v.a), i(v.b), none, none);
    case 156:
        return Raise(OnFeedbackHandlerEnvironmentInteger, this, none, i(v.b));
    case 157:
        return Raise(OnFeedbackHandlerEnvironmentString, this, none, none);
    case 158:
        // As with private data, the sample pointer is null and its length 0; the three numbers are
        // all a handler can use.
        return Raise(OnFeedbackAudioEvent, this, v.a, v.b, v.c, 0u, nullptr);
    case 159:
        return Raise(OnFeedbackTagEvent, this, v.a, v.b);
    default:
        return; // 97, 99, 109, 113, 125..149 and codes outside 73..159 raise nothing
    }
}
