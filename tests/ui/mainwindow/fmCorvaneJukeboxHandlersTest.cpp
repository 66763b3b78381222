/*
 * Drives the whole main window as a user would, through actions, buttons, keys and mouse events,
 * and checks that the library, the Now Playing list, the controls on screen and the play state
 * agree afterwards. The fixture swaps in a fake play core, a silent tray and scripted prompts, so
 * no test needs sound or an answer from a person. Tests queue files first, then fill the playlist
 * control, and lay out the browser before they aim the mouse at a file.
 */
#include "ui/mainwindow/fmCorvaneJukebox.h"

#include "ui/mainwindow/CvnHelp.h"
#include "ui/support/MouseEvents.h"
#include "ui/support/ScriptedPrompts.h"
#include "ui/support/SkinFixtures.h"
#include "ui/support/UiTestSupport.h"
#include "ui/support/WidgetApplication.h"
#include "core/CvnMainSetting.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/center/CvnMediaCenter.h"
#include "library/catalogue/CvnMediaLibrarys.h"
#include "library/lists/CvnMyHabitsManager.h"
#include "library/FakePlayCore.h"
#include "library/scan/UltraScanFrame.h"
#include "support/TestEnvironment.h"
#include "ui/widgets/CvnBitmapButton.h"
#include "ui/widgets/CvnSkinPanel.h"
#include "ui/songsmanager/CvnSongsManager.h"
#include "ui/nowplaying/CvnUltraPlaylist.h"
#include "ui/nowplaying/CvnUltraPlaylistItem.h"
#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"
#include "ui/browser/CvnUltraTreeShowFile.h"
#include "ui/browser/QtLibraryTree.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace corvane_test;

namespace {

// A desktop with a tray that shows nothing.
class SilentTray : public TCvnTrayIcon {
public:
    bool IsAvailable() const override { return true; }
    void Show(const QIcon&, const QString&, QMenu*) override {}
    void Hide() override {}
};

// The main window over a fake play core and scripted prompts, started without the splash.
class WindowHandlers : public ui_test::WidgetTest {
protected:
    WindowHandlers() {
        TfmCorvaneJukeboxSetup setup;
        setup.ProgramFolder = CORVANE_TEST_PROGRAM_DIR "/";
        setup.WorkPath = FWork;
        setup.ShowSplash = false;
        setup.StartViewLoader = false;
        // The raw pointer is taken before the move, since the media center owns the core from then
        // on. Core stays null until this hook has run.
        setup.CreateMediaCenter = [this] {
            auto core = std::make_unique<FakePlayCore>();
            Core = core.get();
            return std::make_unique<TCvnMediaCenter>(std::move(core));
        };
        setup.TrayIcon = std::make_unique<SilentTray>();
        auto prompts = std::make_unique<ui_test::ScriptedPrompts>();
        Prompts = prompts.get();
        setup.Prompts = std::move(prompts);
        Window = std::make_unique<TfmCorvaneJukebox>(std::move(setup));
        // Creation takes two steps: the constructor takes over the setup, whose prompts and tray
        // are moved away here, and FormCreate follows before any test body runs.
        Window->FormCreate();
    }
    // An open popup takes mouse and keyboard input. A test may stop at a failed ASSERT with one
    // showing, so the menus are hidden while Window still exists.
    ~WindowHandlers() override {
        for (QMenu* menu : Window->findChildren<QMenu*>())
            menu->hide();
    }

    TCvnLocalManager& Library() { return *Window->MediaCenter()->Lib()->LocalMan(); }
    // A file on disk in the library and in Now Playing; its FileId.
    int32_t QueueFile(const std::string& folder, const std::string& name) {
        const std::string path = FWork + "music/" + folder + "/" + name;
        WriteFile(path, "not really audio");
        const int32_t fileId = Library().AddFileByPath(path);
        // This adds to the list only. Tests that look at the playlist control call
        // FillNowPlayingControl after queueing.
        Window->NowPlaying()->AddItem()->SetFileId(fileId);
        return fileId;
    }
    void SelectNode(TTreeNode* node) { Window->LibTree()->Select(node); }

