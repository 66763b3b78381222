#pragma once

#include <atomic>
#include <functional>

// The scan plans' flags, shared by the library, which keeps them across runs in
// the settings, and the scan control thread, which sets them as its plans end
// and acknowledges pauses through them.
class TScanPlanState {
public:
    bool QuickSearched() const { return FQuickSearched.load(std::memory_order_acquire); }
    void SetQuickSearched(bool value) { FQuickSearched.store(value, std::memory_order_release); }
    bool MyComputerScanned() const { return FMyComputerScanned.load(std::memory_order_acquire); }
    void SetMyComputerScanned(bool value) { FMyComputerScanned.store(value, std::memory_order_release); }
    // True while the full scan's walk is being set up or runs.
    bool MyComputerScanning() const { return FMyComputerScanning.load(std::memory_order_acquire); }
    void SetMyComputerScanning(bool value) { FMyComputerScanning.store(value, std::memory_order_release); }
    bool FileScanThreadPauseOk() const { return FFileScanThreadPauseOk.load(std::memory_order_acquire); }
    void SetFileScanThreadPauseOk(bool value) {
        FFileScanThreadPauseOk.store(value, std::memory_order_release);
    }

private:
    std::atomic<bool> FQuickSearched{false};
    std::atomic<bool> FMyComputerScanned{false};
    std::atomic<bool> FMyComputerScanning{false};
    std::atomic<bool> FFileScanThreadPauseOk{false};
};

// How a plan's walk ended: through to its end; cut short (stopped, or its
// resume point never met); or with one of its drives gone while it walked.
enum class TScanPlanEnd { Finished, Unfinished, DriveLost };

// The plans the control thread runs, one after the other. The library that
// owns the thread supplies them.
struct TScanPlanWork {
    std::function<TScanPlanEnd()> QuickSearch;
    std::function<TScanPlanEnd()> ScanMyComputer;
};
