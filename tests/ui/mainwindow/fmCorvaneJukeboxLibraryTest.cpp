#include "ui/mainwindow/fmCorvaneJukebox.h"

#include "ui/support/FakePrompts.h"
#include "ui/support/WidgetApplication.h"
#include "library/center/CvnMediaCenter.h"
#include "library/lists/CvnPlaylistManager.h"
#include "library/FakePlayCore.h"
#include "support/TestEnvironment.h"
#include "ui/songsmanager/CvnSongsManager.h"
#include "ui/nowplaying/CvnUltraPlaylist.h"
#include "ui/nowplaying/CvnUltraPlaylistItem.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <filesystem>

namespace {

class NoTray : public TCvnTrayIcon {
public:
    bool IsAvailable() const override { return false; }
    void Show(const QIcon& /*icon*/, const QString& /*hint*/, QMenu* /*menu*/) override {}
    void Hide() override {}
};

// The main window started without its splash over a fake play core, with
// scripted prompts.
class MainWindowLibrary : public ui_test::WidgetTest {
protected:
    MainWindowLibrary() {
        TfmCorvaneJukeboxSetup setup;
        setup.ProgramFolder = CORVANE_TEST_PROGRAM_DIR "/";
        setup.WorkPath = corvane_test::MakeTempFolder();
        setup.CreateMediaCenter = [] {
            return std::make_unique<TCvnMediaCenter>(std::make_unique<corvane_test::FakePlayCore>());
        };
        setup.TrayIcon = std::make_unique<NoTray>();
        setup.ShowSplash = false;
        setup.StartViewLoader = false;
        setup.Prompts = std::make_unique<ui_test::FakePrompts>();
        FWorkPath = setup.WorkPath;
        FWindow = std::make_unique<TfmCorvaneJukebox>(std::move(setup));
        FWindow->FormCreate();
    }

    // An entry in the Now Playing control and the list alike.
    void AddNowPlaying(int count) {
        for (int i = 0; i < count; ++i) {
            FWindow->NowPlaying()->AddItem()->SetFileId(i + 1);
            FWindow->MyUltraPlaylist->AddItem()->SetFileId(i + 1);
        }
    }
    int ListCount() const { return FWindow->NowPlaying()->Count(); }
    int ControlCount() const { return FWindow->MyUltraPlaylist->Count(); }

    std::string FWorkPath;
    std::unique_ptr<TfmCorvaneJukebox> FWindow;
};

// Delete aims at the selected entry; Clear takes the selection away, and a
// delete after it removes nothing, also once the list is filled again.
TEST_F(MainWindowLibrary, NowPlayingDeleteAfterClearDoesNothing) {
    AddNowPlaying(3);
    FWindow->MyUltraPlaylist->SetSelectedItem(FWindow->MyUltraPlaylist->GetItem(0));
    FWindow->actPLDel->trigger();
    EXPECT_EQ(ListCount(), 2);
    EXPECT_EQ(ControlCount(), 2);

    FWindow->MyUltraPlaylist->SetSelectedItem(FWindow->MyUltraPlaylist->GetItem(1));
    FWindow->actPLClear->trigger();
    EXPECT_EQ(FWindow->MyUltraPlaylist->SelectedItem(), nullptr);
    AddNowPlaying(3);
    FWindow->actPLDel->trigger();

    EXPECT_EQ(ListCount(), 3);
    EXPECT_EQ(ControlCount(), 3);
}

// The Options dialog runs with the workers paused and leaves them running
// however it closes; OK writes the options file at once.
TEST_F(MainWindowLibrary, OptionsResumesTheWorkersAndOkWritesTheOptionsFile) {
    const std::string options = FWorkPath + TfmCorvaneJukebox::OptionsFileName;
    std::filesystem::remove(options);
    for (const bool accept : {false, true}) {
        bool pausedWhileOpen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            pausedWhileOpen = FWindow->SongsManager()->AllThreadPaused();
            accept ? dialog->accept() : dialog->reject();
        });

        FWindow->ActGlobalOptions->trigger();

        EXPECT_TRUE(pausedWhileOpen) << "accept=" << accept;
        EXPECT_FALSE(FWindow->SongsManager()->AllThreadPaused()) << "accept=" << accept;
        EXPECT_EQ(std::filesystem::exists(options), accept);
    }
}

} // namespace
