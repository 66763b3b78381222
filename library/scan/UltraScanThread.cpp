#include "library/scan/UltraScanThread.h"

#include "library/scan/UltraScanFrame.h"

#include "core/CvnUtils.h"
#include "core/TextEngine.h"
#include "core/UltraDirectories.h"
#include "platform/DebugLog.h"
#include "platform/MountTable.h"
#include "platform/TextParsing.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::milliseconds kPausePoll{10};

// Case-insensitive name order; names that differ only in case (distinct
// folders on Linux) keep a fixed order between them instead of merging.
bool NameLess(const std::string& a, const std::string& b) {
    const auto folded =
        std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<unsigned char>(platform::UpperAscii(x)) <
                   static_cast<unsigned char>(platform::UpperAscii(y));
        });
    if (folded || !platform::EqualsIgnoringAsciiCase(a, b))
        return folded;
    return a < b;
}

bool IsExistingFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

struct FolderEntry {
    std::string name;
    bool isFolder = false;
};

// A folder's entries in walking order: its files, then its sub-folders, each
// in name order. Resuming therefore re-enters folders in the order an
// uninterrupted walk took (the listing order of Linux file systems is
// arbitrary) and reports no file of a folder twice. Folders are real folders only: a symbolic
// link to a folder is left out, so a link loop cannot trap the walk. Files are
// regular files (also through a link); devices, pipes and sockets are left out
// so nothing ever blocks on opening them. An entry that vanishes or cannot be
// examined is left out; a folder that cannot be read has no entries, and one
// whose listing fails midway the entries read so far; whole tells which.
std::vector<FolderEntry> ReadFolder(const std::string& path, bool& whole) {
    std::vector<FolderEntry> entries;
    std::error_code error;
    fs::directory_iterator it(path, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code statusError;
        const auto linkStatus = it->symlink_status(statusError);
        if (statusError)
            continue;
        FolderEntry entry{it->path().filename().string()};
        if (fs::is_directory(linkStatus)) {
            entry.isFolder = true;
        } else if (fs::is_symlink(linkStatus)) {
            if (!fs::is_regular_file(it->status(statusError)))
                continue;
        } else if (!fs::is_regular_file(linkStatus)) {
            continue;
        }
        entries.push_back(std::move(entry));
    }
    whole = !error;
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return a.isFolder != b.isFolder ? b.isFolder : NameLess(a.name, b.name);
    });
    return entries;
}

std::vector<std::string> KeysOf(TTextEngine& store) {
    std::vector<std::string> keys;
    for (int i = 0; i < store.GetCount(); ++i) {
        std::string key;
        if (store.GetKey(i, key) && !key.empty())
            keys.push_back(key);
    }
    return keys;
}

} // namespace

TUltraScanThread::~TUltraScanThread() {
    SetRunning(false);
    WaitFor();
}

void TUltraScanThread::Launch() {
    std::lock_guard lock(FJoinLock);
    FThread = std::thread([this] {
        FWalkingThreadId.store(std::this_thread::get_id(), std::memory_order_release);
        Execute();
    });
}

bool TUltraScanThread::IsWalkingThread() {
    return FWalkingThreadId.load(std::memory_order_acquire) == std::this_thread::get_id();
}

void TUltraScanThread::WaitFor() {
    if (IsWalkingThread())
        return;
    std::lock_guard lock(FJoinLock);
    if (FThread.joinable()) {
        FThread.join();
        // A joined thread's id may be given to a new thread.
        FWalkingThreadId.store(std::thread::id(), std::memory_order_release);
    }
}

// Start sets Running before the thread exists, so a Stop that comes first is not lost.
void TUltraScanThread::Execute() {
    try {
        Scan();
    } catch (...) {
        // The walk ends; Finished stays false.
    }
    SetRunning(false);
}

void TUltraScanThread::Scan() {
    FStopped.store(false, std::memory_order_release);
    FLastPathRecorded = false;
    FLikedMemory.clear();
    FFrame.SetFinished(false);
    FFrame.SetDriveLost(false);
    Prepare();
    if (FFrame.SkipLast() && !IsExistingFolder(FFrame.LastPath()))
        FFrame.SetSkipLast(false);

    if (FFrame.Options().Contains(TUltraScanOption::sfoSpecialPath))
        ScanPaths();
    else
        ScanDrives();

    if (Stopped()) {
        if (IsExistingFolder(FFrame.LastPath()))
            FFrame.SetSkipLast(true);
    } else {
        CheckDrives();
        // A resume point never met means nothing was walked, so the next
        // walk starts afresh instead of skipping everything again.
        if (FFrame.SkipLast())
            FFrame.SetSkipLast(false);
        else if (!FFrame.DriveLost())
            FFrame.SetFinished(true);
    }
    FLikedMemory.clear();
}