    std::string FWork = MakeTempFolder();
    FakePlayCore* Core = nullptr;
    ui_test::ScriptedPrompts* Prompts = nullptr;
    // Declared last, so it is destroyed first. Core and Prompts point at objects handed over to it
    // and must not be used once it is gone.
    std::unique_ptr<TfmCorvaneJukebox> Window;
};

// No filter is set up here, unlike in the fixture with a bare QMainWindow: the window has to claim
// its own keys.
TEST_F(WindowHandlers, AltPPlaysAndAltAPausesWithTheMenuBarPresent) {
    QueueFile("pop", "a.mp3");
    Window->show();
    Window->activateWindow();
    Window->TreeLib->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(Window->isActiveWindow());
    const auto altKey = [this](int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::AltModifier);
        QApplication::sendEvent(Window->TreeLib, &press);
    };
    altKey(Qt::Key_P);
    EXPECT_EQ(Window->MediaCenter()->PlayState(), TCvnPlayState::mpsPlaying);
    altKey(Qt::Key_A);
    EXPECT_EQ(Window->MediaCenter()->PlayState(), TCvnPlayState::mpsPause);
    // Pause is a toggle, so the same key takes the state from mpsPause back to mpsPlaying.
    altKey(Qt::Key_A);
    EXPECT_EQ(Window->MediaCenter()->PlayState(), TCvnPlayState::mpsPlaying);
}

TEST_F(WindowHandlers, PlayPanelToggleFollowsTheSettingWhoeverChangesIt) {
    ASSERT_TRUE(Window->SongsManager()->PlayPanelVisibled());
    // As the Options dialog does: the setting changes, not the action.
    Window->SongsManager()->SetPlayPanelVisibled(false);
    // isHidden reads the panel's own flag and so works although the window is not shown in this
    // test; isVisible would be false either way.
    EXPECT_TRUE(Window->pnlPlayPanel->isHidden());
    EXPECT_EQ(Window->actShowPlayPanel->text().toStdString(), "Show Play Panel");
    Window->actShowPlayPanel->trigger();
    EXPECT_FALSE(Window->pnlPlayPanel->isHidden());
    EXPECT_EQ(Window->actShowPlayPanel->text().toStdString(), "Hide Play Panel");
}

TEST_F(WindowHandlers, NodeSelectorButtonsSwitchViewsAndOnlyTheViewsSubmenuIsEnabled) {
    Window->btnGotoFolder->click();
    EXPECT_EQ(Window->CurrShowType(), TCvnCatalogShowType::mstMyFolders);
    EXPECT_TRUE(Window->mbFolders->isEnabled());
    EXPECT_FALSE(Window->mbArtists->isEnabled());
    EXPECT_TRUE(Window->actShowFoldersTree->isChecked());

    Window->btnGotoMyHabits->click();
    EXPECT_EQ(Window->CurrShowType(), TCvnCatalogShowType::mstMyFavoriteSongs);
    EXPECT_TRUE(Window->mbMyHabits->isEnabled());
    EXPECT_FALSE(Window->mbFolders->isEnabled());
    EXPECT_TRUE(Window->btnGotoMyHabits->isChecked());
    // Compares pointers: the browser must select the very directory object that SongsManager
    // holds, not one with equal contents.
    EXPECT_EQ(Window->MediaBrowser->SelDir(), Window->SongsManager()->MyFavoriteSongsUSDir());
}

