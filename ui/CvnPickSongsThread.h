#pragma once

#include "platform/UiExecutor.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class TCvnSongsManager;
class TCvnSongGetter;

// Works through the songs manager's tag-reading queue: identifies each queued
// file on this worker and hands the result to the user-interface thread, which
// adds it to the library and the artists view. Made suspended: Resume starts
// it once. Terminate is a flag; the worker then saves the queue left (or
// deletes the queue file when nothing is left) and ends.
class TCvnPickSongsThread {
public:
    explicit TCvnPickSongsThread(TCvnSongsManager& owner);
    // A worker that never started is discarded without running (it would
    // delete the saved queue); a started one is terminated and awaited.
    ~TCvnPickSongsThread();
    TCvnPickSongsThread(const TCvnPickSongsThread&) = delete;
    TCvnPickSongsThread& operator=(const TCvnPickSongsThread&) = delete;

    void Resume();
    void Terminate() { FTerminated.store(true, std::memory_order_release); }
    // User-interface thread: runs the executor's queue until the worker has
    // ended, then joins it.
    void WaitFor();

    bool Suspended() const { return !FStarted; }
    bool Running() const { return FRunning.load(std::memory_order_acquire); }
    bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }
    bool PauseRequested() const { return FPauseRequested.load(std::memory_order_acquire); }
    void SetPauseRequested(bool value) { FPauseRequested.store(value, std::memory_order_release); }
    // Fired on the user-interface thread after every queue entry.
    void SetOnProgress(std::function<void()> handler) { FOnProgress = std::move(handler); }
    const std::function<void()>& OnProgress() const { return FOnProgress; }

private:
    void Execute();
    void Work(TCvnSongGetter& getter);
    void HandleEntry(TCvnSongGetter& getter, const std::string& entry);
    // Posts the identified song to the user-interface thread and waits for it;
    // false when the worker was terminated first (the entry then stays queued).
    bool HandOff(TCvnSongGetter& getter, const std::string& entry, int32_t fileId);
    void PostProgress();

    TCvnSongsManager& FOwner;
    std::thread FThread;
    bool FStarted = false;
    std::atomic<bool> FRunning{false};
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FPauseRequested{false};
    std::function<void()> FOnProgress;
    platform::LifeToken FLife;
};
