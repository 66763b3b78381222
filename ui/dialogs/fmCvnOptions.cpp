/*
 * Builds the modal Options dialog's three pages, loads them from the live objects behind the songs
 * manager and writes them back. Execute runs the round trip: Fill reads the library, play control,
 * Now Playing playlist and habits into the widgets, exec lets the user edit, and Apply pushes the
 * values out when OK was pressed. The change flags link the two halves: edits raise them, Fill
 * lowers them, and Apply skips the paths, extensions and playlists whose flag is still down. The
 * command buttons on the Advanced page act on the library at once, so Cancel does not undo them.
 */
#include "ui/dialogs/fmCvnOptions.h"

#include "audio/CvnFormats.h"
#include "core/CvnMainSetting.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/center/CvnMediaCenter.h"
#include "library/lists/CvnMyHabitsManager.h"
#include "platform/LegacyText.h"
#include "platform/TextParsing.h"
#include "ui/songsmanager/CvnSongsManager.h"
#include "ui/nowplaying/CvnUltraPlaylist.h"
#include "ui/dialogs/DialogFields.h"
#include "ui/dialogs/OptionsLibraryCommands.h"
#include "ui/dialogs/RadioGroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <vector>

namespace {

// Time between two colour flips of the warning: 500 ms red, then 500 ms transparent, so one full
// blink takes a second.
constexpr int AdvanceWarnBlinkMs = 500;
// Upper end of the three habit spinners. A stored limit of 150 would show as 100, because QSpinBox
// clamps setValue to its range.
constexpr int MaxHabitLimit = 100;
// Must match the position at which the constructor adds tabAdvanced: tabs count from 0, so the
// third is 2. Reordering the tabs means changing this too, or the warning blinks on the wrong
// page.
constexpr int AdvancedPage = 2;
// A saved playlist rides on its list item under this role.
constexpr int PlaylistRole = Qt::UserRole;

// Strings from the library pass through LegacyToUtf8 before they become a QString, so titles and
// paths need this helper rather than QString::fromStdString.
QString Text(const std::string& bytes) {
    return ui::ToQString(platform::LegacyToUtf8(bytes));
}

// Every line of the text, empty ones included; a last line end adds none.
std::vector<std::string> Lines(const QPlainTextEdit& memo) {
    // Held in a named local because the loop below reads its lines as views; the text has to
    // outlive the whole loop, and each line is copied out.
    const std::string text = memo.toPlainText().toStdString();
    std::vector<std::string> lines;
    for (std::string_view line : platform::SplitLines(text))
        lines.emplace_back(line);
    return lines;
}

// Counterpart of Lines for filling a memo: {"a", "b"} becomes "a\nb", with no line end after the
// last entry, and an empty list gives an empty memo.
QString JoinLines(const std::vector<std::string>& lines) {
    QStringList texts;
    for (const std::string& line : lines)
        texts << Text(line);
    return texts.join(QLatin1Char('\n'));
}

// Turns SplitExtList's output parameter into a return value, so that the result can be used
// directly in a loop or an initialiser.
std::vector<std::string> SplitExts(const std::string& text) {
    std::vector<std::string> exts;
    TCvnLocalManager::SplitExtList(text, exts);
    return exts;
}

// Folds ASCII letters only. It lets a stored extension match its row in the list even when the two
// are spelled in different case.
bool ContainsIgnoringCase(const std::vector<std::string>& list, std::string_view item) {
    return std::ranges::any_of(
        list, [item](const std::string& entry) { return platform::EqualsIgnoringAsciiCase(entry, item); });
}

// The group takes ownership of the layout and becomes the parent of the widgets in it. The group
// itself has no parent until the caller puts it into a layout or page.
QGroupBox* NewGroup(const QString& title, QLayout* content) {
    auto* group = new QGroupBox(title);
    group->setLayout(content);
    return group;
}

// The widgets may still be without a parent here; they get one when the returned column is
// installed on a group or page. A column that is never installed leaves them unowned.
QVBoxLayout* Column(std::initializer_list<QWidget*> widgets) {
    auto* column = new QVBoxLayout;
    for (QWidget* widget : widgets)
        column->addWidget(widget);
    return column;
}

// Shared by the three My Habits limits so that they keep the same range; 0 is a legal choice.
QSpinBox* NewHabitLimitSpinner() {
    auto* spinner = new QSpinBox;
    spinner->setRange(0, MaxHabitLimit);
    spinner->setSingleStep(1);
    return spinner;
}

bool IsChecked(const QListWidgetItem* item) {
    return item->checkState() == Qt::Checked;
}

// The cast back from void* is valid because FillPlaylists stores exactly a TCvnPlaylistManager*;
// storing a pointer of another type under this role would break it. The item only refers to the
// playlist and does not own it.
const TCvnPlaylistManager* PlaylistOf(const QListWidgetItem* item) {
    return static_cast<const TCvnPlaylistManager*>(item->data(PlaylistRole).value<void*>());
}

} // namespace

