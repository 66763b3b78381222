#pragma once

#include "platform/UiExecutor.h"
#include "ui/dialogs/CvnPrompts.h"
#include "ui/songsmanager/CvnSongsManagerTypes.h"
#include "ui/mainwindow/CvnTrayIcon.h"
#include "ui/widgets/CoalescedUpdate.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QTreeWidget;
class QtLibraryTree;
class TCvnBitmapButton;
class TCvnMainSetting;
class TCvnMediaCenter;
class TCvnMyHabitsManager;
class TCvnLibraryActions;
class TCvnLocalManager;
class TCvnPlaylistManager;
class TCvnPlayPanel;
class TCvnViewSwitch;
class ShortcutOverrideFilter;
class TCvnSkinPanel;
class TCvnSongsManager;
class TfmAbout;
class TfmSongProperties;
class TCvnUltraFrameShow;
class TCvnUltraPlaylist;
class TCvnUltraPlaylistItem;
class TCvnUltraTreeShow;
class TCvnUltraTreeShowDirectory;
class TCvnUltraTreeShowFile;
class TTreeNode;
class TepBMPSlider;
class TepMorphButton;

// What the main window is built from. The program passes the defaults; tests
// put fakes where a real part would need hardware or a desktop.
struct TfmCorvaneJukeboxSetup {
    // Holds Images/, the tips and the help; ends with "/".
    std::string ProgramFolder;
    // Everything the program writes; ends with "/".
    std::string WorkPath;
    // The program's arguments after Qt has taken its own.
    std::vector<std::string> Arguments;
    // The media center; the program's own (with the real play core) when empty.
    std::function<std::unique_ptr<TCvnMediaCenter>()> CreateMediaCenter;
    // The tray icon; the desktop's when empty.
    std::unique_ptr<TCvnTrayIcon> TrayIcon;
    // false: the start-up runs at once instead of behind the splash (tests).
    bool ShowSplash = true;
    // false: start-up leaves the view loader (and with it the scan of the
    // drives) unstarted, so a test drives the views alone.
    bool StartViewLoader = true;
    // The window's questions to the user; Qt's dialogs when empty.
    std::unique_ptr<TCvnPrompts> Prompts;
};

