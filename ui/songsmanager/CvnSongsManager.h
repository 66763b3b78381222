#pragma once

#include "core/CvnComponent.h"
#include "audio/SongType.h"
#include "ui/nowplaying/CvnNowPlaying.h"
#include "ui/songsmanager/CvnKeptViews.h"
#include "ui/songsmanager/CvnPickQueue.h"
#include "ui/songsmanager/CvnSongsManagerTypes.h"
#include "ui/songsmanager/FolderRuns.h"
#include "ui/browser/LibraryTree.h"
#include "ui/songsmanager/TreePositionCache.h"
#include "ui/widgets/FlagScope.h"
#include "platform/UiExecutor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class TCvnArtistSongsListDetail;
struct TCvnDecodedAlbumCover;
struct TCvnAlbumCoverSource;
struct TCvnGUILoadStage;
class TCvnLocalManager;
class TCvnMediaCenter;
class TCvnMyHabitsManager;
class TCvnNotifyMan;
class TCvnGUILoadThread;
class TCvnInputWatch;
class TCvnPickSongsThread;
class TCvnPlayWithManager;
class TCvnPlaylistItem;
class TCvnPlaylistManager;
class TCvnShareMan;
class TCvnSongData;
class TCvnSongGetter;
class TCvnSongsManSelectedSource;
class TCvnSystemMonitor;
class TCvnUltraPlaylist;
class TCvnUltraPlaylistItem;
class TCvnUltraTreeShow;
class TCvnUltraTreeShowAlbum;
class TCvnUltraTreeShowArtist;
class TCvnUltraTreeShowDirectory;
class TCvnUltraTreeShowSong;
enum class TCvnUltraTreeShowMode;
class TCvnUltraTreeShowFile;
class QDateTime;
class QAction;
class QMenu;
class QImage;

// Which of the three library controls the user worked in last.
enum class TCvnSongsManActiveControl : uint8_t { acNone, acTree, acBrowser, acNowPlaying };

// One batch of files the scanner reported: with FirstFile, the bare names of
// files in the folder CurrPath; otherwise full paths.
struct TCvnScannedFiles {
    bool FirstFile = false;
    std::string CurrPath;
    std::vector<std::string> Files;
};

// Where a walk of the browser's folders or artists goes on.
struct TCvnSeekCursor {
    const TCvnUltraTreeShowDirectory* dir = nullptr;
    const TCvnUltraTreeShowArtist* artist = nullptr;
    bool AtEnd() const { return dir == nullptr && artist == nullptr; }
};

// The controller between the media library and the views of the main window:
// it builds the library tree and the browser from the catalogue, keeps them in
// step with what the scanner, the import command and tag reading add, keeps
// My Habits clean when the library deletes, and keeps the Now Playing list and
// its control in step. The main window creates one, sets the tree, its roots,
// the browser and the Now Playing control, then sets MediaCenter.
//
// Threads: every operation runs on the user-interface thread but
// PostScannedFiles (any thread; it hands a copy to that thread). The workers
// reach only what the manager hands them: the tag-reading worker the queue
// (locked) and a hand-back run on the user-interface thread; the view-loading
// worker the album-cover queue (locked) and its stages and covers, which run
// on the user-interface thread.
class TCvnSongsManager : public TCvnComponent {
public:
    using TNotifyEvent = std::function<void(TCvnSongsManager* sender)>;
    using TCvnSongManDeletePlayedSongEvent =
        std::function<void(TCvnSongsManager* sender, TCvnUltraPlaylistItem* item)>;

    // The play-with manager is the program's unless one is given (tests).
    explicit TCvnSongsManager(std::unique_ptr<TCvnPlayWithManager> playWith = nullptr);
    ~TCvnSongsManager() override;
    TCvnSongsManager(const TCvnSongsManager&) = delete;
    TCvnSongsManager& operator=(const TCvnSongsManager&) = delete;

    // The work path (user data), ends with "/"; also the share manager's.
    const std::string& WorkPath() const { return FWorkPath; }
    void SetWorkPath(const std::string& path);
    const std::string& ImageWorkPath() const { return FImageWorkPath; }
    void SetImageWorkPath(const std::string& path) { FImageWorkPath = path; }
    TCvnMediaCenter* MediaCenter() const { return FMediaCenter; }
    // Wires the local manager, its habits, notify hub and system monitor,
    // the Now Playing list and the play-with manager.
    void SetMediaCenter(TCvnMediaCenter* center);
    TCvnNotifyMan* NotifyMan() const { return FNotifyMan; }
    void SetNotifyMan(TCvnNotifyMan* notifyMan) { FNotifyMan = notifyMan; }
    TCvnLocalManager* LocalMan() const { return FLocalMan; }
    // Also hooks the library's delete events.
    void SetLocalMan(TCvnLocalManager* localMan);
    TCvnMyHabitsManager* MyHabits() const { return FMyHabits; }
    void SetMyHabits(TCvnMyHabitsManager* habits) { FMyHabits = habits; }
    TCvnPlaylistManager* MCPlaylist() const { return FNowPlaying.List(); }
    void SetMCPlaylist(TCvnPlaylistManager* playlist) { FNowPlaying.SetList(playlist); }
    TCvnSystemMonitor* SystemMonitor() const { return FSystemMonitor; }
    void SetSystemMonitor(TCvnSystemMonitor* monitor) { FSystemMonitor = monitor; }
    // Carried for the host only.
    int DisplayCount() const { return FDisplayCount; }
    void SetDisplayCount(int count) { FDisplayCount = count; }
    TCvnCatalogShowType ShowType() const { return FShowType; }
    void SetShowType(TCvnCatalogShowType type) { FShowType = type; }

