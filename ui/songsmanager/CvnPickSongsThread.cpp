/*
 * Runs the loop that takes the head of the tag-reading queue, reads the file into one reused
 * getter and passes the result to the user-interface thread. Work decides between pausing, ending,
 * waiting and handling; HandleEntry settles one entry, which is removed, set aside or handed off.
 * The head is not removed when it is read, so an entry interrupted by termination is still there
 * to be saved.
 */
#include "ui/songsmanager/CvnPickSongsThread.h"

#include "library/center/CvnSongGetter.h"
#include "platform/DebugLog.h"
#include "platform/MountTable.h"
#include "ui/songsmanager/CvnPickQueue.h"
#include "ui/songsmanager/WorkerHandOff.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

constexpr std::chrono::milliseconds PollInterval{10};

bool IsExistingFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

TCvnPickSongsThread::TCvnPickSongsThread(TCvnPickQueue& queue, TCvnMediaCenter* mediaCenter,
                                         TApplyIdentifiedSong apply)
    : FQueue(queue), FMediaCenter(mediaCenter), FApplyIdentifiedSong(std::move(apply)) {}

void TCvnPickSongsThread::Execute() {
    platform::DebugLog("Pick Songs thread started!");
    try {
        TCvnSongGetter getter;
        getter.SetMediaCenter(FMediaCenter);
        getter.LoadArtistAliases();
        Work(getter);
    } catch (...) {
        platform::DebugLog("Pick songs thread failed!");
    }
    platform::DebugLog("Pick songs thread ended!");
    // A worker that has ended acknowledges every pause, now and later.
    SetPauseOk(true);
}

void TCvnPickSongsThread::Work(TCvnSongGetter& getter) {
    while (true) {
        // Termination outranks a pause, so a paused worker that is told to end leaves this branch
        // and reaches the exits below.
        if (PauseRequested() && !Terminated()) {
            SetPauseOk(true);
            std::this_thread::sleep_for(PollInterval);
            continue;
        }
        const std::optional<std::string> entry = FQueue.PickQueueHead();
        if (!entry) {
            if (Terminated()) {
                // Entries set aside are no head, so an empty head does not mean an empty queue:
                // they are saved, and the file is deleted when none are left.
                if (FQueue.HasSetAsideEntries())
                    FQueue.SavePickQueue();
                else
                    FQueue.DeletePickQueueFile();
                return;
            }
            FQueue.ReturnSetAsideEntriesWhenDue();
            std::this_thread::sleep_for(PollInterval);
            continue;
        }
        if (Terminated()) {
            // The entry just read is still in the queue, so this save includes it.
            FQueue.SavePickQueue();
            return;
        }
        HandleEntry(getter, *entry);
    }
}

void TCvnPickSongsThread::HandleEntry(TCvnSongGetter& getter, const std::string& entry) {
    try {
        const std::optional<TCvnPickEntry> parsed = ParsePickEntry(entry);
        if (!parsed || !IsExistingFile(parsed->Path)) {
            // A file on a drive that is not there is read when the drive is
            // back, in this run or a later one; a file gone is forgotten.
            if (parsed && platform::IsOnMissingDrive(*platform::CurrentMounts(), parsed->Path)) {
                FQueue.SetAsideEntry(entry);
                return;
            }
            FQueue.RemovePickEntry(entry);
            PostProgress();
            return;
        }
        platform::DebugLog("Pick song file ready: " + parsed->Path);
        // One getter serves the whole run; the reset keeps values read from the preceding file out
        // of this one.
        getter.Data() = TCvnSongData();
        if (FIdentify)
            FIdentify(getter, parsed->Path);
        else
            getter.SetFileName(parsed->Path);
        if (HandOff(getter, entry, parsed->FileId))
            platform::DebugLog("Pick song file over: " + parsed->Path);
    } catch (...) {
        // One unreadable entry must not stop the queue.
        FQueue.RemovePickEntry(entry);
    }
}

bool TCvnPickSongsThread::HandOff(TCvnSongGetter& getter, const std::string& entry, int32_t fileId) {
    bool saveDue = false;
    const HandOffResult result = HandOffToUi(
        [this, &getter, &entry, fileId, &saveDue] {
            try {
                saveDue = FApplyIdentifiedSong(entry, fileId, getter);
            } catch (...) {
                // Without the removal the same entry would be the head again on the next turn and
                // fail again.
                FQueue.RemovePickEntry(entry);
            }
            if (FOnProgress)
                FOnProgress();
        },
        FWorker.TerminatedFlag());
    // The entry was not applied, so it stays queued for the save that Work makes on ending.
    if (result == HandOffResult::GaveUp)
        return false;
    // Saved here on the worker, after the hand-off has returned.
    if (saveDue)
        FQueue.SavePickQueue();
    return true;
}

void TCvnPickSongsThread::PostProgress() {
    platform::Ui().Post(FLife.Guard([this] {
        if (FOnProgress)
            FOnProgress();
    }));
}
