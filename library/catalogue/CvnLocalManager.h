#pragma once

#include "audio/CvnSongData.h"
#include "core/TextEngine.h"
#include "library/records/ArtistSongsIndex.h"
#include "library/records/FolderFilesIndex.h"
#include "library/records/LibraryRecords.h"
#include "library/records/ListStore.h"
#include "library/records/StoreShapes.h"
#include "library/catalogue/CvnSystemMonitor.h"
#include "library/catalogue/LibraryDiskWriter.h"

#include "library/scan/CvnScanFileThread.h"
#include "library/scan/UltraScanFrame.h"
#include "platform/ProgramPaths.h"

#include <QDate>
#include <QImage>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TCvnMediaDatabase;
class TCvnMediaLibrarys;
class TCvnMyHabitsManager;
class TCvnNotifyMan;

// The local library: the catalogue of folders, files, artists, albums and
// songs in twelve key/value stores under WorkPath() + "Librarys/", with the
// operations that read and edit it and the album cover pictures.
//
// Every store is held whole in memory; an id store and a name store for each
// of folders, files, artists, albums and songs, and two lists from which the
// views are built. Edits mark the stores they touch; SaveLibrary writes only
// those.
//
// Threads: one library lock serialises every public call (the scan's walking
// thread adds files, everything else runs on the user-interface thread).
// A caller that must keep the library still across several calls (the scan's
// find-then-add) holds LockLibrary() around them. Delete events run with the
// lock held, on the caller's thread. LoadAlbumCover touches no store and
// takes no lock, so a worker may load covers while the lock is held
// elsewhere; WorkPath must be set before any worker starts.
class TCvnLocalManager {
public:
    using TCvnLocalDeleteFileEvent = std::function<void(TCvnLocalManager* sender, int32_t fileId)>;
    using TCvnLocalDeleteDirectoryEvent = std::function<void(TCvnLocalManager* sender, int32_t dirId)>;
    using TCvnLocalDeleteSongEvent = std::function<void(TCvnLocalManager* sender, int32_t songId)>;
    using TCvnLocalDeleteAlbumEvent =
        std::function<void(TCvnLocalManager* sender, int32_t artistId, int32_t albumId)>;
    using TCvnLocalDeleteArtistEvent = std::function<void(TCvnLocalManager* sender, int32_t artistId)>;
    // Removes an audio file from the disk for DeleteFile; true when it is gone.
    using TFileRemover = std::function<bool(const std::string& path)>;

    // The library lives below workPath ("Library/", the journals, the habits).
    explicit TCvnLocalManager(std::string workPath = platform::WorkPath());
    ~TCvnLocalManager();
    TCvnLocalManager(const TCvnLocalManager&) = delete;
    TCvnLocalManager& operator=(const TCvnLocalManager&) = delete;

    // Holds the library lock until the returned lock is released.
    std::unique_lock<std::recursive_mutex> LockLibrary();

    // The folder below which "Librarys/" and "AlbumCovers/" lie; ends with "/".
    const std::string& WorkPath() const { return FWorkPath; }
    void SetWorkPath(const std::string& path);
    bool CacheLoaded() const;
    std::vector<std::string> CacheNames() const;
    TCvnSystemMonitor* SystemMonitor() { return &FSystemMonitor; }
    // The listening habits and saved playlists; their files lie in WorkPath too.
    TCvnMyHabitsManager* MyHabits() const { return FMyHabits.get(); }
    int32_t MaxCoverId() const { return FMaxCoverId.load(); }
    // When true, DeleteFile also moves the audio file to the trash.
    bool LocalFileDeleted() const { return FLocalFileDeleted; }
    void SetLocalFileDeleted(bool deleted) { FLocalFileDeleted = deleted; }
    // How DeleteFile removes an audio file from the disk (tests replace it).
    void SetFileRemover(TFileRemover remover) { FFileRemover = std::move(remover); }

    // The container and the database back end (neither owned). When the
    // container's LocalUseDatabase is on, the ten id and name stores live in
    // memory, filled from the database when opened, and every add, rename,
    // delete and album update is also written to the database; new ids come
    // from it. The two list stores stay files in both modes.
    TCvnMediaLibrarys* MediaLibs() const { return FMediaLibs; }
    void SetMediaLibs(TCvnMediaLibrarys* libs) { FMediaLibs = libs; }
    TCvnMediaDatabase* Database() const { return FDatabase; }
    void SetDatabase(TCvnMediaDatabase* database) { FDatabase = database; }
    void LoadDirCachesFromDatabase();
    void LoadFileCachesFromDatabase();
    void LoadArtistCachesFromDatabase();
    void LoadAlbumCachesFromDatabase();
    void LoadSongCachesFromDatabase();

