// The main window's layout: toolbar, node selector, library tree, letter bar
// and browser, play panel, mini play panel and status bar, at their design sizes.

#include "ui/widgets/CvnBitmapButton.h"
#include "ui/widgets/CvnSkinPanel.h"
#include "ui/browser/CvnUltraFrameShow.h"
#include "ui/nowplaying/CvnUltraPlaylist.h"
#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/widgets/epBMPSlider.h"
#include "ui/widgets/epMorphButton.h"
#include "ui/mainwindow/fmCorvaneJukebox.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Design sizes.
constexpr int ToolbarHeight = 54;
// With the toolbar's margins of 3 above and below, 48 fills its height of 54 exactly; a larger
// button needs a higher toolbar.
constexpr int ToolButtonSize = 48;
// The selector's side margins of 1 leave 27 for the tabs, which BuildDesktop derives as the width
// minus 2.
constexpr int NodeSelectorWidth = 29;
// The starting width of the tree; the user can change it at the splitter.
constexpr int TreeLibWidth = 212;
constexpr int NodeHintHeight = 24;
constexpr int LetterButtonSize = 25;
// The player's lowest control, the seek slider, ends at 54 + 26 = 80, so it fits within 88. The
// places are fixed, so a lower panel would cut it off.
constexpr int PlayPanelHeight = 88;
constexpr int PlayerWidth = 500;
constexpr int PlayButtonSize = 40;
// Equals MiniButtonSize, as the strip has no margin above or below its buttons; change the two
// together.
constexpr int MiniPanelHeight = 18;
constexpr int MiniButtonSize = 18;
constexpr int StatusBarHeight = 19;
constexpr int ScanPromptWidth = 125;
constexpr int AlbumLeftPromptWidth = 56;

const QColor WindowGround(239, 239, 239);
// The play panel is dark in the default skin; its labels stay readable on it.
const QColor PlayPanelGround(0x26, 0x2C, 0x35);
// For labels on the dark ground of the play panel, where the window's usual text colour would be
// hard to read.
const QColor PlayPanelText(0xD6, 0xDC, 0xE4);
const QColor QuietText(0x80, 0x80, 0x80);

// Installs the layout on the owner and clears the margins and spacing that the style would add. Qt
// allows one layout per widget, so call this once for each owner and adjust the returned layout
// instead of making another.
QVBoxLayout* Column(QWidget* owner) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The horizontal counterpart of Column, with the same rule of one call per owner.
QHBoxLayout* Row(QWidget* owner) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QLabel* TextLabel(QWidget* parent, const char* name, QColor colour) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromUtf8(name));
    // The label's palette is copied and just WindowText, the role a QLabel draws its text with, is
    // replaced, so its other colours still come from the window.
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

} // namespace

// Creates the widgets that ConnectHandlers and the event handlers use without null tests, so it
// has to run before them.
void TfmCorvaneJukebox::BuildLayout() {
    setWindowTitle(QStringLiteral("Corvane Jukebox"));
    setMinimumSize(MinWidth, MinHeight);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, WindowGround);
    setPalette(colours);
    setAutoFillBackground(true);

    auto* central = new QWidget(this);
    QVBoxLayout* column = Column(central);
    // The build methods fill the panel members that the column is given below, so they must come
    // first. Their own order does not matter for the screen; the order of the addWidget calls sets
    // the places from top to bottom.
    BuildToolbar();
    BuildDesktop();
    BuildMiniPlayPanel();
    BuildPlayPanel();
    // The panels were created as children of the window; adding them to the column makes the
    // central widget their parent.
    column->addWidget(pnlToolbar);
    // The desktop alone has a stretch factor, so it takes the height that the fixed panels leave,
    // including the play panel's 88 when that is hidden.
    column->addWidget(pnlDesktop, 1);
    column->addWidget(pnlMiniPlayPanel);
    column->addWidget(pnlPlayPanel);
    setCentralWidget(central);
    BuildStatusBar();
}

