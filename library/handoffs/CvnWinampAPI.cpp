/*
 * Turns method calls into numbered messages for an outside player and converts its numeric
 * answers. Queries fall back to a fixed value when there is no player, while clearing, playing,
 * stopping and enqueuing raise EWinampError. The version-gated methods do nothing without a
 * player, but raise that error when it is too old. One shared block, allocated at construction and
 * released at destruction, carries the path in EnqueueFile, so calls must not overlap.
 */
#include "library/handoffs/CvnWinampAPI.h"

#include "platform/MprisTransport.h"
#include "platform/Registry.h"

#include <QStandardPaths>
#include <QString>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

using platform::WinampTransport;
using enum WinampTransport::UserCommand;

constexpr const char* NoWindowText = "Could not find winamp window";
constexpr double MillisecondsPerDay = 86400000.0;

TTimeValue FromMilliseconds(int64_t milliseconds) {
    return static_cast<double>(milliseconds) / MillisecondsPerDay;
}

bool IsExecutableFile(const std::string& path) {
    std::error_code error;
    // access with X_OK also succeeds on a folder that may be entered, so the file type is tested
    // first.
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

TCvnWinampAPI::TCvnWinampAPI()
    : TCvnWinampAPI(platform::MprisTransport::OnOwnSessionConnection(&PlayerProgram)) {}

TCvnWinampAPI::TCvnWinampAPI(std::unique_ptr<platform::WinampTransport> transport, std::string blockName)
    : FTransport(std::move(transport)) {
    FExchange.SetName(std::move(blockName));
    FExchange.SetSize(ExchangeBlockSize);
    FExchange.Allocate();
    // Only this process reads the block on Linux: when another user holds the
    // name, a private block serves as well, and the bridge keeps working.
    if (FExchange.Memory() == nullptr) {
        FExchange.SetName("");
        FExchange.Allocate();
    }
}

TCvnWinampAPI::~TCvnWinampAPI() {
    FExchange.Release();
}

std::string TCvnWinampAPI::PlayerProgram() {
    const auto key = platform::RegistryKey::Open(platform::RegistryHive::CurrentUser, PlayerKey, false);
    if (!key)
        return {};
    const std::string program = key->ReadString("");
    if (program.empty())
        return {};
    // "bin/player" has a slash and is checked as it stands, relative to the working folder;
    // "player" is searched for on PATH.
    if (program.find('/') != std::string::npos)
        return IsExecutableFile(program) ? program : std::string();
    return QStandardPaths::findExecutable(QString::fromStdString(program)).toStdString();
}

std::optional<int64_t> TCvnWinampAPI::Ask(int64_t wParam, int64_t lParam) {
    if (!FTransport->FindPlayer())
        return std::nullopt;
    return FTransport->SendUserMessage(wParam, lParam);
}

void TCvnWinampAPI::RequirePlayer() {
    if (!FTransport->FindPlayer())
        throw EWinampError(NoWindowText);
}

void TCvnWinampAPI::SendRequired(int64_t wParam, int64_t lParam) {
    RequirePlayer();
    // The test is for an answer at all, so an answer of 0 counts as success. The player may have
    // gone since the check above.
    if (!FTransport->SendUserMessage(wParam, lParam))
        throw EWinampError(NoWindowText);
}

bool TCvnWinampAPI::WinampPresent() {
    return FTransport->FindPlayer();
}

int TCvnWinampAPI::WinampMajorVersion() {
    const auto answer = Ask(0, ucVersion);
    // A 4-bit major version ends at 15, so 255 can't be a real one. CheckVersion lets it pass, and
    // a missing player isn't reported as one that is too old.
    if (!answer)
        return 255;
    return static_cast<int>((*answer >> 12) & 0xF);
}

int TCvnWinampAPI::WinampMinorVersion() {
    const auto answer = Ask(0, ucVersion);
    if (!answer)
        return -1;
    if (((*answer >> 12) & 0xF) == 1)
        return static_cast<int>(*answer & 0xF);
    // Bits 4 to 11 hold the minor version as two decimal digits in hexadecimal
    // notation ("09" for 2.9); a digit A to F cannot be one of those, and the
    // two digits are then taken as the hexadecimal number they spell.
    const int digits = static_cast<int>((*answer >> 4) & 0xFF);
    const int high = digits >> 4;
    const int low = digits & 0xF;
    if (high > 9 || low > 9)
        return digits;
    return high * 10 + low;
}

bool TCvnWinampAPI::CheckVersion(int major, int minor) {
    const int running = WinampMajorVersion();
    if (running > major || (running == major && WinampMinorVersion() >= minor))
        return true;
    char text[96];
    std::snprintf(text, sizeof text, "You must have Winamp %d.%d or higher to execute this Api", major,
                  minor);
    throw EWinampError(text);
}

TWStatus TCvnWinampAPI::WinampStatus() {
    // No answer becomes -1 and joins the unknown states in the default case.
    switch (Ask(0, ucStatus).value_or(-1)) {
    case 0:
        return TWStatus::wsStopped;
    case 1:
        return TWStatus::wsPlaying;
    case 3:
        return TWStatus::wsPaused;
    default:
        return TWStatus::wsNotAvailable;
    }
}

TTimeValue TCvnWinampAPI::SongPosition() {
    const int64_t milliseconds = Ask(0, ucPositionOrLength).value_or(0);
    return milliseconds == -1 ? 0.0 : FromMilliseconds(milliseconds);
}

void TCvnWinampAPI::SetSongPosition(TTimeValue position) {
    if (!FTransport->FindPlayer() || !CheckVersion(1, 60))
        return;
    // Whole days are dropped: 1.25 becomes 0.25, sent as 21600000 ms. Rounding keeps a fraction
    // that isn't exact in binary from losing a millisecond.
    const double ofDay = position - std::floor(position);
    FTransport->SendUserMessage(static_cast<int64_t>(std::llround(ofDay * MillisecondsPerDay)), ucJumpTo);
}

TTimeValue TCvnWinampAPI::SongLength() {
    // With wParam 1 the message asks for the length, which comes in seconds: 180 becomes 180000
    // ms, about 0.00208 of a day.
    const int64_t seconds = Ask(1, ucPositionOrLength).value_or(0);
    return seconds == -1 ? 0.0 : FromMilliseconds(seconds * 1000);
}

int TCvnWinampAPI::PlaylistPos() {
    return static_cast<int>(Ask(0, ucListPos).value_or(-1));
}

void TCvnWinampAPI::SetPlaylistPos(int index) {
    if (!FTransport->FindPlayer() || !CheckVersion(2, 0))
        return;
    FTransport->SendUserMessage(index, ucSetListPos);
}

int TCvnWinampAPI::ListLength() {
    if (!FTransport->FindPlayer() || !CheckVersion(2, 0))
        return 0;
    return static_cast<int>(FTransport->SendUserMessage(0, ucListLength).value_or(0));
}

int TCvnWinampAPI::SampleRate() {
    // One message serves three queries; wParam picks the sample rate with 0, the bit rate with 1
    // and the channels with 2.
    return static_cast<int>(Ask(0, ucStreamInfo).value_or(0));
}

int TCvnWinampAPI::BitRate() {
    return static_cast<int>(Ask(1, ucStreamInfo).value_or(0));
}

int TCvnWinampAPI::Channels() {
    return static_cast<int>(Ask(2, ucStreamInfo).value_or(0));
}

void TCvnWinampAPI::ClearPlaylist() {
    SendRequired(0, ucClearList);
}

void TCvnWinampAPI::Play() {
    SendRequired(0, ucPlay);
}

void TCvnWinampAPI::Stop() {
    SendCommand(WinampTransport::CommandStop);
}

void TCvnWinampAPI::SendCommand(int commandId) {
    RequirePlayer();
    if (!FTransport->SendCommand(commandId))
        throw EWinampError(NoWindowText);
}

bool TCvnWinampAPI::EnqueueFile(const std::string& path) {
    const std::size_t length = path.size() + 1;
    // A path of 16383 bytes just fits with its zero. The test comes before RequirePlayer, so a
    // longer one gives false even when no player runs.
    if (length > static_cast<std::size_t>(ExchangeBlockSize) || FExchange.Memory() == nullptr)
        return false;
    RequirePlayer();
    auto* block = static_cast<char*>(FExchange.Memory());
    // Clears what a longer, earlier path would leave behind the new one.
    std::memset(block, 0, ExchangeBlockSize);
    std::memcpy(block, path.c_str(), length);
    if (!FTransport->SendCopyData(WinampTransport::CopyDataEnqueueFile, block, length))
        throw EWinampError(NoWindowText);
    return true;
}

TWLaunch TCvnWinampAPI::Launch(const LaunchPause& pause) {
    if (FTransport->FindPlayer())
        return TWLaunch::wlRunning;
    const std::string program = PlayerProgram();
    if (program.empty())
        return TWLaunch::wlNoProgram;
    if (!FTransport->StartPlayer(program))
        return TWLaunch::wlNotStarted;
    // The pauses add up to 50 times 100 ms, about 5 seconds. Each comes before its look, and one
    // that answers false ends the loop without a further look.
    for (int look = 0; look < LaunchLooks && pause(LaunchLookInterval); ++look)
        if (FTransport->FindPlayer())
            return TWLaunch::wlRunning;
    return TWLaunch::wlNotUp;
}
