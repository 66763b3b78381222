#include "ui/songsmanager/CvnGUILoadThread.h"

#include "platform/DebugLog.h"
#include "ui/songsmanager/WorkerHandOff.h"

#include <QImage>

#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr std::chrono::milliseconds PollInterval{10};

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
        if (!LoadOneCover())
            std::this_thread::sleep_for(PollInterval);
    FCovers.Clear();
}

// False when nothing was queued.
bool TCvnGUILoadThread::LoadOneCover() {
    const std::optional<TCvnAlbumCoverLoad> cover = FCovers.Take();
    if (!cover)
        return false;
    // Decoding the picture is the slow part; it needs no view, so it stays here.
    QImage picture;
    if (cover->CoverId <= 0 || !FCovers.Decode(cover->CoverId, picture))
        return true;
    RunOnUi([&cover, &picture] { cover->Apply(picture); });
    platform::DebugLog("album cover id loaded! " + std::to_string(cover->CoverId));
    return true;
}