void TfmCorvaneJukebox::BuildToolbar() {
    pnlToolbar = new TCvnSkinPanel(WindowGround, this);
    pnlToolbar->setObjectName(QStringLiteral("pnlToolbar"));
    pnlToolbar->setFixedHeight(ToolbarHeight);
    QHBoxLayout* row = Row(pnlToolbar);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(2);
    // Pairs a member pointer with an object name. The loop creates the button and stores it
    // through the member pointer, so a new button needs one row here, and the order of the rows is
    // the order on the toolbar from left to right.
    const std::pair<TepMorphButton * TfmCorvaneJukebox::*, const char*> buttons[] = {
        {&TfmCorvaneJukebox::btnImportFiles, "btnImportFiles"},
        {&TfmCorvaneJukebox::btnRescan, "btnRescan"},
        {&TfmCorvaneJukebox::btnSetup, "btnSetup"},
        {&TfmCorvaneJukebox::btnHelp, "btnHelp"},
        {&TfmCorvaneJukebox::btnExportToHtml, "btnExportToHtml"},
        {&TfmCorvaneJukebox::btnPlayNow, "btnPlayNow"},
        {&TfmCorvaneJukebox::btnSaveList, "btnSaveList"},
    };
    for (const auto& [field, name] : buttons) {
        auto* button = new TepMorphButton(pnlToolbar);
        button->setObjectName(QString::fromUtf8(name));
        button->setFixedSize(ToolButtonSize, ToolButtonSize);
        row->addWidget(button);
        this->*field = button;
    }
    // The stretch takes up the rest of the width and keeps the buttons at the left.
    row->addStretch(1);
    // A hidden widget takes no room in a layout, so its neighbours close up. The button still
    // exists, and code that uses the member keeps working.
    btnExportToHtml->hide();
}

void TfmCorvaneJukebox::BuildDesktop() {
    pnlDesktop = new QWidget(this);
    pnlDesktop->setObjectName(QStringLiteral("pnlDesktop"));
    QHBoxLayout* row = Row(pnlDesktop);

    pnlNodeSelector = new TCvnSkinPanel(WindowGround, pnlDesktop);
    pnlNodeSelector->setObjectName(QStringLiteral("pnlNodeSelector"));
    pnlNodeSelector->setFixedWidth(NodeSelectorWidth);
    QVBoxLayout* selectors = Column(pnlNodeSelector);
    selectors->setContentsMargins(1, 2, 1, 0);
    selectors->setSpacing(2);
    // A QButtonGroup is exclusive by default: checking one tab unchecks the one before.
    // BindBrowserEvents relies on this, as it checks the new view's tab and never unchecks the old
    // one.
    auto* group = new QButtonGroup(pnlNodeSelector);
    const std::tuple<TCvnBitmapButton * TfmCorvaneJukebox::*, const char*, const char*, const char*> tabs[] =
        {
            {&TfmCorvaneJukebox::btnGotoFolder, "btnGotoFolder", "Show Folders Tree", "F"},
            {&TfmCorvaneJukebox::btnGotoMyHabits, "btnGotoMyHabits", "Show MyHabits Tree", "H"},
            {&TfmCorvaneJukebox::btnGotoPlaylists, "btnGotoPlaylists", "Show Playlists Tree", "P"},
            {&TfmCorvaneJukebox::btnGotoArtist, "btnGotoArtist", "Show Artists Tree", "A"},
        };
    for (const auto& [field, name, hint, letter] : tabs) {
        auto* button = new TCvnBitmapButton(pnlNodeSelector);
        button->setObjectName(QString::fromUtf8(name));
        button->setToolTip(QString::fromUtf8(hint));
        button->setText(QString::fromUtf8(letter));
        button->setCheckable(true);
        // 29 - 2 = 27, square, which leaves the margin of 1 on either side.
        button->setFixedSize(NodeSelectorWidth - 2, NodeSelectorWidth - 2);
        group->addButton(button);
        selectors->addWidget(button);
        this->*field = button;
    }
    selectors->addStretch(1);

    splitterTreeLib = new QSplitter(Qt::Horizontal, pnlDesktop);
    splitterTreeLib->setObjectName(QStringLiteral("splitterTreeLib"));
    // Neither the tree nor the browser can be dragged down to nothing, which would leave the user
    // without a visible way to bring it back.
    splitterTreeLib->setChildrenCollapsible(false);
    splitterTreeLib->setHandleWidth(3);

    pnlTreeLib = new QWidget(splitterTreeLib);
    pnlTreeLib->setObjectName(QStringLiteral("pnlTreeLib"));
    QVBoxLayout* treeColumn = Column(pnlTreeLib);
    lblNodeHint = TextLabel(pnlTreeLib, "lblNodeHint", QuietText);
    lblNodeHint->setFixedHeight(NodeHintHeight);
    lblNodeHint->setContentsMargins(4, 0, 4, 0);
    TreeLib = new QTreeWidget(pnlTreeLib);
    TreeLib->setObjectName(QStringLiteral("TreeLib"));
    TreeLib->setHeaderHidden(true);
    // Several nodes can be selected at once, while TreeLibChange follows the one current item.
    TreeLib->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TreeLib->setIconSize(QSize(16, 16));
    treeColumn->addWidget(lblNodeHint);
    treeColumn->addWidget(TreeLib, 1);

    PanelNodeListView = new QWidget(splitterTreeLib);
    PanelNodeListView->setObjectName(QStringLiteral("PanelNodeListView"));
    QVBoxLayout* viewColumn = Column(PanelNodeListView);
    fbQuickSeekBar = new TCvnUltraFrameShow(PanelNodeListView);
    fbQuickSeekBar->setObjectName(QStringLiteral("fbQuickSeekBar"));
    // One row of buttons (1 + 25 + 1 = 27 high) when the panel is wide enough, more when it is not.
    fbQuickSeekBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // The form's values; the bar counts its buttons from them when SetupMediaControls loads its pictures.
    fbQuickSeekBar->SetLeftMargin(6);
    fbQuickSeekBar->SetTopMargin(1);
    fbQuickSeekBar->SetRightMargin(6);
    fbQuickSeekBar->SetBottomMargin(1);
    fbQuickSeekBar->SetButtonSpace(4);
    fbQuickSeekBar->SetButtonWidth(LetterButtonSize);
    fbQuickSeekBar->SetButtonHeight(LetterButtonSize);
    MediaBrowser = new TCvnUltraTreeShow(PanelNodeListView);
    MediaBrowser->setObjectName(QStringLiteral("MediaBrowser"));
    MediaBrowser->SetUseDragMode(true);
    viewColumn->addWidget(fbQuickSeekBar);
    // The browser gets the height that the letter bar leaves, and gives some up when the bar needs
    // a further row.
    viewColumn->addWidget(MediaBrowser, 1);

    // The order of these two calls gives the tree index 0 and the browser index 1, which the
    // stretch factors and sizes below count on.
    splitterTreeLib->addWidget(pnlTreeLib);
    splitterTreeLib->addWidget(PanelNodeListView);
    // With a factor of 0 against 1, a wider window gives its extra width to the browser and the
    // tree keeps its own.
    splitterTreeLib->setStretchFactor(0, 0);
    splitterTreeLib->setStretchFactor(1, 1);
    // The splitter shares out the width it really has on the basis of these numbers, so 1000 is a
    // large share for the browser and not a width it is sure to get.
    splitterTreeLib->setSizes({TreeLibWidth, 1000});

    row->addWidget(pnlNodeSelector);
    row->addWidget(splitterTreeLib, 1);
}