    LibraryTree* TreeLib() const { return FTreeLib; }
    void SetTreeLib(LibraryTree* tree) { FTreeLib = tree; }
    TTreeNode* MyFoldersNode() const { return FMyFoldersNode; }
    void SetMyFoldersNode(TTreeNode* node) { FMyFoldersNode = node; }
    TTreeNode* MyArtistsNode() const { return FMyArtistsNode; }
    void SetMyArtistsNode(TTreeNode* node) { FMyArtistsNode = node; }
    TTreeNode* MyHabitsNode() const { return FMyHabitsNode; }
    void SetMyHabitsNode(TTreeNode* node) { FMyHabitsNode = node; }
    TTreeNode* RecentlyPlayedNode() const { return FRecentlyPlayedNode; }
    void SetRecentlyPlayedNode(TTreeNode* node) { FRecentlyPlayedNode = node; }
    TTreeNode* TopHitsSongsNode() const { return FTopHitsSongsNode; }
    void SetTopHitsSongsNode(TTreeNode* node) { FTopHitsSongsNode = node; }
    TTreeNode* TopHitsArtistsNode() const { return FTopHitsArtistsNode; }
    void SetTopHitsArtistsNode(TTreeNode* node) { FTopHitsArtistsNode = node; }
    TTreeNode* MyFavoriteSongsNode() const { return FMyFavoriteSongsNode; }
    void SetMyFavoriteSongsNode(TTreeNode* node) { FMyFavoriteSongsNode = node; }
    TTreeNode* PlaylistsNode() const { return FPlaylistsNode; }
    void SetPlaylistsNode(TTreeNode* node) { FPlaylistsNode = node; }

    TCvnUltraTreeShow* MediaBrowser() const { return FMediaBrowser; }
    void SetMediaBrowser(TCvnUltraTreeShow* browser) { FMediaBrowser = browser; }
    // The four browser folders of the My Habits view (the main window's).
    TCvnUltraTreeShowDirectory* MyFavoriteSongsUSDir() const { return FMyFavoriteSongsUSDir; }
    void SetMyFavoriteSongsUSDir(TCvnUltraTreeShowDirectory* dir) { FMyFavoriteSongsUSDir = dir; }
    TCvnUltraTreeShowDirectory* RecentlyPlayedUSDir() const { return FRecentlyPlayedUSDir; }
    void SetRecentlyPlayedUSDir(TCvnUltraTreeShowDirectory* dir) { FRecentlyPlayedUSDir = dir; }
    TCvnUltraTreeShowDirectory* TopHitsSongsUSDir() const { return FTopHitsSongsUSDir; }
    void SetTopHitsSongsUSDir(TCvnUltraTreeShowDirectory* dir) { FTopHitsSongsUSDir = dir; }
    TCvnUltraTreeShowDirectory* TopHitsArtistsUSDir() const { return FTopHitsArtistsUSDir; }
    void SetTopHitsArtistsUSDir(TCvnUltraTreeShowDirectory* dir) { FTopHitsArtistsUSDir = dir; }
    // The browser folders of the My Playlists view, one per saved playlist,
    // while that view is shown; empty otherwise.
    const std::vector<TCvnUltraTreeShowDirectory*>& PlaylistsUSDir() const { return FPlaylistsUSDir; }
    TCvnUltraPlaylist* UltraPlaylist() const { return FNowPlaying.Control(); }
    void SetUltraPlaylist(TCvnUltraPlaylist* control) { FNowPlaying.SetControl(control); }
    // The media center's list and the control together: every edit of Now Playing goes through it.
    TCvnNowPlaying& NowPlaying() { return FNowPlaying; }

