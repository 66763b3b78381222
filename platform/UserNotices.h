#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What the program keeps for the user and may fail to save. Each kind is
// told once per run: the habits are saved after every song, and a full disk
// must not bring a message per song.
enum class SaveKind { Library, ScanOptions, Habits, NowPlaying, PickQueue, Settings, ShareList };

// What the user reads for a kind ("the library", ...).
std::string_view SaveKindText(SaveKind kind);

// A file that could not be used as it was: Copy keeps its bytes for
// recovery (the file itself may stay in use, or be gone).
struct SetAsideFile {
    std::string Original;
    std::string Copy;

    bool operator==(const SetAsideFile&) const = default;
};

// What the window has not told yet.
struct UntoldNotices {
    std::vector<SetAsideFile> SetAside;
    std::vector<std::string> LeftOut;
    bool LibraryReadOnly = false;
    std::vector<SaveKind> FailedSaves;

    bool Empty() const {
        return SetAside.empty() && LeftOut.empty() && !LibraryReadOnly && FailedSaves.empty();
    }
};

// The one place where every layer records what the user must be told
// without the debug log: files set aside, a library read-only until the
// program ends, saves that failed. The window takes what is untold and shows
// it; each note also goes to a log file that exists without "DEBUG". At exit
// nothing may wait for a dialog: the failures of the final saves go to
// standard error and the log, and the exit status says them. Any thread.
class NoticeChannel {
public:
    void NoteSetAside(const std::string& original, const std::string& copy);
    // A file the library cannot hold (its name cannot be stored).
    void NoteLeftOut(const std::string& path);
    void NoteLibraryReadOnly(const std::string& reason);
    // Passes saved through; a false one is a failure of kind.
    bool NoteSave(SaveKind kind, bool saved);

    // What was noted since the last call and not told before; a kind of
    // failed save comes out once per run.
    UntoldNotices TakeUntold();
    // Called, on the noting thread and outside the channel's lock, whenever
    // something untold is noted; empty: nobody is called.
    void SetListener(std::function<void()> listener);

    // Counts every failed save; failures after a mark are the ones ReportFailuresSince reports.
    uint64_t FailureMark() const;
    // Writes each kind that failed after mark (once, whether told before or
    // not) to standard error and to the log; returns them.
    std::vector<SaveKind> ReportFailuresSince(uint64_t mark);

    // The log file in the work path; empty: no log (lines only on
    // standard error at exit).
    void SetLogFile(const std::string& path);

    // Forgets every note, the listener and the log file: a fresh run (tests).
    void Clear();

private:
    void AppendToLog(const std::string& line) const;
    void CallListener();

    mutable std::mutex FLock;
    std::string FLogFile;
    std::vector<SetAsideFile> FSetAside;
    std::vector<std::string> FLeftOut;
    bool FReadOnlyUntold = false;
    bool FReadOnlyNoted = false;
    std::vector<SaveKind> FFailedUntold;
    std::vector<SaveKind> FFailedNoted;
    std::vector<SaveKind> FFailures; // every failure in order, for the marks
    std::function<void()> FListener;
};

// The channel of this process.
NoticeChannel& Notices();

} // namespace platform
