/*
 * Submit folds each pack into a single pending slot, Run takes the slot and writes it on the
 * background thread, and callers wait by pack number. FLock guards the slot, the counters and the
 * results. FChanged wakes Run for new work and waiters for finished work, hence notify_all
 * throughout. The writer is idle once FDone has caught up with FSubmitted.
 */
#include "library/catalogue/LibraryDiskWriter.h"

#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"

namespace {

// Outcomes kept for waiters; a waiter asks for a recent pack.
constexpr size_t KeptOutcomes = 64;

// Order matters: for a path in both packs the later bytes win. The Library kind sticks once either
// pack has it, and earlier progress survives unless the later pack carries its own.
void Merge(TLibraryPack& into, TLibraryPack&& later) {
    for (auto& [path, bytes] : later.Files)
        into.Files.insert_or_assign(path, std::move(bytes));
    into.Stores.insert(into.Stores.end(), later.Stores.begin(), later.Stores.end());
    if (later.Kind == platform::SaveKind::Library)
        into.Kind = platform::SaveKind::Library;
    if (later.Progress) {
        into.Progress = std::move(later.Progress);
        into.ProgressStamp = later.ProgressStamp;
    }
}

} // namespace

TLibraryDiskWriter::TLibraryDiskWriter(std::string journalPath) : FJournalPath(std::move(journalPath)) {}

TLibraryDiskWriter::~TLibraryDiskWriter() {
    {
        std::lock_guard lock(FLock);
        FStopping = true;
    }
    FChanged.notify_all();
    if (FThread.joinable())
        FThread.join();
}

uint64_t TLibraryDiskWriter::Submit(TLibraryPack pack) {
    uint64_t number = 0;
    {
        std::lock_guard lock(FLock);
        number = ++FSubmitted;
        if (FPending)
            Merge(*FPending, std::move(pack));
        else
            FPending = std::move(pack);
        if (!FThread.joinable())
            FThread = std::thread([this] { Run(); });
    }
    FChanged.notify_all();
    return number;
}

bool TLibraryDiskWriter::WaitFor(uint64_t number) {
    std::unique_lock lock(FLock);
    FChanged.wait(lock, [&] { return FDone >= number; });
    // A merged write is filed under its highest number only: when packs 3, 4 and 5 went out
    // together the key is 5, and a waiter for 4 finds it here.
    const auto outcome = FOutcomes.lower_bound(number);
    return outcome != FOutcomes.end() && outcome->second;
}

void TLibraryDiskWriter::WaitIdle() {
    std::unique_lock lock(FLock);
    FChanged.wait(lock, [&] { return FDone >= FSubmitted; });
}

std::vector<TTextEngine*> TLibraryDiskWriter::TakeFailedStores() {
    std::lock_guard lock(FLock);
    return std::exchange(FFailedStores, {});
}

std::optional<std::pair<TScanProgress, uint64_t>> TLibraryDiskWriter::WrittenProgress() const {
    std::lock_guard lock(FLock);
    return FWrittenProgress;
}

void TLibraryDiskWriter::Run() {
    std::unique_lock lock(FLock);
    while (true) {
        FChanged.wait(lock, [&] { return FPending || FStopping; });
        if (!FPending)
            return;
        TLibraryPack pack = std::move(*FPending);
        FPending.reset();
        // Read under the same lock that empties the slot, so it covers exactly the packs in this
        // write; one submitted meanwhile gets a higher number and the next round.
        const uint64_t covered = FSubmitted;
        lock.unlock();
        const bool written = platform::Notices().NoteSave(pack.Kind, Write(pack));
        lock.lock();
        FOutcomes.emplace(covered, written);
        while (FOutcomes.size() > KeptOutcomes)
            FOutcomes.erase(FOutcomes.begin());
        if (!written)
            FFailedStores.insert(FFailedStores.end(), pack.Stores.begin(), pack.Stores.end());
        else if (pack.Progress)
            FWrittenProgress.emplace(std::move(*pack.Progress), pack.ProgressStamp);
        FDone = covered;
        FChanged.notify_all();
    }
}

bool TLibraryDiskWriter::Write(const TLibraryPack& pack) const {
    platform::FileGroup group(FJournalPath);
    bool written = true;
    for (const auto& [path, bytes] : pack.Files) {
        if (!platform::WriteFileAtomically(path, bytes)) {
            platform::DebugLog("library file " + path + " could not be saved");
            written = false;
        }
    }
    // One failed file withholds the commit, yet the loop runs to its end so that each failure is
    // logged.
    return written && group.Commit();
}
