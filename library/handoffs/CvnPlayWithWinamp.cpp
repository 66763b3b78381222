/*
 * Splits each exchange with the player between two threads: the library, the opened flag and
 * FSending are used on the user-interface thread, and the bridge on the worker's. Open has to
 * report wlRunning before SendFiles collects paths or Play sends anything. SendFiles leaves the
 * paths in FSending, and the next Play takes them with it. Open and Play both go through Exchange,
 * which brings the worker's result back.
 */
#include "library/handoffs/CvnPlayWithWinamp.h"

#include "core/CvnUtils.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/center/CvnMediaCenter.h"
#include "library/handoffs/CvnPlayWithManager.h"
#include "library/records/LibraryRecords.h"

#include <utility>

namespace {

// The player's list replaced by the files, the first chosen. Raises
// EWinampError when the player cannot be reached; stops early when the
// program closes.
void HandOver(TCvnWinampAPI& bridge, TCvnPlayWithWorker& worker, const std::vector<std::string>& paths) {
    bridge.Stop();
    bridge.ClearPlaylist();
    for (const std::string& path : paths) {
        // Asked before each file because each call may wait on the player; leaving here keeps the
        // list part-filled.
        if (worker.Closing())
            return;
        // A path too long for the bridge is left out like a file gone from the disk.
        bridge.EnqueueFile(path);
    }
    bridge.SetPlaylistPos(0);
}

} // namespace

TCvnPlayWithWinamp::TCvnPlayWithWinamp(TCvnPlayWithManager* manager,
                                       TCvnPlayWithWorker::BridgeFactory makeBridge)
    : TCvnPlayWithBase(manager), FWorker(std::make_unique<TCvnPlayWithWorker>(std::move(makeBridge))) {}

template <typename Result>
void TCvnPlayWithWinamp::Exchange(std::function<Result(TCvnWinampAPI&, TCvnPlayWithWorker&)> work,
                                  std::function<void(Result)> told) {
    // Both closures share this: the worker fills it before posting, and the user-interface thread
    // empties it afterwards, so they never touch it together.
    auto result = std::make_shared<Result>();
    platform::Closure back = FLife.Guard([result, told = std::move(told)] { told(std::move(*result)); });
    FWorker->Run([work = std::move(work), result, back = std::move(back)](TCvnWinampAPI& bridge,
                                                                          TCvnPlayWithWorker& worker) {
        *result = work(bridge, worker);
        if (!worker.Closing())
            platform::Ui().Post(back);
    });
}

void TCvnPlayWithWinamp::Open(OpenDone done) {
    Exchange<TWLaunch>(
        [](TCvnWinampAPI& bridge, TCvnPlayWithWorker& worker) {
            // Launch waits through Pause, which answers false as soon as the worker closes, so a
            // player slow to start does not hold up the destructor.
            return bridge.Launch([&worker](std::chrono::milliseconds time) { return worker.Pause(time); });
        },
        [this, done = std::move(done)](TWLaunch launched) {
            SetOpened(launched == TWLaunch::wlRunning);
            done(launched);
        });
}

void TCvnPlayWithWinamp::Close() {
    SetOpened(false);
}

std::string TCvnPlayWithWinamp::LibraryPath(int32_t fileId) const {
    TCvnMediaCenter* center = Manager() != nullptr ? Manager()->MediaCenter() : nullptr;
    TCvnLocalManager* library = center != nullptr ? center->Lib()->LocalMan() : nullptr;
    if (library == nullptr)
        return {};
    TCvnSongFileDetail file;
    TCvnDirectoryDetail dir;
    if (!library->GetFileDetail(fileId, file) || !library->GetDirDetail(file.DirId(), dir))
        return {};
    // No separator is added, so the folder must end with one: "/music/" and "a.mp3" give
    // "/music/a.mp3".
    return dir.Directory() + file.FileName();
}

void TCvnPlayWithWinamp::SendFiles() {
    if (!Opened())
        return;
    std::vector<std::string> paths;
    for (int32_t i = 0; i < FileCount(); ++i) {
        const int32_t fileId = FileItem(i)->FileId();
        if (fileId <= 0)
            continue;
        const std::string path = LibraryPath(fileId);
        if (!path.empty() && IsExistingFile(path))
            paths.push_back(path);
    }
    // Set even when no path was kept: an empty list still makes Play clear the player's list,
    // while no value leaves that list alone.
    FSending = std::move(paths);
}

void TCvnPlayWithWinamp::Play(PlayDone done) {
    if (!Opened()) {
        FSending.reset();
        done({});
        return;
    }
    // The exchange resets FSending, which a plain move would leave holding a value; a second Play
    // without SendFiles then just plays.
    Exchange<std::string>(
        [sending = std::exchange(FSending, std::nullopt)](TCvnWinampAPI& bridge,
                                                          TCvnPlayWithWorker& worker) -> std::string {
            try {
                if (sending)
                    HandOver(bridge, worker, *sending);
                if (!worker.Closing())
                    bridge.Play();
            } catch (const EWinampError& error) {
                // Returned as text because the worker's loop catches nothing, and an exception
                // leaving its thread would end the program.
                return error.what();
            }
            return {};
        },
        [done = std::move(done)](const std::string& error) { done(error); });
}
