#include "library/catalogue/CvnLocalManager.h"

#include "core/CvnUtils.h"
#include "core/UltraShell.h"
#include "library/records/ListStore.h"
#include "library/records/StoreShapes.h"
#include "library/lists/CvnMyHabitsManager.h"
#include "library/records/RecordText.h"
#include "platform/AtomicFile.h"
#include "platform/ByteStream.h"
#include "platform/DebugLog.h"
#include "platform/ProgramPaths.h"
#include "platform/UserNotices.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>

namespace {

// Names of the stores, also their file names without ".dat".
const std::string DirIdsName = "DirIdsCache";
const std::string DirNamesName = "DirNamesCache";
const std::string FileIdsName = "FileIdsCache";
const std::string FileNamesName = "FileNamesCache";
const std::string ArtistIdsName = "ArtistIdsCache";
const std::string ArtistNamesName = "ArtistNamesCache";
const std::string AlbumIdsName = "AlbumIdsCache";
const std::string AlbumNamesName = "AlbumNamesCache";
const std::string SongIdsName = "SongIdsCache";
const std::string SongNamesName = "SongNamesCache";
const std::string FolderFilesListName = "FolderFilesListCache";
const std::string ArtistSongsListName = "ArtistSongsListCache";

// Names of the in-memory stores that the database fills.
const std::string DirIdsDbName = "DirIdCache";
const std::string DirNamesDbName = "DirNameCache";
const std::string FileIdsDbName = "FileIdCache";
const std::string FileNamesDbName = "FileNameCache";
const std::string ArtistIdsDbName = "ArtistIdCache";
const std::string ArtistNamesDbName = "ArtistNameCache";
const std::string AlbumIdsDbName = "AlbumIdCache";
const std::string AlbumNamesDbName = "AlbumNameCache";
const std::string SongIdsDbName = "SongIdCache";
const std::string SongNamesDbName = "SongNameCache";

const std::string LibraryFolderName = "Librarys/";
// Names every file of a library save while the save puts them in place.
const std::string SaveJournalName = "LibrarySave.journal";
// A longer id key would sort before the highest one, so the id after it
// would be handed out again and overwrite the entry stored under it.
constexpr int32_t HighestId = 99999999;
constexpr uint32_t TrashFileSilently =
    TUltraShell::kDeleteSilently | TUltraShell::kDeleteToTrash | TUltraShell::kDeleteFilesOnly;

// Path keys and sort keys compare byte for byte; names fold a..z.
constexpr TTextEngine::KeyCase CaseExact = TTextEngine::KeyCase::Exact;
constexpr TTextEngine::KeyCase FoldCase = TTextEngine::KeyCase::FoldAsciiLetters;

// The last part of a store's path: the name its file goes by among the store files.
std::string_view FileNameOf(std::string_view path) {
    return path.substr(path.rfind('/') + 1);
}

// Every store name, in the order in which the store files are counted and deleted.
std::vector<std::string> AllCacheNames() {
    return {DirIdsName,   DirNamesName,   FileIdsName,         FileNamesName,
            AlbumIdsName, AlbumNamesName, ArtistIdsName,       ArtistNamesName,
            SongIdsName,  SongNamesName,  ArtistSongsListName, FolderFilesListName};
}

// Two threads read a library of 100,000 songs in three quarters of the time
// one takes; more wait for each other at the shared pool of texts and at the
// page faults of the one process, and were slower on a busy machine.
constexpr size_t StoreLoadingThreads = 2;

// Runs work on threads threads at once, this one among them, and waits for
// all; an exception of one is thrown here once all have ended.
void RunOnThreads(size_t threads, const std::function<void()>& work) {
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto guarded = [&] {
        try {
            work();
        } catch (...) {
            std::lock_guard lock(failureLock);
            failure = failure ? failure : std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (size_t i = 1; i < threads; ++i)
            helpers.emplace_back(guarded);
        guarded();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// The index built while the stores were read, when there is one; else it is built now.
template <typename Index>
void AttachIndex(Index& index, std::unique_ptr<Index>& prebuilt, TTextEngine* list) {
    if (prebuilt) {
        index = std::move(*prebuilt);
    } else {
        index.Attach(list);
        index.Build();
    }
    prebuilt.reset();
}

} // namespace

TCvnLocalManager::TCvnLocalManager(std::string workPath)
    : FWorkPath(platform::WithTrailingSlash(std::move(workPath))),
      FFileRemover([](const std::string& path) { return TUltraShell::DeletePath(path, TrashFileSilently); }),
      FMyHabits(std::make_unique<TCvnMyHabitsManager>(FWorkPath)),
      FWriter(std::make_unique<TLibraryDiskWriter>(SaveJournalPath())) {
    FSystemMonitor.SetManager(this);
    ConfigureScanner();
}

// The stores are dropped unsaved: owners call CloseLibrary first.
TCvnLocalManager::~TCvnLocalManager() = default;

std::unique_lock<std::recursive_mutex> TCvnLocalManager::LockLibrary() {
    return std::unique_lock<std::recursive_mutex>(FLibraryLock);
}

void TCvnLocalManager::SetWorkPath(const std::string& path) {
    std::lock_guard lock(FLibraryLock);
    FWorkPath = platform::WithTrailingSlash(path);
    FWriter = std::make_unique<TLibraryDiskWriter>(SaveJournalPath());
    FMyHabits->SetWorkPath(FWorkPath);
}

bool TCvnLocalManager::CacheLoaded() const {
    std::lock_guard lock(FLibraryLock);
    return FCacheLoaded;
}

std::vector<std::string> TCvnLocalManager::CacheNames() const {
    std::lock_guard lock(FLibraryLock);
    return FCacheNames;
}

std::string TCvnLocalManager::LibraryFolder() const {
    return FWorkPath + LibraryFolderName;
}

// Built in one piece: a library opens and saves a dozen stores each time.
std::string TCvnLocalManager::CachePath(std::string_view name) const {
    std::string path;
    path.reserve(FWorkPath.size() + LibraryFolderName.size() + name.size() + CacheFileExtension.size());
    path.append(FWorkPath).append(LibraryFolderName).append(name).append(CacheFileExtension);
    return path;
}

std::string TCvnLocalManager::SaveJournalPath() const {
    return FWorkPath + SaveJournalName;
}

// Before the first store is read: a save cut short after its journal was in
// place is finished, so the stores are all of one generation.
void TCvnLocalManager::FinishInterruptedSave() {
    if (FSaveRecoveryDone)
        return;
    FSaveRecoveryDone = true;
    if (!platform::RollForwardJournal(SaveJournalPath())) {
        MakeReadOnly("the library's last save could not be finished");
    }
}

// The program holds its single-instance lock by now, so no other save runs:
// every temporary file that no journal still needs is a leftover.
void TCvnLocalManager::RemoveLeftoverTemporaries() {
    const std::vector<std::string> journals{SaveJournalPath(), FMyHabits->HabitsJournalPath()};
    FMyHabits->FinishInterruptedSave();
    for (const std::string& folder : {FWorkPath, LibraryFolder(), FMyHabits->PlaylistFolder()})
        platform::RemoveStrayTemporaries(folder, journals);
}

// Told to the user: nothing of this session's library reaches the disk.
void TCvnLocalManager::MakeReadOnly(const std::string& reason) {
    platform::DebugLog(reason + "; the library is read-only");
    FReadOnly = true;
    platform::Notices().NoteLibraryReadOnly(reason);
}

void TCvnLocalManager::OpenLibrary() {
    std::lock_guard lock(FLibraryLock);
    FinishInterruptedSave();
    RemoveLeftoverTemporaries();
    FillCacheNames();
    LoadLibrary();
    FSystemMonitor.Activate();
}

void TCvnLocalManager::LoadLibrary() {
    std::lock_guard lock(FLibraryLock);
    LoadCaches();
    LoadScanOptions();
}

void TCvnLocalManager::LoadCaches() {
    std::lock_guard lock(FLibraryLock);
    if (FCacheLoaded)
        return;
    PreloadStoreFiles();
    OpenFolderFilesListCache();
    OpenArtistSongsListCache();
    OpenFileCaches();
    OpenDirCaches();
    OpenArtistCaches();
    OpenAlbumCaches();
    OpenSongCaches();
    // A repair may change the lists: their indexes are built again after it.
    if (!FReplacedStores.empty()) {
        FPrebuiltArtistSongs.reset();
        FPrebuiltFolderFiles.reset();
    }
    RepairReplacedStores();
    AttachListIndexes();
    FPreloaded.clear();
    FCacheLoaded = true;
}

// An index parses a list that loaded whole; one that was refused is rebuilt
// by the repair after the settling, and indexed then.
void TCvnLocalManager::BuildListIndex(PreloadedStore& loaded, TStoreKind kind) {
    if (loaded.State != TStoreFileState::Loaded)
        return;
    if (kind == TStoreKind::ArtistSongsList) {
        loaded.ArtistSongs = std::make_unique<TArtistSongsIndex>();
        loaded.ArtistSongs->Attach(loaded.Store.get());
        loaded.ArtistSongs->Build();
    } else if (kind == TStoreKind::FolderFilesList) {
        loaded.FolderFiles = std::make_unique<TFolderFilesIndex>();
        loaded.FolderFiles->Attach(loaded.Store.get());
        loaded.FolderFiles->Build();
    }
}

// Each store is read on one thread; the stores share only the pool of their
// texts, which takes texts from several threads at once. The largest files
// go first, so that no thread is left with one of them at the end: the
// artist-songs list and its index on one thread are about the other stores
// on the other.
void TCvnLocalManager::PreloadStoreFiles() {
    struct Job {
        const std::string* Name;
        TTextEngine::KeyCase KeyCase;
        TStoreKind Kind;
        const StorePtr* Target;
    };
    std::vector<Job> jobs{
        {&ArtistSongsListName, CaseExact, TStoreKind::ArtistSongsList, &FArtistSongsListCache},
        {&FolderFilesListName, CaseExact, TStoreKind::FolderFilesList, &FFolderFilesListCache}};
    // In database mode the id and name stores come from the database, one after another.
    if (!UseDatabase()) {
        jobs.insert(jobs.end(), {{&SongIdsName, FoldCase, TStoreKind::SongIds, &FSongIdsCache},
                                 {&SongNamesName, FoldCase, TStoreKind::SongNames, &FSongNamesCache},
                                 {&FileIdsName, FoldCase, TStoreKind::FileIds, &FFileIdsCache},
                                 {&FileNamesName, CaseExact, TStoreKind::FileNames, &FFileNamesCache},
                                 {&AlbumIdsName, FoldCase, TStoreKind::AlbumIds, &FAlbumIdsCache},
                                 {&DirIdsName, FoldCase, TStoreKind::DirIds, &FDirIdsCache},
                                 {&AlbumNamesName, FoldCase, TStoreKind::AlbumNames, &FAlbumNamesCache},
                                 {&DirNamesName, CaseExact, TStoreKind::DirNames, &FDirNamesCache},
                                 {&ArtistIdsName, FoldCase, TStoreKind::ArtistIds, &FArtistIdsCache},
                                 {&ArtistNamesName, FoldCase, TStoreKind::ArtistNames, &FArtistNamesCache}});
    }
    std::erase_if(jobs, [](const Job& job) { return *job.Target != nullptr; });
    FinishInterruptedSave();
    std::vector<PreloadedStore> loaded(jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i)
        loaded[i].Store = MakeStore(jobs[i].KeyCase, jobs[i].Kind);
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
            const std::string path = CachePath(*jobs[i].Name);
            loaded[i].State = LoadStore(*loaded[i].Store, FileNameOf(path), path);
            BuildListIndex(loaded[i], jobs[i].Kind);
        }
    };
    RunOnThreads(std::min(jobs.size(), StoreLoadingThreads), work);
    for (size_t i = 0; i < jobs.size(); ++i)
        FPreloaded.emplace(*jobs[i].Name, std::move(loaded[i]));
}

// The lists are parsed while the library opens, mostly while the other
// stores load, so that the first view built from them does not wait for it.
void TCvnLocalManager::AttachListIndexes() {
    AttachIndex(FArtistSongs, FPrebuiltArtistSongs, FArtistSongsListCache.get());
    AttachIndex(FFolderFiles, FPrebuiltFolderFiles, FFolderFilesListCache.get());
}

// A store file that is refused as damaged is moved aside (kept for recovery,
// never overwritten by the next save) and the store starts empty, to be
// rebuilt from the others. One that cannot be read at all stays where it is
// and makes the library read-only: a save now would mix a partial catalogue
// with it.
//
// A file whose entries are not of the store's kind (another store's file
// copied in its place) counts as damaged: taken as it is, its entries would
// read as bogus records and be saved back.
void TCvnLocalManager::OpenStore(StorePtr& store, const std::string& name, TTextEngine::KeyCase keyCase,
                                 TStoreKind kind) {
    if (store)
        return;
    FinishInterruptedSave();
    const std::string path = CachePath(name);
    const std::string_view fileName = FileNameOf(path);
    TStoreFileState state = TStoreFileState::Missing;
    auto preloaded = FPreloaded.extract(name);
    if (preloaded && preloaded.mapped().Store->GetKeyCase() == keyCase) {
        store = std::move(preloaded.mapped().Store);
        state = preloaded.mapped().State;
        if (preloaded.mapped().ArtistSongs)
            FPrebuiltArtistSongs = std::move(preloaded.mapped().ArtistSongs);
        if (preloaded.mapped().FolderFiles)
            FPrebuiltFolderFiles = std::move(preloaded.mapped().FolderFiles);
    } else {
        store = MakeStore(keyCase, kind);
        state = LoadStore(*store, fileName, path);
    }
    switch (state) {
    case TStoreFileState::Loaded:
        break;
    case TStoreFileState::Missing:
        store->New(path);
        break;
    case TStoreFileState::Damaged:
        SetStoreFileAside(fileName);
        store->New(path);
        FReplacedStores.push_back(store.get());
        break;
    case TStoreFileState::Unreadable:
        MakeReadOnly("library store " + path + " exists but cannot be read");
        store->New(path);
        break;
    }
    store->SetScrambled(true);
}

TCvnLocalManager::StorePtr TCvnLocalManager::MakeStore(TTextEngine::KeyCase keyCase, TStoreKind kind) {
    auto store = std::make_unique<TTextEngine>(keyCase, FStoreTexts);
    store->SetEntryCheck([kind](const TTextEngine::LoadedEntry& entry) { return HasShapeOf(kind, entry); });
    return store;
}

// From the files at hand while LoadCachesFrom runs, else from the disk.
TStoreFileState TCvnLocalManager::LoadStore(TTextEngine& store, std::string_view fileName,
                                            const std::string& path) {
    if (FStoreFilesAtHand == nullptr) {
        std::error_code error;
        std::filesystem::create_directories(LibraryFolder(), error);
        return LoadStoreFile(store, path);
    }
    if (FUnreadableAtHand->contains(fileName))
        return TStoreFileState::Unreadable;
    const auto found = FStoreFilesAtHand->find(fileName);
    if (found == FStoreFilesAtHand->end())
        return TStoreFileState::Missing;
    platform::MemoryByteStream stream(found->second);
    return store.LoadFromStream(stream, path) ? TStoreFileState::Loaded : TStoreFileState::Damaged;
}

// A file on the disk is moved aside at once; bytes at hand are named for
// their caller to set aside.
void TCvnLocalManager::SetStoreFileAside(std::string_view fileName) {
    FDamagedStoreFiles.emplace_back(fileName);
    if (FStoreFilesAtHand == nullptr)
        MoveDamagedFileAside(LibraryFolder().append(fileName), "library store");
}

void TCvnLocalManager::LoadCachesFrom(const TStoreFiles& files, const TStoreFileNames& unreadable) {
    std::lock_guard lock(FLibraryLock);
    FStoreFilesAtHand = &files;
    FUnreadableAtHand = &unreadable;
    LoadCaches();
    FStoreFilesAtHand = nullptr;
    FUnreadableAtHand = nullptr;
}

std::vector<std::string> TCvnLocalManager::DamagedStoreFiles() const {
    std::lock_guard lock(FLibraryLock);
    return FDamagedStoreFiles;
}

// Id keys are digits, which the fold leaves alone; the name store's key rule is the caller's.
void TCvnLocalManager::OpenPair(StorePtr& ids, const std::string& idsName, TStoreKind idsKind,
                                StorePtr& names, const std::string& namesName, TStoreKind namesKind,
                                TTextEngine::KeyCase namesKeyCase) {
    OpenStore(ids, idsName, FoldCase, idsKind);
    OpenStore(names, namesName, namesKeyCase, namesKind);
}

void TCvnLocalManager::OpenDirCaches() {
    std::lock_guard lock(FLibraryLock);
    if (!OpenPairFromDatabase(FDirIdsCache, DirIdsDbName, FDirNamesCache, DirNamesDbName, CaseExact,
                              &TCvnLocalManager::LoadDirCachesFromDatabase))
        OpenPair(FDirIdsCache, DirIdsName, TStoreKind::DirIds, FDirNamesCache, DirNamesName,
                 TStoreKind::DirNames, CaseExact);
}

void TCvnLocalManager::OpenFileCaches() {
    std::lock_guard lock(FLibraryLock);
    OpenDirCaches();
    if (!OpenPairFromDatabase(FFileIdsCache, FileIdsDbName, FFileNamesCache, FileNamesDbName, CaseExact,
                              &TCvnLocalManager::LoadFileCachesFromDatabase))
        OpenPair(FFileIdsCache, FileIdsName, TStoreKind::FileIds, FFileNamesCache, FileNamesName,
                 TStoreKind::FileNames, CaseExact);
}

void TCvnLocalManager::OpenArtistCaches() {
    std::lock_guard lock(FLibraryLock);
    if (!OpenPairFromDatabase(FArtistIdsCache, ArtistIdsDbName, FArtistNamesCache, ArtistNamesDbName,
                              FoldCase, &TCvnLocalManager::LoadArtistCachesFromDatabase))
        OpenPair(FArtistIdsCache, ArtistIdsName, TStoreKind::ArtistIds, FArtistNamesCache, ArtistNamesName,
                 TStoreKind::ArtistNames, FoldCase);
}

void TCvnLocalManager::OpenAlbumCaches() {
    std::lock_guard lock(FLibraryLock);
    if (!OpenPairFromDatabase(FAlbumIdsCache, AlbumIdsDbName, FAlbumNamesCache, AlbumNamesDbName, FoldCase,
                              &TCvnLocalManager::LoadAlbumCachesFromDatabase))
        OpenPair(FAlbumIdsCache, AlbumIdsName, TStoreKind::AlbumIds, FAlbumNamesCache, AlbumNamesName,
                 TStoreKind::AlbumNames, FoldCase);
}

void TCvnLocalManager::OpenSongCaches() {
    std::lock_guard lock(FLibraryLock);
    OpenArtistCaches();
    OpenAlbumCaches();
    if (!OpenPairFromDatabase(FSongIdsCache, SongIdsDbName, FSongNamesCache, SongNamesDbName, FoldCase,
                              &TCvnLocalManager::LoadSongCachesFromDatabase))
        OpenPair(FSongIdsCache, SongIdsName, TStoreKind::SongIds, FSongNamesCache, SongNamesName,
                 TStoreKind::SongNames, FoldCase);
}

void TCvnLocalManager::OpenFolderFilesListCache() {
    std::lock_guard lock(FLibraryLock);
    if (FFolderFilesListCache)
        return;
    OpenStore(FFolderFilesListCache, FolderFilesListName, CaseExact, TStoreKind::FolderFilesList);
    FFolderFiles.Attach(FFolderFilesListCache.get());
}

void TCvnLocalManager::OpenArtistSongsListCache() {
    std::lock_guard lock(FLibraryLock);
    if (FArtistSongsListCache)
        return;
    OpenStore(FArtistSongsListCache, ArtistSongsListName, CaseExact, TStoreKind::ArtistSongsList);
    FArtistSongs.Attach(FArtistSongsListCache.get());
}

std::array<TCvnLocalManager::StorePtr*, 12> TCvnLocalManager::StoresInSaveOrder() {
    return {&FFolderFilesListCache, &FArtistSongsListCache, &FDirIdsCache,    &FDirNamesCache,
            &FFileIdsCache,         &FFileNamesCache,       &FArtistIdsCache, &FArtistNamesCache,
            &FAlbumIdsCache,        &FAlbumNamesCache,      &FSongIdsCache,   &FSongNamesCache};
}

std::vector<std::vector<std::string>> TCvnLocalManager::IdAndNameStoreEntries() {
    std::lock_guard lock(FLibraryLock);
    std::vector<std::vector<std::string>> stores;
    for (const StorePtr* store :
         {&FDirIdsCache, &FDirNamesCache, &FFileIdsCache, &FFileNamesCache, &FArtistIdsCache,
          &FArtistNamesCache, &FAlbumIdsCache, &FAlbumNamesCache, &FSongIdsCache, &FSongNamesCache}) {
        std::vector<std::string>& entries = stores.emplace_back();
        std::string key;
        std::string value;
        for (int i = 0; *store && i < (*store)->GetCount(); ++i) {
            (*store)->GetKeyValue(i, key, value);
            entries.push_back(key.append(" = ").append(value));
        }
    }
    return stores;
}

// Every change of a store gives it a revision above all earlier ones of any
// store, so the highest of them moves whenever one of the stores changes.
uint64_t TCvnLocalManager::HighestRevisionOf(std::initializer_list<const StorePtr*> stores) {
    std::lock_guard lock(FLibraryLock);
    uint64_t highest = 0;
    for (const StorePtr* store : stores)
        if (*store)
            highest = std::max(highest, (*store)->Revision());
    return highest;
}

// The stores and the scan option files are saved as one unit: after a crash
// at any instant the next start sees all of the previous save or all of this
// one. They are packed under the library lock and written after it is
// released, so the scan goes on while the disk works.
bool TCvnLocalManager::SaveLibrary() {
    std::unique_lock lock(FLibraryLock);
    if (FSaving)
        return true; // a save further up this thread's stack writes everything
    FSaving = true;
    // A database that refused its commit leaves the files as they were too.
    const std::optional<uint64_t> save =
        platform::Notices().NoteSave(platform::SaveKind::Library, CommitDatabase()) ? SubmitSave(true, true)
                                                                                    : std::nullopt;
    FSaving = false;
    lock.unlock();
    return FinishSave(save);
}

void TCvnLocalManager::SaveLibraryAside() {
    std::lock_guard lock(FLibraryLock);
    if (FSaving)
        return;
    FSaving = true;
    if (platform::Notices().NoteSave(platform::SaveKind::Library, CommitDatabase()))
        SubmitSave(true, true);
    FSaving = false;
}

bool TCvnLocalManager::SaveDirtyCaches() {
    std::unique_lock lock(FLibraryLock);
    const std::optional<uint64_t> save = SubmitSave(true, false);
    lock.unlock();
    return FinishSave(save);
}

// Packs the modified stores (and the scan option files) for the writer; the
// number of the write to wait for, none when nothing could be packed.
std::optional<uint64_t> TCvnLocalManager::SubmitSave(bool stores, bool options) {
    MarkStoresUnsaved(FWriter->TakeFailedStores());
    TLibraryPack pack;
    if (!stores)
        pack.Kind = platform::SaveKind::ScanOptions;
    if (stores && !PackStores(pack))
        return std::nullopt;
    if (options)
        for (auto& [fileName, text] : ScanOptionTexts())
            pack.Files.emplace(ScanOptionPath(fileName.c_str()), std::move(text));
    return FWriter->Submit(std::move(pack));
}

// The files of the scan's results come with the progress they hold: that is
// read under the library lock, after every file the scan added so far.
bool TCvnLocalManager::PackStores(TLibraryPack& pack) {
    if (FReadOnly) {
        platform::DebugLog("the library is read-only this session; nothing is saved");
        // The user was told at start; a change is lost all the same.
        platform::Notices().NoteSave(platform::SaveKind::Library, !AnyStoreModified());
        return false;
    }
    std::vector<TTextEngine*> packed;
    const bool allPacked = SaveChangedStores(packed, [&pack](TTextEngine& store) {
        return store.Save([&](std::string&& bytes) {
            pack.Files.emplace(store.FileName(), std::move(bytes));
            return true;
        });
    });
    if (!allPacked) {
        MarkStoresUnsaved(packed);
        return false;
    }
    pack.Stores = std::move(packed);
    std::lock_guard scanLock(FScanStateLock);
    pack.Progress = LiveScanProgress();
    pack.ProgressStamp = FProgressStamp;
    return true;
}

bool TCvnLocalManager::FinishSave(std::optional<uint64_t> save) {
    if (!save)
        return false;
    if (FWriter->WaitFor(*save))
        return true;
    std::lock_guard lock(FLibraryLock);
    MarkStoresUnsaved(FWriter->TakeFailedStores());
    return false;
}

bool TCvnLocalManager::AnyStoreModified() {
    return std::ranges::any_of(StoresInSaveOrder(),
                               [](const StorePtr* store) { return *store && (*store)->Modified(); });
}

bool TCvnLocalManager::SaveCachesTo(TStoreFiles& files) {
    std::lock_guard lock(FLibraryLock);
    if (FReadOnly)
        return false;
    std::vector<TTextEngine*> packed;
    return SaveChangedStores(packed, [&files](TTextEngine& store) {
        return store.Save([&](std::string&& bytes) {
            const std::string_view fileName = FileNameOf(store.FileName());
            auto file = files.find(fileName);
            if (file == files.end())
                file = files.emplace(fileName, std::string()).first;
            file->second = std::move(bytes);
            return true;
        });
    });
}

// Saves every modified store that the files hold through save, noting
// those saved in saved.
bool TCvnLocalManager::SaveChangedStores(std::vector<TTextEngine*>& saved,
                                         const std::function<bool(TTextEngine& store)>& save) {
    bool allSaved = true;
    for (StorePtr* store : StoresInSaveOrder()) {
        if (KeptInDatabase(store))
            continue;
        if (!*store || !(*store)->Modified())
            continue;
        if (save(**store)) {
            saved.push_back(store->get());
        } else {
            platform::DebugLog("library store " + (*store)->FileName() + " could not be saved");
            allSaved = false;
        }
    }
    return allSaved;
}

// The stores whose files were not put in place keep their changes for the next save.
void TCvnLocalManager::MarkStoresUnsaved(const std::vector<TTextEngine*>& stores) {
    for (TTextEngine* store : stores)
        store->MarkModified();
}

bool TCvnLocalManager::CloseLibrary() {
    std::lock_guard lock(FLibraryLock);
    const bool saved = SaveLibrary();
    FSystemMonitor.Deactivate();
    ClearCacheNames();
    return saved;
}

void TCvnLocalManager::FillCacheNames() {
    std::lock_guard lock(FLibraryLock);
    FCacheNames = AllCacheNames();
}

void TCvnLocalManager::ClearCacheNames() {
    std::lock_guard lock(FLibraryLock);
    FCacheNames.clear();
}

// The reset stores are not marked modified, so a later save writes no empty
// files; a store file comes back with the first edit after this.
void TCvnLocalManager::DeleteAllCaches() {
    std::lock_guard lock(FLibraryLock);
    // A save still on its way must not bring the files back.
    FWriter->WaitIdle();
    FWriter->TakeFailedStores();
    for (StorePtr* store : StoresInSaveOrder()) {
        if (*store) {
            (*store)->Reset();
            (*store)->SetScrambled(true);
        }
    }
    FArtistSongs.Attach(FArtistSongsListCache.get());
    FFolderFiles.Attach(FFolderFilesListCache.get());
    FIdFloors.clear();
    // A store file that could not be read is not ours to delete.
    if (!FReadOnly) {
        platform::FileGroup removal(SaveJournalPath());
        for (const std::string& name : AllCacheNames())
            platform::RemoveFileAtomically(CachePath(name));
        if (!removal.Commit())
            platform::DebugLog("the library's store files could not all be deleted");
    }
    // An emptied library must not fill itself again behind the user's back.
    SetMyComputerScanned(true);
    SetQuickSearched(true);
}

// The highest key holds the highest id (odd keys were set aside at load);
// an id store rebuilt at load starts above its floor. 0 when the ids of the
// kind are used up.
int32_t TCvnLocalManager::NextIdOf(TTextEngine& idStore) const {
    const int count = idStore.GetCount();
    std::string lastKey;
    int32_t lastId = 0;
    if (count > 0 && (!idStore.GetKey(count - 1, lastKey) || !ParseIdField(lastKey, lastId)))
        return 0;
    const auto floor = FIdFloors.find(&idStore);
    const int32_t above = std::max(lastId, floor == FIdFloors.end() ? 0 : floor->second);
    if (above + 1 >= HighestId) {
        platform::DebugLog("library store " + idStore.FileName() + " has no id left to hand out");
        return 0;
    }
    return above + 1;
}

int32_t TCvnLocalManager::FindIdIn(TTextEngine& nameStore, const std::string& key) {
    std::string value;
    int32_t id = 0;
    if (nameStore.Find(key, value) < 0 || !ParseIdField(value, id))
        return 0;
    return id;
}

std::string TCvnLocalManager::ReadValue(TTextEngine& store, const std::string& key) {
    std::string value;
    store.Find(key, value);
    return value;
}
