#pragma once

#include "library/scan/ScanPlanState.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

class TUltraScanFrame;

// The scan control thread: runs the library's quick search of the usual music
// folders, then its full scan of the drives, one after the other. Created
// without starting; Running and Paused are set from the user-interface thread
// and polled here, and every wait also ends when Running is cleared.
class TCvnScanFileThread {
public:
    TCvnScanFileThread(TScanPlanState& plan, TUltraScanFrame& scan, TScanPlanWork work)
        : FPlan(plan), FScan(scan), FWork(std::move(work)) {}
    // Stops and waits for a thread still running; one never started is not run.
    ~TCvnScanFileThread();
    TCvnScanFileThread(const TCvnScanFileThread&) = delete;
    TCvnScanFileThread& operator=(const TCvnScanFileThread&) = delete;

    TScanPlanState& Plan() const { return FPlan; }
    bool Running() const { return FRunning.load(std::memory_order_acquire); }
    bool Paused() const { return FPaused.load(std::memory_order_acquire); }
    // Passed on to the full scan's walk while it is being set up or runs.
    void SetPaused(bool value);
    void SetRunning(bool value);

    // Runs Execute on a thread of its own.
    void Start();
    bool Started() const;
    // True once Execute has returned.
    bool Ended() const { return FEnded.load(std::memory_order_acquire); }
    // Waits for the thread to end; at once when it never started.
    void WaitFor();
    // Clears Running and stops the scanner's walks until the thread has ended
    // (one may be starting just now), then waits for it. Never waits for ever
    // on a pause.
    void StopAndWait();

    void Execute();

private:
    void AcknowledgePause();

    TScanPlanState& FPlan;
    TUltraScanFrame& FScan;
    const TScanPlanWork FWork;
    std::atomic<bool> FRunning{false};
    std::atomic<bool> FPaused{false};
    std::atomic<bool> FEnded{false};
    mutable std::mutex FJoinLock;
    std::thread FThread;
};
