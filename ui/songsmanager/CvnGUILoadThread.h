#pragma once

#include "ui/songsmanager/CvnSongsManagerTypes.h"
#include "ui/songsmanager/WorkerThread.h"

#include <QImage>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// One stage of the start-up load: view work, run on the user-interface thread.
struct TCvnGUILoadStage {
    std::function<void()> Run;
    // A stage done in slices: after Run, each slice is handed to the
    // user-interface thread on its own, so that the window answers between
    // them, until one returns false.
    std::function<bool()> Slice = nullptr;
    // Logged once the stage has run (and settled); none for a quiet stage.
    const char* Done = nullptr;
    // A stop point: the worker waits while paused before the stage.
    bool WaitsWhilePaused = true;
    // How long the worker lets the stage's result settle on screen before it goes on.
    std::chrono::milliseconds Settle{0};
    // Runs also when an earlier stage failed; the load then ends with it.
    bool RunsAfterFailure = false;
};

// One album cover the cover loop has decoded, on its way to its album.
struct TCvnDecodedAlbumCover {
    TCvnAlbumCoverThreadData Item;
    QImage Picture;
};

// Where the cover loop takes its work from: the album covers the artists view
// queued. Count, Take and Clear may be called from any thread.
struct TCvnAlbumCoverSource {
    std::function<size_t()> Count;
    // None when nothing is queued.
    std::function<std::optional<TCvnAlbumCoverThreadData>()> Take;
    std::function<void()> Clear;
    // Worker thread: decodes the cover's picture; false when there is nothing to read it from.
    std::function<bool(int32_t coverId, QImage& picture)> Decode;
    // User-interface thread: gives each decoded picture to its album.
    std::function<void(const std::vector<TCvnDecodedAlbumCover>& covers)> Apply;
    // User-interface thread, once the stages have run: whether covers are loaded this way at all.
    std::function<bool()> Used;
};

// Loads the views in stages once the main window is up, then album covers for
// as long as the program runs. A sequencer: every stage is view work, so each
// is handed to the user-interface thread and awaited; between stages the
// worker waits while paused and stops when terminated. Covers are decoded on
// the worker and given to their albums on the user-interface thread in
// batches, so that the window answers the user between hand-offs however
// many covers there are.
// Made suspended: Resume starts it once. Terminate is a flag.
class TCvnGUILoadThread {
public:
    // pauseOk is the pause acknowledgement the worker sets while it holds
    // still (and for good once it has ended); its owner clears it.
    TCvnGUILoadThread(std::vector<TCvnGUILoadStage> stages, TCvnAlbumCoverSource covers,
                      std::atomic<bool>& pauseOk);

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
    // Hands work to the user-interface thread and awaits it; false when the
    // worker was terminated or the work failed.
    bool RunOnUi(const std::function<void()>& work);
    bool RunStage(const TCvnGUILoadStage& stage);
    bool RunSlices(const TCvnGUILoadStage& stage);
    // False when a stage failed or the worker was terminated.
    bool LoadViews();
    bool CoversUsed();
    void LoadAlbumCovers();
    bool LoadCoverBatch();
    bool DecodeCovers(std::vector<TCvnDecodedAlbumCover>& batch);
    // Acknowledges the pause for as long as it is requested; false on terminate.
    bool WaitWhilePaused();

    std::vector<TCvnGUILoadStage> FStages;
    TCvnAlbumCoverSource FCovers;
    std::atomic<bool>& FPauseOk;
    WorkerThread FWorker{[this] { Execute(); }};
};
