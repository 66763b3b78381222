#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One entry of the tag-reading queue: FormatIdKey(FileId), the field
// separator, the full path.
struct TCvnPickEntry {
    int32_t FileId = 0;
    std::string Path;
};
// Empty for an entry without a separator, a non-decimal or non-positive id, or an empty path.
std::optional<TCvnPickEntry> ParsePickEntry(std::string_view entry);

// The tag-reading queue, most recently queued first, and its copy on disk
// (PickSongs.dat in the work path, one entry per CR LF line). The songs
// manager owns it and adds to it; the tag-reading worker takes from it.
//
// Threads: the user-interface thread adds, loads and clears; the worker
// takes the head, removes, saves and deletes the file. Every access holds
// FPickFilesLock, and saves are serialised by FPickSaveLock.
class TCvnPickQueue {
public:
    // The folder the queue file lives in; ends with "/".
    void SetWorkPath(const std::string& path);
    // User-interface thread: fired after entries were added or loaded, so
    // that the owner can start the worker.
    std::function<void()> OnQueued;

    // A copy of the queue.
    std::vector<std::string> PickFiles() const;
    // A path holding CR or LF is not queued: it could not be saved as one line.
    void AddToPickQueue(int32_t fileId, const std::string& path);
    // Replaces the queue with the queue file's lines, malformed ones skipped;
    // a missing or unreadable file changes nothing.
    void LoadPickQueue();
    // Writes the queue file; false when it could not be written.
    bool SavePickQueue() const;
    void DeletePickQueueFile() const;
    void Clear();

    // The head, and removing exactly the entry taken (another may have been
    // queued in front of it meanwhile).
    std::optional<std::string> PickQueueHead() const;
    void RemovePickEntry(const std::string& entry);

    // An entry whose file is on a drive that is not there waits aside: it
    // stays queued (PickFiles and the queue file hold it, after the others)
    // but is no head until ReturnSetAsideEntriesWhenDue puts it back.
    void SetAsideEntry(const std::string& entry);
    bool HasSetAsideEntries() const;
    // Puts the entries set aside back at the tail for another try, at most
    // once every SetAsideRetryInterval.
    void ReturnSetAsideEntriesWhenDue();
    static constexpr std::chrono::milliseconds SetAsideRetryInterval{2000};

private:
    std::string QueueFilePath() const;
    void NotifyQueued() const;

    // Written once while the program is wired, before any worker starts.
    std::string FWorkPath;
    mutable std::mutex FPickFilesLock;
    mutable std::mutex FPickSaveLock;
    // Taken from and added at the front, thousands deep after a scan.
    std::deque<std::string> FPickFiles;
    std::deque<std::string> FSetAside;
    std::chrono::steady_clock::time_point FLastSetAsideReturn;
};