    // The life of the library: open once, save after each edit, close once.
    void OpenLibrary();
    void LoadLibrary();
    void LoadCaches();
    void OpenDirCaches();
    void OpenFileCaches();
    void OpenArtistCaches();
    void OpenAlbumCaches();
    void OpenSongCaches();
    void OpenFolderFilesListCache();
    void OpenArtistSongsListCache();
    // True when every modified store was written. The stores and the scan
    // option files land together or not at all (through a journal in the
    // work path that the next OpenLibrary finishes). False, with nothing
    // written, for the whole session once a store file could not be read.
    // The files are packed under the library lock and written by the
    // library's writer thread after it is released; saves land in the order
    // they were made.
    bool SaveLibrary();
    // The same without waiting for the disk: for the scan's saves and the
    // renames, so that neither the scan nor the window waits for a write. A
    // write that fails is told through the notices and taken up again by the
    // next save; SaveLibrary or CloseLibrary waits for every earlier one.
    void SaveLibraryAside();
    bool SaveDirtyCaches();
    // The stores' load and save without their files, by file name
    // ("DirIdsCache.dat", ...): files holds the store files there are,
    // unreadable the names of those there that cannot be read. A store whose
    // bytes are damaged starts empty and is repaired as at a load from the
    // files; DamagedStoreFiles names those, which LoadCaches sets aside.
    using TStoreFiles = std::map<std::string, std::string, std::less<>>;
    using TStoreFileNames = std::set<std::string, std::less<>>;
    void LoadCachesFrom(const TStoreFiles& files, const TStoreFileNames& unreadable);
    std::vector<std::string> DamagedStoreFiles() const;
    // Puts the bytes of every modified store into files, as SaveDirtyCaches
    // writes them; false, with nothing put, when the library is read-only.
    bool SaveCachesTo(TStoreFiles& files);
    bool ReadOnly() const { return FReadOnly; }
    // The highest revision of the stores of folders and files (with the
    // folder-files list), and of those of artists, albums and songs (with the
    // artist-songs list). Each changes whenever anything its stores hold
    // changes (edits, loads, closes), so a view of one group built at one
    // revision still shows the library while the revision stays, whatever the
    // other group does. Any thread.
    uint64_t FoldersRevision() {
        return HighestRevisionOf(
            {&FFolderFilesListCache, &FDirIdsCache, &FDirNamesCache, &FFileIdsCache, &FFileNamesCache});
    }
    uint64_t ArtistsRevision() {
        return HighestRevisionOf({&FArtistSongsListCache, &FArtistIdsCache, &FArtistNamesCache,
                                  &FAlbumIdsCache, &FAlbumNamesCache, &FSongIdsCache, &FSongNamesCache});
    }
    // The keys and values of the ten id and name stores, store after store
    // (dirs, files, artists, albums, songs; ids before names), each entry as
    // "key = value": what a load gives, whichever copy on disk it came from.
    std::vector<std::vector<std::string>> IdAndNameStoreEntries();
    bool CloseLibrary();
    void FillCacheNames();
    void ClearCacheNames();
    // Empties every store and deletes every store file.
    void DeleteAllCaches();
    static std::string CacheFileName(std::string_view name) {
        return std::string(name).append(CacheFileExtension);
    }