void TfmCorvaneJukebox::BuildPlayPanel() {
    pnlPlayPanel = new TCvnSkinPanel(PlayPanelGround, this);
    pnlPlayPanel->setObjectName(QStringLiteral("pnlPlayPanel"));
    pnlPlayPanel->setFixedHeight(PlayPanelHeight);
    QHBoxLayout* row = Row(pnlPlayPanel);

    // The player paints the panel's picture again: its sliders draw their
    // parent's ground behind them.
    pnlPlayer = new TCvnSkinPanel(PlayPanelGround, pnlPlayPanel);
    pnlPlayer->setObjectName(QStringLiteral("pnlPlayer"));
    // The controls below are placed by coordinates and not by a layout, so the player keeps one
    // width, and further room goes to the playlist beside it.
    pnlPlayer->setFixedWidth(PlayerWidth);
    // The player's controls sit at fixed places on its picture.
    const std::pair<TepMorphButton * TfmCorvaneJukebox::*, const char*> buttons[] = {
        {&TfmCorvaneJukebox::btnPLPlay, "btnPLPlay"}, {&TfmCorvaneJukebox::btnPLPause, "btnPLPause"},
        {&TfmCorvaneJukebox::btnPLStop, "btnPLStop"}, {&TfmCorvaneJukebox::btnPLPrev, "btnPLPrev"},
        {&TfmCorvaneJukebox::btnPLNext, "btnPLNext"}, {&TfmCorvaneJukebox::btnSoundSwitch, "btnSoundSwitch"},
    };
    // Buttons start at 8 and advance by 40 + 4: 8, 52, 96, 140, 184 and 228. After the loop x is
    // 272, and the places of the sound button and the volume slider are counted from there.
    int x = 8;
    for (const auto& [field, name] : buttons) {
        auto* button = new TepMorphButton(pnlPlayer);
        button->setObjectName(QString::fromUtf8(name));
        button->setGeometry(x, 6, PlayButtonSize, PlayButtonSize);
        x += PlayButtonSize + 4;
        this->*field = button;
    }
    // Moves the sound button from 228 to 276, which sets it apart from the transport buttons, the
    // last of which ends at 224. It must stay the last row of the table, or its old place would be
    // a hole among the others.
    btnSoundSwitch->move(x + 4, 6);
    btnPlayRepeated = new TCvnBitmapButton(pnlPlayer);
    btnPlayRepeated->setObjectName(QStringLiteral("btnPlayRepeated"));
    btnPlayRepeated->setText(QStringLiteral("R"));
    btnPlayRepeated->setToolTip(QStringLiteral("Repeated"));
    btnPlayRepeated->setCheckable(true);
    // The second row: Repeated covers 8 to 36, Shuffled 40 to 68 and the seek slider 76 to 376,
    // all below the large buttons, which end at 46.
    btnPlayRepeated->setGeometry(8, 56, 28, 22);
    btnPlayShuffled = new TCvnBitmapButton(pnlPlayer);
    btnPlayShuffled->setObjectName(QStringLiteral("btnPlayShuffled"));
    btnPlayShuffled->setText(QStringLiteral("S"));
    btnPlayShuffled->setToolTip(QStringLiteral("Shuffled"));
    btnPlayShuffled->setCheckable(true);
    btnPlayShuffled->setGeometry(40, 56, 28, 22);
    tkbarSeekSong = new TepBMPSlider(pnlPlayer);
    tkbarSeekSong->setObjectName(QStringLiteral("tkbarSeekSong"));
    tkbarSeekSong->setGeometry(76, 54, 300, 26);
    // Code that moves or reads the seek slider has to work in this range of 0 to 100, not in
    // milliseconds. The volume slider is given no range here.
    tkbarSeekSong->SetMinValue(0);
    tkbarSeekSong->SetMaxValue(100);
    tkbarVolume = new TepBMPSlider(pnlPlayer);
    tkbarVolume->setObjectName(QStringLiteral("tkbarVolume"));
    // With x at 272 the slider starts at 324, 8 past the sound button's right edge of 316, and is
    // 500 - 272 - 60 = 168 wide, so it ends at 492, 8 short of the player's edge.
    tkbarVolume->setGeometry(x + 52, 14, PlayerWidth - x - 60, 24);
    for (TepBMPSlider* slider : {tkbarSeekSong, tkbarVolume}) {
        // Transparent sliders let the player's picture show behind them, which is why the player
        // has to paint it.
        slider->SetTransparent(true);
        slider->SetOptions(SliderOpt(TSliderOption::soSmooth));
        slider->SetEdgeSize(0);
        slider->SetNumThumbStates(1);
        slider->SetThumbTransparent(true);
    }

    pnlPlaylistItem = new QWidget(pnlPlayPanel);
    pnlPlaylistItem->setObjectName(QStringLiteral("pnlPlaylistItem"));
    QVBoxLayout* column = Column(pnlPlaylistItem);
    column->setContentsMargins(0, 2, 4, 2);
    MyUltraPlaylist = new TCvnUltraPlaylist(pnlPlaylistItem);
    MyUltraPlaylist->setObjectName(QStringLiteral("MyUltraPlaylist"));
    pnlPlaylistInfo = new QWidget(pnlPlaylistItem);
    pnlPlaylistInfo->setObjectName(QStringLiteral("pnlPlaylistInfo"));
    QHBoxLayout* info = Row(pnlPlaylistInfo);
    labelPlaylistSongName = TextLabel(pnlPlaylistInfo, "labelPlaylistSongName", PlayPanelText);
    labelPlaylistSongLength = TextLabel(pnlPlaylistInfo, "labelPlaylistSongLength", PlayPanelText);
    // The name takes the spare width, so the length stays at the right edge whatever the name.
    info->addWidget(labelPlaylistSongName, 1);
    info->addWidget(labelPlaylistSongLength);
    column->addWidget(MyUltraPlaylist, 1);
    column->addWidget(pnlPlaylistInfo);

    row->addWidget(pnlPlayer);
    // The playlist side takes the width that the player's fixed 500 leave.
    row->addWidget(pnlPlaylistItem, 1);
}

