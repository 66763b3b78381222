// Hiding to the tray, "Exit to System" and the ordered shut-down.

#include "ui/mainwindow/fmCorvaneJukebox.h"

#include "core/CvnMainSetting.h"
#include "library/center/CvnMediaCenter.h"
#include "platform/DebugLog.h"
#include "platform/UserNotices.h"
#include "ui/songsmanager/CvnSongsManager.h"
#include "ui/mainwindow/CvnTrayIcon.h"
#include "ui/widgets/epBMPSlider.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QStyle>

#include <chrono>
#include <exception>

// CreateMenus fills pmenuTrayIcon, so it has to run before this hands that menu to the tray icon.
void TfmCorvaneJukebox::SetupTray() {
    const QIcon icon = style()->standardIcon(QStyle::SP_MediaPlay);
    setWindowIcon(icon);
    // A minimised window is restored directly; HideToTray leaves it in that state when there is no
    // tray. Otherwise the same action runs as for the show and hide entry of the tray menu.
    FTrayIcon->OnActivate = [this] {
        if (isMinimized()) {
            showNormal();
            activateWindow();
        } else {
            actShowWindow->trigger();
        }
    };
    FTrayIcon->Show(icon, QStringLiteral("Corvane Jukebox"), pmenuTrayIcon);
}

void TfmCorvaneJukebox::HideToTray() {
    // Without a tray a hidden window could never be brought back.
    if (FTrayIcon->IsAvailable())
        hide();
    else
        showMinimized();
}

// A plain show would leave a minimised window minimised, hence showNormal for that case.
void TfmCorvaneJukebox::ShowFromTray() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

// Closing the window is not leaving the program: until ExitToSystem sets FExitFlag, the close is
// refused and the window goes to the tray. OnClosed is called only after the shut-down has ended
// and the close is accepted.
void TfmCorvaneJukebox::closeEvent(QCloseEvent* event) {
    if (!FExitFlag) {
        event->ignore();
        HideToTray();
        return;
    }
    // A close that arrives while the shut-down pumps the executor waits for it to end.
    if (FShuttingDown) {
        event->ignore();
        return;
    }
    Shutdown();
    event->accept();
    if (OnClosed)
        OnClosed();
}

void TfmCorvaneJukebox::ExitToSystem() {
    if (FExitFlag)
        return;
    // The flag must be set before close, as closeEvent reads it to tell an exit from a hide. It
    // also turns a second call into a no-op.
    FExitFlag = true;
    close();
}

// Keeps an exception inside its own step, so that a failed one is logged by name and the later
// steps, such as saving, still run.
void TfmCorvaneJukebox::RunShutdownStep(const char* name, const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& error) {
        platform::DebugLog(std::string("Shut-down: ") + name + " failed: " + error.what());
    } catch (...) {
        platform::DebugLog(std::string("Shut-down: ") + name + " failed");
    }
}

void TfmCorvaneJukebox::Shutdown() {
    if (FShuttingDown || FShutdownDone)
        return;
    FShuttingDown = true;
    // Pumping the executor below can run a queued TellNotices. With the flag down it returns at
    // once, so no message box opens in the middle of the shut-down.
    FNoticesDue = false;
    // Taken before the first step, so FSavedAtExit depends only on failures from here on.
    const uint64_t failuresBefore = platform::Notices().FailureMark();
    if (FStartupTimer != 0) {
        platform::Ui().StopTimer(FStartupTimer);
        FStartupTimer = 0;
    }
    if (FSongsManager && FMediaCenter) {
        // The workers stop first, so that everything they found reaches the
        // library before it is saved; the pick worker saves its queue as it ends.
        RunShutdownStep("stopping the scan", [this] { FMediaCenter->StopScan(); });
        RunShutdownStep("stopping the workers", [this] { FSongsManager->StopWorkerThreads(); });
        // The wait is limited by ShutdownWaitMs, and saving follows even if something is still
        // pending then.
        RunShutdownStep("taking the workers' last results", [] {
            platform::Ui().RunUntil([] { return platform::Ui().PendingCount() == 0; },
                                    std::chrono::milliseconds(ShutdownWaitMs));
        });
        RunShutdownStep("stopping playback", [this] {
            FMediaCenter->Stop();
            tkbarSeekSong->SetValue(0);
        });
        // Saving needs the library open, so it comes before CloseLib.
        RunShutdownStep("saving the library and the lists", [this] { FSongsManager->SaveAll(); });
        RunShutdownStep("closing the library", [this] { FMediaCenter->CloseLib(); });
        RunShutdownStep("writing the settings", [this] {
            StoreSettings();
            if (!FSettings->Save())
                platform::DebugLog("Shut-down: the options file could not be written");
        });
    }
    // True only if no failure was reported after the mark.
    FSavedAtExit = platform::Notices().ReportFailuresSince(failuresBefore).empty();
    FTrayIcon->Hide();
    FShuttingDown = false;
    FShutdownDone = true;
}
