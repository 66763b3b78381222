// The scan side of the library: the option lists and their files, the quick
// search and the full scan, the control thread's start, stop, pause and
// resume, and the scanner's handlers.

#include "library/catalogue/CvnLocalManager.h"

#include "audio/CvnFormat.h"
#include "audio/CvnFormats.h"
#include "core/CvnNotifyMan.h"
#include "core/CvnUtils.h"
#include "core/UltraDirectories.h"
#include "library/scan/UltraScanThread.h"
#include "platform/AtomicFile.h"
#include "platform/ByteStream.h"
#include "platform/DebugLog.h"
#include "platform/MountTable.h"
#include "platform/ProgramPaths.h"
#include "platform/TextParsing.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kGeneralMusicPathsFile = "GeneralMusicPaths.dat";
constexpr const char* kExcludeRootPathsFile = "ExcludeRootPaths.dat";
constexpr const char* kScanFileExtsFile = "ScanFileExts.dat";
// Our own option files are a few hundred bytes, but a user's list may be long;
// a file beyond this is no list of ours and is refused whole, never cut.
constexpr uint64_t kMaxOptionFileBytes = 64 << 20;

constexpr int kQuickSearchSleepMs = 1;
constexpr int kFullScanSleepMs = 20;
// Only the keys of the exclusion stores count; each value is one blank.
const char* const kStoreKeyValue = " ";

const std::vector<std::string> kDefaultGeneralMusicPaths = {
    "MP3/",      "MP3Z/",      "MY MUSIC/",    "MY MUSICS/",   "MUSIC/",    "MUSICS/",
    "MOVIE/",    "MOVIES/",    "VIDEO/",       "VIDEOS/",      "MY VIDEO/", "MY VIDEOS/",
    "DOWNLOAD/", "DOWNLOADS/", "MY DOWNLOAD/", "MY DOWNLOADS/"};

// Folders of other systems that hold no music, then the Linux system folders.
const std::vector<std::string> kDefaultExcludeRootPaths = {"Inetpub",
                                                           "System Volume Information",
                                                           "Recycled",
                                                           "Recycler",
                                                           "Documents and Settings",
                                                           "Program Files",
                                                           "proc",
                                                           "sys",
                                                           "dev",
                                                           "run",
                                                           "boot",
                                                           "usr",
                                                           "lib",
                                                           "lib32",
                                                           "lib64",
                                                           "bin",
                                                           "sbin",
                                                           "etc",
                                                           "var",
                                                           "tmp",
                                                           "snap",
                                                           "srv",
                                                           "lost+found"};

const std::vector<std::string> kLikedWords = {"MP3",   "MUSIC",  "AUDIO", "SONG",  "RM",
                                              "MEDIA", "PLAYER", "WMA",   "FLASH", "SWF"};

// One line per entry; CR LF and LF both end a line.
std::vector<std::string> LinesOf(std::string_view text) {
    std::vector<std::string> lines;
    for (const std::string_view line : platform::SplitLines(text))
        lines.emplace_back(line);
    return lines;
}

std::string LineFileText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The file's bytes. Missing: nothing read. Unreadable: there but not read
// whole (no permission, an I/O error, too long).
platform::FileReadState ReadLineFile(const std::string& path, std::string& text) {
    platform::FileReadState state{};
    const auto stream = platform::FileByteStream::Open(path, &state);
    if (!stream)
        return state;
    auto bytes = stream->Size() <= kMaxOptionFileBytes
                     ? stream->ReadBytes(static_cast<size_t>(stream->Size()))
                     : std::nullopt;
    if (!bytes)
        return platform::FileReadState::Unreadable;
    text = std::move(*bytes);
    return platform::FileReadState::Read;
}

// The sub-folders of base whose names equal name in any letter case, sorted.
std::vector<std::string> MatchChildFolders(const std::string& base, const std::string& name) {
    std::vector<std::string> matches;
    std::error_code error;
    fs::directory_iterator it(base, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code statusError;
        const std::string child = it->path().filename().string();
        if (platform::EqualsIgnoringAsciiCase(child, name) && it->is_directory(statusError))
            matches.push_back(base + child + "/");
    }
    std::sort(matches.begin(), matches.end());
    return matches;
}

// The folders below base named by relative ("MY MUSIC/", "a/b/"), each part
// matched in any letter case, since the lists name folders in capitals; an
// empty relative names base itself.
std::vector<std::string> MatchFolders(const std::string& base, const std::string& relative) {
    std::vector<std::string> current{base};
    size_t start = 0;
    while (start < relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string part = relative.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        std::vector<std::string> next;
        for (const std::string& folder : current)
            for (std::string& match : MatchChildFolders(folder, part))
                next.push_back(std::move(match));
        current = std::move(next);
    }
    return current;
}

