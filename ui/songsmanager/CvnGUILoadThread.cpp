#include "ui/CvnGUILoadThread.h"

#include "library/CvnLocalManager.h"
#include "platform/DebugLog.h"
#include "ui/CvnSongsManager.h"
#include "ui/WorkerHandOff.h"

#include <QImage>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr std::chrono::milliseconds PollInterval{10};
// Lets the artists view settle on screen before the folders view is built.
constexpr std::chrono::milliseconds ArtistsViewSettle{50};

// Tree changes made while the folders view is built rebuild nothing.
class GotoShowScope {
public:
    explicit GotoShowScope(TCvnSongsManager& manager) : FManager(manager) { FManager.SetGotoShow(true); }
    ~GotoShowScope() { FManager.SetGotoShow(false); }
    GotoShowScope(const GotoShowScope&) = delete;
    GotoShowScope& operator=(const GotoShowScope&) = delete;

private:
    TCvnSongsManager& FManager;
};

} // namespace

TCvnGUILoadThread::TCvnGUILoadThread(TCvnSongsManager& owner) : FOwner(owner) {}

void TCvnGUILoadThread::Execute() {
    try {
        if (LoadViews())
            LoadAlbumCovers();
    } catch (...) {
        platform::DebugLog("GUI load thread failed!");
    }
    // A worker that has ended acknowledges every pause, now and later.
    FOwner.SetGUILoadThreadPauseOk(true);
}

bool TCvnGUILoadThread::RunStage(const std::function<void()>& stage, const char* done) {
    switch (HandOffToUi(stage, FWorker.TerminatedFlag())) {
    case HandOffResult::Ran:
        if (done != nullptr)
            platform::DebugLog(done);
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
        FOwner.SetGUILoadThreadPauseOk(true);
        std::this_thread::sleep_for(PollInterval);
    }
    return !Terminated();
}

bool TCvnGUILoadThread::LoadViews() {
    TCvnSongsManager& m = FOwner;
    if (!RunStage([&m] { m.BeginGUILoad(); }, nullptr))
        return false;
    // The tree's change handler switches to the artists view and builds it.
    bool shown = RunStage([&m] { m.TreeLib()->Select(m.MyArtistsNode()); }, nullptr);
    if (shown) {
        std::this_thread::sleep_for(ArtistsViewSettle);
        platform::DebugLog("My Artists Loaded!");
    }
    shown = shown && WaitWhilePaused() &&
            RunStage(
                [&m] {
                    const GotoShowScope quiet(m);
                    m.BuildFoldersView();
                },
                "My Directories Loaded!");
    // The pause takes this worker in again, whether or not the views were built.
    if (!RunStage([&m] { m.EndGUILoadStaging(); }, nullptr) || !shown)
        return false;

    bool covers = false;
    const std::vector<std::pair<std::function<void()>, const char*>> stages = {
        {[&m] { m.RefreshMediaBrowser(); }, nullptr},
        {[&m] { m.UpdateArtistsRootCaption(); }, nullptr},
        {[&m] { m.UpdateFoldersRootCaption(); }, "Artist root and directory root information updated!"},
        {[&m] { m.LoadNowPlaying(); }, "Playlist loaded!"},
        {[&m] { m.LoadPickQueue(); }, "Pick Song Filename list loaded!"},
        {[&m] { m.StartFolderWatch(); }, "System monitor loaded!"},
        {[&m, &covers] {
             if (m.LocalMan() != nullptr)
                 m.LocalMan()->StartScanThread();
             covers = m.UseAlbumCoverCache();
         },
         "Global threads startup!"},
    };
    for (const auto& [stage, done] : stages)
        if (!WaitWhilePaused() || !RunStage(stage, done))
            return false;
    return covers;
}

void TCvnGUILoadThread::LoadAlbumCovers() {
    platform::DebugLog("Album cover cache used!, album covers loading...");
    platform::DebugLog("album cover load cache count " + std::to_string(FOwner.AlbumCoverCount()));
    while (WaitWhilePaused())
        if (!LoadOneCover())
            std::this_thread::sleep_for(PollInterval);
    FOwner.ClearAlbumCovers();
}

// False when nothing was queued.
bool TCvnGUILoadThread::LoadOneCover() {
    const std::unique_ptr<TCvnAlbumCoverThreadData> item = FOwner.TakeAlbumCover();
    if (!item)
        return false;
    if (item->CoverId() <= 0 || FOwner.LocalMan() == nullptr)
        return true;
    // Decoding the picture is the slow part; it needs no view, so it stays here.
    QImage picture;
    FOwner.LocalMan()->LoadAlbumCover(item->CoverId(), picture);
    RunStage([this, &item, &picture] { FOwner.ApplyAlbumCover(*item, picture); }, nullptr);
    platform::DebugLog("album cover id loaded! " + std::to_string(item->CoverId()));
    return true;
}