    // Folders and files. A folder is its full path ending with "/", compared
    // exactly; a file is its folder's id and its name without the folder.
    // A path whose folder or name cannot be stored (a line break, which the
    // tag-reading queue's file cannot hold, the field separator, a NUL, or
    // too long) is left out and remembered for LeftOutFiles.
    int32_t AddFileByPath(const std::string& path, std::optional<int32_t> knownLength = std::nullopt);
    // The paths left out so far, each once, in the order met, so that the
    // user can be told; after MaxLeftOutFilesNamed paths further ones go
    // only to the debug log. Any thread.
    std::vector<std::string> LeftOutFiles() const;
    static constexpr size_t MaxLeftOutFilesNamed = 1000;
    int32_t AddFolder(const std::string& folder, const std::string& title);
    // Fills the record's SongType and SongLength; a length the caller read
    // beforehand (outside the lock) is taken as it is.
    int32_t AddFile(const std::string& folder, TCvnSongFileDetail& file,
                    std::optional<int32_t> knownLength = std::nullopt);
    int32_t NextDirId();
    int32_t NextFileId();
    static std::string MakeDirTitle(const std::string& folder);
    int32_t FindDirId(const std::string& folder);
    int32_t FindFileId(const std::string& fileName, int32_t dirId);
    // The id under which the library holds the file at path: fileId when its
    // record names that path, else the path's own id, 0 when it holds none.
    int32_t FileIdOfPath(int32_t fileId, const std::string& path);
    bool GetFileDetail(int32_t fileId, TCvnSongFileDetail& file);
    bool GetDirDetail(int32_t dirId, TCvnDirectoryDetail& dir);
    bool RenameDirTitle(int32_t dirId, const std::string& title);
    // The file must already have its new name on disk; only the name part of
    // newPath is kept.
    bool RenameFile(int32_t fileId, const std::string& newPath);
    void DeleteDirectory(int32_t dirId, const std::vector<int32_t>& fileIds);
    void DeleteFile(int32_t fileId);
    int FolderFilesListCount();
    // The shared record filled from entry i (overwritten by the next call),
    // nullptr when i is outside the list or the entry cannot be read.
    TCvnFolderFilesListDetail* FolderFilesListItem(int i);
    // Appends the list positions of the folder's entries, highest first.
    void GetFolderFilesIndexes(int32_t dirId, std::vector<int>& indexes);
    int GetDirCount();
    int GetFileCount();

    // Artists, albums, songs and covers. Names compare without regard to the
    // case of a..z; the untitled marks are stored as they are.
    int32_t AddArtist(const TCvnSongData& data);
    int32_t AddAlbum(const TCvnSongData& data);
    int32_t AddSong(int32_t fileId, const TCvnSongData& data);
    int32_t NextArtistId();
    int32_t NextAlbumId();
    int32_t NextSongId();
    QDateTime LocalMidnight(QDate date);
    int32_t FindArtistId(const std::string& artistName);
    int32_t FindAlbumId(int32_t artistId, const std::string& albumName);
    int32_t FindSongId(const std::string& songName, int32_t artistId, int32_t albumId);
    // The name to show ("Untitled Artist" for the mark), empty when absent.
    std::string GetArtistName(int32_t artistId);
    bool GetAlbumDetail(int32_t albumId, TCvnAlbumDetail& album);
    bool GetSongDetail(int32_t songId, TCvnSongDetail& song);
    // The renames refuse (false, nothing changed) a name that another item
    // already has, or one that cannot be stored.
    bool RenameArtist(int32_t artistId, const std::string& name);
    bool RenameAlbum(int32_t albumId, const std::string& name);
    bool RenameSong(int32_t songId, const std::string& name);
    // Stores the record's date, genres and cover into a catalogued album (false
    // when there is none); its name and artist stay, a new name goes through RenameAlbum.
    bool UpdateAlbum(int32_t albumId, const TCvnAlbumDetail& album);
    void DeleteSong(int32_t songId);
    void DeleteAlbum(int32_t artistId, int32_t albumId, const std::vector<int32_t>& songIds);
    void DeleteArtist(int32_t artistId, const std::vector<int32_t>& albumIds,
                      const std::vector<int32_t>& songIds);
    int ArtistSongsListCount();
    TCvnArtistSongsListDetail* ArtistSongsListItem(int i);
    void GetSongIdsOfFile(int32_t fileId, std::vector<int32_t>& songIds);
    void GetAlbumIdsOfArtist(int32_t artistId, std::vector<int32_t>& albumIds);
    void GetSongIdsOfAlbum(int32_t artistId, int32_t albumId, std::vector<int32_t>& songIds);
    int GetArtistCount();
    int GetAlbumCount();
    int GetSongCount();
    // Fills picture from the cover file, or makes it null when there is none.
    void LoadAlbumCover(int32_t coverId, QImage& picture);
    // Writes picture as a new cover and gives its number to the album and its
    // list entries; false (nothing changed) when it cannot be written.
    bool SetAlbumCover(int32_t albumId, const QImage& picture);
    std::string AlbumCoverFileName(int32_t coverId) const;
    static std::string ReleaseDateToText(const QDate& date);

    TCvnLocalDeleteFileEvent OnDeleteFile;
    TCvnLocalDeleteDirectoryEvent OnDeleteDirectory;
    TCvnLocalDeleteSongEvent OnDeleteSong;
    TCvnLocalDeleteAlbumEvent OnDeleteAlbum;
    TCvnLocalDeleteArtistEvent OnDeleteArtist;

