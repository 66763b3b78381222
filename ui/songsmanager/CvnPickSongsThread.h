#pragma once

#include "platform/UiExecutor.h"
#include "ui/WorkerThread.h"

#include <functional>
#include <string>

class TCvnSongsManager;
class TCvnSongGetter;

// Works through the songs manager's tag-reading queue: identifies each queued
// file on this worker and hands the result to the user-interface thread, which
// adds it to the library and the artists view. Made suspended: Resume starts
// it once. Terminate is a flag; the worker then saves the queue left (or
// deletes the queue file when nothing is left) and ends.
class TCvnPickSongsThread {
public:
    // A worker that never started is discarded without running (it would
    // delete the saved queue); a started one is terminated and awaited.
    explicit TCvnPickSongsThread(TCvnSongsManager& owner);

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

    TCvnSongsManager& FOwner;
    std::function<void()> FOnProgress;
    TIdentify FIdentify;
    platform::LifeToken FLife;
    WorkerThread FWorker{[this] { Execute(); }};
};