TEST_F(WindowHandlers, FileRightClickSelectsTheFileUnderThePressNotTheCursor) {
    QueueFile("pop", "a.mp3");
    QueueFile("pop", "b.mp3");
    Window->resize(1000, 700);
    Window->show();
    SelectNode(Window->MyFoldersNode);
    ASSERT_EQ(Window->CurrShowType(), TCvnCatalogShowType::mstMyFolders);
    TCvnUltraTreeShowDirectory* dir = Window->MediaBrowser->TopDir();
    ASSERT_NE(dir, nullptr);
    ASSERT_EQ(dir->Files().size(), 2U);
    // File positions are read just below, so they have to be worked out first for the new window
    // size.
    Window->MediaBrowser->Layout();
    // The second file is used so that a selection falling on the first one by default cannot pass
    // the test.
    const TCvnUltraTreeShowFile* second = dir->Files()[1];
    // Left and Top count from the start of the scrolled content, while mouse events count from the
    // widget's corner. With a Top of 120 and a scroll position of 100, the press goes to y = 24,
    // four pixels inside the file.
    const QPoint point(second->Left() + 4 - Window->MediaBrowser->VisiblePosX(),
                       second->Top() + 4 - Window->MediaBrowser->VisiblePosY());

    SendMouse(*Window->MediaBrowser, QEvent::MouseButtonPress, point, Qt::RightButton, Qt::RightButton);
    SendMouse(*Window->MediaBrowser, QEvent::MouseButtonRelease, point, Qt::RightButton);
    EXPECT_EQ(Window->MediaBrowser->SelFile(), second);
    EXPECT_TRUE(Window->pmenuFile->isVisible());
    // Closed here so that the last check can only see a menu opened by the click on empty space.
    Window->pmenuFile->hide();

    // Four pixels above the bottom left corner, which is below the two files at this window
    // height.
    const QPoint empty(4, Window->MediaBrowser->height() - 4);
    SendMouse(*Window->MediaBrowser, QEvent::MouseButtonPress, empty, Qt::RightButton, Qt::RightButton);
    SendMouse(*Window->MediaBrowser, QEvent::MouseButtonRelease, empty, Qt::RightButton);
    EXPECT_FALSE(Window->pmenuFile->isVisible()) << "empty space opens no menu";
}