void TfmCorvaneJukebox::BuildMiniPlayPanel() {
    pnlMiniPlayPanel = new TCvnSkinPanel(WindowGround, this);
    pnlMiniPlayPanel->setObjectName(QStringLiteral("pnlMiniPlayPanel"));
    pnlMiniPlayPanel->setFixedHeight(MiniPanelHeight);
    QHBoxLayout* row = Row(pnlMiniPlayPanel);
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(6);
    // The first label uses the window's own text colour, because this panel has the light window
    // ground and not the dark one of the play panel.
    labelPlaySongInfo =
        TextLabel(pnlMiniPlayPanel, "labelPlaySongInfo", palette().color(QPalette::WindowText));
    labelPlaySongLength = TextLabel(pnlMiniPlayPanel, "labelPlaySongLength", QuietText);
    labelPlaySongPosition = TextLabel(pnlMiniPlayPanel, "labelPlaySongPosition", QuietText);
    labelPlaySongPosition->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The song info has the only stretch in this row, which keeps the times and the button strip
    // at the right.
    row->addWidget(labelPlaySongInfo, 1);
    row->addWidget(labelPlaySongLength);
    row->addWidget(labelPlaySongPosition);

    pnlPlaylistButtons = new QWidget(pnlMiniPlayPanel);
    pnlPlaylistButtons->setObjectName(QStringLiteral("pnlPlaylistButtons"));
    QHBoxLayout* buttons = Row(pnlPlaylistButtons);
    // The rows give the order from left to right: eleven buttons of 18 without gaps, 198 in all.
    // The toggle btnShowPlayPanel sits in this strip and not on the play panel, so it stays within
    // reach while that panel is hidden.
    const std::pair<TCvnBitmapButton * TfmCorvaneJukebox::*, const char*> strip[] = {
        {&TfmCorvaneJukebox::btnPLClear, "btnPLClear"},
        {&TfmCorvaneJukebox::btnPLPageDown, "btnPLPageDown"},
        {&TfmCorvaneJukebox::btnPLPageUp, "btnPLPageUp"},
        {&TfmCorvaneJukebox::btnSmallPrev, "btnSmallPrev"},
        {&TfmCorvaneJukebox::btnSmallPlay, "btnSmallPlay"},
        {&TfmCorvaneJukebox::btnSmallPause, "btnSmallPause"},
        {&TfmCorvaneJukebox::btnSmallStop, "btnSmallStop"},
        {&TfmCorvaneJukebox::btnSmallNext, "btnSmallNext"},
        {&TfmCorvaneJukebox::btnSetPLButtonMode, "btnSetPLButtonMode"},
        {&TfmCorvaneJukebox::btnSetPLTextMode, "btnSetPLTextMode"},
        {&TfmCorvaneJukebox::btnShowPlayPanel, "btnShowPlayPanel"},
    };
    for (const auto& [field, name] : strip) {
        auto* button = new TCvnBitmapButton(pnlPlaylistButtons);
        button->setObjectName(QString::fromUtf8(name));
        button->setFixedSize(MiniButtonSize, MiniButtonSize);
        buttons->addWidget(button);
        this->*field = button;
    }
    row->addWidget(pnlPlaylistButtons);
}