    // The tag-reading queue, shared with the tag-reading worker. Whatever is
    // added or loaded starts the worker when it has not started yet.
    TCvnPickQueue& PickQueue() { return FPickQueue; }
    const TCvnPickQueue& PickQueue() const { return FPickQueue; }
    bool GUILoadThreadPauseOk() const { return FGUILoadThreadPauseOk.load(std::memory_order_acquire); }
    void SetGUILoadThreadPauseOk(bool ok) { FGUILoadThreadPauseOk.store(ok, std::memory_order_release); }
    // The tag-reading worker's own acknowledgement.
    bool PickSongsThreadPauseOk() const;
    // Pauses are counted: only the outermost ResumeAllThreads releases the workers.
    bool AllThreadPaused() const { return FPauseDepth > 0; }
    TCvnPauseThreadTypes PauseThreadTypes() const { return FPauseThreadTypes; }
    void SetPauseThreadTypes(TCvnPauseThreadTypes types) { FPauseThreadTypes = types; }
    TCvnPlayWithManager* PlayWithManager() const { return FPlayWithManager.get(); }
    // A play-with action is under way: the outside player has not answered yet.
    bool PlayingWith() const { return FPlayingWith; }
    TCvnShareMan* ShareMan() const { return FShareMan.get(); }
    bool DelSongWhenDelFile() const { return FDelSongWhenDelFile; }
    void SetDelSongWhenDelFile(bool v) { FDelSongWhenDelFile = v; }
    bool DelDirectoryIfFileNull() const { return FDelDirectoryIfFileNull; }
    void SetDelDirectoryIfFileNull(bool v) { FDelDirectoryIfFileNull = v; }
    // File nodes of a browser folder go in at their place in title order.
    bool FileShowSorted() const { return FFileShowSorted; }
    void SetFileShowSorted(bool v) { FFileShowSorted = v; }
    TCvnSongsManSelectedSource* SelectedSource() const { return FSelectedSource.get(); }
    TCvnSongsManActiveControl ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TCvnSongsManActiveControl control) { FActiveControl = control; }
    // While true, tree-selection changes rebuild nothing (the manager's own insertions).
    bool GotoShow() const { return FGotoShow; }
    // GotoShow on until the scope returned ends, then as it was before.
    [[nodiscard]] FlagScope HoldGotoShow() { return {FGotoShow, true}; }
    bool UseAlbumCoverCache() const { return FUseAlbumCoverCache; }
    void SetUseAlbumCoverCache(bool v) { FUseAlbumCoverCache = v; }
    TCvnQuickSeekLanguage QuickSeekLanguage() const { return FQuickSeekLanguage; }
    void SetQuickSeekLanguage(TCvnQuickSeekLanguage v) { FQuickSeekLanguage = v; }
    TCvnQuickSeekMode QuickSeekMode() const { return FQuickSeekMode; }
    void SetQuickSeekMode(TCvnQuickSeekMode v) { FQuickSeekMode = v; }
    int QuickSeekPopupLeft() const { return FQuickSeekPopupLeft; }
    void SetQuickSeekPopupLeft(int v) { FQuickSeekPopupLeft = v; }
    int QuickSeekPopupTop() const { return FQuickSeekPopupTop; }
    void SetQuickSeekPopupTop(int v) { FQuickSeekPopupTop = v; }
    TCvnQuickSeekItemType QuickSeekItemType() const { return FQuickSeekItemType; }
    void SetQuickSeekItemType(TCvnQuickSeekItemType v) { FQuickSeekItemType = v; }
    bool PlayPanelVisibled() const { return FPlayPanelVisibled; }
    // Fires OnPlayPanelVisibleChanged on every write, also of the same value.
    void SetPlayPanelVisibled(bool visible);
    bool DebugEnabled() const { return FDebugEnabled; }
    void SetDebugEnabled(bool enabled) { FDebugEnabled = enabled; }
    // Covers waiting for the view-loading worker; the worker takes from the front.
    size_t AlbumCoverCount() const;

    TNotifyEvent OnPlayPanelVisibleChanged;
    TNotifyEvent OnLibrarysChanged;
    TCvnSongManDeletePlayedSongEvent OnDeletePlayedSong;

    // Start-up and shut-down.
    void StartupLoad();
    void LoadUserLists();
    void SaveAll();
    // Habits, Now Playing, share list; a call from inside a running one returns at once.
    void SaveUserLists();

    // Now Playing persistence in WorkPath + "Playlists/CurrentPlaying.dat".
    std::string NowPlayingPath() const { return FWorkPath + "Playlists/CurrentPlaying.dat"; }
    void LoadNowPlaying();
    void SaveNowPlaying();
    void FillNowPlayingControl();
    void LoadHabits();
    void SaveHabits();

    // ---- Now Playing, playing and recording plays ----
    // Every add appends to the media center's list and to the Now Playing
    // control alike (through NowPlaying). An add answers the list item's Id (its 0-based index; the control
    // entry's Id is one more); the id adds answer -1 when they added nothing.
    void ClearNowPlaying();
    // After the entries changed: the control marks the entry the media center
    // plays (none while the song of a deleted entry plays on), lays itself out
    // again and repaints. The media center's list alone keeps that index.
    void RefreshNowPlaying();
    int32_t AddFileToNowPlaying(const TCvnUltraTreeShowFile* file);
    int32_t AddSongToNowPlaying(const TCvnUltraTreeShowSong* song);
    int32_t AddSongIdToNowPlaying(int32_t songId);
    void AddFolderToNowPlaying(const TCvnUltraTreeShowDirectory* dir);
    void AddAlbumToNowPlaying(const TCvnUltraTreeShowAlbum* album);
    void AddArtistToNowPlaying(const TCvnUltraTreeShowArtist* artist);
    int32_t AddAlbumIdToNowPlaying(int32_t artistId, int32_t albumId);
    int32_t AddArtistIdToNowPlaying(int32_t artistId);
    // Stops and plays the list item at index (an Id an add answered).
    void PlayNowPlayingIndex(int32_t index);
    // Plays the first list item of the node's song; nothing when it is not listed.
    void PlaySongInNowPlaying(const TCvnUltraTreeShowSong* song);
    // Shows an existing folder in the file manager; false for anything else.
    static bool LocateFolder(const std::string& folder);
    // Records a play in Recently Played, Top Hits Songs and Top Hits Artists
    // and saves the habits; a file without songs counts under its file name.
    void RecordPlayedSong(int32_t songId, int32_t fileId);
    // The song's name, else the file's name with its extension; empty without a file.
    std::string GetPlayTitle(int32_t songId, int32_t fileId) const;

    // ---- Quick seek and new names ----
    // The letter bar's jump: in the folders or the artists view, a menu of
    // the names whose initial is letter ("A".."Z"), or a direct jump.
    void QuickSeek(char letter);
    // The menu of the last popup quick seek (its items carry the folder's or
    // artist's id); none before the first.
    QMenu* QuickSeekMenu() const { return FShownQuickSeekMenu; }
    // Selects the tree node of the folder or artist the menu item stands for.
    void QuickSeekItemClick(const QAction* item);
    // The browser was repainted: when it shows another view or the same one
    // changed, the letters' menus are built ahead again once it has settled.
    void QuickSeekViewChanged();
    // "Playlist " and one more than the highest number of a saved playlist so named.
    std::string NewPlaylistName() const;
    // Artists view only: "New Artist n" with the smallest free n, shown and selected.
    void CreateNewArtist();
    // Artists view only: "New Album n" with the artist's smallest free n, scrolled to the top.
    void CreateNewAlbum(TCvnUltraTreeShowArtist* artist);

    // ---- Favourites and play-with ----
    // A new favourite at the front of My Favorite Songs; saves the habits.
    void AddToMyFavoriteSongs(int32_t songId, int32_t fileId);
    void AddNowPlayingToFavorites();
    void AddNowPlayingItemToFavorites(const TCvnUltraPlaylistItem* entry);
    void RefreshFavoritesIfHabits();
    void ClearFavorites();
    // Takes the node's file out of the My Favorite Songs folder and list.
    void DeleteFromFavorites(const TCvnUltraTreeShowFile* file);
    // Hand files to the outside player; a player that is not there ends the
    // command quietly.
    void PlayNowPlayingWithWinamp();
    void PlaySongWithWinamp();
    void PlayAlbumWithWinamp();
    void PlayArtistWithWinamp();
    void PlayDirWithWinamp();
    void PlayFileWithWinamp();
    TCvnCatalogShowType ShowTypeOfHabitsDir(const TCvnUltraTreeShowDirectory* dir) const;

    // ---- Library upkeep for the Options dialog ----
    // Stops playback and the workers, then empties the library, the habits,
    // Now Playing, the tag-reading queue, the tree and the browser.
    void ClearLibrarys();
    // How many of the library's store files exist.
    int LibraryFileCount() const;
    // Saves everything, then the bytes of the regular files in the library folder.
    int64_t LibrarySize();
    void SaveScanOptions();
    // Folders or artists view: every file or song of the view whose audio
    // file is gone leaves the library.
    void ClearInvalidData();

    // The library's delete events (raised before anything is removed).
    void LocalDeleteFile(TCvnLocalManager* sender, int32_t fileId);
    void LocalDeleteDirectory(TCvnLocalManager* sender, int32_t dirId);
    void LocalDeleteSong(TCvnLocalManager* sender, int32_t songId);
    void LocalDeleteAlbum(TCvnLocalManager* sender, int32_t artistId, int32_t albumId);
    void LocalDeleteArtist(TCvnLocalManager* sender, int32_t artistId);
    // Every entry of the file leaves My Favorite Songs, Recently Played and
    // Top Hits Songs, the hidden reserve included.
    void RemoveFileFromHabits(int32_t fileId);

    // Tree images: indexes into the tree's image list.
    static constexpr int ArtistImage = 0;
    static constexpr int ArtistSelectedImage = 8;
    static constexpr int FolderImage = 1;
    static constexpr int FolderSelectedImage = 7;
    static constexpr int PlaylistImage = 6;
    static constexpr int PlaylistSelectedImage = 9;

    // Building the views.
    void RefreshMediaBrowser();
    void ShowMyFolders();
    void ShowMyArtists();
    // The folders and artists views kept between switches, and the folders
    // view built aside after the start.
    TCvnKeptViews& KeptViews() { return *FKeptViews; }
    // The browser leaves the view it shows: a folders or artists view is kept
    // whole for a later switch back, any other is freed; no tree node keeps a
    // browser node.
    void LeaveBrowserView();
    void RefreshHabitsView();
    void RefreshMyFavoriteSongsView();
    void RefreshRecentlyPlayedView();
    void RefreshTopHitsSongsView();
    void RefreshTopHitsArtistsView();
    void RecountHabitsFolders();
    void BuildPlaylistsView();
    void BuildFoldersView();
    // The folders view loaded in parts after the start, so that the window
    // answers between them: the folder tree, then the view built aside
    // (TCvnKeptViews). Begin starts it; each Continue does one part and says
    // whether more remains. A switch to the folders view meanwhile shows an
    // empty folders view, and the view itself as soon as it is ready.
    void BeginFoldersLoad();
    bool ContinueFoldersLoad();
    bool FoldersLoadUnderway() const;
    // The work of one part: list entries read; tree children, folders, files
    // and folder dates take a share of it by what each costs.
    void SetLoadPartSize(int entries) { FLoadPartSize = std::max(1, entries); }
    int LoadPartSize() const { return FLoadPartSize; }
    // The folders view that a switch found loading has just been shown.
    std::function<void()> OnAwaitedFoldersShown;
    void FillFolderFiles();
    // Browser folders are made anew with every build of the view; the share list keeps what is shared.
    void MarkIfShared(TCvnUltraTreeShowDirectory* dir, const std::string& directory) const;
    // Adds the files of the folder-files list's entries [first, last) to
    // their folders in dirs.
    void AddFolderFiles(const std::unordered_map<int32_t, TCvnUltraTreeShowDirectory*>& dirs, int first,
                        int last);
    void BuildArtistsView();
    void AddSongsByArtists();
    void UpdateFolderNodes();
    void UpdateFolderNode(TCvnUltraTreeShowDirectory* dir);
    void RefreshViewKeepTop();
    void RelayoutKeepTopFolder();
    // The folder's creation time: its birth time where the file system keeps
    // one, else its modification time; invalid when it cannot be read.
    static QDateTime DirCreateTime(const std::string& folder);
    void UpdateArtistsRootCaption();
    void UpdateFoldersRootCaption();
    void NotifyLibrarysChanged();
    // From now on no tree child hands out a browser node (BrowserFolderOf,
    // BrowserArtistOf) until a view is shown again; nothing per child.
    void DetachTreeNodes();

    // Inserting while the program runs.
    // Any thread: hands a copy of the batch to the user-interface thread.
    void PostScannedFiles(TCvnScannedFiles batch);
    void AddScannedFiles(const TCvnScannedFiles& batch);
    void AddFileByPath(const std::string& path);
    void ImportFiles(const std::vector<std::string>& paths);
    void ApplyPickedTags(int32_t fileId, TCvnSongGetter& getter);
    void AddPickedSongToArtistsView(int32_t fileId, TCvnSongGetter& getter);
    // The tree child of the folder, made at its sorted place when missing;
    // nullptr when the folder cannot be shown.
    TTreeNode* FindOrAddFolderTreeNode(const std::string& folder);
    // Makes the tree child of the artist when missing (and its browser
    // artist in the artists view).
    TTreeNode* FindOrAddArtistTreeNode(int32_t artistId, const std::string& name);
    // The artist's browser node in the artists view, made when missing; none in other views.
    TCvnUltraTreeShowArtist* FindOrAddArtistNode(int32_t artistId, const std::string& name);
    TCvnUltraTreeShowAlbum* FindOrAddAlbumNode(TCvnUltraTreeShowArtist* artist, int32_t albumId,
                                               const TCvnSongData& data);

    // Where a new tree child goes: found is an existing node of that key;
    // otherwise the new node goes before neighbour (insertBefore) or after it,
    // or is the only child when there is no neighbour.
    struct TreePlace {
        TTreeNode* found = nullptr;
        TTreeNode* neighbour = nullptr;
        bool insertBefore = false;
    };
    TreePlace FindFolderTreeNode(const std::string& title, const std::string& path) const;
    TreePlace FindArtistTreeNode(const std::string& name) const;
    TTreeNode* FindArtistTreeNodeById(int32_t artistId) const;
    // The browser folder with that DirId; none outside the folders view.
    TCvnUltraTreeShowDirectory* FindFolderNode(int32_t dirId) const;
    // The browser file of that library file; none outside the folders view.
    TCvnUltraTreeShowFile* FindFileNode(int32_t fileId) const;
    // None outside the artists view.
    TCvnUltraTreeShowArtist* FindArtistNode(int32_t artistId) const;
    TCvnUltraTreeShowAlbum* FindAlbumNode(const TCvnUltraTreeShowArtist* artist, int32_t albumId) const;
    TCvnUltraTreeShowSong* FindSongNode(int32_t songId) const;
    // The tree node that a browser folder or artist stands for (its back link).
    TTreeNode* TreeNodeOf(const TCvnUltraTreeShowDirectory* dir) const;
    TTreeNode* TreeNodeOf(const TCvnUltraTreeShowArtist* artist) const;
    // The browser folder or artist a tree child is bound to; none unless the
    // browser shows the view that child belongs to.
    TCvnUltraTreeShowDirectory* BrowserFolderOf(const TTreeNode* node) const;
    TCvnUltraTreeShowArtist* BrowserArtistOf(const TTreeNode* node) const;

    // The pause protocol: asks the view-loading worker, the scan and the
    // tag-reading worker to pause and waits (bounded) for each to acknowledge.
    void PauseAllThreads();
    void ResumeAllThreads();

    // The tag-reading worker; made suspended with the manager, and again with
    // each media center it reads for.
    TCvnPickSongsThread* PickThread() const { return FPickThread.get(); }
    // Terminates the started workers and waits for them to end.
    void StopWorkerThreads();
    // Ends the tag-reading worker and makes a new, suspended one.
    void RestartPickThread();

    // Workers: the view-loading worker, the rescan, the library generation.
    // The view-loading worker; made suspended with the manager, started once.
    TCvnGUILoadThread* GUILoadThread() const { return FGUILoadThread.get(); }
    void ResumeGUILoadThread();
    // Forgets where the scan plans stood, restarts the scan and the
    // tag-reading worker and reloads the saved queue.
    void RestartScan();
    // The library is replaced (ClearLibrarys): scanner batches and album
    // covers queued for the library before are dropped.
    void NewLibraryGeneration();
    uint64_t LibraryGeneration() const { return FLibraryGeneration.load(std::memory_order_acquire); }

    // Library edits (CvnSongsManagerEdits.cpp). Each holds the workers paused and
    // does nothing outside its view; an edit the library or the disk refuses
    // changes nothing and tells the user through OnEditRefused, as does a
    // play-with action whose player went away during the hand-over.
    using TCvnSongManMessageEvent = std::function<void(TCvnSongsManager* sender, const std::string& text)>;
    TCvnSongManMessageEvent OnEditRefused;
    void RenameDirectory(TCvnUltraTreeShowDirectory* dir, const std::string& title);
    void RenameArtist(TCvnUltraTreeShowArtist* artist, const std::string& name);
    // newName: the file name with extension, without folder. Never replaces
    // another file; true when the file and its record took the new name.
    bool RenameLibraryFile(TCvnUltraTreeShowFile* file, const std::string& newName);
    void RenameSong(TCvnUltraTreeShowSong* song, const std::string& name);
    void RenameAlbum(TCvnUltraTreeShowAlbum* album, const std::string& name);
    void DeleteAlbum(TCvnUltraTreeShowAlbum* album);
    void DeleteArtist(TCvnUltraTreeShowArtist* artist);
    void DeleteDirectory(TCvnUltraTreeShowDirectory* dir);
    void DeleteLibraryFile(TCvnUltraTreeShowFile* file);
    void DeleteSong(TCvnUltraTreeShowSong* song);
    // The picture, scaled to 100 x 100, becomes the album's cover; false when
    // it cannot be read (too large included) or stored.
    bool ChangeAlbumArt(TCvnUltraTreeShowAlbum* album, const std::string& picturePath);
    void ToggleShareWithKazaa();
    // Fires OnDeletePlayedSong when the Now Playing entry being played is of that file.
    void NotifyIfPlaying(int32_t fileId);
    // Save as a new saved playlist; nothing is made from an empty source.
    void SaveSelectedFilesAsNewPlaylist(const std::string& title);
    void SaveSelectedSongsAsNewPlaylist(const std::string& title);
    void SaveFolderAsNewPlaylist(const std::string& title);
    void SaveAlbumAsNewPlaylist(const std::string& title);
    void SaveArtistAsNewPlaylist(const TCvnUltraTreeShowArtist* artist, const std::string& title);
    void SaveMyHabitsDirectoryAsNewPlaylist(const std::string& title);
    void SaveMyHabitsSelectedAsNewPlaylist(const std::string& title);
    void SaveNowPlayingAsNewPlaylist(const std::string& title);
    void SaveTopHitsArtistsAsNewPlaylist(const std::string& title);
    // Saved-playlist edits in the playlists view; each rebuilds that view.
    void DeletePlaylist(TCvnUltraTreeShowDirectory* folder);
    void RenamePlaylist(TCvnUltraTreeShowDirectory* folder, const std::string& title);
    void DeletePlaylistFile(TCvnUltraTreeShowDirectory* folder, const TCvnUltraTreeShowFile* file);
    // The tree's 16 pictures from the skin folder, in the order of the image
    // indexes; a missing or unreadable file gives a blank placeholder.
    static constexpr int TreeImageSize = 16;
    std::vector<QImage> LoadTreeImages() const;
    // The file name without its extension, as file nodes show it.
    static std::string FileTitle(const std::string& fileName);

    // Folder watch and re-sync with the disk (CvnSongsManagerFolderWatch.cpp).
    void StartFolderWatch();
    void FolderChanged(TCvnSystemMonitor* sender, const std::string& folder);
    void RefreshFolder(TCvnUltraTreeShowDirectory* dir);