void TUltraScanThread::Prepare() {
    FSetup = WalkSetup{};
    FSetup.mounts = FFrame.RefreshMountTable();
    for (const auto& entry : FSetup.mounts->Entries())
        if (entry.MountPoint != "/")
            FSetup.mountPoints.insert(AddTrailingBackslash(entry.MountPoint));
    FSetup.excludePaths = KeysOf(FFrame.ExcludePaths());
    FSetup.excludeRoots = KeysOf(FFrame.ExcludeRootPaths());
    FSetup.documents = TUltraDirectories().Personal();
    FSetup.exts = platform::UpperCaseAscii(FFrame.Exts());
    if (FFrame.Options().Contains(TUltraScanOption::sfoSpecialPath)) {
        for (const std::string& path : FFrame.Paths())
            NoteWalkDrive(FSetup.mounts->MountOf(AddTrailingBackslash(path)));
    } else {
        for (const platform::MountEntry* drive :
             TUltraScanFrame::Drives(*FSetup.mounts, FFrame.RemoteDiskScanned()))
            NoteWalkDrive(drive);
    }
}

void TUltraScanThread::NoteWalkDrive(const platform::MountEntry* drive) {
    if (drive == nullptr)
        return;
    const auto known =
        std::find_if(FSetup.drives.begin(), FSetup.drives.end(),
                     [drive](const WalkDrive& walked) { return walked.mountPoint == drive->MountPoint; });
    if (known == FSetup.drives.end())
        FSetup.drives.push_back(
            {drive->MountPoint, drive->Source, platform::IsFolderWithEntries(drive->MountPoint)});
}

// A drive that leaves the mount table, or whose mount point goes or empties,
// during the walk fails the walk: the folders still to come read as missing
// or empty, and the walk must not count as gone through to its end.
bool TUltraScanThread::IsLost(const WalkDrive& drive, const platform::MountTable& now) const {
    const platform::MountEntry* mounted = now.MountOf(drive.mountPoint);
    const bool inTable =
        mounted != nullptr && mounted->MountPoint == drive.mountPoint && mounted->Source == drive.source;
    return !inTable || !IsExistingFolder(drive.mountPoint) ||
           (drive.heldEntries && !platform::IsFolderWithEntries(drive.mountPoint));
}

void TUltraScanThread::CheckDriveOf(const std::string& folderPath) {
    if (FFrame.DriveLost())
        return;
    const platform::MountEntry* holder = FSetup.mounts->MountOf(folderPath);
    if (holder == nullptr)
        return;
    const auto drive =
        std::find_if(FSetup.drives.begin(), FSetup.drives.end(),
                     [holder](const WalkDrive& walked) { return walked.mountPoint == holder->MountPoint; });
    if (drive != FSetup.drives.end() && IsLost(*drive, *FFrame.RefreshMountTable()))
        NoteLost(*drive);
}

void TUltraScanThread::CheckDrives() {
    if (FFrame.DriveLost() || FSetup.drives.empty())
        return;
    const auto now = FFrame.RefreshMountTable();
    for (const WalkDrive& drive : FSetup.drives) {
        if (IsLost(drive, *now)) {
            NoteLost(drive);
            return;
        }
    }
}

void TUltraScanThread::NoteLost(const WalkDrive& drive) {
    platform::DebugLog("the drive at " + drive.mountPoint +
                       " went away during the walk; the walk is not finished");
    FFrame.SetDriveLost(true);
}

void TUltraScanThread::ScanPaths() {
    for (const std::string& entry : FFrame.Paths()) {
        const std::string path = AddTrailingBackslash(entry);
        // An empty start folder stands for nothing and is never walked.
        if (!path.empty())
            ScanFolder(path);
        if (!Running())
            break;
    }
}

void TUltraScanThread::ScanDrives() {
    const auto drives = TUltraScanFrame::Drives(*FSetup.mounts, FFrame.RemoteDiskScanned());
    size_t first = 0;
    if (FFrame.SkipLast()) {
        const platform::MountEntry* holder = FSetup.mounts->MountOf(FFrame.LastPath());
        const auto found = std::find_if(drives.begin(), drives.end(), [holder](const auto* drive) {
            return holder != nullptr && drive->MountPoint == holder->MountPoint;
        });
        if (found == drives.end())
            FFrame.SetSkipLast(false); // its drive is gone: walk everything afresh
        else
            first = static_cast<size_t>(found - drives.begin());
    }
    for (size_t i = first; i < drives.size(); ++i) {
        ScanFolder(AddTrailingBackslash(drives[i]->MountPoint));
        if (!Running())
            break;
    }
}

