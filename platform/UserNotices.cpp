/*
 * Each note is recorded under FLock, then logged, then announced through the listener. TakeUntold
 * empties only what is still to be shown; the marks of what was already noted and the list of
 * failures stay, so repeats are recognised and ReportFailuresSince can still find them at exit.
 * AppendToLog and CallListener lock FLock themselves and the mutex is not recursive, so callers
 * must leave their locked block first.
 */
#include "platform/UserNotices.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <utility>

namespace platform {

namespace {

bool Holds(const std::vector<SaveKind>& kinds, SaveKind kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Local time as the stored dates are written, independent of the locale.
std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct; the shared one of localtime could be overwritten
    // by another thread.
    localtime_r(&now, &local);
    std::array<char, 32> text{};
    const size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text.data(), length);
}

} // namespace

std::string_view SaveKindText(SaveKind kind) {
    switch (kind) {
    case SaveKind::Library:
        return "the library";
    case SaveKind::ScanOptions:
        return "the scan options";
    case SaveKind::Habits:
        return "My Habits and the playlists";
    case SaveKind::NowPlaying:
        return "the Now Playing list";
    case SaveKind::PickQueue:
        return "the list of files waiting for their tags to be read";
    case SaveKind::Settings:
        return "the settings";
    case SaveKind::ShareList:
        return "the list of shared folders";
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new kind lacks its text.
    return "a file";
}

void NoticeChannel::NoteSetAside(const std::string& original, const std::string& copy) {
    {
        std::lock_guard lock(FLock);
        FSetAside.push_back({original, copy});
    }
    AppendToLog(original + " could not be used as it was; a copy is kept as " + copy);
    CallListener();
}

void NoticeChannel::NoteLeftOut(const std::string& path) {
    {
        std::lock_guard lock(FLock);
        FLeftOut.push_back(path);
    }
    AppendToLog(path + " was left out of the library: its name cannot be stored");
    CallListener();
}

void NoticeChannel::NoteLibraryReadOnly(const std::string& reason) {
    {
        std::lock_guard lock(FLock);
        // FReadOnlyNoted outlasts TakeUntold, which resets only FReadOnlyUntold, so the first
        // reason is the one logged and later calls do nothing.
        if (FReadOnlyNoted)
            return;
        FReadOnlyNoted = true;
        FReadOnlyUntold = true;
    }
    AppendToLog("the library is read-only until the program ends: " + reason);
    CallListener();
}

// Only the first failure of a kind is news: the later ones are counted for
// the exit but neither logged nor told again.
bool NoticeChannel::NoteSave(SaveKind kind, bool saved) {
    if (saved)
        return true;
    {
        std::lock_guard lock(FLock);
        // Recorded before the test for a repeat, so that a mark taken between two failures of one
        // kind still sees the second.
        FFailures.push_back(kind);
        if (Holds(FFailedNoted, kind))
            return false;
        FFailedNoted.push_back(kind);
        FFailedUntold.push_back(kind);
    }
    AppendToLog(std::string(SaveKindText(kind)) + " could not be saved");
    CallListener();
    return false;
}

UntoldNotices NoticeChannel::TakeUntold() {
    std::lock_guard lock(FLock);
    UntoldNotices untold;
    // All parts are taken under one lock, so a concurrent note lands whole in this result or the
    // next. std::exchange leaves the members definitely empty, which a plain move does not promise
    // for vectors.
    untold.SetAside = std::exchange(FSetAside, {});
    untold.LeftOut = std::exchange(FLeftOut, {});
    untold.LibraryReadOnly = std::exchange(FReadOnlyUntold, false);
    untold.FailedSaves = std::exchange(FFailedUntold, {});
    return untold;
}

void NoticeChannel::SetListener(std::function<void()> listener) {
    std::lock_guard lock(FLock);
    FListener = std::move(listener);
}

uint64_t NoticeChannel::FailureMark() const {
    std::lock_guard lock(FLock);
    // The mark is simply the length of the failure list, which grows until Clear.
    return FFailures.size();
}

std::vector<SaveKind> NoticeChannel::ReportFailuresSince(uint64_t mark) {
    std::vector<SaveKind> failed;
    {
        std::lock_guard lock(FLock);
        // With Library, Habits, Habits recorded, mark 1 reports Habits once. The min covers a mark
        // older than a Clear: mark 5 on a list of 2 starts at 2 and reports nothing.
        for (size_t i = std::min<size_t>(mark, FFailures.size()); i < FFailures.size(); ++i)
            if (!Holds(failed, FFailures[i]))
                failed.push_back(FFailures[i]);
    }
    for (SaveKind kind : failed) {
        const std::string line = "Corvane Jukebox: at exit " + std::string(SaveKindText(kind)) +
                                 " could not be saved; what changed in this session is lost";
        std::fprintf(stderr, "%s\n", line.c_str());
        AppendToLog(line);
    }
    return failed;
}

void NoticeChannel::SetLogFile(const std::string& path) {
    std::lock_guard lock(FLock);
    FLogFile = path;
}

void NoticeChannel::Clear() {
    std::lock_guard lock(FLock);
    FSetAside.clear();
    FLeftOut.clear();
    FReadOnlyUntold = false;
    // Resetting the noted marks as well lets the same kinds be announced again.
    FReadOnlyNoted = false;
    FFailedUntold.clear();
    FFailedNoted.clear();
    FFailures.clear();
    FListener = nullptr;
    FLogFile.clear();
}

// Opened for each line: the lines are few, and a full disk that refuses one
// must not keep a handle from the next.
void NoticeChannel::AppendToLog(const std::string& line) const {
    // The path is copied so that file access happens outside the lock and a slow disk does not
    // block other threads' notes.
    std::string path;
    {
        std::lock_guard lock(FLock);
        path = FLogFile;
    }
    if (path.empty())
        return;
    // Mode "a" keeps earlier lines; "e" is glibc's close-on-exec, so a program started meanwhile
    // does not inherit the handle.
    std::FILE* file = std::fopen(path.c_str(), "ae");
    if (file == nullptr)
        return;
    const std::string stamped = TimeStamp() + " " + line + "\n";
    std::fwrite(stamped.data(), 1, stamped.size(), file);
    std::fclose(file);
}

void NoticeChannel::CallListener() {
    // Calling a copy outside the lock lets the listener use TakeUntold or SetListener without
    // deadlock. A listener replaced at that moment may therefore still get one last call.
    std::function<void()> listener;
    {
        std::lock_guard lock(FLock);
        listener = FListener;
    }
    if (listener)
        listener();
}

NoticeChannel& Notices() {
    // Built on the first call; the language makes that initialisation safe when threads race to
    // it.
    static NoticeChannel channel;
    return channel;
}

} // namespace platform
