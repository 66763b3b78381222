#pragma once

#include "platform/UiExecutor.h"
#include "ui/songsmanager/WorkerThread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class TCvnMediaCenter;
class TCvnPickQueue;
class TCvnSongGetter;

// Works through the tag-reading queue: identifies each queued file on this
// worker and hands the result to the user-interface thread, which adds it to
// the library and the artists view. Made suspended: Resume starts it once.
// Terminate is a flag; the worker then saves the queue left (or deletes the
// queue file when nothing is left) and ends.
class TCvnPickSongsThread {
public:
    // User-interface thread: takes an identified song (the queue entry, its
    // file and the getter holding what was read) and removes the entry from
    // the queue; true when the queue is due to be saved, which the worker
    // then does so that the disk never holds up the window. When it throws,
    // the worker removes the entry.
    using TApplyIdentifiedSong =
        std::function<bool(const std::string& entry, int32_t fileId, TCvnSongGetter& getter)>;

    // A worker that never started is discarded without running (it would
    // delete the saved queue); a started one is terminated and awaited.
    TCvnPickSongsThread(TCvnPickQueue& queue, TCvnMediaCenter* mediaCenter, TApplyIdentifiedSong apply);

    void Resume() { FWorker.Resume(); }
    void Terminate() { FWorker.Terminate(); }
    // User-interface thread: runs the executor's queue until the worker has
    // ended, then joins it.
    void WaitFor() { FWorker.WaitFor(); }

    bool Suspended() const { return FWorker.Suspended(); }
    bool Running() const { return FWorker.Active(); }
    bool Terminated() const { return FWorker.Terminated(); }
    bool PauseRequested() const { return FWorker.PauseRequested(); }
    void SetPauseRequested(bool value) { FWorker.SetPauseRequested(value); }
    // The pause acknowledgement: set by the worker while it holds still (and
    // for good once it has ended), cleared by whoever requests the pause.
    bool PauseOk() const { return FPauseOk.load(std::memory_order_acquire); }
    void SetPauseOk(bool ok) { FPauseOk.store(ok, std::memory_order_release); }
    // Fired on the user-interface thread after every queue entry.
    void SetOnProgress(std::function<void()> handler) { FOnProgress = std::move(handler); }
    const std::function<void()>& OnProgress() const { return FOnProgress; }
    // Worker thread: identifies one queued file into the getter; the getter's
    // own reading unless replaced (tests make it fail). Set before Resume.
    using TIdentify = std::function<void(TCvnSongGetter& getter, const std::string& path)>;
    void SetIdentify(TIdentify identify) { FIdentify = std::move(identify); }

private:
    void Execute();
    void Work(TCvnSongGetter& getter);
    void HandleEntry(TCvnSongGetter& getter, const std::string& entry);
    // Posts the identified song to the user-interface thread and waits for it;
    // false when the worker was terminated first (the entry then stays queued).
    bool HandOff(TCvnSongGetter& getter, const std::string& entry, int32_t fileId);
    void PostProgress();

    TCvnPickQueue& FQueue;
    TCvnMediaCenter* FMediaCenter;
    TApplyIdentifiedSong FApplyIdentifiedSong;
    std::atomic<bool> FPauseOk{false};
    std::function<void()> FOnProgress;
    TIdentify FIdentify;
    platform::LifeToken FLife;
    WorkerThread FWorker{[this] { Execute(); }};
};
