#pragma once

#include "ui/WorkerThread.h"

#include <functional>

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

    void Resume() { FWorker.Resume(); }
    void Terminate() { FWorker.Terminate(); }
    // User-interface thread: runs the executor's queue until the worker has
    // ended, then joins it.
    void WaitFor() { FWorker.WaitFor(); }

    bool Suspended() const { return FWorker.Suspended(); }
    // True from Resume until the worker has ended.
    bool Busy() const { return FWorker.Active(); }
    bool Terminated() const { return FWorker.Terminated(); }
    bool PauseRequested() const { return FWorker.PauseRequested(); }
    void SetPauseRequested(bool value) { FWorker.SetPauseRequested(value); }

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
    WorkerThread FWorker{[this] { Execute(); }};
};
