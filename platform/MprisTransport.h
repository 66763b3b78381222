#pragma once

#include "platform/WinampTransport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The bridge's Winamp messages spoken as MPRIS 2 over D-Bus. The player is
// the one whose program the bridge names: its bus name is
// "org.mpris.MediaPlayer2." + the program's base name.
//
// | Winamp message      | MPRIS                                                   |
// | version             | 0x2091 (2.9): MPRIS has no version, and every gate passes |
// | clear list          | TrackList.RemoveTrack for every track                  |
// | add file (copy data)| TrackList.AddTrack(file URL, after the last track)     |
// | list position write | TrackList.GoTo(the track at that index)                |
// | list position read  | index of Metadata's mpris:trackid in Tracks, -1 if none |
// | list length         | the number of Tracks                                   |
// | play / stop         | Player.Play / Player.Stop                              |
// | status              | PlaybackStatus: Stopped 0, Playing 1, Paused 3         |
// | position / length   | Position, Metadata's mpris:length (microseconds)       |
// | jump to position    | Player.SetPosition(current track, position)            |
// | stream data         | 0: MPRIS does not tell                                  |
//
// A player without a track list keeps nothing between calls: the files added
// are collected here and handed to the player's program as the arguments of
// a new start at Play. Every call waits at most the timeout. One thread at a
// time.
class MprisTransport : public WinampTransport {
public:
    static constexpr std::chrono::milliseconds DefaultTimeout{2000};
    static constexpr int VersionAnswer = 0x2091;

    // programOfPlayer names the player's executable, empty when there is none.
    MprisTransport(QDBusConnection bus, std::function<std::string()> programOfPlayer,
                   std::chrono::milliseconds timeout = DefaultTimeout);
    // Over a session-bus connection of its own, which ends with the
    // transport: its calls never queue behind another thread's.
    static std::unique_ptr<MprisTransport>
    OnOwnSessionConnection(std::function<std::string()> programOfPlayer);
    ~MprisTransport() override;
    MprisTransport(const MprisTransport&) = delete;
    MprisTransport& operator=(const MprisTransport&) = delete;

    bool FindPlayer() override;
    std::optional<int64_t> SendUserMessage(int64_t wParam, int64_t lParam) override;
    bool SendCommand(int commandId) override;
    bool SendCopyData(int kind, const void* data, std::size_t length) override;
    bool StartPlayer(const std::string& program) override;

    // The bus name of the player whose program is given.
    static QString ServiceOf(const std::string& program);
    // The file URL of a local path, every byte kept (Linux names need not be UTF-8).
    static QString FileUrl(const std::string& path);

private:
    struct Reply {
        bool Ok = false;
        QVariant Value;
    };

    Reply Call(const QString& interface, const QString& method, const QVariantList& arguments);
    Reply Property(const QString& interface, const QString& name);
    std::optional<std::vector<QString>> Tracks();
    std::optional<bool> HasTrackList();
    QVariantMap Metadata();

    std::optional<int64_t> ClearList();
    std::optional<int64_t> Play();
    std::optional<int64_t> Status();
    std::optional<int64_t> PositionMilliseconds();
    std::optional<int64_t> LengthSeconds();
    std::optional<int64_t> JumpTo(int64_t milliseconds);
    std::optional<int64_t> GoTo(int64_t index);
    std::optional<int64_t> ListLength();
    std::optional<int64_t> ListPosition();

    QDBusConnection FBus;
    QString FOwnConnection; // the name of the connection this transport ends; empty: none
    std::function<std::string()> FProgramOfPlayer;
    int FTimeoutMs;
    QString FService;
    std::vector<std::string> FPendingFiles;
};

} // namespace platform