// Lets the workers that the caller holds paused go for one maintenance
// command and holds them again on every way out, so that the dialog always
// closes with the pause as the caller left it: never released (a command
// that failed half-way) and never paused when the caller had not paused them.
// A command run from inside another one leaves the release to the outer one.
class TfmCvnOptions::ReleasedWorkers {
public:
    explicit ReleasedWorkers(TfmCvnOptions& dialog) : FDialog(dialog) {
        // The dialog must already have its songs manager, as the reference is taken without a
        // test; Execute guarantees this for commands started from the open dialog.
        TCvnSongsManager& manager = *FDialog.FSongsManager;
        // Two cases leave this object idle: an outer release is already in force, or the workers
        // were not all paused to begin with. FReleased then stays false and the destructor changes
        // nothing.
        if (FDialog.FThreadResumed || !manager.AllThreadPaused())
            return;
        manager.ResumeAllThreads();
        FDialog.FThreadResumed = true;
        FReleased = true;
    }
    // Only the object that resumed the workers pauses them again. With two nested objects the
    // inner one has FReleased false, so the workers keep running until the outer one ends.
    ~ReleasedWorkers() {
        if (!FReleased)
            return;
        FDialog.FSongsManager->PauseAllThreads();
        FDialog.FThreadResumed = false;
    }
    // A copy would carry FReleased along and pause the workers a second time, so copying is ruled
    // out.
    ReleasedWorkers(const ReleasedWorkers&) = delete;
    ReleasedWorkers& operator=(const ReleasedWorkers&) = delete;

private:
    TfmCvnOptions& FDialog;
    bool FReleased = false;
};

// Builds all widgets before any data exists; the values come later, in Fill. The pages are made
// first because the tab calls and ConnectChangeFlags use the widgets they create.
TfmCvnOptions::TfmCvnOptions(QWidget* parent)
    : QDialog(parent), pcOptions(new QTabWidget(this)), tmAdvanceWarn(new QTimer(this)),
      btnOK(new QPushButton(QStringLiteral("OK"), this)),
      btnCancel(new QPushButton(QStringLiteral("Cancel"), this)),
      btnHelp(new QPushButton(QStringLiteral("&Help"), this)) {
    setWindowTitle(QStringLiteral("Options"));
    tabLocalComputer = NewScanPage();
    TabSheet1 = NewPlaylistsPage();
    tabAdvanced = NewAdvancedPage();
    pcOptions->addTab(tabLocalComputer, QStringLiteral("Scan My Computer"));
    pcOptions->addTab(TabSheet1, QStringLiteral("Playlists"));
    pcOptions->addTab(tabAdvanced, QStringLiteral("Advanced"));

    btnOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {btnOK, btnCancel, btnHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcOptions);
    layout->addLayout(buttons);

    // The interval is only set here; PageChanged starts the timer when the Advanced page comes up.
    tmAdvanceWarn->setInterval(AdvanceWarnBlinkMs);
    connect(tmAdvanceWarn, &QTimer::timeout, this, &TfmCvnOptions::AdvanceWarnBlink);
    connect(pcOptions, &QTabWidget::currentChanged, this, &TfmCvnOptions::PageChanged);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ConnectChangeFlags();
}