void TfmCorvaneJukebox::BuildStatusBar() {
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(StatusBarHeight);
    StatusBar->setSizeGripEnabled(false);
    PanelScanPrompt = TextLabel(StatusBar, "PanelScanPrompt", QuietText);
    // The fixed width keeps the panes after it from shifting each time the scanner reports another
    // folder; the pane of the tag-reading worker is fixed for the same reason.
    PanelScanPrompt->setFixedWidth(ScanPromptWidth);
    pnlAlbumLeftPrompt = TextLabel(StatusBar, "pnlAlbumLeftPrompt", palette().color(QPalette::WindowText));
    pnlAlbumLeftPrompt->setFixedWidth(AlbumLeftPromptWidth);
    statusFileCount = TextLabel(StatusBar, "statusFileCount", palette().color(QPalette::WindowText));
    statusTrackCount = TextLabel(StatusBar, "statusTrackCount", palette().color(QPalette::WindowText));
    // Shown until ShowLibraryCounts first writes the numbers, as in "Files: 120".
    statusFileCount->setText(QStringLiteral("Files:"));
    statusTrackCount->setText(QStringLiteral("Tracks:"));
    StatusBar->addWidget(PanelScanPrompt);
    StatusBar->addWidget(pnlAlbumLeftPrompt);
    StatusBar->addWidget(statusFileCount);
    // The last pane takes the remaining width, so the others stay packed at the left.
    StatusBar->addWidget(statusTrackCount, 1);
    // The main window takes ownership of the bar and keeps it below the central widget, which is
    // why it is not part of the column in BuildLayout.
    setStatusBar(StatusBar);
}