    // Scanning (CvnLocalManagerScan.cpp). The scanner walks on the control
    // thread (quick search) or its own thread (full scan); its handlers run
    // there and take the library lock only around each find and add. Every
    // other scan call is made on the user-interface thread.
    TUltraScanFrame& Scan() { return *FScan; }
    TCvnScanFileThread* ThreadScanAudioFiles() { return FThreadScanAudioFiles.get(); }

    // The scan option lists (copies; any thread) and their files in WorkPath().
    std::vector<std::string> GeneralMusicPaths() const;
    void SetGeneralMusicPaths(std::vector<std::string> paths);
    std::vector<std::string> ExcludeRootPaths() const;
    void SetExcludeRootPaths(std::vector<std::string> names);
    std::vector<std::string> ScanFileExts() const;
    void SetScanFileExts(std::vector<std::string> patterns);
    void LoadScanOptions();
    // Load and save of the scan option files without the files: their bytes
    // by file name. A file missing from texts gives its defaults; those in
    // unreadable are never written.
    using TScanOptionTexts = std::map<std::string, std::string>;
    void LoadScanOptionTexts(const TScanOptionTexts& texts, std::set<std::string> unreadable = {});
    TScanOptionTexts ScanOptionTexts();
    // True when all three files were written.
    bool SaveScanOptions();
    static void SplitExtList(const std::string& text, std::vector<std::string>& list);
    static std::string JoinExtList(const std::vector<std::string>& list);

    // The plans' state, kept across runs in the settings.
    bool QuickSearched() const { return FScanPlan.QuickSearched(); }
    void SetQuickSearched(bool value);
    bool MyComputerScanned() const { return FScanPlan.MyComputerScanned(); }
    void SetMyComputerScanned(bool value);
    bool MyComputerScanning() const { return FScanPlan.MyComputerScanning(); }
    std::string LastPath() const;
    // Also the scanner's resume point.
    void SetLastPath(const std::string& path);
    bool SkipLast() const { return FSkipLast.load(std::memory_order_acquire); }
    void SetSkipLast(bool value);
    // The plans' state that the library on disk holds: as of the last save
    // written, or as last set through the setters above (from the settings,
    // a restart, a cleared library), whichever came later. What the settings
    // keep, so that they never claim scan results a kill has lost.
    TScanProgress SavedScanProgress();
    bool DynamicRefreshed() const { return FDynamicRefreshed; }
    // True: the scanner reports batches of new files to NotifyMan.
    void SetDynamicRefreshed(bool value);
    TCvnNotifyMan* NotifyMan() const { return FNotifyMan; }
    void SetNotifyMan(TCvnNotifyMan* notifyMan) { FNotifyMan = notifyMan; }
    bool FileScanThreadPauseOk() const { return FScanPlan.FileScanThreadPauseOk(); }
    void SetFileScanThreadPauseOk(bool value) { FScanPlan.SetFileScanThreadPauseOk(value); }
    bool ScanPausedByUser() const { return FScanPausedByUser.load(std::memory_order_acquire); }
    bool LikedPassEnabled() const { return FLikedPassEnabled; }

    // Replaces the control thread and starts it unless the full scan is done.
    void StartScanThread();
    void StopScan();
    void PauseScan();
    void ResumeScan();

    // The plans, run by the control thread; each tells how its walk ended.
    TScanPlanEnd QuickSearch();
    TScanPlanEnd ScanMyComputer();
    void ScanMusicFolders();
    void ScanLikedFolders();
    void BuildScanExclusions();

    // The playing time of an audio file in ms, 0 when it cannot be read. Takes no lock.
    static int32_t ReadSongLength(const std::string& path);

    // The scanner's handlers.
    bool ScanFindFile(TUltraScanFrame* sender, const std::string& fileName);
    void ScanRefresh(TUltraScanFrame* sender);
    void ScanPauseThreadOk(TUltraScanFrame* sender);

private:
    using StorePtr = std::unique_ptr<TTextEngine>;

    uint64_t HighestRevisionOf(std::initializer_list<const StorePtr*> stores);

