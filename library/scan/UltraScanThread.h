#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace platform {
class MountTable;
struct MountEntry;
} // namespace platform

class TUltraScanFrame;

// The walk object of a scanner: the walk's flags and procedures. It walks on a
// thread of its own (Execute, started by the scanner's Start) or in a caller's
// thread (Scan, under the scanner's ScanNow). Running and Paused are written by
// other threads and polled by the walk; every wait of the walk also ends when
// Running is cleared.
class TUltraScanThread {
public:
    explicit TUltraScanThread(TUltraScanFrame& frame) : FFrame(frame) {}
    // Waits for the walk's thread, so a walk never outlives its object.
    ~TUltraScanThread();
    TUltraScanThread(const TUltraScanThread&) = delete;
    TUltraScanThread& operator=(const TUltraScanThread&) = delete;

    TUltraScanFrame& Frame() const { return FFrame; }

    bool Running() const { return FRunning.load(std::memory_order_acquire); }
    void SetRunning(bool value) { FRunning.store(value, std::memory_order_release); }
    bool Stopped() const { return FStopped.load(std::memory_order_acquire); }
    bool LastPathRecorded() const { return FLastPathRecorded; }
    bool Synchronous() const { return FSynchronous.load(std::memory_order_acquire); }
    void SetSynchronous(bool value) { FSynchronous.store(value, std::memory_order_release); }
    bool Paused() const { return FPaused.load(std::memory_order_acquire); }
    void SetPaused(bool value) { FPaused.store(value, std::memory_order_release); }

    // Runs Execute on a new thread; the previous one must have been waited for.
    void Launch();
    // Waits for the walk's thread when it has one; a no-op on the walk's own thread.
    void WaitFor();
    bool IsWalkingThread();

    // Thread body: runs Scan and clears Running on every way out.
    void Execute();
    // One walk of the scanner's start folders or drives.
    void Scan();

private:
    // What a walk reads once at its start, so the folders are tested against
    // one consistent picture.
    // A drive the walk goes through, as it was when the walk began.
    struct WalkDrive {
        std::string mountPoint;
        std::string source;
        bool heldEntries = false;
    };
    struct WalkSetup {
        std::shared_ptr<const platform::MountTable> mounts;
        std::vector<WalkDrive> drives;
        std::unordered_set<std::string> mountPoints; // with trailing "/", "/" excepted
        std::vector<std::string> excludePaths;
        std::vector<std::string> excludeRoots;
        std::string documents;
        std::string exts; // upper-cased: extensions match in any case
    };

    void Prepare();
    void NoteWalkDrive(const platform::MountEntry* drive);
    // A folder that could not be read whole may be the first sign of a drive
    // gone: the drive that holds it is looked at now.
    void CheckDriveOf(const std::string& folderPath);
    void CheckDrives();
    bool IsLost(const WalkDrive& drive, const platform::MountTable& now) const;
    void NoteLost(const WalkDrive& drive);
    void ScanPaths();
    void ScanDrives();
    void ScanFolder(const std::string& path);
    void WaitWhilePaused();
    void ConsiderFile(const std::string& folder, const std::string& name);
    bool IsWantedExt(const std::string& name) const;
    bool IsEnterable(const std::string& folderPath, const std::string& name) const;
    bool IsExcluded(const std::string& folderPath) const;
    bool IsExcludedPath(const std::string& folderPath) const;
    bool IsExcludedRoot(const std::string& folderPath) const;
    bool IsLikedPath(const std::string& folderPath);
    void NoteStop();

    TUltraScanFrame& FFrame;
    std::atomic<bool> FRunning{false};
    std::atomic<bool> FStopped{false};
    bool FLastPathRecorded = false;
    std::atomic<bool> FSynchronous{false};
    std::atomic<bool> FPaused{false};
    std::vector<std::string> FLikedMemory;
    WalkSetup FSetup;

    std::mutex FJoinLock; // one waiter joins at a time
    std::thread FThread;
    // Read without FJoinLock: a waiter holds that lock while it joins, and the
    // walking thread must still see that it is itself (a handler may call Stop).
    std::atomic<std::thread::id> FWalkingThreadId{};
};