// Delete acts on the Now Playing selection, which a press of either button
// makes: a popup closed without a choice leaves no aim of its own behind, a
// Delete from the popup leaves the menu's Delete working, and a file deleted
// from the library takes its own entry whatever is selected.
TEST_F(WindowHandlers, DeleteRemovesTheSelectedEntryFromBothListsWhicheverWayItRuns) {
    std::vector<int32_t> ids;
    for (const char* name : {"1.mp3", "2.mp3", "3.mp3", "4.mp3", "5.mp3", "6.mp3"})
        ids.push_back(QueueFile("pop", name));
    Window->resize(1000, 700);
    Window->show();
    Window->activateWindow();
    QApplication::processEvents();
    Window->SongsManager()->FillNowPlayingControl();
    TCvnUltraPlaylist& control = *Window->MyUltraPlaylist;
    // Bounds are asked for on each click, because rows move up after a delete and a stored point
    // would hit another entry.
    const auto click = [&](int index, Qt::MouseButton button) {
        const QPoint point = control.GetItem(index)->BoundsRect().center();
        SendMouse(control, QEvent::MouseButtonPress, point, button, button);
        SendMouse(control, QEvent::MouseButtonRelease, point, button);
    };
    // Returns the ids left in the Now Playing list after checking that the control shows the same
    // ones in the same order. EXPECT is used because ASSERT returns no value and would not compile
    // in a lambda that returns one.
    const auto left = [&] {
        std::vector<int32_t> shown(static_cast<size_t>(control.Count()));
        for (size_t i = 0; i < shown.size(); ++i)
            shown[i] = control.GetItem(static_cast<int>(i))->FileId();
        std::vector<int32_t> listed(static_cast<size_t>(Window->NowPlaying()->Count()));
        for (size_t i = 0; i < listed.size(); ++i)
            listed[i] = Window->NowPlaying()->GetItem(static_cast<int32_t>(i))->FileId();
        EXPECT_EQ(shown, listed);
        return listed;
    };

    // The right press selects 5.mp3 and the popup is dismissed. The left click then selects 2.mp3,
    // so Alt+D must remove ids[1] and leave ids[4] alone.
    click(4, Qt::RightButton);
    ASSERT_TRUE(Window->pmenuPlaylist->isVisible());
    SendKey(*Window->pmenuPlaylist, Qt::Key_Escape);
    EXPECT_FALSE(Window->pmenuPlaylist->isVisible());
    click(1, Qt::LeftButton);
    SendKey(*Window->TreeLib, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(left(), (std::vector<int32_t>{ids[0], ids[2], ids[3], ids[4], ids[5]})) << "Alt+D";

    click(2, Qt::RightButton); // 4.mp3
    ASSERT_TRUE(Window->pmenuPlaylist->isVisible());
    Window->actPLDel->trigger(); // its Delete item
    Window->pmenuPlaylist->hide();
    EXPECT_EQ(left(), (std::vector<int32_t>{ids[0], ids[2], ids[4], ids[5]})) << "popup Delete";
    // Nothing is selected now, so this Delete must do nothing. Were the selection to slide to a
    // neighbour, a second file would be lost and the count would be 3.
    Window->actPLDel->trigger();
    EXPECT_EQ(left().size(), 4U) << "the deleted entry took the selection with it";
    // The list is 1, 3, 5, 6 at this point, so entry 0 is 1.mp3, and 3, 5, 6 remain.
    click(0, Qt::LeftButton);
    Window->actPLDel->trigger(); // Playlist > Delete
    EXPECT_EQ(left(), (std::vector<int32_t>{ids[2], ids[4], ids[5]})) << "menu Delete after a popup Delete";

    // 3.mp3 is selected while the call names entry 2, which is 6.mp3. The named entry has to go
    // and the selected one has to stay.
    click(0, Qt::LeftButton);
    Window->SongsManager()->OnDeletePlayedSong(Window->SongsManager(), control.GetItem(2));
    EXPECT_EQ(left(), (std::vector<int32_t>{ids[2], ids[4]})) << "the played file's entry, not the selection";
}

// After every list action the control shows what the player walks: the same
// entries, the played one marked (none while a deleted entry's song plays on),
// on the screen at once; and the saved list holds the same entries.
TEST_F(WindowHandlers, NowPlayingControlAgreesWithTheListAfterEachListAction) {
    Window->SongsManager()->LoadNowPlaying(); // none saved yet; saving is allowed from now on
    std::vector<int32_t> ids;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"})
        ids.push_back(QueueFile("pop", name));
    Window->resize(1000, 700);
    Window->show();
    TCvnUltraPlaylist& control = *Window->MyUltraPlaylist;
    TCvnPlaylistManager& list = *Window->NowPlaying();
    Window->SongsManager()->FillNowPlayingControl();
    // The ASSERT leaves only this lambda, not the test. It stops the loop from reading entries
    // that the shorter list does not have.
    const auto agree = [&](const char* step) {
        ASSERT_EQ(control.Count(), list.Count()) << step;
        for (int i = 0; i < control.Count(); ++i)
            EXPECT_EQ(control.GetItem(i)->FileId(), list.GetItem(i)->FileId()) << step << ", entry " << i;
        EXPECT_EQ(control.PlayIndex(), list.CurrIndex()) << step;
    };
    const auto deleteEntry = [&](int index) {
        control.SetSelectedItem(control.GetItem(index));
        Window->actPLDel->trigger();
    };
    Window->SongsManager()->PlayNowPlayingIndex(3);
    agree("the last entry plays");
    const QRect lastRow = control.GetItem(3)->BoundsRect();
    ASSERT_FALSE(lastRow.isEmpty());
    // The colour is sampled while entry 3 is the played one. Deleting entry 0 moves that entry to
    // row 2, so the same spot must then look different.
    const QPoint inLastRow(lastRow.center().x(), lastRow.top() + 2);
    const TColor32 played = ui_test::PixelAt(control.grab().toImage(), inLastRow);

    deleteEntry(0);
    agree("an entry before the played one deleted");
    EXPECT_NE(ui_test::PixelAt(control.grab().toImage(), inLastRow), played)
        << "the emptied row is painted again";

    // The list is b, c, d here, so index 1 plays c.mp3 and the next line deletes it. The index
    // becomes -1 while the song goes on.
    Window->SongsManager()->PlayNowPlayingIndex(1);
    deleteEntry(1);
    agree("the played entry deleted");
    EXPECT_EQ(control.PlayIndex(), -1);
    EXPECT_EQ(std::filesystem::path(Window->MediaCenter()->FileName()).filename(), "c.mp3")
        << "its song plays on";
    // With b and d left, Next has to go on to d.mp3, which moved into the deleted entry's place,
    // rather than start again at b.mp3.
    Window->actPLNext->trigger();
    agree("next");
    EXPECT_EQ(std::filesystem::path(Window->MediaCenter()->FileName()).filename(), "d.mp3");

    // d.mp3 is the played entry at index 1. The press, a move with the button held and a release
    // 20 pixels higher drag it to index 0, and the play index has to follow it there.
    const QRect second = control.GetItem(1)->BoundsRect();
    ui_test::Press(control, second.center());
    ui_test::Move(control, second.center() - QPoint(0, 10), Qt::LeftButton);
    ui_test::Release(control, second.center() - QPoint(0, 20));
    ASSERT_EQ(control.GetItem(0)->FileId(), ids[3]) << "the played entry dragged to the top";
    agree("the played entry dragged to the top");

    Window->SongsManager()->SaveNowPlaying();
    // A fresh manager reads the file back, so the check covers what was written and not what is
    // still in memory.
    TCvnPlaylistManager saved;
    saved.LoadFromFile(Window->SongsManager()->NowPlayingPath());
    ASSERT_EQ(saved.Count(), control.Count());
    for (int i = 0; i < control.Count(); ++i)
        EXPECT_EQ(saved.GetItem(i)->FileId(), control.GetItem(i)->FileId()) << "saved entry " << i;
}

TEST_F(WindowHandlers, ImportAddsThePickedFilesAndCancelAddsNothing) {
    const std::string path = FWork + "music/new/song.mp3";
    WriteFile(path, "not really audio");
    // No files are queued in Prompts yet, so the dialog counts as cancelled. It is still recorded,
    // which is why Asked holds the title twice at the end.
    Window->ActImportFiles->trigger();
    EXPECT_EQ(Library().GetFileCount(), 0);
    Prompts->Files.push_back({path});
    Window->ActImportFiles->trigger();
    EXPECT_EQ(Library().GetFileCount(), 1);
    EXPECT_EQ(Prompts->Asked, (std::vector<std::string>{"Import Audio Files", "Import Audio Files"}));
}

TEST_F(WindowHandlers, StatusPanesFollowTheScannerAndTheLibrary) {
    std::thread scanner([this] { Library().Scan().OnPath(nullptr, "/home/u/Music/Rock/Pop/"); });
    // The scan callback comes from another thread. Joining first makes sure it has finished, and
    // Drain then lets the UI side catch up before the pane is read.
    scanner.join();
    TestUi().Drain();
    // rfind with position 0 can only match at the start, so a result of 0 means the text begins
    // with "PL: ".
    EXPECT_EQ(Window->PanelScanPrompt->text().toStdString().rfind("PL: ", 0), 0U);
    EXPECT_NE(Window->PanelScanPrompt->text().toStdString().find(" ... Pop"), std::string::npos);

    QueueFile("pop", "a.mp3");
    // The change handler is called by hand. The queued file counts under files, while the track
    // count stays at 0.
    Window->SongsManager()->OnLibrarysChanged(Window->SongsManager());
    EXPECT_EQ(Window->statusFileCount->text().toStdString(), "Files: 1");
    EXPECT_EQ(Window->statusTrackCount->text().toStdString(), "Tracks: 0");
}

// Product Support opens the address of the options file, else the shipped
// help; a desktop that cannot show it (no browser) is reported to the user.
TEST_F(WindowHandlers, ProductSupportOpensTheSettingOrTheHelpAndTellsWhenNothingCanShowIt) {
    Window->ActProductSupport->trigger();
    const std::string help = "file://" CORVANE_TEST_PROGRAM_DIR "/help/index.html";
    ASSERT_EQ(TestOpener().Opened, std::vector<std::string>{help});
    ASSERT_TRUE(std::filesystem::is_regular_file(CORVANE_TEST_PROGRAM_DIR "/help/index.html"));

    WriteFile(Window->Settings()->OptionsFileName(), "[Web]\nSupportAddress=https://help.example/support\n");
    // The new address takes effect only after the options file has been read again.
    Window->Settings()->Load();
    Window->ActProductSupport->trigger();
    EXPECT_EQ(TestOpener().Opened.back(), "https://help.example/support");
    EXPECT_TRUE(Prompts->Asked.empty());

    TestOpener().Result = false;
    Window->ActHelpContent->trigger();
    Window->ActProductSupport->trigger();
    EXPECT_EQ(Prompts->Asked,
              (std::vector<std::string>{CannotOpenText(CORVANE_TEST_PROGRAM_DIR "/help/index.html"),
                                        CannotOpenText("https://help.example/support")}));
}

} // namespace