void TUltraScanThread::ScanFolder(const std::string& path) {
    if (!Running()) {
        NoteStop();
        return;
    }
    // A resume point that is a start folder or a drive root is met here; a
    // deeper one is met by the sub-folder test below.
    if (FFrame.SkipLast() && path == FFrame.LastPath())
        FFrame.SetSkipLast(false);
    const TUltraScanOptions& options = FFrame.Options();
    const bool skipFiles = options.Contains(TUltraScanOption::sfoUseLike) && !IsLikedPath(path);
    FFrame.SetCurrPath(path);
    if (FFrame.OnPath)
        FFrame.OnPath(&FFrame, path);

    std::vector<std::string> subFolders;
    bool readWhole = false;
    const std::vector<FolderEntry> entries = ReadFolder(path, readWhole);
    if (!readWhole)
        CheckDriveOf(path);
    for (const FolderEntry& entry : entries) {
        WaitWhilePaused();
        if (!Running()) {
            NoteStop();
            break;
        }
        if (entry.isFolder && !IsEnterable(path, entry.name))
            continue;
        const std::string folderPath = entry.isFolder ? path + entry.name + "/" : std::string();
        if (FFrame.SkipLast()) {
            if (!entry.isFolder)
                continue;
            if (!folderPath.starts_with(FFrame.LastPath())) {
                ScanFolder(folderPath);
                continue;
            }
            FFrame.SetSkipLast(false);
        }
        if (entry.isFolder) {
            if (IsExcluded(folderPath))
                continue;
            if (FFrame.FirstFile())
                subFolders.push_back(entry.name);
            else
                ScanFolder(folderPath);
        } else if (!skipFiles) {
            ConsiderFile(path, entry.name);
            if (Stopped())
                break;
        }
    }
    FFrame.FlushBatchIfDynamic();

    if (FFrame.FirstFile() && !options.Contains(TUltraScanOption::sfoRoot) &&
        options.Contains(TUltraScanOption::sfoSubDir)) {
        for (const std::string& name : subFolders)
            ScanFolder(path + name + "/");
    }
    if (Stopped() && !FLastPathRecorded) {
        FFrame.SetLastPath(path);
        FLastPathRecorded = true;
    }
}

void TUltraScanThread::NoteStop() {
    FStopped.store(true, std::memory_order_release);
}

void TUltraScanThread::WaitWhilePaused() {
    while (Paused() && Running()) {
        FFrame.SetPauseThreadOk(true);
        std::this_thread::sleep_for(kPausePoll);
    }
}

void TUltraScanThread::ConsiderFile(const std::string& folder, const std::string& name) {
    if (!Running()) {
        NoteStop();
        return;
    }
    if (FFrame.Options().Contains(TUltraScanOption::sfoUseExt) && IsWantedExt(name)) {
        const std::string fullPath = folder + name;
        TUltraScanFilters& filters = FFrame.Filters();
        filters.SetFilterType(TUltraScanFilterType::usftFile);
        filters.SetParam(fullPath);
        if (filters.Matched() && filters.NeedSkip())
            return;
        if (FFrame.OnFindFile && FFrame.OnFindFile(&FFrame, fullPath))
            FFrame.AddFoundFile(FFrame.FirstFile() ? name : fullPath);
    }
    if (FFrame.Sleeped() && FFrame.SleepInterval() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(FFrame.SleepInterval()));
}

bool TUltraScanThread::IsWantedExt(const std::string& name) const {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    return FSetup.exts.find(platform::UpperCaseAscii(name.substr(dot)) + ";") != std::string::npos;
}

// Hidden folders hold caches, settings and the trash; another mount is walked
// as a drive of its own, if at all.
bool TUltraScanThread::IsEnterable(const std::string& folderPath, const std::string& name) const {
    return !name.starts_with('.') && !FSetup.mountPoints.contains(folderPath + name + "/");
}

bool TUltraScanThread::IsExcluded(const std::string& folderPath) const {
    if (!FSetup.excludePaths.empty() && IsExcludedPath(folderPath))
        return true;
    return !FSetup.excludeRoots.empty() && IsExcludedRoot(folderPath);
}

bool TUltraScanThread::IsExcludedPath(const std::string& folderPath) const {
    return std::any_of(FSetup.excludePaths.begin(), FSetup.excludePaths.end(),
                       [&](const std::string& key) { return folderPath.starts_with(key); });
}

bool TUltraScanThread::IsExcludedRoot(const std::string& folderPath) const {
    if (!FSetup.documents.empty() && folderPath.starts_with(FSetup.documents))
        return true;
    const std::string root = GetRootFolderName(folderPath, *FSetup.mounts);
    return !root.empty() &&
           std::any_of(FSetup.excludeRoots.begin(), FSetup.excludeRoots.end(),
                       [&](const std::string& key) { return platform::EqualsIgnoringAsciiCase(root, key); });
}

bool TUltraScanThread::IsLikedPath(const std::string& folderPath) {
    const std::string upper = platform::UpperCaseAscii(folderPath);
    const auto contains = [&](const std::string& word) { return upper.find(word) != std::string::npos; };
    if (std::any_of(FLikedMemory.begin(), FLikedMemory.end(), contains))
        return true;
    for (const std::string& word : FFrame.LikedPath()) {
        if (contains(platform::UpperCaseAscii(word))) {
            FLikedMemory.push_back(upper);
            return true;
        }
    }
    return false;
}
