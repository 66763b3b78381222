// The dialogs the main window opens itself: About, tips and help.

#include "ui/CvnHelp.h"
#include "ui/fmAbout.h"
#include "ui/fmCorvaneJukebox.h"
#include "ui/fmTipsOfDay.h"

void TfmCorvaneJukebox::ShowAbout() {
    // Made on first use and kept; it belongs to no window, so it can open
    // while the main window is hidden to the tray.
    if (!FAbout)
        FAbout = std::make_unique<TfmAbout>(FProgramFolder);
    FAbout->Execute();
}

void TfmCorvaneJukebox::RunTipsOfDay(bool atStartup) {
    TfmTipsOfDay tips(FProgramFolder, this);
    tips.SetTipsFileName(FProgramFolder + "TipsOfDay.txt");
    tips.SetOptionsFileName(FWorkPath + OptionsFileName);
    tips.Execute(atStartup);
}

void TfmCorvaneJukebox::tmStartupTimer() {
    RunTipsOfDay(true);
}

void TfmCorvaneJukebox::ShowTipsOfDay() {
    RunTipsOfDay(false);
}

void TfmCorvaneJukebox::ShowHelpContent() {
    ShowHelp(HelpFileName(FProgramFolder));
}