TfmCvnOptions::~TfmCvnOptions() = default;

// Widgets are created without a parent and adopted once their layouts are installed on the page;
// the page is adopted in turn when the constructor adds it as a tab.
QWidget* TfmCvnOptions::NewScanPage() {
    editGeneralMusicPaths = new QPlainTextEdit;
    editExcludeRootPaths = new QPlainTextEdit;
    // Each line of these memos is one path, so long paths scroll sideways instead of wrapping into
    // what would look like two entries.
    for (QPlainTextEdit* memo : {editGeneralMusicPaths, editExcludeRootPaths})
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    labelMyComputerSearched = new QLabel;
    labelQuickSearched = new QLabel;
    cbRemoteDiskScanned = new QCheckBox(QStringLiteral("Scan Remote Disk"));
    listScanExts = new QListWidget;
    btnSelectAllScanFileExt = new QPushButton(QStringLiteral("Select All"));
    btnUnselectAllScanFileExt = new QPushButton(QStringLiteral("Unselect All"));
    btnSetDefaultScanFileExts = new QPushButton(QStringLiteral("Set Default"));
    connect(btnSelectAllScanFileExt, &QPushButton::clicked, this,
            &TfmCvnOptions::actSelectAllScanFileExtExecute);
    connect(btnUnselectAllScanFileExt, &QPushButton::clicked, this,
            &TfmCvnOptions::actUnselectAllScanFileExtExecute);
    connect(btnSetDefaultScanFileExts, &QPushButton::clicked, this,
            &TfmCvnOptions::actSetDefaultScanFileExtsExecute);

    QVBoxLayout* status = Column({labelMyComputerSearched, labelQuickSearched, cbRemoteDiskScanned});
    status->addStretch();
    QVBoxLayout* extButtons =
        Column({btnSelectAllScanFileExt, btnUnselectAllScanFileExt, btnSetDefaultScanFileExts});
    extButtons->addStretch();
    auto* exts = new QHBoxLayout;
    exts->addWidget(listScanExts);
    exts->addLayout(extButtons);

    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(NewGroup(QStringLiteral("General Music Paths:"), Column({editGeneralMusicPaths})), 0, 0);
    grid->addWidget(NewGroup(QStringLiteral("Exclude Root Paths:"), Column({editExcludeRootPaths})), 1, 0);
    grid->addWidget(NewGroup(QStringLiteral("Scan Status:"), status), 0, 1);
    grid->addWidget(NewGroup(QStringLiteral("Scan File Extensions:"), exts), 1, 1);
    // Spare width is shared 3 to 2 in favour of the path memos on the left.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    return page;
}

