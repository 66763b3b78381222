#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Carries the outside player bridge's Winamp messages to a player. The
// bridge keeps Winamp's message numbers and answers; a transport turns each
// into whatever its player understands. The player is "present" where
// Winamp's main window would exist.
//
// Every call returns within a bounded time. One thread at a time.
class WinampTransport {
public:
    // Winamp's private message base, the command message and the copy-data message.
    static constexpr int UserMessage = 1024;
    static constexpr int CommandStop = 40047;
    static constexpr int CopyDataEnqueueFile = 100;
    // The private messages' lParam values.
    enum UserCommand : int64_t {
        ucVersion = 0,
        ucClearList = 101,
        ucPlay = 102,
        ucStatus = 104,
        ucPositionOrLength = 105,
        ucJumpTo = 106,
        ucSetListPos = 121,
        ucListLength = 124,
        ucListPos = 125,
        ucStreamInfo = 126,
    };

    virtual ~WinampTransport() = default;

    // True when the player runs and can be reached.
    virtual bool FindPlayer() = 0;
    // A private message with its two arguments; the player's answer, or none
    // when it could not be reached.
    virtual std::optional<int64_t> SendUserMessage(int64_t wParam, int64_t lParam) = 0;
    // A command; false when the player could not be reached.
    virtual bool SendCommand(int commandId) = 0;
    // A copy-data record: its kind and its bytes. False when the player could not be reached.
    virtual bool SendCopyData(int kind, const void* data, std::size_t length) = 0;
    // Starts the player's program with no arguments, from an argument
    // vector (never a shell); false when it could not be started.
    virtual bool StartPlayer(const std::string& program) = 0;
};

} // namespace platform
