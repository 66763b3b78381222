#include "library/scan/UltraScanFrame.h"

#include "library/scan/UltraScanThread.h"

#include "core/CvnUtils.h"
#include "core/TextEngine.h"
#include "platform/MountTable.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace {

constexpr const char* kExcludePathsName = "ScanExcludePaths";
constexpr const char* kExcludeRootPathsName = "ScanExcludeRootPaths";

std::unique_ptr<TTextEngine> NewKeyStore(const char* name, TTextEngine::KeyCase keyCase) {
    auto store = std::make_unique<TTextEngine>(keyCase);
    store->New(name);
    return store;
}

// Bind mounts show one device at several mount points; the file system's
// device number tells them apart from different file systems of one block
// device (btrfs subvolumes).
std::string DeviceKey(const platform::MountEntry& entry) {
    struct stat info {};
    if (::stat(entry.MountPoint.c_str(), &info) != 0)
        return entry.MountPoint;
    return entry.Source + '\n' + std::to_string(info.st_dev);
}

// Clears Running when the walk in the calling thread ends, also by an error.
class RunningGuard {
public:
    explicit RunningGuard(TUltraScanThread& walk) : FWalk(walk) { FWalk.SetRunning(true); }
    ~RunningGuard() { FWalk.SetRunning(false); }
    RunningGuard(const RunningGuard&) = delete;
    RunningGuard& operator=(const RunningGuard&) = delete;

private:
    TUltraScanThread& FWalk;
};

} // namespace

TUltraScanFrame::TUltraScanFrame()
    // Folder paths are case-exact on Linux; folder names keep the store's folding.
    : FExcludePaths(NewKeyStore(kExcludePathsName, TTextEngine::KeyCase::Exact)),
      FExcludeRootPaths(NewKeyStore(kExcludeRootPathsName, TTextEngine::KeyCase::FoldAsciiLetters)),
      FFilters(std::make_unique<TUltraScanFilters>()), FThread(std::make_shared<TUltraScanThread>(*this)) {}

TUltraScanFrame::~TUltraScanFrame() {
    Stop();
    if (auto walk = ReleaseThread()) {
        walk->SetRunning(false);
        walk->WaitFor();
    }
}

std::shared_ptr<TUltraScanThread> TUltraScanFrame::Thread() const {
    std::lock_guard lock(FLock);
    return FThread;
}

std::shared_ptr<TUltraScanThread> TUltraScanFrame::EnsureThread() {
    std::lock_guard lock(FLock);
    if (!FThread)
        FThread = std::make_shared<TUltraScanThread>(*this);
    return FThread;
}

std::shared_ptr<TUltraScanThread> TUltraScanFrame::ReleaseThread() {
    std::lock_guard lock(FLock);
    return std::exchange(FThread, nullptr);
}

void TUltraScanFrame::Start() {
    Stop();
    auto walk = EnsureThread();
    walk->WaitFor();
    // A pause nobody acknowledged before must not hold up the new walk; a
    // caller that wants the walk paused sets Paused again after Start.
    walk->SetPaused(false);
    walk->SetSynchronous(false);
    walk->SetRunning(true);
    walk->Launch();
}

void TUltraScanFrame::ScanNow() {
    Stop();
    auto walk = EnsureThread();
    walk->WaitFor();
    walk->SetSynchronous(true);
    RunningGuard running(*walk);
    walk->Scan();
}

void TUltraScanFrame::Stop() {
    auto walk = Thread();
    if (!walk)
        return;
    // A handler that stops the walk from the walking thread cannot wait for
    // it, so the walk object stays until the next Start.
    const bool asyncInProgress = walk->Running() && !walk->Synchronous() && !walk->IsWalkingThread();
    walk->SetRunning(false);
    walk->WaitFor();
    if (asyncInProgress) {
        std::lock_guard lock(FLock);
        if (FThread == walk)
            FThread.reset();
    }
}

void TUltraScanFrame::WaitFor() {
    if (auto walk = Thread())
        walk->WaitFor();
}

void TUltraScanFrame::SetScanMode(TUltraScanMode value) {
    FScanMode = value;
    if (value == TUltraScanMode::fsmStatic || value == TUltraScanMode::fsmDynamic)
        FFiles.clear();
}

void TUltraScanFrame::SetPauseThreadOk(bool value) {
    FPauseThreadOk.store(value, std::memory_order_release);
    if (OnPauseThreadOk)
        OnPauseThreadOk(this);
}

void TUltraScanFrame::SetMountTable(std::shared_ptr<const platform::MountTable> table) {
    std::lock_guard lock(FLock);
    FPinnedMounts = table;
    FMounts = std::move(table);
}

std::shared_ptr<const platform::MountTable> TUltraScanFrame::MountTable() const {
    std::lock_guard lock(FLock);
    return FMounts ? FMounts : platform::CurrentMounts();
}

std::shared_ptr<const platform::MountTable> TUltraScanFrame::RefreshMountTable() {
    std::shared_ptr<const platform::MountTable> fresh;
    {
        std::lock_guard lock(FLock);
        if (FPinnedMounts)
            return FPinnedMounts;
    }
    platform::RefreshMounts();
    fresh = platform::CurrentMounts();
    std::lock_guard lock(FLock);
    FMounts = fresh;
    return fresh;
}

std::vector<const platform::MountEntry*> TUltraScanFrame::Drives(const platform::MountTable& table,
                                                                 bool withRemote) {
    // A later mount on the same point hides an earlier one; the map keeps the
    // visible one and sorts by mount point, so "/" comes first.
    std::map<std::string, const platform::MountEntry*> visible;
    for (const auto& entry : table.Entries())
        visible[entry.MountPoint] = &entry;
    std::vector<const platform::MountEntry*> drives;
    std::set<std::string> devices;
    for (const auto& [mountPoint, entry] : visible) {
        const bool wanted = entry->Type == platform::DriveType::Fixed ||
                            (withRemote && entry->Type == platform::DriveType::Remote);
        if (wanted && devices.insert(DeviceKey(*entry)).second)
            drives.push_back(entry);
    }
    return drives;
}

void TUltraScanFrame::AddFoundFile(const std::string& name) {
    if (FScanMode != TUltraScanMode::fsmDynamic)
        return;
    FFiles.push_back(name);
    if (static_cast<int>(FFiles.size()) > FFileCount)
        FlushBatch();
}

void TUltraScanFrame::FlushBatch() {
    if (FFiles.empty())
        return;
    if (OnRefresh)
        OnRefresh(this);
    FFiles.clear();
}

void TUltraScanFrame::FlushBatchIfDynamic() {
    if (FScanMode == TUltraScanMode::fsmDynamic)
        FlushBatch();
}
