#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class OptionsLibraryCommands;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QCheckBox;
class QSpinBox;
class QTabWidget;
class QTimer;
class RadioGroup;
class TCvnSongsManager;

// The modal Options dialog. It edits the program's live objects in place:
// the scan lists and flags of the library, the play modes, the Now Playing
// display, the saved playlists and the My Habits limits; each list is written
// back on OK only when it was edited. Its three maintenance commands run at
// once. The caller holds the worker threads paused while it is open; a
// maintenance command lets them go for its own run and holds them again.
// Created, executed and freed for each showing. User-interface thread.
class TfmCvnOptions : public QDialog {
    Q_OBJECT
public:
    // Answers a yes/no question to the user; true for yes.
    using TConfirm = std::function<bool(const QString& question)>;

    explicit TfmCvnOptions(QWidget* parent = nullptr);
    ~TfmCvnOptions() override;

    TCvnSongsManager* SongsManager() const { return FSongsManager; }
    void SetSongsManager(TCvnSongsManager* manager) { FSongsManager = manager; }
    OptionsLibraryCommands* LibraryCommands() const { return FLibraryCommands; }
    void SetLibraryCommands(OptionsLibraryCommands* commands) { FLibraryCommands = commands; }
    // A message box captioned "Corvane Jukebox" unless one is given (tests).
    void SetConfirm(TConfirm confirm) { FConfirm = std::move(confirm); }
    // True while a maintenance command has let the paused workers go.
    bool ThreadResumed() const { return FThreadResumed; }

    // Fills the pages from the live objects and shows the dialog; OK applies
    // the pages and gives true. False, nothing applied, without a songs manager.
    bool Execute();

    // bytes / 1024, halves to the even neighbour, and "K".
    static QString LibrarySizeText(int64_t bytes);

    QTabWidget* pcOptions;
    QWidget* tabLocalComputer;
    QWidget* TabSheet1;
    QWidget* tabAdvanced;

    QPlainTextEdit* editGeneralMusicPaths;
    QPlainTextEdit* editExcludeRootPaths;
    QLabel* labelMyComputerSearched;
    QLabel* labelQuickSearched;
    QCheckBox* cbRemoteDiskScanned;
    QListWidget* listScanExts;
    QPushButton* btnSelectAllScanFileExt;
    QPushButton* btnUnselectAllScanFileExt;
    QPushButton* btnSetDefaultScanFileExts;

    QCheckBox* ckbPlayRepeated;
    QCheckBox* ckbPlayShuffled;
    QCheckBox* cbPlayPanelVisibled;
    RadioGroup* rgPlaylistSongDisplayType;
    RadioGroup* rgPlaylistShowMode;
    QListWidget* listboxPlaylists;
    QPushButton* btnDeletePlaylist;
    QPushButton* btnClearPlaylist;

    QLabel* labelAdvanceWarn;
    QTimer* tmAdvanceWarn;
    QLineEdit* edLibrarySize;
    QLineEdit* edTableCount;
    QPushButton* btnClearLibrarys;
    QPushButton* btnClearInvalidData;
    QPushButton* btnStopScanFiles;
    QSpinBox* seMaxRecentlyPlayedSongCount;
    QSpinBox* seMaxTopHitsSongCount;
    QSpinBox* seMaxTopHitsArtistCount;

    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

    // The actions behind the buttons.
    void actSelectAllScanFileExtExecute();
    void actUnselectAllScanFileExtExecute();
    void actSetDefaultScanFileExtsExecute();
    void actDeletePlaylistExecute();
    void actClearPlaylistExecute();
    void actClearLibrarysExecute();
    void actClearInvalidDataExecute();
    void actStopScanFilesExecute();

private:
    class ReleasedWorkers;

    QWidget* NewScanPage();
    QWidget* NewPlaylistsPage();
    QWidget* NewAdvancedPage();
    void ConnectChangeFlags();

    void Fill();
    void FillPlaySettings();
    void FillScanStatus();
    void FillScanLabels();
    void FillScanPaths();
    void FillScanExts();
    void FillPlaylists();
    void FillHabitLimits();
    void FillLibraryInformation();
    // All known extensions, unchecked; then those of checkedExts checked.
    void ListScanExts(const std::string& checkedExts);
    void CheckAllScanExts(bool checked);

    void Apply();
    void ApplyPlaySettings();
    void ApplyScanPaths();
    void ApplyScanExts();
    // Deletes every saved playlist that left the list, with its tree node.
    void ApplyPlaylistDeletions();
    void ApplyHabitLimits();

    void AdvanceWarnBlink();
    void ShowAdvanceWarn(bool shown);
    void PageChanged(int index);

    TCvnSongsManager* FSongsManager = nullptr;
    OptionsLibraryCommands* FLibraryCommands = nullptr;
    TConfirm FConfirm;
    bool FThreadResumed = false;
    bool FPathsChanged = false;
    bool FExcludesChanged = false;
    bool FExtsChanged = false;
    bool FPlaylistsChanged = false;
    bool FAdvanceWarnShown = true;
};