// Appends folder in its real form unless it is there already, so a linked
// folder and its target are walked once.
void AppendStartFolder(std::vector<std::string>& paths, const std::string& folder) {
    std::error_code error;
    const fs::path real = fs::canonical(folder, error);
    if (error || !fs::is_directory(real, error))
        return;
    const std::string path = AddTrailingBackslash(real.string());
    if (std::find(paths.begin(), paths.end(), path) == paths.end())
        paths.push_back(path);
}

std::vector<std::string> FixedDriveRoots(TUltraScanFrame& scan) {
    std::vector<std::string> roots;
    const auto table = scan.RefreshMountTable();
    for (const auto* drive : TUltraScanFrame::Drives(*table, false))
        roots.push_back(AddTrailingBackslash(drive->MountPoint));
    return roots;
}

} // namespace

int32_t TCvnLocalManager::ReadSongLength(const std::string& path) {
    TCvnFormats formats;
    formats.SetFileName(path);
    formats.ReadLength();
    return formats.Detail() ? formats.Detail()->SongLength() : 0;
}

void TCvnLocalManager::ConfigureScanner() {
    FScan = std::make_unique<TUltraScanFrame>();
    FScan->SetScanMode(TUltraScanMode::fsmStatic);
    FScan->SetOptions({TUltraScanOption::sfoUseExt});
    FScan->OnFindFile = [this](TUltraScanFrame* sender, const std::string& fileName) {
        return ScanFindFile(sender, fileName);
    };
    FScan->OnPauseThreadOk = [this](TUltraScanFrame* sender) { ScanPauseThreadOk(sender); };
    FThreadScanAudioFiles = MakeScanFileThread();
}

std::unique_ptr<TCvnScanFileThread> TCvnLocalManager::MakeScanFileThread() {
    TScanPlanWork work{[this] { return QuickSearch(); }, [this] { return ScanMyComputer(); }};
    return std::make_unique<TCvnScanFileThread>(FScanPlan, *FScan, std::move(work));
}

std::string TCvnLocalManager::ScanOptionPath(const char* fileName) const {
    std::lock_guard lock(FLibraryLock);
    return FWorkPath + fileName;
}

std::vector<std::string> TCvnLocalManager::GeneralMusicPaths() const {
    std::lock_guard lock(FScanStateLock);
    return FGeneralMusicPaths;
}

void TCvnLocalManager::SetGeneralMusicPaths(std::vector<std::string> paths) {
    std::lock_guard lock(FScanStateLock);
    FGeneralMusicPaths = std::move(paths);
}

std::vector<std::string> TCvnLocalManager::ExcludeRootPaths() const {
    std::lock_guard lock(FScanStateLock);
    return FExcludeRootPaths;
}

void TCvnLocalManager::SetExcludeRootPaths(std::vector<std::string> names) {
    std::lock_guard lock(FScanStateLock);
    FExcludeRootPaths = std::move(names);
}

std::vector<std::string> TCvnLocalManager::ScanFileExts() const {
    std::lock_guard lock(FScanStateLock);
    return FScanFileExts;
}

void TCvnLocalManager::SetScanFileExts(std::vector<std::string> patterns) {
    std::lock_guard lock(FScanStateLock);
    FScanFileExts = std::move(patterns);
}

// An option file that is there but cannot be read gives the defaults for this
// session and is never written back over.
void TCvnLocalManager::LoadScanOptions() {
    TScanOptionTexts texts;
    std::set<std::string> unreadable;
    for (const char* fileName : {kGeneralMusicPathsFile, kExcludeRootPathsFile, kScanFileExtsFile}) {
        const std::string path = ScanOptionPath(fileName);
        std::string text;
        const platform::FileReadState state = ReadLineFile(path, text);
        if (state == platform::FileReadState::Read)
            texts.emplace(fileName, std::move(text));
        if (state == platform::FileReadState::Unreadable) {
            platform::DebugLog("scan option file " + path + " cannot be read whole; it is left as it is");
            unreadable.insert(fileName);
        }
    }
    LoadScanOptionTexts(texts, std::move(unreadable));
}