TEST_F(WindowHandlers, NowPlayingGoesToFavouritesAndADoubleClickThereSendsItBackToPlay) {
    QueueFile("pop", "a.mp3");
    const int32_t last = QueueFile("pop", "b.mp3");
    Window->SongsManager()->FillNowPlayingControl();
    Window->actAddPlaylistAllSongsToMyFavoriteSongs->trigger();
    ASSERT_EQ(Window->SongsManager()->MyHabits()->GetFavoriteSongCount(), 2);
    // Emptying the list first means that the single entry found at the end can only come from the
    // double click.
    Window->actPLClear->trigger();
    ASSERT_EQ(Window->NowPlaying()->Count(), 0);

    Window->resize(1000, 700);
    Window->show();
    Window->btnGotoMyHabits->click();
    TCvnUltraTreeShowDirectory* favourites = Window->SongsManager()->MyFavoriteSongsUSDir();
    ASSERT_EQ(Window->MediaBrowser->SelDir(), favourites);
    ASSERT_EQ(favourites->Files().size(), 2U);
    Window->MediaBrowser->Layout();
    // Each new favourite goes to the front.
    const TCvnUltraTreeShowFile* file = favourites->Files()[0];
    ASSERT_EQ(file->FileId(), last);
    const QPoint point(file->Left() + 4 - Window->MediaBrowser->VisiblePosX(),
                       file->Top() + 4 - Window->MediaBrowser->VisiblePosY());
    // Qt delivers a double click as press, release, then a double click event in place of the
    // second press, so the same order is sent here.
    SendMouse(*Window->MediaBrowser, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton);
    SendMouse(*Window->MediaBrowser, QEvent::MouseButtonRelease, point, Qt::LeftButton);
    SendMouse(*Window->MediaBrowser, QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);

    // One entry, not two: only the clicked favourite goes to the list, although the view holds
    // both.
    ASSERT_EQ(Window->NowPlaying()->Count(), 1);
    EXPECT_EQ(Window->NowPlaying()->GetItem(0)->FileId(), last);
    EXPECT_EQ(Window->MediaCenter()->PlayState(), TCvnPlayState::mpsPlaying);
}