QWidget* TfmCvnOptions::NewPlaylistsPage() {
    ckbPlayRepeated = new QCheckBox(QStringLiteral("Repeated"));
    ckbPlayShuffled = new QCheckBox(QStringLiteral("Shuffled"));
    cbPlayPanelVisibled = new QCheckBox(QStringLiteral("Show Play Panel"));
    // The order of these captions is part of the logic: the button index is cast to and from
    // TCvnSongDisplayType, so a caption moved here selects another value. The same holds for the
    // show mode below and TCvnUltraPlaylistShowMode.
    rgPlaylistSongDisplayType = new RadioGroup(QStringLiteral("Playlist Song Display:"),
                                               {QStringLiteral("Auto Detect (recommend)"),
                                                QStringLiteral("Song Name"), QStringLiteral("File Name")});
    rgPlaylistShowMode = new RadioGroup(QStringLiteral("Playlist Show Mode:"),
                                        {QStringLiteral("Text List"), QStringLiteral("Button List")});
    listboxPlaylists = new QListWidget;
    btnDeletePlaylist = new QPushButton(QStringLiteral("Delete"));
    btnClearPlaylist = new QPushButton(QStringLiteral("Clear All"));
    // One mode or the other, or neither.
    connect(ckbPlayRepeated, &QCheckBox::toggled, this, [this](bool on) {
        // Only switching on acts on the other box. Switching it off emits toggled(false), which
        // does nothing, so the two handlers cannot chase each other.
        if (on)
            ckbPlayShuffled->setChecked(false);
    });
    connect(ckbPlayShuffled, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            ckbPlayRepeated->setChecked(false);
    });
    // A click anywhere on a playlist toggles its mark (its items take no checks of their own).
    connect(listboxPlaylists, &QListWidget::itemClicked, this, [](QListWidgetItem* item) {
        item->setCheckState(IsChecked(item) ? Qt::Unchecked : Qt::Checked);
    });
    connect(btnDeletePlaylist, &QPushButton::clicked, this, &TfmCvnOptions::actDeletePlaylistExecute);
    connect(btnClearPlaylist, &QPushButton::clicked, this, &TfmCvnOptions::actClearPlaylistExecute);

    QVBoxLayout* left = Column({NewGroup(QStringLiteral("Play Setting:"),
                                         Column({ckbPlayRepeated, ckbPlayShuffled, cbPlayPanelVisibled})),
                                rgPlaylistSongDisplayType, rgPlaylistShowMode});
    left->addStretch();
    auto* playlistButtons = new QHBoxLayout;
    playlistButtons->addStretch();
    playlistButtons->addWidget(btnDeletePlaylist);
    playlistButtons->addWidget(btnClearPlaylist);
    QVBoxLayout* playlists = Column({listboxPlaylists});
    playlists->addLayout(playlistButtons);

    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->addLayout(left);
    row->addWidget(NewGroup(QStringLiteral("Playlists:"), playlists), 1);
    return page;
}

QWidget* TfmCvnOptions::NewAdvancedPage() {
    labelAdvanceWarn = new QLabel(QStringLiteral("This page is used for only advanced user!"));
    QFont bold = labelAdvanceWarn->font();
    bold.setBold(true);
    labelAdvanceWarn->setFont(bold);
    labelAdvanceWarn->setAlignment(Qt::AlignCenter);
    // Sets the colour and FAdvanceWarnShown together, so that the first blink has a known state to
    // invert. The label must exist by now.
    ShowAdvanceWarn(true);
    edLibrarySize = ui::NewReadOnlyField(this);
    edTableCount = ui::NewReadOnlyField(this);
    btnClearLibrarys = new QPushButton(QStringLiteral("Clear Librarys"));
    btnClearInvalidData = new QPushButton(QStringLiteral("Clear Invalid Data"));
    btnStopScanFiles = new QPushButton(QStringLiteral("Stop Scan Files"));
    seMaxRecentlyPlayedSongCount = NewHabitLimitSpinner();
    seMaxTopHitsSongCount = NewHabitLimitSpinner();
    seMaxTopHitsArtistCount = NewHabitLimitSpinner();
    connect(btnClearLibrarys, &QPushButton::clicked, this, &TfmCvnOptions::actClearLibrarysExecute);
    connect(btnClearInvalidData, &QPushButton::clicked, this, &TfmCvnOptions::actClearInvalidDataExecute);
    connect(btnStopScanFiles, &QPushButton::clicked, this, &TfmCvnOptions::actStopScanFilesExecute);

    auto* library = new QFormLayout;
    library->addRow(QStringLiteral("Library Size:"), edLibrarySize);
    library->addRow(QStringLiteral("Table Count:"), edTableCount);
    QVBoxLayout* commands = Column({btnClearLibrarys, btnClearInvalidData, btnStopScanFiles});
    commands->addStretch();
    auto* information = new QHBoxLayout;
    information->addLayout(library, 1);
    information->addLayout(commands);

    auto* habits = new QFormLayout;
    habits->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    habits->addRow(QStringLiteral("Max Recently Played Song Count:"), seMaxRecentlyPlayedSongCount);
    habits->addRow(QStringLiteral("Max Top Hits Song Count:"), seMaxTopHitsSongCount);
    habits->addRow(QStringLiteral("Max Top Hits Artist Count:"), seMaxTopHitsArtistCount);

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(labelAdvanceWarn);
    column->addWidget(NewGroup(QStringLiteral("Librarys Information:"), information));
    column->addWidget(NewGroup(QStringLiteral("My Habits:"), habits));
    column->addStretch();
    return page;
}

