#include "library/scan/CvnScanFileThread.h"

#include "library/scan/UltraScanFrame.h"
#include "library/scan/UltraScanThread.h"

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kPausePoll{10};
constexpr std::chrono::milliseconds kStopPoll{5};

// Ends the control thread's run the same way however Execute leaves: Running
// cleared, and a pause still pending acknowledged so its requester goes on.
class EndOfRun {
public:
    explicit EndOfRun(TCvnScanFileThread& thread) : FThread(thread) {}
    ~EndOfRun() {
        FThread.SetRunning(false);
        if (FThread.Paused())
            FThread.Plan().SetFileScanThreadPauseOk(true);
    }
    EndOfRun(const EndOfRun&) = delete;
    EndOfRun& operator=(const EndOfRun&) = delete;

private:
    TCvnScanFileThread& FThread;
};

} // namespace

TCvnScanFileThread::~TCvnScanFileThread() {
    StopAndWait();
}

void TCvnScanFileThread::SetPaused(bool value) {
    FPaused.store(value, std::memory_order_release);
    if (!FPlan.MyComputerScanning())
        return;
    if (auto walk = FScan.Thread())
        walk->SetPaused(value);
}

void TCvnScanFileThread::SetRunning(bool value) {
    FRunning.store(value, std::memory_order_release);
    if (value || !FPlan.MyComputerScanning())
        return;
    if (auto walk = FScan.Thread(); walk && walk->Running())
        walk->SetRunning(false);
}

void TCvnScanFileThread::Start() {
    std::lock_guard lock(FJoinLock);
    FThread = std::thread([this] {
        Execute();
        FEnded.store(true, std::memory_order_release);
    });
}

bool TCvnScanFileThread::Started() const {
    std::lock_guard lock(FJoinLock);
    return FThread.joinable();
}

void TCvnScanFileThread::WaitFor() {
    std::lock_guard lock(FJoinLock);
    if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id())
        FThread.join();
}

void TCvnScanFileThread::StopAndWait() {
    if (!Started())
        return;
    SetRunning(false);
    while (!Ended()) {
        FScan.Stop();
        std::this_thread::sleep_for(kStopPoll);
    }
    WaitFor();
}

void TCvnScanFileThread::AcknowledgePause() {
    while (Paused() && Running()) {
        FPlan.SetFileScanThreadPauseOk(true);
        std::this_thread::sleep_for(kPausePoll);
    }
}

// Running is set by whoever starts the thread, before it exists, so a stop
// that comes first is not undone here. The plan flags are set only after a
// walk that went through to its end. A drive that went away during the quick
// search is not among the full scan's drives either, so its files were not
// walked and the computer does not count as scanned.
void TCvnScanFileThread::Execute() {
    EndOfRun endOfRun(*this);
    try {
        const TScanPlanEnd quickSearch = FPlan.QuickSearched() ? TScanPlanEnd::Finished : FWork.QuickSearch();
        AcknowledgePause();
        if (!Running())
            return;
        if (quickSearch == TScanPlanEnd::Finished)
            FPlan.SetQuickSearched(true);
        const TScanPlanEnd fullScan = FWork.ScanMyComputer();
        if (fullScan == TScanPlanEnd::Finished && quickSearch != TScanPlanEnd::DriveLost && Running())
            FPlan.SetMyComputerScanned(true);
    } catch (...) {
        // A failed run leaves the plan flags as they were; the next run retries.
    }
}