TEST_F(WindowHandlers, FolderCaptionEditedInTheTreeRenamesTheFolderButRootsAreNotEditable) {
    QueueFile("pop", "a.mp3");
    Window->resize(1000, 700);
    Window->show();
    SelectNode(Window->MyFoldersNode);
    ASSERT_EQ(Window->LibTree()->ChildCount(Window->MyFoldersNode), 1);
    TTreeNode* folder = Window->LibTree()->Child(Window->MyFoldersNode, 0);
    SelectNode(folder);
    ASSERT_NE(Window->MediaBrowser->SelDir(), nullptr);

    // The root is tried first, while no editor exists yet. Once the folder's editor is open,
    // findChild would find that one instead.
    Window->TreeLib->editItem(QtLibraryTree::ItemOf(Window->MyFoldersNode));
    EXPECT_EQ(Window->TreeLib->findChild<QLineEdit*>(), nullptr) << "a root opens no editor";

    Window->TreeLib->editItem(QtLibraryTree::ItemOf(folder));
    auto* editor = Window->TreeLib->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The slash shows that the text is kept as a title and not read as a path: the folder is still
    // found below under music/pop/.
    editor->setText("AC/DC live");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    // Qt's own delegates commit an edit on Return through a queued call, so events are run before
    // the results are read.
    QApplication::processEvents();

    TCvnDirectoryDetail dir;
    ASSERT_TRUE(Library().GetDirDetail(Library().FindDirId(FWork + "music/pop/"), dir));
    EXPECT_EQ(dir.DirTitle(), "AC/DC live");
    // The node is looked up again, so the check doesn't depend on the old node surviving the
    // rename.
    EXPECT_EQ(Window->LibTree()->Caption(Window->LibTree()->Child(Window->MyFoldersNode, 0)), "AC/DC live");
}