// Any edit counts, also one that puts the old text back; Fill clears the flags after filling.
void TfmCvnOptions::ConnectChangeFlags() {
    connect(editGeneralMusicPaths, &QPlainTextEdit::textChanged, this, [this] { FPathsChanged = true; });
    connect(editExcludeRootPaths, &QPlainTextEdit::textChanged, this, [this] { FExcludesChanged = true; });
    // itemChanged also fires for check states set by code, so ListScanExts raises this flag as
    // well; FillScanExts lowers it afterwards.
    connect(listScanExts, &QListWidget::itemChanged, this, [this] { FExtsChanged = true; });
}

// Needs SetSongsManager beforehand. Fill runs before exec so that the pages show current values,
// and Apply runs only after exec has returned with OK.
bool TfmCvnOptions::Execute() {
    if (FSongsManager == nullptr)
        return false;
    FThreadResumed = false;
    pcOptions->setCurrentIndex(0);
    Fill();
    const bool accepted = exec() == QDialog::Accepted;
    // The dialog can be closed while the Advanced page is up, in which case PageChanged has not
    // stopped the blinking.
    tmAdvanceWarn->stop();
    if (accepted)
        Apply();
    return accepted;
}

QString TfmCvnOptions::LibrarySizeText(int64_t bytes) {
    constexpr int64_t Kilo = 1024;
    int64_t kilos = bytes / Kilo;
    const int64_t rest = bytes % Kilo;
    // Above half a kilobyte rounds up; exactly half rounds up only from an odd count. 1536 bytes
    // are 1 rest 512, giving "2K"; 2560 are 2 rest 512 and stay "2K"; 2561 have rest 513 and give
    // "3K".
    if (rest > Kilo / 2 || (rest == Kilo / 2 && kilos % 2 != 0))
        ++kilos;
    return QString::number(kilos) + QLatin1Char('K');
}

// ---- Filling ------------------------------------------------------------------

void TfmCvnOptions::Fill() {
    FillPlaySettings();
    FillScanStatus();
    FillScanPaths();
    FillScanExts();
    FillPlaylists();
    FillHabitLimits();
    FillLibraryInformation();
}

void TfmCvnOptions::FillPlaySettings() {
    const PlayCoreControl* play = FSongsManager->MediaCenter()->PlayControl();
    // If both modes were on in the play control, Shuffled would win: checking it second triggers
    // the handler that unchecks Repeated.
    ckbPlayRepeated->setChecked(play->Repeated());
    ckbPlayShuffled->setChecked(play->Shuffled());
    // There may be no Now Playing playlist; the two radio groups then keep their initial choice,
    // and ApplyPlaySettings skips them under the same test.
    if (const TCvnUltraPlaylist* nowPlaying = FSongsManager->UltraPlaylist()) {
        rgPlaylistSongDisplayType->SetItemIndex(static_cast<int>(nowPlaying->SongDisplayType()));
        rgPlaylistShowMode->SetItemIndex(static_cast<int>(nowPlaying->ShowMode()));
    }
    cbPlayPanelVisibled->setChecked(FSongsManager->PlayPanelVisibled());
}

void TfmCvnOptions::FillScanStatus() {
    FillScanLabels();
    cbRemoteDiskScanned->setChecked(FSongsManager->LocalMan()->Scan().RemoteDiskScanned());
}

// Kept apart from FillScanStatus so that actStopScanFilesExecute can refresh the two labels
// without resetting the remote disk box, which may hold an unsaved choice.
void TfmCvnOptions::FillScanLabels() {
    const TCvnLocalManager& library = *FSongsManager->LocalMan();
    labelMyComputerSearched->setText(library.MyComputerScanned()
                                         ? QStringLiteral("My Computer Search Over.")
                                         : QStringLiteral("My Computer Searching ..."));
    labelQuickSearched->setText(library.QuickSearched() ? QStringLiteral("Quick Search Over.")
                                                        : QStringLiteral("Quick Searching ..."));
}