// A file that is not among texts (missing or unreadable) gives its defaults.
void TCvnLocalManager::LoadScanOptionTexts(const TScanOptionTexts& texts, std::set<std::string> unreadable) {
    const auto load = [&texts](const char* fileName, const std::vector<std::string>& defaults) {
        const auto found = texts.find(fileName);
        return found != texts.end() ? LinesOf(found->second) : defaults;
    };
    std::vector<std::string> exts;
    SplitExtList(TCvnFormats::ScanFileExts(), exts);
    auto general = load(kGeneralMusicPathsFile, kDefaultGeneralMusicPaths);
    auto excluded = load(kExcludeRootPathsFile, kDefaultExcludeRootPaths);
    exts = load(kScanFileExtsFile, exts);
    std::lock_guard lock(FScanStateLock);
    FGeneralMusicPaths = std::move(general);
    FExcludeRootPaths = std::move(excluded);
    FScanFileExts = std::move(exts);
    FUnreadableScanOptionFiles = std::move(unreadable);
    FScanOptionsLoaded = true;
}

// The files that a save writes, by name, with their bytes; none before a
// load, and none for a file that could not be read at the load.
TCvnLocalManager::TScanOptionTexts TCvnLocalManager::ScanOptionTexts() {
    std::lock_guard lock(FScanStateLock);
    TScanOptionTexts texts;
    if (!FScanOptionsLoaded)
        return texts; // nothing read, so nothing of the user's is replaced
    // An emptied extension list is stored as one blank, which the next
    // load keeps instead of falling back to the defaults.
    if (FScanFileExts.empty())
        FScanFileExts.emplace_back(" ");
    for (const auto& [fileName, lines] :
         {std::pair{kGeneralMusicPathsFile, &FGeneralMusicPaths},
          std::pair{kExcludeRootPathsFile, &FExcludeRootPaths}, std::pair{kScanFileExtsFile, &FScanFileExts}})
        if (!FUnreadableScanOptionFiles.contains(fileName))
            texts.emplace(fileName, LineFileText(*lines));
    return texts;
}

bool TCvnLocalManager::SaveScanOptions() {
    std::unique_lock libraryLock(FLibraryLock);
    const std::optional<uint64_t> save = SubmitSave(false, true);
    libraryLock.unlock();
    const bool saved = FinishSave(save);
    if (!saved)
        platform::DebugLog("scan option files could not all be written in " + ScanOptionPath(""));
    return saved; // the writer told the user
}

void TCvnLocalManager::SplitExtList(const std::string& text, std::vector<std::string>& list) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            list.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string TCvnLocalManager::JoinExtList(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& entry : list)
        text += entry + ";";
    return text;
}

std::string TCvnLocalManager::LastPath() const {
    std::lock_guard lock(FScanStateLock);
    return FLastPath;
}

void TCvnLocalManager::SetQuickSearched(bool value) {
    FScanPlan.SetQuickSearched(value);
    DeclareProgress([value](TScanProgress& progress) { progress.QuickSearched = value; });
}

void TCvnLocalManager::SetMyComputerScanned(bool value) {
    FScanPlan.SetMyComputerScanned(value);
    DeclareProgress([value](TScanProgress& progress) { progress.MyComputerScanned = value; });
}

void TCvnLocalManager::SetLastPath(const std::string& path) {
    TakeLastPath(path);
    DeclareProgress([&path](TScanProgress& progress) { progress.LastPath = path; });
}

void TCvnLocalManager::SetSkipLast(bool value) {
    TakeSkipLast(value);
    DeclareProgress([value](TScanProgress& progress) { progress.SkipLast = value; });
}

void TCvnLocalManager::TakeLastPath(const std::string& path) {
    {
        std::lock_guard lock(FScanStateLock);
        FLastPath = path;
    }
    FScan->SetLastPath(path);
}

void TCvnLocalManager::TakeSkipLast(bool value) {
    FSkipLast.store(value, std::memory_order_release);
    FScan->SetSkipLast(value);
}

// What the scan found is not saved yet: its resume point is progress that
// only a save may claim.
void TCvnLocalManager::TakeResumePointFromScanner() {
    TakeLastPath(FScan->LastPath());
    TakeSkipLast(FScan->SkipLast());
}

// A value set from outside the scan (the settings, a restart, a cleared
// library) holds as it is, and a save packed before it no longer speaks.
void TCvnLocalManager::DeclareProgress(const std::function<void(TScanProgress&)>& change) {
    std::lock_guard lock(FScanStateLock);
    change(FSavedProgress);
    ++FProgressStamp;
}

