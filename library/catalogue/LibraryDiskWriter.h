#pragma once

#include "platform/UserNotices.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class TTextEngine;

// How far the scan had come when a library save was packed: what the
// settings may claim once that save is on disk.
struct TScanProgress {
    bool QuickSearched = false;
    bool MyComputerScanned = false;
    std::string LastPath;
    bool SkipLast = false;

    bool operator==(const TScanProgress&) const = default;
};

// One library save packed in memory: the new bytes of every file it
// replaces, by full path, the stores whose bytes these are, and the scan
// progress the files hold.
struct TLibraryPack {
    std::map<std::string, std::string> Files;
    std::vector<TTextEngine*> Stores;
    std::optional<TScanProgress> Progress;
    // Which of the owner's settings of the progress the pack saw.
    uint64_t ProgressStamp = 0;
    // What the user is told failed to save when the write fails: the scan
    // options alone, or the library with them.
    platform::SaveKind Kind = platform::SaveKind::Library;
};

// Puts library packs on disk on a thread of its own, one save at a time and
// in the order they were handed in, each as one journalled unit: a kill at
// any instant leaves every file of a pack all old or all new. A pack handed
// in while an earlier one still waits joins it (its files win), so a slow
// disk never holds more than one unwritten save. The writer only reads the
// packs; what a failed write concerns is handed back through
// TakeFailedStores, for the owner to mark under its own lock.
class TLibraryDiskWriter {
public:
    explicit TLibraryDiskWriter(std::string journalPath);
    // Writes what is still pending, then ends the thread.
    ~TLibraryDiskWriter();
    TLibraryDiskWriter(const TLibraryDiskWriter&) = delete;
    TLibraryDiskWriter& operator=(const TLibraryDiskWriter&) = delete;

    // Any thread; never waits for the disk. The number to wait for.
    uint64_t Submit(TLibraryPack pack);
    // True when the write that took pack number went through.
    bool WaitFor(uint64_t number);
    // Returns once every pack handed in so far is on disk (or failed).
    void WaitIdle();
    // The stores of writes that failed since the last call.
    std::vector<TTextEngine*> TakeFailedStores();
    // The progress of the last pack written that carried one, with its stamp.
    std::optional<std::pair<TScanProgress, uint64_t>> WrittenProgress() const;

private:
    void Run();
    bool Write(const TLibraryPack& pack) const;

    std::string FJournalPath;
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    std::optional<TLibraryPack> FPending;
    uint64_t FSubmitted = 0;
    uint64_t FDone = 0;
    // Per write, by the highest pack number it took in: whether it went through.
    std::map<uint64_t, bool> FOutcomes;
    std::vector<TTextEngine*> FFailedStores;
    std::optional<std::pair<TScanProgress, uint64_t>> FWrittenProgress;
    bool FStopping = false;
    std::thread FThread;
};