void TfmCvnOptions::FillScanPaths() {
    const TCvnLocalManager& library = *FSongsManager->LocalMan();
    editGeneralMusicPaths->setPlainText(JoinLines(library.GeneralMusicPaths()));
    editExcludeRootPaths->setPlainText(JoinLines(library.ExcludeRootPaths()));
    // Cleared after the texts are set, because setPlainText emits textChanged and so raises both
    // flags.
    FPathsChanged = false;
    FExcludesChanged = false;
}

void TfmCvnOptions::FillScanExts() {
    // The current extensions are joined into one text because ListScanExts takes a list in that
    // form, the same form in which TCvnFormats supplies the defaults.
    ListScanExts(TCvnLocalManager::JoinExtList(FSongsManager->LocalMan()->ScanFileExts()));
    FExtsChanged = false;
}

// Rebuilds the rows from AllExts, so an extension in checkedExts that AllExts lacks gets no row.
// Callers decide what the edit flag means afterwards: FillScanExts clears it, the Set Default
// command sets it.
void TfmCvnOptions::ListScanExts(const std::string& checkedExts) {
    const std::vector<std::string> checked = SplitExts(checkedExts);
    listScanExts->clear();
    for (const std::string& ext : SplitExts(TCvnFormats::AllExts())) {
        auto* item = new QListWidgetItem(QString::fromStdString(ext), listScanExts);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ContainsIgnoringCase(checked, ext) ? Qt::Checked : Qt::Unchecked);
    }
}

void TfmCvnOptions::FillPlaylists() {
    listboxPlaylists->clear();
    const TCvnMyHabitsManager& habits = *FSongsManager->MyHabits();
    for (int32_t i = 0; i < habits.GetPlaylistCount(); ++i) {
        TCvnPlaylistManager* playlist = habits.GetPlaylist(i);
        auto* item = new QListWidgetItem(Text(playlist->Title()), listboxPlaylists);
        // Leaves out ItemIsUserCheckable, so the check box does not react by itself. Otherwise a
        // click on the box would toggle it once there and once more in the itemClicked handler,
        // ending where it began.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
        // The playlist's address is its identity in ApplyPlaylistDeletions, which keeps titles out
        // of the comparison: two playlists with the same title stay distinct.
        item->setData(PlaylistRole, QVariant::fromValue(static_cast<void*>(playlist)));
    }
    FPlaylistsChanged = false;
}

void TfmCvnOptions::FillHabitLimits() {
    const TCvnMyHabitsManager& habits = *FSongsManager->MyHabits();
    seMaxRecentlyPlayedSongCount->setValue(habits.MaxRecentlyPlayedSongCount());
    seMaxTopHitsSongCount->setValue(habits.MaxTopHitsSongCount());
    seMaxTopHitsArtistCount->setValue(habits.MaxTopHitsArtistCount());
}

void TfmCvnOptions::FillLibraryInformation() {
    // The library commands are optional; without them both fields are left as they are.
    if (FLibraryCommands == nullptr)
        return;
    edLibrarySize->setText(LibrarySizeText(FLibraryCommands->LibrarySize()));
    edTableCount->setText(QString::number(FLibraryCommands->LibraryFileCount()));
}

// ---- Applying -----------------------------------------------------------------

void TfmCvnOptions::Apply() {
    ApplyPlaySettings();
    ApplyScanPaths();
    ApplyScanExts();
    // The playlist list needs its own flag because Delete and Clear All only remove rows; the
    // saved playlists are untouched until this point, so Cancel keeps them.
    if (FPlaylistsChanged)
        ApplyPlaylistDeletions();
    ApplyHabitLimits();
    FSongsManager->LocalMan()->Scan().SetRemoteDiskScanned(cbRemoteDiskScanned->isChecked());
}