// Called with FScanStateLock held.
TScanProgress TCvnLocalManager::LiveScanProgress() const {
    return {QuickSearched(), MyComputerScanned(), FLastPath, SkipLast()};
}

TScanProgress TCvnLocalManager::SavedScanProgress() {
    const auto written = FWriter->WrittenProgress();
    std::lock_guard lock(FScanStateLock);
    if (written && written->second == FProgressStamp)
        FSavedProgress = written->first;
    return FSavedProgress;
}

void TCvnLocalManager::SetDynamicRefreshed(bool value) {
    FDynamicRefreshed = value;
    if (value) {
        FScan->SetScanMode(TUltraScanMode::fsmDynamic);
        FScan->OnRefresh = [this](TUltraScanFrame* sender) { ScanRefresh(sender); };
    } else {
        FScan->SetScanMode(TUltraScanMode::fsmStatic);
    }
}

void TCvnLocalManager::StartScanThread() {
    if (FThreadScanAudioFiles)
        FThreadScanAudioFiles->WaitFor();
    FThreadScanAudioFiles = MakeScanFileThread();
    if (MyComputerScanned())
        return;
    FThreadScanAudioFiles->SetRunning(true);
    FThreadScanAudioFiles->Start();
}

// Never called with the library lock held: it waits for the scan threads,
// whose handlers take that lock.
void TCvnLocalManager::StopScan() {
    if (FThreadScanAudioFiles) {
        if (MyComputerScanning())
            if (auto walk = FScan->Thread(); walk && walk->Running())
                walk->SetRunning(false);
        if (FThreadScanAudioFiles->Running()) {
            FScan->Stop();
            FThreadScanAudioFiles->StopAndWait();
        } else {
            FScan->Stop();
        }
    }
    if (FScan->OnPath)
        FScan->OnPath(this, "");
}

void TCvnLocalManager::PauseScan() {
    if (FThreadScanAudioFiles && FThreadScanAudioFiles->Running()) {
        FThreadScanAudioFiles->SetPaused(true);
        FScanPausedByUser.store(true, std::memory_order_release);
    }
    if (auto walk = FScan->Thread(); walk && walk->Running())
        walk->SetPaused(true);
}

// The walk's pause is cleared even when the walk has ended in between, so a
// pause nobody acknowledged cannot hold up the next walk.
void TCvnLocalManager::ResumeScan() {
    if (!ScanPausedByUser())
        return;
    if (auto walk = FScan->Thread())
        walk->SetPaused(false);
    if (FThreadScanAudioFiles)
        FThreadScanAudioFiles->SetPaused(false);
    FScanPausedByUser.store(false, std::memory_order_release);
}

TScanPlanEnd TCvnLocalManager::LastWalkEnd() const {
    if (FScan->DriveLost())
        return TScanPlanEnd::DriveLost;
    return FScan->Finished() ? TScanPlanEnd::Finished : TScanPlanEnd::Unfinished;
}

TScanPlanEnd TCvnLocalManager::QuickSearch() {
    if (QuickSearched())
        return TScanPlanEnd::Finished;
    ScanMusicFolders();
    if (auto walk = FScan->Thread(); walk && walk->Running() && FLikedPassEnabled)
        ScanLikedFolders();
    TakeResumePointFromScanner();
    return LastWalkEnd();
}

void TCvnLocalManager::ScanMusicFolders() {
    const std::vector<std::string> entries = GeneralMusicPaths();
    std::vector<std::string> paths;
    const auto appendMatches = [&](const std::string& base) {
        for (const std::string& entry : entries)
            for (const std::string& folder : MatchFolders(base, entry))
                AppendStartFolder(paths, folder);
    };
    for (const std::string& root : FixedDriveRoots(*FScan))
        appendMatches(root);
    appendMatches(AddTrailingBackslash(platform::HomeFolder()));
    const TUltraDirectories directories;
    if (const std::string desktop = directories.Desktop(); !desktop.empty())
        AppendStartFolder(paths, desktop);
    if (const std::string documents = directories.Personal(); !documents.empty())
        appendMatches(documents);

    FScan->Paths() = std::move(paths);
    FScan->SetOptions(
        {TUltraScanOption::sfoUseExt, TUltraScanOption::sfoSpecialPath, TUltraScanOption::sfoSubDir});
    FScan->SetExts(JoinExtList(ScanFileExts()));
    FScan->SetSleeped(true);
    FScan->SetSleepInterval(kQuickSearchSleepMs);
    FScan->ScanNow();
}

