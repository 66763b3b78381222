#pragma once

#include "core/CvnComponent.h"
#include "core/PowerMem.h"
#include "platform/UiExecutor.h"
#include "platform/WinampTransport.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

enum class TWStatus : uint8_t { wsNotAvailable, wsStopped, wsPlaying, wsPaused };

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
// "CvnWinampAPI". User-interface thread only; each call waits for the
// player's answer, within the transport's time limit. A player that has to be
// started is waited for on a user-interface timer, never in a sleep, so the
// window keeps answering while the player comes up.
class TCvnWinampAPI : public TCvnComponent {
public:
    static constexpr int32_t ExchangeBlockSize = 16384;
    static constexpr std::string_view ExchangeBlockName = "CvnWinampAPI";
    static constexpr std::string_view PlayerKey = "Software\\Winamp";
    // Looks for the started player, and the pause before each: a player on
    // Linux takes a few seconds to reach the session bus.
    static constexpr int LaunchLooks = 50;
    static constexpr std::chrono::milliseconds LaunchLookInterval{100};

    // Told whether the player runs once that is known.
    using LaunchDone = std::function<void(bool running)>;

    // Through MPRIS on the session bus.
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
    // done(true) at once when the player runs. Otherwise the registered
    // player is started and looked for every LaunchLookInterval, LaunchLooks
    // times, on the user-interface thread's timer; done(true) when it comes up
    // in time, done(false) when it does not, or at once when it cannot be
    // started. A Launch while the started player is awaited waits for that
    // same start and replaces the earlier done, which is then never called.
    void Launch(LaunchDone done);
    // True when the player is at least major.minor; raises EWinampError otherwise.
    bool CheckVersion(int major, int minor);

    // The player's program named by the registry, resolved to an executable
    // file; empty when none is named or it is not there.
    static std::string PlayerProgram();

private:
    std::optional<int64_t> Ask(int64_t wParam, int64_t lParam);
    void RequirePlayer();
    void SendRequired(int64_t wParam, int64_t lParam);
    void AwaitStartedPlayer();
    void StopAwaiting();

    std::unique_ptr<platform::WinampTransport> FTransport;
    TPowerMem FExchange;
    // The wait for a started player: its timer (0: none) and whom to tell.
    platform::TimerId FLaunchTimer = 0;
    int FLaunchLooks = 0;
    LaunchDone FLaunchDone;
};