// The program's only main window: it owns the songs manager, the media
// center and the settings, lays out the toolbar, the library tree and
// browser, the play panel and the status bar, runs the start-up behind the
// splash, hides to the tray and shuts down in order. Every command is an
// action of its action list; menus and buttons only invoke actions.
// User-interface thread only.
class TfmCorvaneJukebox : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int MinWidth = 800;
    static constexpr int MinHeight = 600;
    // Bounds the wait for the scan and the workers at exit.
    static constexpr int ShutdownWaitMs = 1100;
    // In the work path.
    static constexpr const char* OptionsFileName = "CorvaneJukebox.ini";
    // In the work path, written with or without "DEBUG".
    static constexpr const char* ProblemsLogFileName = "CorvaneJukebox-problems.log";

    explicit TfmCorvaneJukebox(TfmCorvaneJukeboxSetup setup, QWidget* parent = nullptr);
    ~TfmCorvaneJukebox() override;
    TfmCorvaneJukebox(const TfmCorvaneJukebox&) = delete;
    TfmCorvaneJukebox& operator=(const TfmCorvaneJukebox&) = delete;

    // --- Start-up and shut-down ---------------------------------------------
    void FormCreate();
    void InitialiseAfterSplash();
    void CreateMediaCenter();
    void CreateTreeRoots();
    void SetupMediaControls();
    void HookPlaybackEvents();
    void WireSongsManager();
    void RegisterLibraryFilesListener();
    void ApplyDebugSwitch();
    void LoadSkins();
    void LoadTreeImages();
    void ApplySettings();
    void StoreSettings();
    void tmStartupTimer();
    // "Exit to System": sets the exit flag and closes; a second request while
    // the shut-down runs does nothing.
    void ExitToSystem();
    // The ordered shut-down; runs once. A save that fails in it is written to
    // standard error and the problems log, never put in a dialog.
    void Shutdown();
    // False when a save of the shut-down failed (the exit status says it).
    bool SavedAtExit() const { return FSavedAtExit; }
    // Shows what the user has not been told yet (files set aside, a
    // read-only library, each kind of failed save) in one message that
    // nothing waits for; from the start-up timer on, until the shut-down.
    void TellNotices();
    // Runs once the window has closed for good (the program ends its loop).
    std::function<void()> OnClosed;
    // The debug switch: the first argument is exactly "DEBUG".
    static bool IsDebugSwitch(const std::vector<std::string>& arguments);

    const std::string& ProgramFolder() const { return FProgramFolder; }
    const std::string& WorkPath() const { return FWorkPath; }
    const std::string& ImagePath() const { return FImagePath; }
    bool ExitFlag() const { return FExitFlag; }
    bool StartupDone() const { return FStartupDone; }
    bool ShutdownDone() const { return FShutdownDone; }
    TCvnCatalogShowType CurrShowType() const;
    TCvnSongsManager* SongsManager() const { return FSongsManager.get(); }
    TCvnMediaCenter* MediaCenter() const { return FMediaCenter.get(); }
    TCvnMainSetting* Settings() const { return FSettings.get(); }
    TCvnLocalManager* LocalMan() const { return FLocalMan; }
    TCvnMyHabitsManager* MyHabits() const { return FMyHabits; }
    TCvnPlaylistManager* NowPlaying() const { return FNowPlaying; }
    QtLibraryTree* LibTree() const { return FLibTree.get(); }
    TCvnTrayIcon* Tray() const { return FTrayIcon.get(); }
    // The entry of the last right click in the Now Playing control.
    TCvnUltraPlaylistItem* NowPlayingTarget() const { return FNowPlayingTarget; }
    // Forgotten when the entry leaves the control.
    void SetNowPlayingTarget(TCvnUltraPlaylistItem* item) { FNowPlayingTarget = item; }
    // The library commands; made by the start-up.
    TCvnLibraryActions* LibraryActions() const { return FLibraryActions.get(); }

    // --- Actions (every command of the window) -------------------------------
    // Files
    QAction* ActImportFiles = nullptr;
    QAction* ActClose = nullptr;
    QAction* actRescanMyComputer = nullptr;
    QAction* actShowItemProperties = nullptr;
    QAction* actShowLibrarysInformation = nullptr;
    // Tools
    QAction* ActGlobalOptions = nullptr;
    // Help
    QAction* ActHelpContent = nullptr;
    QAction* ActOnlineUpdate = nullptr;
    QAction* ActProductSupport = nullptr;
    QAction* ActAbout = nullptr;
    QAction* actShowTipsOfDay = nullptr;
    // View
    QAction* actShowFoldersTree = nullptr;
    QAction* actShowArtistsTree = nullptr;
    QAction* actShowMyHabitsTree = nullptr;
    QAction* actShowPlaylistsTree = nullptr;
    QAction* actShowWindow = nullptr;
    QAction* actShowPlayPanel = nullptr;
    // Edit
    QAction* ActSearchFiles = nullptr;
    QAction* actPlayNow = nullptr;
    QAction* actAddNowToPlaylists = nullptr;
    QAction* actSaveNowToPlaylists = nullptr;
    QAction* actExportNowToHtml = nullptr;
    QAction* actDeleteNow = nullptr;
    // Playlist (Now Playing)
    QAction* ActExportPlaylistToHtml = nullptr;
    QAction* actPLClear = nullptr;
    QAction* actPLPrev = nullptr;
    QAction* actPLStop = nullptr;
    QAction* actPLPlay = nullptr;
    QAction* actPLPause = nullptr;
    QAction* actPLNext = nullptr;
    QAction* actPLPlayWithWinamp = nullptr;
    QAction* actPlayRepeated = nullptr;
    QAction* actPlayShuffled = nullptr;
    QAction* actPLPageDown = nullptr;
    QAction* actPLPageUp = nullptr;
    QAction* actPLPlayCurr = nullptr;
    QAction* actPLDel = nullptr;
    QAction* actPLSaveToPlaylists = nullptr;
    QAction* actPLShowButtonMode = nullptr;
    QAction* actPLShowTextMode = nullptr;
    QAction* actPLMute = nullptr;
    QAction* actShowPlaylistSongProperties = nullptr;
    QAction* actAddPlaylistAllSongsToMyFavoriteSongs = nullptr;
    QAction* actAddPlaylistSelectedSongsToMyFavoriteSongs = nullptr;
    // MyFolders
    QAction* actExportDirToHTML = nullptr;
    QAction* actDelFile = nullptr;
    QAction* ActPlayFile = nullptr;
    QAction* actPlayDir = nullptr;
    QAction* actLocFile = nullptr;
    QAction* actLocDir = nullptr;
    QAction* actAddFileToPL = nullptr;
    QAction* actAddDirToPL = nullptr;
    QAction* actRenameDir = nullptr;
    QAction* actRenameFile = nullptr;
    QAction* actDelDir = nullptr;
    QAction* actShareKazaa = nullptr;
    QAction* actRefreshDir = nullptr;
    QAction* actPlayDirWithWinamp = nullptr;
    QAction* actPlayFileWithWinamp = nullptr;
    QAction* actShowFileProperties = nullptr;
    QAction* actSaveSelectedFilesAsNewPlaylists = nullptr;
    QAction* actSaveFolderAsNewPlaylists = nullptr;
    QAction* actExportSelectedFilesToHtml = nullptr;
    QAction* actPlayAllFolders = nullptr;
    QAction* actAddFilesToMyFavoriteSongs = nullptr;
    // MyArtists
    QAction* actPlaySong = nullptr;
    QAction* actPlayAlbum = nullptr;
    QAction* actLocSong = nullptr;
    QAction* actAddAlbumToPL = nullptr;
    QAction* actAddSongToPL = nullptr;
    QAction* actRenameArtist = nullptr;
    QAction* actPlayArtists = nullptr;
    QAction* actRenameSong = nullptr;
    QAction* actRenameAlbum = nullptr;
    QAction* actDelSong = nullptr;
    QAction* actDelAlbum = nullptr;
    QAction* actDelArtist = nullptr;
    QAction* actChangeAlbumPic = nullptr;
    QAction* actPlaySongWithWinamp = nullptr;
    QAction* actPlayAlbumWithWinamp = nullptr;
    QAction* actPlayArtistWithWinamp = nullptr;
    QAction* actShowSongProperties = nullptr;
    QAction* actExportAlbumToHtml = nullptr;
    QAction* actSaveSelectedSongsAsNewPlaylists = nullptr;
    QAction* actSaveAlbumAsNewPlaylists = nullptr;
    QAction* actSaveArtistAsNewPlaylists = nullptr;
    QAction* actAddArtistToPL = nullptr;
    QAction* actExportArtistToHtml = nullptr;
    QAction* actExportSelectedSongsToHtml = nullptr;
    QAction* actPlayAllArtists = nullptr;
    QAction* actCreateNewArtist = nullptr;
    QAction* actCreateNewAlbum = nullptr;
    QAction* actAddSongsToMyFavoriteSongs = nullptr;
    // MyHabits (the My Habits and My Playlists views)
    QAction* actPlayMyHabitsSelectedItems = nullptr;
    QAction* actPlaySelPlaylists = nullptr;
    QAction* actGotoArtist = nullptr;
    QAction* actPlayMyHabitsDir = nullptr;
    QAction* actPlayPlaylists = nullptr;
    QAction* actAddMyHabitsSelectedToPlaylist = nullptr;
    QAction* actAddSelectedPlaylistsToPlaylist = nullptr;
    QAction* actAddPlaylistsToPlaylist = nullptr;
    QAction* actShowMyHabitsSongProperties = nullptr;
    QAction* actShowPlaylistsSongProperties = nullptr;
    QAction* actAddMyHabitsDirToPlaylist = nullptr;
    QAction* actSaveMyHabitsSelectedAsNewPlaylists = nullptr;
    QAction* actSaveMyHabitsDirectoryAsNewPlaylists = nullptr;
    QAction* actExportSelectedMyHabitsSongsToHtml = nullptr;
    QAction* actExportRecentlyPlayedSongsToHtml = nullptr;
    QAction* actExportTopHitsSongsToHtml = nullptr;
    QAction* actExportTopHitsArtistToHtml = nullptr;
    QAction* actExportAllTopHitsArtistsToHtml = nullptr;
    QAction* actExportPlaylistsToHtml = nullptr;
    QAction* actExportSelectedPlaylistsToHtml = nullptr;
    QAction* actDeletePlaylists = nullptr;
    QAction* actRenamePlaylists = nullptr;
    QAction* actDeletePlaylistsSelectedSongs = nullptr;
    QAction* actDeleteMyFavoriteAllSongs = nullptr;
    QAction* actDeleteMyFavoriteSelectedSongs = nullptr;

    // Every action in table order, and one by its name (nullptr when unknown).
    const std::vector<QAction*>& ActList() const { return FActList; }
    QAction* ActionByName(const std::string& name) const;

    // --- Menus ---------------------------------------------------------------
    QMenu* mbArtists = nullptr;
    QMenu* mbFolders = nullptr;
    QMenu* mbMyHabits = nullptr;
    QMenu* mbMyPlaylists = nullptr;
    QMenu* pmenuAllArtists = nullptr;
    QMenu* pmenuAllDirectorys = nullptr;
    QMenu* pmenuArtists = nullptr;
    QMenu* pmenuAlbums = nullptr;
    QMenu* pmenuAlbumArt = nullptr;
    QMenu* pmenuSong = nullptr;
    QMenu* pmenuDirectorys = nullptr;
    QMenu* pmenuFile = nullptr;
    QMenu* pmenuActMyFavoriteSongs = nullptr;
    QMenu* pmenuActMyHabits = nullptr;
    QMenu* pmenuActTopHitsArtists = nullptr;
    QMenu* pmenuMyFavoriteSelectedSongs = nullptr;
    QMenu* pmenuMyHabitsSelected = nullptr;
    QMenu* pmenuTopHitsArtistsSelectedArtists = nullptr;
    QMenu* pmenuActPlaylists = nullptr;
    QMenu* pmenuPlaylistsSelected = nullptr;
    QMenu* pmenuPlaylist = nullptr;
    QMenu* pmenuTrayIcon = nullptr;

    // --- Layout --------------------------------------------------------------
    TCvnSkinPanel* pnlToolbar = nullptr;
    TepMorphButton* btnImportFiles = nullptr;
    TepMorphButton* btnRescan = nullptr;
    TepMorphButton* btnSetup = nullptr;
    TepMorphButton* btnHelp = nullptr;
    TepMorphButton* btnExportToHtml = nullptr;
    TepMorphButton* btnPlayNow = nullptr;
    TepMorphButton* btnSaveList = nullptr;
    QWidget* pnlDesktop = nullptr;
    TCvnSkinPanel* pnlNodeSelector = nullptr;
    TCvnBitmapButton* btnGotoFolder = nullptr;
    TCvnBitmapButton* btnGotoMyHabits = nullptr;
    TCvnBitmapButton* btnGotoPlaylists = nullptr;
    TCvnBitmapButton* btnGotoArtist = nullptr;
    QWidget* pnlTreeLib = nullptr;
    QLabel* lblNodeHint = nullptr;
    QTreeWidget* TreeLib = nullptr;
    QSplitter* splitterTreeLib = nullptr;
    QWidget* PanelNodeListView = nullptr;
    TCvnUltraFrameShow* fbQuickSeekBar = nullptr;
    TCvnUltraTreeShow* MediaBrowser = nullptr;
    TCvnSkinPanel* pnlPlayPanel = nullptr;
    TCvnSkinPanel* pnlPlayer = nullptr;
    TepMorphButton* btnPLPlay = nullptr;
    TepMorphButton* btnPLPause = nullptr;
    TepMorphButton* btnPLStop = nullptr;
    TepMorphButton* btnPLPrev = nullptr;
    TepMorphButton* btnPLNext = nullptr;
    TepMorphButton* btnSoundSwitch = nullptr;
    TepBMPSlider* tkbarSeekSong = nullptr;
    TCvnBitmapButton* btnPlayRepeated = nullptr;
    TCvnBitmapButton* btnPlayShuffled = nullptr;
    TepBMPSlider* tkbarVolume = nullptr;
    QWidget* pnlPlaylistItem = nullptr;
    TCvnUltraPlaylist* MyUltraPlaylist = nullptr;
    QWidget* pnlPlaylistInfo = nullptr;
    QLabel* labelPlaylistSongName = nullptr;
    QLabel* labelPlaylistSongLength = nullptr;
    TCvnSkinPanel* pnlMiniPlayPanel = nullptr;
    QLabel* labelPlaySongInfo = nullptr;
    QLabel* labelPlaySongLength = nullptr;
    QLabel* labelPlaySongPosition = nullptr;
    QWidget* pnlPlaylistButtons = nullptr;
    TCvnBitmapButton* btnPLClear = nullptr;
    TCvnBitmapButton* btnPLPageDown = nullptr;
    TCvnBitmapButton* btnPLPageUp = nullptr;
    TCvnBitmapButton* btnSmallPrev = nullptr;
    TCvnBitmapButton* btnSmallPlay = nullptr;
    TCvnBitmapButton* btnSmallPause = nullptr;
    TCvnBitmapButton* btnSmallStop = nullptr;
    TCvnBitmapButton* btnSmallNext = nullptr;
    TCvnBitmapButton* btnSetPLButtonMode = nullptr;
    TCvnBitmapButton* btnSetPLTextMode = nullptr;
    TCvnBitmapButton* btnShowPlayPanel = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* PanelScanPrompt = nullptr;
    QLabel* pnlAlbumLeftPrompt = nullptr;
    QLabel* statusFileCount = nullptr;
    QLabel* statusTrackCount = nullptr;

    // The eight tree roots, made by CreateTreeRoots.
    TTreeNode* MyArtistsNode = nullptr;
    TTreeNode* MyFoldersNode = nullptr;
    TTreeNode* MyHabitsNode = nullptr;
    TTreeNode* MyFavoriteSongsNode = nullptr;
    TTreeNode* RecentlyPlayedNode = nullptr;
    TTreeNode* TopHitsSongsNode = nullptr;
    TTreeNode* TopHitsArtistsNode = nullptr;
    TTreeNode* PlaylistsNode = nullptr;

    // --- View, play panel and tray handlers; the Playlist, View, Files, Tools
    // and Help actions (fmCorvaneJukeboxHandlers.cpp, fmCorvaneJukeboxTransport.cpp)
    TCvnCatalogShowType ShowTypeOfNode(const TTreeNode* node) const;
    void TreeLibChange(TTreeNode* node);
    void SwitchShowType(TTreeNode* node);
    // The transport, seek slider, volume bar and play-mode switches; made with the media center.
    TCvnPlayPanel* PlayPanel() const { return FPlayPanel.get(); }
    TCvnPrompts& Prompts() const { return *FPrompts; }
    // Browser handlers: the hit point is where the browser was last pressed or released.
    void FileRightClick();
    void SongRightClick();
    void PlaylistRightClick();
    void MyHabitsRightClick();
    void MyHabitsDblClick();
    void PlaylistDblClick();
    bool TreeLibEditing(const TTreeNode* node) const;
    void TreeLibEdited(TTreeNode* node, const std::string& text);
    void PlayOnDoubleClick(const TCvnUltraTreeShowFile* file);
    void ArtistsDblClick();
    // The folder type of a browser folder of the My Habits view: 3 to 6, else 9.
    int MyHabitsFolderType(const TCvnUltraTreeShowDirectory* dir) const;
    void TreeLibMouseDown(const QPoint& point);
    void LetterButtonsClick(int buttonIndex);
    void UltraPlaylistOverItem(TCvnUltraPlaylistItem* item);
    void PlayHotNowPlayingItem();
    void MyPlaylistMouseUp(Qt::MouseButton button, const QPoint& point);
    // Songs manager and worker events.
    void PlayPanelVisibleChanged();
    void LibrarysChanged();
    void ShowLibraryCounts();
    void DeletePlayedSong(TCvnUltraPlaylistItem* item);
    void DeleteNowPlayingEntry(TCvnUltraPlaylistItem* entry);
    void ScannerPathChanged(const std::string& folder);
    // Any thread: waiting is the pick queue's length, taken by the worker.
    void PickProgress(size_t waiting);
    void ShowPickPrompt();
    // Actions.
    void PlaylistClear();
    void PlaylistDelete();
    void PlaylistPlayCurrent();
    void PlaylistShowMode(bool buttonList);
    void ShowTreeRoot(TTreeNode* root, bool expandFirstChild);
    void ShowMyHabitsTree();
    void ShowPlayPanel();
    void ImportFiles();
    void RescanMyComputer();
    void ShowItemProperties();
    void ShowLibrarysInformation();
    void ShowPlaylistSongProperties();
    // The support page of the options file, else the help.
    void OpenProductSupport();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool LogBrowserPaint(QObject* browser, QEvent* paint);
    // Layout (fmCorvaneJukeboxLayout.cpp).
    void BuildLayout();
    void BuildToolbar();
    void BuildDesktop();
    void BuildPlayPanel();
    void BuildMiniPlayPanel();
    void BuildStatusBar();
    // Actions (fmCorvaneJukeboxActions.cpp).
    void CreateActions();
    void ConnectActions();
    void BindButtonsToActions();
    // Menus (fmCorvaneJukeboxMenus.cpp).
    void CreateMenus();
    // Tray.
    void SetupTray();
    void HideToTray();
    void ShowFromTray();
    // The library commands and the Options dialog (fmCorvaneJukeboxLibrary.cpp).
    void ConnectLibraryActions();
    void ShowOptions();
    void ShowTrackProperties(int32_t fileId, int32_t songId);
    // Handlers of the actions this window answers itself.
    void ShowAbout();
    void ShowTipsOfDay();
    void RunTipsOfDay(bool atStartup);
    void ShowHelpContent();
    // Opens the page an address setting names (PageOfSetting); the user is
    // told when the desktop cannot show it.
    void ShowPageOrTell(const std::string& address);
    // The handlers' wiring (fmCorvaneJukeboxHandlers.cpp).
    void ConnectHandlers();
    void ConnectTransportActions();
    void ConnectViewActions();
    void HookSongsManagerEvents();
    void HookPickProgress();
    void BindBrowserEvents(TCvnCatalogShowType view);
    bool HandlerEventFilter(QObject* watched, QEvent* event);
    void PopupAtBrowserPoint(QMenu* menu);
    void PopupAt(QMenu* menu, const QPoint& globalPoint);
    // Re-lays out and repaints the browser (before a popup and after a selection).
    void RefreshBrowser();
    void RefreshNowPlaying();
    TTreeNode* SelectedTreeNode() const;
    // Shut-down steps, each guarded so one failure does not skip the rest.
    void RunShutdownStep(const char* name, const std::function<void()>& step);
    // Notes from every layer reach TellNotices through the executor.
    void ListenToNotices();
    void SaveSettingsFile();

    std::string FProgramFolder;
    std::string FWorkPath;
    std::string FImagePath;
    std::vector<std::string> FArguments;
    std::function<std::unique_ptr<TCvnMediaCenter>()> FMediaCenterFactory;
    bool FShowSplash = true;
    bool FStartViewLoader = true;

    std::unique_ptr<TCvnSongsManager> FSongsManager;
    std::unique_ptr<TCvnMediaCenter> FMediaCenter;
    std::unique_ptr<TCvnMainSetting> FSettings;
    std::unique_ptr<QtLibraryTree> FLibTree;
    std::unique_ptr<TCvnTrayIcon> FTrayIcon;
    std::unique_ptr<TfmAbout> FAbout;
    std::unique_ptr<TCvnPrompts> FPrompts;
    std::unique_ptr<TCvnLibraryActions> FLibraryActions;
    std::unique_ptr<TfmSongProperties> FTrackProperties;
    std::unique_ptr<ShortcutOverrideFilter> FShortcutFilter;
    std::unique_ptr<TCvnViewSwitch> FViewSwitch;
    std::unique_ptr<TCvnPlayPanel> FPlayPanel;
    TCvnLocalManager* FLocalMan = nullptr;
    TCvnMyHabitsManager* FMyHabits = nullptr;
    TCvnPlaylistManager* FNowPlaying = nullptr;
    std::vector<QAction*> FActList;
    QActionGroup* FPlayModeGroup = nullptr;

    bool FExitFlag = false;
    bool FStartupDone = false;
    bool FShuttingDown = false;
    bool FShutdownDone = false;
    bool FSavedAtExit = true;
    bool FNoticesDue = false;
    // Debug mode: paints are logged with their times.
    bool FWatchingPaints = false;
    bool FWatchingFirstPaint = false;
    TCvnUltraPlaylistItem* FNowPlayingTarget = nullptr;
    TTreeNode* FLastClickedNode = nullptr;
    platform::TimerId FStartupTimer = 0;
    // The library's counts and the tag-reading prompt follow every song a
    // first start reads: a repaint per song would cost the window more than
    // reading it, so the panes are repainted a few times a second.
    static constexpr int StatusPaneGapMs = 200;
    TCoalescedUpdate FLibraryCounts{StatusPaneGapMs, [this] { ShowLibraryCounts(); }};
    std::string FPickPromptText;
    TCoalescedUpdate FPickPrompt{StatusPaneGapMs, [this] { ShowPickPrompt(); }};
    platform::LifeToken FLife;
};