    std::string LibraryFolder() const;
    // The full path of a store's file.
    std::string CachePath(std::string_view name) const;
    static constexpr std::string_view CacheFileExtension = ".dat";
    std::string CoverFolder() const;
    std::string SaveJournalPath() const;
    void FinishInterruptedSave();
    void MakeReadOnly(const std::string& reason);
    bool AnyStoreModified();
    void RemoveLeftoverTemporaries();
    void MarkStoresUnsaved(const std::vector<TTextEngine*>& stores);
    std::optional<uint64_t> SubmitSave(bool stores, bool options);
    bool PackStores(TLibraryPack& pack);
    bool FinishSave(std::optional<uint64_t> save);
    // Mending damaged stores at load (CvnLocalManagerRepair.cpp).
    bool WasReplaced(const StorePtr& store) const;
    void RepairReplacedStores();
    void RebuildNameStores();
    void RebuildLists();
    void DropDanglingListEntries();
    void RaiseIdFloors();
    void OpenStore(StorePtr& store, const std::string& name, TTextEngine::KeyCase keyCase, TStoreKind kind);
    StorePtr MakeStore(TTextEngine::KeyCase keyCase, TStoreKind kind);
    // A store read from its file ahead of OpenStore, which settles what the
    // reading found, and for a list its index, built from it.
    struct PreloadedStore {
        StorePtr Store;
        TStoreFileState State = TStoreFileState::Missing;
        std::unique_ptr<TArtistSongsIndex> ArtistSongs;
        std::unique_ptr<TFolderFilesIndex> FolderFiles;
    };
    static void BuildListIndex(PreloadedStore& loaded, TStoreKind kind);
    // Reads the store files that OpenStore will ask for, side by side on
    // several threads; nothing but the stores and the texts' pool changes.
    void PreloadStoreFiles();
    // fileName is the store file's name, path its path in the library folder.
    TStoreFileState LoadStore(TTextEngine& store, std::string_view fileName, const std::string& path);
    void SetStoreFileAside(std::string_view fileName);
    bool SaveChangedStores(std::vector<TTextEngine*>& saved,
                           const std::function<bool(TTextEngine& store)>& save);
    void OpenPair(StorePtr& ids, const std::string& idsName, TStoreKind idsKind, StorePtr& names,
                  const std::string& namesName, TStoreKind namesKind, TTextEngine::KeyCase namesKeyCase);
    std::array<StorePtr*, 12> StoresInSaveOrder();
    bool UseDatabase() const;
    // Opens a pair in database mode: in memory, filled by load.
    bool OpenPairFromDatabase(StorePtr& ids, const std::string& idsName, StorePtr& names,
                              const std::string& namesName, TTextEngine::KeyCase namesKeyCase,
                              void (TCvnLocalManager::*load)());
    bool KeptInDatabase(const StorePtr* store) const;
    bool CommitDatabase();
    void AttachListIndexes();

    int32_t NextIdOf(TTextEngine& idStore) const;
    static int32_t FindIdIn(TTextEngine& nameStore, const std::string& key);
    static std::string ReadValue(TTextEngine& store, const std::string& key);
    static std::string FileNameKey(int32_t dirId, const std::string& fileName);
    static std::string AlbumNameKey(int32_t artistId, const std::string& albumName);
    static std::string SongNameKey(const std::string& songName, int32_t artistId, int32_t albumId);
    // The same keys appended to out.
    static void AppendFileNameKey(std::string& out, int32_t dirId, std::string_view fileName);
    static void AppendAlbumNameKey(std::string& out, int32_t artistId, std::string_view albumName);
    static void AppendSongNameKey(std::string& out, std::string_view songName, int32_t artistId,
                                  int32_t albumId);
    static std::string FolderFilesKey(const std::string& dirTitle, int32_t fileId);
    static std::string ArtistSongsKey(const std::string& artistName, const std::string& albumName,
                                      int32_t songId);
    // The part of that key before the song id and the joint before it.
    static std::string ArtistSongsKeyHead(std::string_view artistName, std::string_view albumName);

    void NoteLeftOutFile(const std::string& path);
    void ForgetFilesOfFolder(int32_t dirId);
    int LastListPositionOfFile(int32_t fileId);
    void ForgetSongs(const std::function<bool(const TCvnSongDetail&)>& match);
    void ForgetAlbumsOfArtist(int32_t artistId);
    void RewriteAlbumEntries(int32_t albumId, const std::function<void(TCvnArtistSongsListDetail&)>& change);
    std::string StoredArtistName(int32_t artistId);
    int32_t HighestCoverIdInUse();
    void RaiseMaxCoverId(int32_t coverId);