private:
    void Debug(const std::string& line) const;
    TTreeNode* InsertTreeChild(TTreeNode* root, const TreePlace& place, const std::string& caption);
    TreePlace PlaceInOrder(TTreeNode* root, const TreePositionCache& order, const std::string& caption) const;
    // The folder tree made a part at a time: the folders read from the list,
    // those without a tree child yet, and how far insertion and images have got.
    struct FolderTreeBuild {
        TCvnKeptViews::ViewStamp stamp;
        FolderRunsReader reader;
        bool read = false;
        std::vector<FolderRun> runs;
        std::vector<size_t> missing;
        size_t nextMissing = 0;
        int nextImage = 0;
    };
    // One part of the folder tree's build, at most parts entries or
    // children; true while more remains.
    bool ContinueFolderTree(FolderTreeBuild& build, int parts);
    void BindFolderTreeChildren(FolderTreeBuild& build);
    void InsertFolderTreeChildren(FolderTreeBuild& build, int parts);
    // One part of the folder tree's load; once the tree is whole the view
    // aside begins. True while the tree has more.
    bool ContinueFolderTreeLoad(int entries, int children);
    // The folder tree loading in parts is finished at once: a change to the
    // tree needs its position caches whole.
    void FinishFolderTree();
    void StopFoldersLoad();
    void AwaitFoldersView();
    void ShowAwaitedFoldersView();
    void AddFilesToFolder(const std::string& folder, const std::vector<std::string>& names, bool hintAtTop);
    TCvnUltraTreeShowFile* AddFileToFolderView(TTreeNode* treeNode, const std::string& name,
                                               TCvnUltraTreeShowFile* hint, TCvnUltraTreeShowDirectory* dir);
    TCvnUltraTreeShowDirectory* AddBrowserFolderFor(TTreeNode* treeNode, const TreePlace& place,
                                                    const std::string& title);
    void AddBrowserArtistFor(TTreeNode* treeNode, const TreePlace& place, const std::string& storedName);
    TCvnUltraTreeShowAlbum* NewAlbum(TCvnUltraTreeShowArtist* artist, const TCvnArtistSongsListDetail& entry);
    void ClearBrowser();
    void RelayoutBrowser();
    void RepaintBrowser();
    void DeleteSongsForReidentify(int32_t fileId);
    // Library edits.
    void Refuse(const std::string& text);
    void RelinkBrowserFolder(TTreeNode* treeNode, const TreePlace& place, TCvnUltraTreeShowDirectory* dir);
    void RelinkBrowserArtist(TTreeNode* treeNode, const TreePlace& place, TCvnUltraTreeShowArtist* artist);
    void DeleteTreeNode(TTreeNode* node);
    bool StopIfPlaying(int32_t fileId);
    void SaveLibraryAfterRepaint();
    void SaveAsNewPlaylist(const std::string& title, const std::vector<TCvnPlaylistItem>& items);
    TCvnUltraTreeShowDirectory* NewPlaylistNode(TCvnPlaylistManager* playlist, const std::string& title);
    TTreeNode* PlaylistTreeNode(int32_t index, const TCvnPlaylistManager* playlist, bool oneChildEach);
    bool FileItem(int32_t fileId, const std::string& caption, TCvnPlaylistItem& item);
    bool SongItem(int32_t songId, TCvnPlaylistItem& item);
    void AppendArtistSongs(int32_t artistId, std::vector<TCvnPlaylistItem>& items);
    void AppendFileItems(const std::vector<const TCvnUltraTreeShowFile*>& nodes,
                         std::vector<TCvnPlaylistItem>& items);
    void AppendSongItems(const std::vector<const TCvnUltraTreeShowSong*>& nodes,
                         std::vector<TCvnPlaylistItem>& items);
    int PlaylistIndexOf(const TCvnUltraTreeShowDirectory* folder) const;
    void RebuildPlaylistsAfterEdit();
    void RemoveSongFromHabits(int32_t songId);
    void RemoveAlbumFromHabits(int32_t artistId, int32_t albumId);
    bool IsShowing(TCvnCatalogShowType type) const { return FShowType == type; }

    std::string FWorkPath;
    std::string FImageWorkPath;
    TCvnMediaCenter* FMediaCenter = nullptr;
    TCvnNotifyMan* FNotifyMan = nullptr;
    TCvnLocalManager* FLocalMan = nullptr;
    TCvnMyHabitsManager* FMyHabits = nullptr;
    TCvnNowPlaying FNowPlaying;
    TCvnSystemMonitor* FSystemMonitor = nullptr;
    int FDisplayCount = 0;
    TCvnCatalogShowType FShowType = TCvnCatalogShowType::mstMyFolders;
    LibraryTree* FTreeLib = nullptr;
    TTreeNode* FMyFoldersNode = nullptr;
    TTreeNode* FMyArtistsNode = nullptr;
    TTreeNode* FMyHabitsNode = nullptr;
    TTreeNode* FRecentlyPlayedNode = nullptr;
    TTreeNode* FTopHitsSongsNode = nullptr;
    TTreeNode* FTopHitsArtistsNode = nullptr;
    TTreeNode* FMyFavoriteSongsNode = nullptr;
    TTreeNode* FPlaylistsNode = nullptr;
    TCvnUltraTreeShow* FMediaBrowser = nullptr;
    TCvnUltraTreeShowDirectory* FMyFavoriteSongsUSDir = nullptr;
    TCvnUltraTreeShowDirectory* FRecentlyPlayedUSDir = nullptr;
    TCvnUltraTreeShowDirectory* FTopHitsSongsUSDir = nullptr;
    TCvnUltraTreeShowDirectory* FTopHitsArtistsUSDir = nullptr;
    std::vector<TCvnUltraTreeShowDirectory*> FPlaylistsUSDir;
    std::unique_ptr<TCvnKeptViews> FKeptViews;

    // The workers' side: the queue and the pause flag outlive the workers that use them.
    TCvnPickQueue FPickQueue;
    std::atomic<bool> FGUILoadThreadPauseOk{false};
    int FPauseDepth = 0;
    // Every worker has acknowledged the outermost pause (or its wait ran out).
    bool FPauseHeld = false;
    void WaitForPauseAcknowledgements();
    bool FPickPauseIssued = false;
    std::unique_ptr<TCvnPickSongsThread> NewPickThread();
    // The identified song into the library and the artists view; every 8th
    // file (at most every 500 ms) and when the queue runs empty the artists
    // view is refreshed. True when the queue is due to be saved. An entry
    // whose id the library gives to another file (a queue saved before a
    // library save that a kill lost) goes to the file its path names, and
    // is dropped when the library holds no such file.
    bool ApplyIdentifiedSong(const std::string& entry, int32_t queuedId, TCvnSongGetter& getter);
    std::unique_ptr<TCvnPickSongsThread> FPickThread;
    std::unique_ptr<TCvnGUILoadThread> FGUILoadThread;
    bool FGUILoadPauseIssued = false;
    bool FGUILoadStaging = false;
    std::vector<TCvnGUILoadStage> GUILoadStages();
    // The first stages leave the pause protocol while they drive the tree
    // (the tree's change handler pauses, and must not wait for the very worker
    // it serves); EndGUILoadStaging takes the worker back.
    void BeginGUILoad();
    void EndGUILoadStaging();
    TCvnAlbumCoverSource AlbumCoverSource();
    std::optional<TCvnAlbumCoverThreadData> TakeAlbumCover();
    void ClearAlbumCovers();
    // Each cover the worker decoded goes to its album when the artists view
    // (shown or kept aside) still holds that album of that artist.
    void ApplyAlbumCovers(const std::vector<TCvnDecodedAlbumCover>& covers);
    std::atomic<uint64_t> FLibraryGeneration{0};
    // Now Playing is saved only once it was loaded: a worker stopped before
    // its load stage must not have the saved list overwritten by an empty one.
    bool FNowPlayingLoaded = false;
    bool AlbumCoverLoaderRuns() const;
    void RequestGUILoadPause();
    bool GUILoadPauseAcknowledged() const;
    // What the scan and the tag reading add is saved, and the view laid out
    // again, at most once per gap: per batch, both would grow with the library.
    void ScheduleScanSave();
    void ScheduleScanRelayout();
    void StopScanTimers();
    platform::TimerId FScanSaveTimer = 0;
    platform::TimerId FScanRelayoutTimer = 0;
    static constexpr int PickRefreshEvery = 8;
    int FPickCountdown = PickRefreshEvery;
    std::chrono::steady_clock::time_point FLastPickRefresh{};
    TCvnPauseThreadTypes FPauseThreadTypes = TCvnPauseThreadTypes::All();
    bool FScanPauseIssued = false;
    bool ScanPauseAcknowledged() const;
    bool PickPauseAcknowledged() const;
    void RequestPickPause();
    void ResumePickThread();
    void StopPickThread();
    template <class TWorker>
    void StartWorker(TWorker& worker, TCvnSongsManagerPauseThreadType type, bool& pauseIssued);
    std::unique_ptr<TCvnShareMan> FShareMan;
    std::unique_ptr<TCvnPlayWithManager> FPlayWithManager;
    bool FDelSongWhenDelFile = true;
    bool FDelDirectoryIfFileNull = true;
    bool FFileShowSorted = true;
    std::unique_ptr<TCvnSongsManSelectedSource> FSelectedSource;
    TCvnSongsManActiveControl FActiveControl = TCvnSongsManActiveControl::acNone;
    bool FGotoShow = false;
    bool FUseAlbumCoverCache = true;
    TCvnQuickSeekLanguage FQuickSeekLanguage = TCvnQuickSeekLanguage::qslEnglish;
    TCvnQuickSeekMode FQuickSeekMode = TCvnQuickSeekMode::qsmPopupMenu;
    int FQuickSeekPopupLeft = 0;
    int FQuickSeekPopupTop = 0;
    TCvnQuickSeekItemType FQuickSeekItemType = TCvnQuickSeekItemType::qsitArtist;
    bool FPlayPanelVisibled = true;
    bool FDebugEnabled = false;
    mutable std::mutex FAlbumCoverLock;
    std::deque<TCvnAlbumCoverThreadData> FAlbumCoverIds;

    // Position caches: path -> folder child, (title, path) -> folder child,
    // caption -> artist child; valid from the last build of each view on.
    TreePositionCache FDirExistCache;
    TreePositionCache FDirSortCache;
    TreePositionCache FArtistPositionsCache;
    // The folder tree while the start-up loads it in parts; none otherwise.
    std::unique_ptr<FolderTreeBuild> FFolderTreeBuild;
    int FLoadPartSize = 20000;
    bool FImporting = false;
    bool FSavingUserLists = false;
    // The file whose songs are being replaced by a re-import: its habits stay.
    int32_t FReidentifyingFileId = 0;
    // ---- Now Playing, quick seek, favourites and play-with ----
    void SelectSeekTarget(TCvnQuickSeekItemType type, int32_t id);
    void AddFavorite(int32_t songId, int32_t fileId);
    void PlayFilesWithWinamp(const std::vector<int32_t>& fileIds);
    void HandFilesToPlayer(const std::vector<int32_t>& fileIds);
    void PlayWithEnded();
    // An exchange with the outside player is under way; the files of the
    // latest action asked for meanwhile wait here and go next.
    bool FPlayingWith = false;
    std::optional<std::vector<int32_t>> FPlayWithNext;
    // What the quick-seek menu lists: the letter's names of the view as stamped.
    struct QuickSeekMenuKey {
        TCvnQuickSeekItemType type = TCvnQuickSeekItemType::qsitArtist;
        char letter = 0;
        TCvnKeptViews::ViewStamp stamp;
        bool operator==(const QuickSeekMenuKey&) const = default;
    };
    std::unique_ptr<QMenu> NewQuickSeekMenu(TCvnQuickSeekItemType type, char32_t wanted);
    std::optional<TCvnQuickSeekItemType> ShownSeekTargets() const;
    std::unique_ptr<QMenu> NewEmptyQuickSeekMenu();
    QMenu* QuickSeekMenuFor(const QuickSeekMenuKey& key);
    // A menu of thousands of names takes Qt tens of milliseconds to fill, lay
    // out and paint the first time it pops up, and a few to pop up again: each
    // letter's menu is built ahead in short steps while the window is idle,
    // and shown once out of sight. A menu whose key no longer matches the
    // view is never shown. A prepared key without a menu stands for a letter
    // of too many names to lay out in one short step: built at the click.
    // Laying out and painting take a step each: a show out of sight.
    enum class MenuReadiness : uint8_t { filled, laidOut, painted };
    struct PreparedQuickSeekMenu {
        QuickSeekMenuKey key;
        std::unique_ptr<QMenu> menu;
        MenuReadiness readiness = MenuReadiness::filled;
    };
    // The walk that fills one letter's menu across steps; its cursor is valid
    // while the shown view's build and stamp are those it began with.
    struct QuickSeekMenuWalk {
        QuickSeekMenuKey key;
        uint32_t shownBuild = 0;
        TCvnSeekCursor next;
        std::unique_ptr<QMenu> menu;
        int count = 0;
    };
    void ScheduleQuickSeekMenus(int delayMs);
    void PrepareQuickSeekMenuStep();
    bool PrepareNextQuickSeekMenu(const QuickSeekMenuKey& viewKey);
    bool QuickSeekWalkStillValid() const;
    void ContinueQuickSeekMenuWalk();
    void ShowQuickSeekMenuOutOfSight(QMenu& menu, MenuReadiness reached) const;
    void DropQuickSeekMenu(PreparedQuickSeekMenu& prepared);
    void DropStaleQuickSeekMenus(const QuickSeekMenuKey& viewKey);
    int PreparedQuickSeekItemCount() const;
    int64_t PaintedQuickSeekMenuBytes() const;
    std::map<std::pair<TCvnQuickSeekItemType, char>, PreparedQuickSeekMenu> FQuickSeekMenus;
    std::optional<QuickSeekMenuWalk> FQuickSeekMenuWalk;
    // A menu built at a click beyond what is kept prepared: kept until the next.
    std::unique_ptr<QMenu> FClickedQuickSeekMenu;
    QuickSeekMenuKey FClickedQuickSeekMenuKey;
    QMenu* FShownQuickSeekMenu = nullptr;
    platform::TimerId FQuickSeekMenusTimer = 0;
    // The view the letters' menus were last asked for.
    struct ShownSeekView {
        TCvnQuickSeekItemType type = TCvnQuickSeekItemType::qsitArtist;
        TCvnKeptViews::ViewStamp stamp;
        uint32_t shownBuild = 0;
        bool operator==(const ShownSeekView&) const = default;
    };
    std::optional<ShownSeekView> FLastSeekView;
    std::unique_ptr<TCvnInputWatch> FInputWatch;
    platform::LifeToken FLife;
};