// Dormant: nothing sets LikedPassEnabled.
void TCvnLocalManager::ScanLikedFolders() {
    FScan->LikedPath() = kLikedWords;
    FScan->SetOptions(
        {TUltraScanOption::sfoUseExt, TUltraScanOption::sfoSubDir, TUltraScanOption::sfoUseLike});
    FScan->SetExts(JoinExtList(ScanFileExts()));
    FScan->SetSleeped(true);
    FScan->SetSleepInterval(kQuickSearchSleepMs);
    FScan->ScanNow();
}

TScanPlanEnd TCvnLocalManager::ScanMyComputer() {
    if (MyComputerScanned())
        return TScanPlanEnd::Finished;
    FScan->SetOptions({TUltraScanOption::sfoUseExt, TUltraScanOption::sfoSubDir});
    FScan->SetExts(JoinExtList(ScanFileExts()));
    FScan->SetSleeped(true);
    FScan->SetSleepInterval(kFullScanSleepMs);
    SetMyComputerScanning(true);
    BuildScanExclusions();
    FScan->Start();
    HoldNewWalkIfPaused();
    FScan->WaitFor();
    SetMyComputerScanning(false);
    TakeResumePointFromScanner();
    if (FScan->OnPath)
        FScan->OnPath(this, "");
    return LastWalkEnd();
}

// Start clears a stale pause of the walk; a pause asked for during the set-up
// still holds. A resume that comes in between wins: the pause is checked
// again after it is passed on.
void TCvnLocalManager::HoldNewWalkIfPaused() {
    auto walk = FScan->Thread();
    if (!walk || !FThreadScanAudioFiles || !FThreadScanAudioFiles->Paused())
        return;
    walk->SetPaused(true);
    if (!FThreadScanAudioFiles->Paused())
        walk->SetPaused(false);
}

void TCvnLocalManager::BuildScanExclusions() {
    const TUltraDirectories directories;
    TTextEngine& paths = FScan->ExcludePaths();
    paths.Reset();
    for (const std::string& folder :
         {directories.WindowsDirectory(), directories.SystemDirectory(), directories.TempPath(),
          directories.ApplicationData(), directories.Cache(), directories.Cookies(), directories.Favorites(),
          directories.History(), directories.ProgramFiles(), directories.Programs(), directories.Templates()})
        paths.Put(AddTrailingBackslash(folder), kStoreKeyValue); // an empty folder puts nothing

    TTextEngine& roots = FScan->ExcludeRootPaths();
    roots.Reset();
    const std::vector<std::string> driveRoots = FixedDriveRoots(*FScan);
    for (std::string name : ExcludeRootPaths()) {
        while (name.ends_with('/'))
            name.pop_back();
        const bool onSomeDrive =
            std::any_of(driveRoots.begin(), driveRoots.end(), [&](const std::string& root) {
                return !name.empty() && !MatchChildFolders(root, name).empty();
            });
        if (onSomeDrive)
            roots.Put(name, kStoreKeyValue);
    }
    const auto mounts = FScan->MountTable();
    roots.Put(GetRootFolderName(directories.WindowsDirectory(), *mounts), kStoreKeyValue);
    roots.Put(GetRootFolderName(directories.ProgramFiles(), *mounts), kStoreKeyValue);
}

// Runs on the walking thread. The library lock is held for the find and for
// the add, never while the file is read.
bool TCvnLocalManager::ScanFindFile(TUltraScanFrame*, const std::string& fileName) {
    try {
        TCvnFormat format;
        format.SetExtension(FileExtension(fileName));
        if (format.IsPlaylist())
            return false;
        const size_t slash = fileName.rfind('/');
        if (slash == std::string::npos)
            return false;
        {
            auto lock = LockLibrary();
            const int32_t dirId = FindDirId(fileName.substr(0, slash + 1));
            if (dirId > 0 && FindFileId(fileName.substr(slash + 1), dirId) > 0)
                return true;
        }
        // A file that vanished or cannot be opened is passed over.
        if (!IsExistingFile(fileName))
            return false;
        // The length is read before the library lock is taken again: the disk may be slow.
        const int32_t length = ReadSongLength(fileName);
        auto lock = LockLibrary();
        return AddFileByPath(fileName, length) > 0;
    } catch (...) {
        return false;
    }
}

void TCvnLocalManager::ScanRefresh(TUltraScanFrame*) {
    if (FNotifyMan)
        FNotifyMan->NotifyAll();
}

void TCvnLocalManager::ScanPauseThreadOk(TUltraScanFrame*) {
    SetFileScanThreadPauseOk(true);
}
