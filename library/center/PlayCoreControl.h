#pragma once

#include <functional>
#include <string>

class TCvnPlayCore;

// What the media center needs of the play core: the file to play, the
// transport commands, the play-mode switches (read by the media center, set
// by the user interface) and the end-of-song event. The
// program binds the real play core; tests put a fake in its place.
// User-interface thread only.
class PlayCoreControl {
public:
    using CompleteEvent = std::function<void()>;

    virtual ~PlayCoreControl() = default;

    // The program's play core, for what the user interface sets on it
    // (volume, balance, position, its main form); none for a stand-in.
    virtual TCvnPlayCore* Core() { return nullptr; }
    virtual std::string FileName() const = 0;
    virtual void SetFileName(const std::string& path) = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual bool Shuffled() const = 0;
    virtual void SetShuffled(bool value) = 0;
    virtual bool Repeated() const = 0;
    virtual void SetRepeated(bool value) = 0;
    // The song that just ended could not be played (a damaged or undecodable file).
    virtual bool PlayFailed() const = 0;
    // Called when the open song has played to its end.
    virtual void SetOnPlayComplete(CompleteEvent handler) = 0;
};
