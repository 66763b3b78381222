#pragma once

#include "library/scan/UltraScanFilters.h"

#include "core/CvnComponent.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
class MountTable;
struct MountEntry;
} // namespace platform

class TTextEngine;
class TUltraScanFrame;
class TUltraScanThread;

enum class TUltraScanOption : uint8_t {
    sfoRoot,
    sfoUseExt,
    sfoSpecialPath,
    sfoSubDir,
    sfoUseLike,
    sfoCaseSensitive,
    sfoNone
};
using TUltraScanOptions = TUltraScanSet<TUltraScanOption>;

enum class TUltraScanMode : uint8_t { fsmStatic, fsmDynamic, fsmNone };

using TUScanFindFileEvent = std::function<bool(TUltraScanFrame* sender, const std::string& fileName)>;
// The sender is the scanner, or the library manager when it reports the end of scanning.
using TUScanPathNotifyEvent = std::function<void(void* sender, const std::string& path)>;
using TUScanRefreshEvent = std::function<void(TUltraScanFrame* sender)>;
using TUScanNotifyEvent = std::function<void(TUltraScanFrame* sender)>;

// The file-system scanner: walks its start folders, or every drive (the fixed
// file systems of the mount table, remote ones on request), folder by folder
// and depth first; asks OnFindFile about every file whose extension it wants,
// reports the wanted ones in small batches through OnRefresh and every folder
// it enters through OnPath; can be paused, stopped and resumed near the folder
// where it stopped.
//
// Threads: configured on the thread that starts a walk; the walk runs on its
// own thread (Start) or on the caller's (ScanNow), and every event fires on
// the walking thread. Only the walk object's flags (Thread()) are touched
// from other threads while a walk runs.
class TUltraScanFrame : public TCvnComponent {
public:
    static constexpr int kDefaultSleepInterval = 10;
    static constexpr int kDefaultFileCount = 3;

    TUltraScanFrame();
    ~TUltraScanFrame() override;
    TUltraScanFrame(const TUltraScanFrame&) = delete;
    TUltraScanFrame& operator=(const TUltraScanFrame&) = delete;

    // Walks on a new thread of the walk object; any walk in progress is stopped first.
    void Start();
    // Walks in the calling thread; returns when the walk is over or was stopped.
    void ScanNow();
    // Asks the walk to stop; an asynchronous walk is waited for and its walk object released.
    void Stop();
    // Waits for the walk object's thread, when it has one (any thread but the walking one).
    void WaitFor();

    // The current walk object, or null after Stop released it. Any thread.
    std::shared_ptr<TUltraScanThread> Thread() const;

    // True when the last walk went through to its end: not stopped, not ended
    // by an error, and not still looking for its resume point.
    bool Finished() const { return FFinished.load(std::memory_order_acquire); }
    // True when one of the last walk's drives left the mount table, or its
    // mount point vanished or emptied, while it walked: the walk is then not
    // Finished, though nothing stopped it.
    bool DriveLost() const { return FDriveLost.load(std::memory_order_acquire); }

    const TUltraScanOptions& Options() const { return FOptions; }
    void SetOptions(TUltraScanOptions value) { FOptions = value; }
    const std::string& Exts() const { return FExts; }
    void SetExts(const std::string& value) { FExts = value; }
    std::vector<std::string>& Paths() { return FPaths; }
    std::vector<std::string>& LikedPath() { return FLikedPath; }
    int SleepInterval() const { return FSleepInterval; }
    void SetSleepInterval(int value) { FSleepInterval = value; }
    bool Sleeped() const { return FSleeped; }
    void SetSleeped(bool value) { FSleeped = value; }
    TUltraScanMode ScanMode() const { return FScanMode; }
    void SetScanMode(TUltraScanMode value);
    const std::vector<std::string>& Files() const { return FFiles; }
    const std::string& CurrPath() const { return FCurrPath; }
    int FileCount() const { return FFileCount; }
    void SetFileCount(int value) { FFileCount = value; }
    const std::string& LastPath() const { return FLastPath; }
    void SetLastPath(const std::string& value) { FLastPath = value; }
    bool SkipLast() const { return FSkipLast; }
    void SetSkipLast(bool value) { FSkipLast = value; }
    TTextEngine& ExcludePaths() { return *FExcludePaths; }
    TTextEngine& ExcludeRootPaths() { return *FExcludeRootPaths; }
    TUltraScanFilters& Filters() { return *FFilters; }
    bool FirstFile() const { return FFirstFile; }
    void SetFirstFile(bool value) { FFirstFile = value; }
    bool PauseThreadOk() const { return FPauseThreadOk.load(std::memory_order_acquire); }
    // Fires OnPauseThreadOk.
    void SetPauseThreadOk(bool value);
    bool RemoteDiskScanned() const { return FRemoteDiskScanned.load(std::memory_order_acquire); }
    void SetRemoteDiskScanned(bool value) { FRemoteDiskScanned.store(value, std::memory_order_release); }

    // The mount table the walks use. Unset, each walk reads the system's
    // table afresh; set (tests), that table is used as it is.
    void SetMountTable(std::shared_ptr<const platform::MountTable> table);
    std::shared_ptr<const platform::MountTable> MountTable() const;
    // The mount table read afresh unless one was set; every walk starts with it.
    std::shared_ptr<const platform::MountTable> RefreshMountTable();
    // The drives of a mount table in walking order: fixed file systems (and
    // remote ones when asked for), sorted by mount point so "/" comes first,
    // each device once (bind mounts repeat a device).
    static std::vector<const platform::MountEntry*> Drives(const platform::MountTable& table,
                                                           bool withRemote);

    TUScanFindFileEvent OnFindFile;
    TUScanPathNotifyEvent OnPath;
    TUScanRefreshEvent OnRefresh;
    TUScanNotifyEvent OnPauseThreadOk;

private:
    friend class TUltraScanThread;

    // The walk object, made when there is none.
    std::shared_ptr<TUltraScanThread> EnsureThread();
    std::shared_ptr<TUltraScanThread> ReleaseThread();

    void SetCurrPath(const std::string& path) { FCurrPath = path; }
    void SetFinished(bool value) { FFinished.store(value, std::memory_order_release); }
    void SetDriveLost(bool value) { FDriveLost.store(value, std::memory_order_release); }
    void AddFoundFile(const std::string& name);
    void FlushBatch();
    void FlushBatchIfDynamic();

    TUltraScanOptions FOptions{TUltraScanOption::sfoSubDir};
    std::string FExts;
    std::vector<std::string> FPaths;
    std::vector<std::string> FLikedPath;
    int FSleepInterval = kDefaultSleepInterval;
    bool FSleeped = true;
    TUltraScanMode FScanMode = TUltraScanMode::fsmStatic;
    std::vector<std::string> FFiles;
    std::string FCurrPath;
    int FFileCount = kDefaultFileCount;
    std::string FLastPath;
    bool FSkipLast = false;
    std::unique_ptr<TTextEngine> FExcludePaths;
    std::unique_ptr<TTextEngine> FExcludeRootPaths;
    std::unique_ptr<TUltraScanFilters> FFilters;
    bool FFirstFile = true;
    std::atomic<bool> FPauseThreadOk{false};
    std::atomic<bool> FRemoteDiskScanned{false};
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FDriveLost{false};

    mutable std::mutex FLock; // guards FThread and the mount table pointers
    std::shared_ptr<TUltraScanThread> FThread;
    std::shared_ptr<const platform::MountTable> FPinnedMounts;
    std::shared_ptr<const platform::MountTable> FMounts;
};
