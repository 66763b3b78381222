// The dialogs the main window opens itself: About, tips and help.

#include "core/CvnMainSetting.h"
#include "ui/mainwindow/CvnHelp.h"
#include "ui/dialogs/fmAbout.h"
#include "ui/mainwindow/fmCorvaneJukebox.h"
#include "ui/dialogs/fmTipsOfDay.h"

void TfmCorvaneJukebox::ShowAbout() {
    // Made on first use and kept; it belongs to no window, so it can open
    // while the main window is hidden to the tray.
    if (!FAbout) {
        FAbout = std::make_unique<TfmAbout>(FProgramFolder);
        FAbout->OnLinkActivated = [this] { ShowPageOrTell(FSettings->WebSet().AboutAddress()); };
    }
    FAbout->SetLink(PageOfSetting(FSettings->WebSet().AboutAddress(), FProgramFolder));
    FAbout->Execute();
}

void TfmCorvaneJukebox::RunTipsOfDay(bool atStartup) {
    TfmTipsOfDay tips(FProgramFolder, this);
    tips.SetTipsFileName(FProgramFolder + "TipsOfDay.txt");
    tips.SetOptionsFileName(FWorkPath + OptionsFileName);
    tips.Execute(atStartup);
}

// The window is on the screen by now: what the start-up set aside is told
// first, then the tips are offered.
void TfmCorvaneJukebox::tmStartupTimer() {
    FNoticesDue = true;
    TellNotices();
    RunTipsOfDay(true);
}

void TfmCorvaneJukebox::ShowTipsOfDay() {
    RunTipsOfDay(false);
}

void TfmCorvaneJukebox::ShowHelpContent() {
    ShowPageOrTell("");
}

void TfmCorvaneJukebox::OpenProductSupport() {
    ShowPageOrTell(FSettings->WebSet().SupportAddress());
}

void TfmCorvaneJukebox::ShowPageOrTell(const std::string& address) {
    const std::string page = PageOfSetting(address, FProgramFolder);
    // Without a browser the desktop only writes to the terminal, which the user never sees.
    if (!OpenPage(page))
        FPrompts->ShowMessage(CannotOpenText(page));
}