    mutable std::recursive_mutex FLibraryLock;
    // The last local midnight handed out (songs arrive album by album).
    QDate FLastMidnightDate;
    QDateTime FLastMidnight;
    std::string FWorkPath;
    std::vector<std::string> FCacheNames;
    bool FCacheLoaded = false;
    bool FSaving = false;
    bool FSaveRecoveryDone = false;
    // A store file could not be read: nothing is saved this session.
    bool FReadOnly = false;
    // Stores whose file was damaged and that started empty at load.
    std::vector<TTextEngine*> FReplacedStores;
    // The stores PreloadStoreFiles read, by name, until OpenStore takes them.
    std::map<std::string, PreloadedStore, std::less<>> FPreloaded;
    // The lists' indexes built while the other stores were read.
    std::unique_ptr<TArtistSongsIndex> FPrebuiltArtistSongs;
    std::unique_ptr<TFolderFilesIndex> FPrebuiltFolderFiles;
    std::vector<std::string> FDamagedStoreFiles;
    std::vector<std::string> FLeftOutFiles;
    std::set<std::string, std::less<>> FLeftOutFileSet;
    // The store files that LoadCachesFrom was given, while it runs: the
    // stores open from them instead of the disk.
    const TStoreFiles* FStoreFilesAtHand = nullptr;
    const TStoreFileNames* FUnreadableAtHand = nullptr;
    // For an id store rebuilt at load: the highest id of its kind that the
    // other stores held; new ids start above it.
    std::map<const TTextEngine*, int32_t> FIdFloors;
    bool FLocalFileDeleted = false;
    TFileRemover FFileRemover;
    std::atomic<int32_t> FMaxCoverId{0};
    TCvnMediaLibrarys* FMediaLibs = nullptr;
    TCvnMediaDatabase* FDatabase = nullptr;
    TCvnSystemMonitor FSystemMonitor;
    std::unique_ptr<TCvnMyHabitsManager> FMyHabits;
    TCvnFolderFilesListDetail FFolderFilesDetail;
    TCvnArtistSongsListDetail FArtistSongsDetail;

    // The texts of all twelve stores and the artist-songs index, each held once.
    std::shared_ptr<TStringPool> FStoreTexts = std::make_shared<TStringPool>();
    StorePtr FDirIdsCache;
    StorePtr FDirNamesCache;
    StorePtr FFileIdsCache;
    StorePtr FFileNamesCache;
    StorePtr FArtistIdsCache;
    StorePtr FArtistNamesCache;
    StorePtr FAlbumIdsCache;
    StorePtr FAlbumNamesCache;
    StorePtr FSongIdsCache;
    StorePtr FSongNamesCache;
    StorePtr FFolderFilesListCache;
    StorePtr FArtistSongsListCache;
    // The only way the artist-songs list is changed; answers the views' queries.
    TArtistSongsIndex FArtistSongs;
    // Every insert and delete of the folder-files list goes through here.
    TFolderFilesIndex FFolderFiles;

    // Puts the saves on disk; goes before the stores, after its last write.
    std::unique_ptr<TLibraryDiskWriter> FWriter;

    // Scanning; declared last so that the scan stops before the stores go.
    std::string ScanOptionPath(const char* fileName) const;
    void ConfigureScanner();
    void SetMyComputerScanning(bool value) { FScanPlan.SetMyComputerScanning(value); }
    std::unique_ptr<TCvnScanFileThread> MakeScanFileThread();
    void TakeResumePointFromScanner();
    TScanPlanEnd LastWalkEnd() const;
    void TakeLastPath(const std::string& path);
    void TakeSkipLast(bool value);
    void DeclareProgress(const std::function<void(TScanProgress&)>& change);
    TScanProgress LiveScanProgress() const;
    void HoldNewWalkIfPaused();

    mutable std::mutex FScanStateLock;                // guards the option lists and FLastPath
    bool FScanOptionsLoaded = false;                  // never write lists that were not read
    std::set<std::string> FUnreadableScanOptionFiles; // never written this session
    std::vector<std::string> FGeneralMusicPaths;
    std::vector<std::string> FExcludeRootPaths;
    std::vector<std::string> FScanFileExts;
    std::string FLastPath;
    // What the settings may claim, and how many times it was set from outside.
    TScanProgress FSavedProgress;
    uint64_t FProgressStamp = 0;
    TScanPlanState FScanPlan;
    std::atomic<bool> FSkipLast{false};
    bool FDynamicRefreshed = false;
    TCvnNotifyMan* FNotifyMan = nullptr;
    std::atomic<bool> FScanPausedByUser{false};
    bool FLikedPassEnabled = false;
    std::unique_ptr<TUltraScanFrame> FScan;
    std::unique_ptr<TCvnScanFileThread> FThreadScanAudioFiles;
};