// Written without a change flag: every OK sets these values, edited or not.
void TfmCvnOptions::ApplyPlaySettings() {
    PlayCoreControl* play = FSongsManager->MediaCenter()->PlayControl();
    play->SetRepeated(ckbPlayRepeated->isChecked());
    play->SetShuffled(ckbPlayShuffled->isChecked());
    if (TCvnUltraPlaylist* nowPlaying = FSongsManager->UltraPlaylist()) {
        nowPlaying->SetShowMode(static_cast<TCvnUltraPlaylistShowMode>(rgPlaylistShowMode->ItemIndex()));
        nowPlaying->SetSongDisplayType(
            static_cast<TCvnSongDisplayType>(rgPlaylistSongDisplayType->ItemIndex()));
    }
    FSongsManager->SetPlayPanelVisibled(cbPlayPanelVisibled->isChecked());
}

void TfmCvnOptions::ApplyScanPaths() {
    TCvnLocalManager& library = *FSongsManager->LocalMan();
    // The two memos are tracked separately, so editing the exclusions does not set the music paths
    // again.
    if (FPathsChanged)
        library.SetGeneralMusicPaths(Lines(*editGeneralMusicPaths));
    if (FExcludesChanged)
        library.SetExcludeRootPaths(Lines(*editExcludeRootPaths));
}

void TfmCvnOptions::ApplyScanExts() {
    if (!FExtsChanged)
        return;
    std::vector<std::string> exts;
    // Collects the checked rows in list order. With none checked an empty list is handed over,
    // which replaces the former extensions like any other choice.
    for (int i = 0; i < listScanExts->count(); ++i)
        if (IsChecked(listScanExts->item(i)))
            exts.push_back(listScanExts->item(i)->text().toStdString());
    FSongsManager->LocalMan()->SetScanFileExts(std::move(exts));
}

// Works by difference: the rows still in the list name the playlists to keep, and any saved
// playlist outside that set goes. After Clear All the set is empty and every playlist is deleted.
void TfmCvnOptions::ApplyPlaylistDeletions() {
    TCvnMyHabitsManager& habits = *FSongsManager->MyHabits();
    LibraryTree* tree = FSongsManager->TreeLib();
    TTreeNode* root = FSongsManager->PlaylistsNode();
    std::set<const TCvnPlaylistManager*> kept;
    for (int i = 0; i < listboxPlaylists->count(); ++i)
        kept.insert(PlaylistOf(listboxPlaylists->item(i)));
    // The tree's children are matched by the playlist each carries, never by
    // position: the tree need not list the playlists in their saved order.
    for (int32_t i = habits.GetPlaylistCount() - 1; i >= 0; --i) {
        const TCvnPlaylistManager* playlist = habits.GetPlaylist(i);
        if (kept.contains(playlist))
            continue;
        // The nodes go before the playlist they point to, so no tree node is left carrying a
        // deleted playlist. The child loop also runs backwards, as it deletes while counting.
        if (tree != nullptr && root != nullptr) {
            for (int child = tree->ChildCount(root) - 1; child >= 0; --child) {
                TTreeNode* node = tree->Child(root, child);
                if (node->Data().Playlist == playlist)
                    tree->DeleteNode(node);
            }
        }
        habits.DeletePlaylist(i);
    }
    // The playlists view is rebuilt only when it is the one on show.
    if (FSongsManager->ShowType() == TCvnCatalogShowType::mstPlaylists)
        FSongsManager->BuildPlaylistsView();
}

void TfmCvnOptions::ApplyHabitLimits() {
    TCvnMyHabitsManager& habits = *FSongsManager->MyHabits();
    habits.SetMaxRecentlyPlayedSongCount(seMaxRecentlyPlayedSongCount->value());
    habits.SetMaxTopHitsSongCount(seMaxTopHitsSongCount->value());
    habits.SetMaxTopHitsArtistCount(seMaxTopHitsArtistCount->value());
}

// ---- The pages' commands --------------------------------------------------------

void TfmCvnOptions::CheckAllScanExts(bool checked) {
    for (int i = 0; i < listScanExts->count(); ++i)
        listScanExts->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    FExtsChanged = true;
}

