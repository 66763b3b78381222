#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class TCvnSongsManager;

// Loads the views in stages once the main window is up, then album covers for
// as long as the program runs. A sequencer: every stage is view work, so each
// is handed to the user-interface thread and awaited; between stages the
// worker waits while paused and stops when terminated. Covers are decoded on
// the worker and given to their album on the user-interface thread.
// Made suspended: Resume starts it once. Terminate is a flag.
class TCvnGUILoadThread {
public:
    explicit TCvnGUILoadThread(TCvnSongsManager& owner);
    ~TCvnGUILoadThread();
    TCvnGUILoadThread(const TCvnGUILoadThread&) = delete;
    TCvnGUILoadThread& operator=(const TCvnGUILoadThread&) = delete;

    void Resume();
    void Terminate() { FTerminated.store(true, std::memory_order_release); }
    // User-interface thread: runs the executor's queue until the worker has
    // ended, then joins it.
    void WaitFor();

    bool Suspended() const { return !FStarted; }
    // True from Resume until the worker has ended.
    bool Busy() const { return FBusy.load(std::memory_order_acquire); }
    bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }
    bool PauseRequested() const { return FPauseRequested.load(std::memory_order_acquire); }
    void SetPauseRequested(bool value) { FPauseRequested.store(value, std::memory_order_release); }

private:
    void Execute();
    // False when the worker was terminated or the stage failed.
    bool RunStage(const std::function<void()>& stage, const char* done);
    bool LoadViews();
    void LoadAlbumCovers();
    bool LoadOneCover();
    // Acknowledges the pause for as long as it is requested; false on terminate.
    bool WaitWhilePaused();

    TCvnSongsManager& FOwner;
    std::thread FThread;
    bool FStarted = false;
    std::atomic<bool> FBusy{false};
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FPauseRequested{false};
};
