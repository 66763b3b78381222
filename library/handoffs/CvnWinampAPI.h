#pragma once

#include "core/CvnComponent.h"
#include "core/PowerMem.h"
#include "platform/WinampTransport.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

enum class TWStatus : uint8_t { wsNotAvailable, wsStopped, wsPlaying, wsPaused };

// How a Launch ended: the player runs; no player program is named or it is not
// there; it could not be started; it was started but did not come up in time.
enum class TWLaunch : uint8_t { wlRunning, wlNoProgram, wlNotStarted, wlNotUp };

// Raised where the bridge must reach the player and cannot, and by a failed version gate.
class EWinampError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A time of day as a fraction of a day, the form the bridge's positions and lengths take.
using TTimeValue = double;

// Drives an outside player with Winamp's messages through a transport (on
// Linux an MPRIS player on the session bus): version, state, position and
// list queries; clearing the list, adding files, choosing a list entry,
// playing and stopping; starting the player when it is not running.
//
// The player's program is the default value of the current user's registry
// key "Software\Winamp": a path, or a name looked up on PATH.
//
// A file being added travels in a 16384-byte shared block named
// "CvnWinampAPI". Each call waits for the player's answer, within the
// transport's time limit, and a player that has to be started is waited for:
// the bridge lives on the play-with worker's thread, never the window's. One
// thread at a time.
class TCvnWinampAPI : public TCvnComponent {
public:
    static constexpr int32_t ExchangeBlockSize = 16384;
    static constexpr std::string_view ExchangeBlockName = "CvnWinampAPI";
    static constexpr std::string_view PlayerKey = "Software\\Winamp";
    // Looks for the started player, and the pause before each: a player on
    // Linux takes a few seconds to reach the session bus.
    static constexpr int LaunchLooks = 50;
    static constexpr std::chrono::milliseconds LaunchLookInterval{100};

    // Paces the looks for a started player: waits the interval given and
    // answers false when the looking is to end early (the program is closing).
    using LaunchPause = std::function<bool(std::chrono::milliseconds)>;

    // Through MPRIS, over a session-bus connection of its own.
    TCvnWinampAPI();
    // Through the given transport, with the exchange block under blockName.
    explicit TCvnWinampAPI(std::unique_ptr<platform::WinampTransport> transport,
                           std::string blockName = std::string(ExchangeBlockName));
    ~TCvnWinampAPI() override;

    bool WinampPresent();
    int WinampMajorVersion();
    int WinampMinorVersion();
    TWStatus WinampStatus();
    TTimeValue SongPosition();
    void SetSongPosition(TTimeValue position);
    TTimeValue SongLength();
    int PlaylistPos();
    void SetPlaylistPos(int index);
    int SampleRate();
    int BitRate();
    int Channels();
    int ListLength();

    void ClearPlaylist();
    void Play();
    void Stop();
    void SendCommand(int commandId);
    // False, with nothing sent, when the path (with its terminating zero)
    // does not fit the exchange block.
    bool EnqueueFile(const std::string& path);
    // wlRunning at once when the player runs. Otherwise the registered
    // player is started and looked for after each pause of
    // LaunchLookInterval, LaunchLooks times: wlRunning when it comes up in
    // time, wlNotUp when it does not or a pause ends the looking.
    TWLaunch Launch(const LaunchPause& pause);
    // True when the player is at least major.minor; raises EWinampError otherwise.
    bool CheckVersion(int major, int minor);

    // The player's program named by the registry, resolved to an executable
    // file; empty when none is named or it is not there.
    static std::string PlayerProgram();

private:
    std::optional<int64_t> Ask(int64_t wParam, int64_t lParam);
    void RequirePlayer();
    void SendRequired(int64_t wParam, int64_t lParam);

    std::unique_ptr<platform::WinampTransport> FTransport;
    TPowerMem FExchange;
};
