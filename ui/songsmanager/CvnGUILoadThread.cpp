#include "ui/songsmanager/CvnGUILoadThread.h"

#include "platform/DebugLog.h"
#include "ui/songsmanager/WorkerHandOff.h"

#include <QImage>

#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr std::chrono::milliseconds PollInterval{10};
// A batch of covers is handed to the window once it holds this many, or once
// decoding it has taken this long: few enough hand-offs that the window
// answers clicks promptly while thousands load, and a batch's work on the
// window thread stays short.
constexpr size_t CoverBatchSize = 64;
constexpr std::chrono::milliseconds CoverBatchTime{40};

} // namespace

TCvnGUILoadThread::TCvnGUILoadThread(std::vector<TCvnGUILoadStage> stages, TCvnAlbumCoverSource covers,
                                     std::atomic<bool>& pauseOk)
    : FStages(std::move(stages)), FCovers(std::move(covers)), FPauseOk(pauseOk) {}

void TCvnGUILoadThread::Execute() {
    try {
        if (LoadViews() && CoversUsed())
            LoadAlbumCovers();
    } catch (...) {
        platform::DebugLog("GUI load thread failed!");
    }
    // A worker that has ended acknowledges every pause, now and later.
    FPauseOk.store(true, std::memory_order_release);
}

bool TCvnGUILoadThread::RunOnUi(const std::function<void()>& work) {
    switch (HandOffToUi(work, FWorker.TerminatedFlag())) {
    case HandOffResult::Ran:
        return true;
    case HandOffResult::Threw:
        platform::DebugLog("GUI load stage failed!");
        return false;
    case HandOffResult::GaveUp:
        return false;
    }
    return false;
}

bool TCvnGUILoadThread::WaitWhilePaused() {
    while (PauseRequested() && !Terminated()) {
        FPauseOk.store(true, std::memory_order_release);
        std::this_thread::sleep_for(PollInterval);
    }
    return !Terminated();
}

bool TCvnGUILoadThread::RunStage(const TCvnGUILoadStage& stage) {
    if (stage.WaitsWhilePaused && !WaitWhilePaused())
        return false;
    if (!RunOnUi(stage.Run) || !RunSlices(stage))
        return false;
    std::this_thread::sleep_for(stage.Settle);
    if (stage.Done != nullptr)
        platform::DebugLog(stage.Done);
    return true;
}

bool TCvnGUILoadThread::RunSlices(const TCvnGUILoadStage& stage) {
    bool more = static_cast<bool>(stage.Slice);
    while (more) {
        if (stage.WaitsWhilePaused && !WaitWhilePaused())
            return false;
        if (!RunOnUi([&stage, &more] { more = stage.Slice(); }))
            return false;
    }
    return true;
}

bool TCvnGUILoadThread::LoadViews() {
    bool failed = false;
    for (const TCvnGUILoadStage& stage : FStages) {
        if (failed && !stage.RunsAfterFailure)
            continue;
        failed = !RunStage(stage) || failed;
        if (failed && stage.RunsAfterFailure)
            return false;
    }
    return !failed;
}

bool TCvnGUILoadThread::CoversUsed() {
    bool used = false;
    return RunOnUi([this, &used] { used = FCovers.Used(); }) && used;
}

void TCvnGUILoadThread::LoadAlbumCovers() {
    platform::DebugLog("Album cover cache used!, album covers loading...");
    platform::DebugLog("album cover load cache count " + std::to_string(FCovers.Count()));
    while (WaitWhilePaused())
        if (!LoadCoverBatch())
            std::this_thread::sleep_for(PollInterval);
    FCovers.Clear();
}

// False when nothing was queued.
bool TCvnGUILoadThread::LoadCoverBatch() {
    std::vector<TCvnDecodedAlbumCover> batch;
    if (!DecodeCovers(batch))
        return false;
    if (!batch.empty() && RunOnUi([this, &batch] { FCovers.Apply(batch); }))
        for (const TCvnDecodedAlbumCover& cover : batch)
            platform::DebugLog("album cover id loaded! " + std::to_string(cover.Item.CoverId()));
    return true;
}

// Decoding the pictures is the slow part; it needs no view, so it stays here.
// It stops at a pause, which must find the worker off the library. False
// when nothing was queued.
bool TCvnGUILoadThread::DecodeCovers(std::vector<TCvnDecodedAlbumCover>& batch) {
    const auto start = std::chrono::steady_clock::now();
    bool took = false;
    while (batch.size() < CoverBatchSize && std::chrono::steady_clock::now() - start < CoverBatchTime &&
           !PauseRequested() && !Terminated()) {
        std::optional<TCvnAlbumCoverThreadData> item = FCovers.Take();
        if (!item)
            break;
        took = true;
        QImage picture;
        if (item->CoverId() > 0 && FCovers.Decode(item->CoverId(), picture))
            batch.push_back({*item, std::move(picture)});
    }
    return took;
}
