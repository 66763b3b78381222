#pragma once

#include <atomic>
#include <functional>
#include <thread>

// The life of a worker made suspended: Resume starts it once, Terminate is a
// flag the worker polls, and the user-interface thread awaits its end while it
// runs the executor's queue (so a hand-off the worker waits for can finish).
// The owning worker class holds one as its last member, so that a running
// worker is stopped before anything it uses goes away.
class WorkerThread {
public:
    explicit WorkerThread(std::function<void()> execute);
    // A worker that never started is discarded without running; a started one
    // is terminated and joined.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // User-interface thread.
    void Resume();
    void Terminate() { FTerminated.store(true, std::memory_order_release); }
    // Runs the executor's queue until the worker has ended (bounded), then joins it.
    void WaitFor();

    bool Suspended() const { return !FStarted; }
    // From Resume until execute has returned: a pause issued before the
    // worker's first turn is awaited rather than taken as acknowledged.
    bool Active() const { return FActive.load(std::memory_order_acquire); }
    bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }
    const std::atomic<bool>& TerminatedFlag() const { return FTerminated; }
    bool PauseRequested() const { return FPauseRequested.load(std::memory_order_acquire); }
    void SetPauseRequested(bool value) { FPauseRequested.store(value, std::memory_order_release); }

private:
    std::function<void()> FExecute;
    std::thread FThread;
    bool FStarted = false;
    std::atomic<bool> FActive{false};
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FPauseRequested{false};
};