void TfmCvnOptions::actSelectAllScanFileExtExecute() {
    CheckAllScanExts(true);
}

void TfmCvnOptions::actUnselectAllScanFileExtExecute() {
    CheckAllScanExts(false);
}

void TfmCvnOptions::actSetDefaultScanFileExtsExecute() {
    // Checks the default extensions in the dialog only; the library receives them through
    // ApplyScanExts on OK.
    ListScanExts(TCvnFormats::ScanFileExts());
    FExtsChanged = true;
}

void TfmCvnOptions::actDeletePlaylistExecute() {
    // takeItem removes the row and hands its ownership to the caller, hence the delete. Going
    // backwards keeps the remaining indexes valid: taking row 3 does not move rows 0 to 2.
    for (int i = listboxPlaylists->count() - 1; i >= 0; --i)
        if (IsChecked(listboxPlaylists->item(i)))
            delete listboxPlaylists->takeItem(i);
    FPlaylistsChanged = true;
}

void TfmCvnOptions::actClearPlaylistExecute() {
    listboxPlaylists->clear();
    FPlaylistsChanged = true;
}

void TfmCvnOptions::actClearLibrarysExecute() {
    const QString question = QStringLiteral("Do you really clear librarys?");
    // A given FConfirm replaces the message box entirely. Anything but Yes, closing the box
    // included, leaves the libraries alone.
    const bool yes = FConfirm ? FConfirm(question)
                              : QMessageBox::question(this, QStringLiteral("Corvane Jukebox"), question,
                                                      QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (!yes)
        return;
    // Stopping waits for the workers, which must not sit in their pause meanwhile.
    const ReleasedWorkers released(*this);
    // The scan is stopped before the clearing, so that it is not still at work on the libraries
    // being emptied.
    FSongsManager->LocalMan()->StopScan();
    if (FLibraryCommands != nullptr)
        FLibraryCommands->ClearLibrarys();
    // Lets pending events run before the size and file count are read again for the Advanced page.
    QCoreApplication::processEvents();
    FillLibraryInformation();
}

void TfmCvnOptions::actClearInvalidDataExecute() {
    if (FLibraryCommands == nullptr)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A local guard rather than a plain call at the end, so that the wait cursor is also taken
    // back if the command throws. Each setOverrideCursor needs its own restore, since Qt keeps
    // them on a stack.
    struct CursorBack {
        CursorBack() = default;
        CursorBack(const CursorBack&) = delete;
        CursorBack& operator=(const CursorBack&) = delete;
        ~CursorBack() { QApplication::restoreOverrideCursor(); }
    } const cursorBack;
    FLibraryCommands->ClearInvalidData();
}

void TfmCvnOptions::actStopScanFilesExecute() {
    {
        const ReleasedWorkers released(*this);
        TCvnLocalManager& library = *FSongsManager->LocalMan();
        library.StopScan();
        // Marked done, so that no scan starts again by itself.
        library.SetMyComputerScanned(true);
        library.SetQuickSearched(true);
    }
    FillScanLabels();
}

// ---- The warning on the Advanced page ----------------------------------------

void TfmCvnOptions::PageChanged(int index) {
    if (index == AdvancedPage) {
        tmAdvanceWarn->start();
        return;
    }
    // Leaving the page may catch the warning in its transparent half, so it is set back to red for
    // the next visit.
    tmAdvanceWarn->stop();
    ShowAdvanceWarn(true);
}

void TfmCvnOptions::AdvanceWarnBlink() {
    // Inverts the state last recorded by ShowAdvanceWarn, so every colour change has to go through
    // that method to keep the two in step.
    ShowAdvanceWarn(!FAdvanceWarnShown);
}

// Hidden by colour, not by visibility, so that nothing around it moves.
void TfmCvnOptions::ShowAdvanceWarn(bool shown) {
    FAdvanceWarnShown = shown;
    QPalette palette = labelAdvanceWarn->palette();
    palette.setColor(QPalette::WindowText, shown ? QColor(Qt::red) : QColor(Qt::transparent));
    labelAdvanceWarn->setPalette(palette);
}
