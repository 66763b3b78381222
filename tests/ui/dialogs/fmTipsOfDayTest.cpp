/*
 * Drives the tips dialog through its widgets and checks both the text it shows and the options it
 * leaves on disk. The fixture gives a test its own temporary folder with a tips file and an
 * options file, and hands out dialogs set up over these two. Execute does not return while the
 * dialog is open, so the work on an open dialog goes into a callback that ui_test::WhileModal
 * runs, which ends by pressing Close. A fresh dialog over the same folder learns what went before
 * from the options file, and so plays the part of a program restart.
 */
#include "ui/fmTipsOfDay.h"

#include "core/CvnMainSetting.h"
#include "platform/IniFile.h"
#include "platform/ProgramPaths.h"
#include "platform/TextParsing.h"
#include "support/TestEnvironment.h"

#include "DialogTestSupport.h"
#include "UiTestSupport.h"
#include "WidgetApplication.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using corvane_test::MakeTempFolder;
using corvane_test::ReadFile;
using corvane_test::WriteFile;

class TipsOfDay : public ui_test::WidgetTest {
protected:
    TipsOfDay() : FWork(MakeTempFolder()) {}

    // A dialog over the tips file and options file of this test's folder.
    std::unique_ptr<TfmTipsOfDay> NewDialog() {
        auto dialog = std::make_unique<TfmTipsOfDay>(FWork);
        dialog->SetTipsFileName(TipsFile());
        dialog->SetOptionsFileName(OptionsFile());
        // The seed counts up from 1 with each dialog, so the dialogs of one test pick differently
        // while the picks stay the same from run to run.
        dialog->SetRandomSeed(++FSeed);
        return dialog;
    }
    // Executes the dialog, runs inside while it shows, then presses Close.
    bool ExecuteAndClose(
        TfmTipsOfDay& dialog, bool atStartup, const std::function<void()>& inside = [] {}) {
        // The callback has to be handed over before Execute is called, because Execute holds this
        // thread until the dialog closes. Without the click at its end the test would hang there.
        ui_test::WhileModal([&] {
            inside();
            dialog.btnClose->click();
        });
        return dialog.Execute(atStartup);
    }
    // The tip text shown by one execution of a fresh dialog.
    std::string ShownAtOneExecution() {
        // The text is read inside the callback, while the dialog is open. The dialog is destroyed
        // on return, so the next call has just the files to go by.
        auto dialog = NewDialog();
        std::string shown;
        ExecuteAndClose(*dialog, false, [&] { shown = dialog->textTips->text().toStdString(); });
        return shown;
    }
    void WriteTips(const std::string& lines) { WriteFile(TipsFile(), lines); }
    // File names are joined straight onto FWork, which therefore has to end in a path separator.
    std::string TipsFile() const { return FWork + "TipsOfDay.txt"; }
    std::string OptionsFile() const { return FWork + "CorvaneJukebox.ini"; }
    // Opens the options file anew on each call, so a check sees what is on disk at that moment and
    // not a value read earlier.
    std::optional<std::string> Stored(const char* key) const {
        return platform::IniFile(OptionsFile()).ReadValue("TipsOfDay", key);
    }

    std::string FWork;
    uint32_t FSeed = 0;
};

TEST_F(TipsOfDay, FirstShowingEverPresentsTheFirstTipThenRandomOnes) {
    WriteTips("first\nsecond\nthird\n");
    EXPECT_EQ(ShownAtOneExecution(), "first");
    EXPECT_EQ(Stored("FirstShow"), "0");
    EXPECT_EQ(Stored("ShowOnStartup"), "1");
    // The first showing leaves -1 here although the tip at index 0 was on show; FirstShow at 0 is
    // what marks it as done.
    EXPECT_EQ(Stored("LastShowIndex"), "-1");

    std::string previous = "first";
    // Twelve more dialogs get the seeds 2 to 13. Each text is compared with the one just before,
    // so previous has to move on with every round.
    for (int showing = 0; showing < 12; ++showing) {
        const std::string shown = ShownAtOneExecution();
        EXPECT_NE(shown, previous) << "showing " << showing;
        previous = shown;
    }
}

TEST_F(TipsOfDay, NextTipsNeverRepeatsTheTipJustShownAndReachesEveryTip) {
    WriteTips("a\nb\nc\nd\n");
    auto dialog = NewDialog();
    std::vector<std::string> shown;
    ExecuteAndClose(*dialog, false, [&] {
        shown.push_back(dialog->textTips->text().toStdString());
        // The opening text and 60 clicks give 61 entries, enough for four tips to turn up while
        // neighbours are checked for repeats.
        for (int click = 0; click < 60; ++click) {
            dialog->btnNextTips->click();
            shown.push_back(dialog->textTips->text().toStdString());
        }
    });
    for (size_t i = 1; i < shown.size(); ++i)
        ASSERT_NE(shown[i], shown[i - 1]) << "click " << i;
    // The set drops repeats, so equality proves two things: no tip was missed and no text came up
    // that is not a line of the file.
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()), (std::set<std::string>{"a", "b", "c", "d"}));
    // LastShowIndex counts lines from zero: if "c" was the last text shown, the stored value has
    // to be 2.
    EXPECT_EQ(shown.back(), std::vector<std::string>(
                                {"a", "b", "c", "d"})[*platform::ParseInt32(*Stored("LastShowIndex"))]);
}

TEST_F(TipsOfDay, OneLineFileShowsThatLineEveryTime) {
    WriteTips("the only tip");
    EXPECT_EQ(ShownAtOneExecution(), "the only tip");
    auto dialog = NewDialog();
    std::vector<std::string> shown;
    ExecuteAndClose(*dialog, false, [&] {
        // With a single tip the rule against repeats cannot hold, so a click has to settle for the
        // same line again.
        for (int click = 0; click < 3; ++click) {
            dialog->btnNextTips->click();
            shown.push_back(dialog->textTips->text().toStdString());
        }
    });
    EXPECT_EQ(shown, std::vector<std::string>(3, "the only tip"));
    EXPECT_EQ(Stored("LastShowIndex"), "0");
}

TEST_F(TipsOfDay, MissingOrEmptyTipsFileShowsAnEmptyTextAndStillCloses) {
    // No tips file has been written yet, so this showing covers the missing file. The empty one
    // written below counts as no tips at all, not as one empty tip.
    EXPECT_EQ(ShownAtOneExecution(), "");
    WriteTips("");
    auto dialog = NewDialog();
    ExecuteAndClose(*dialog, false, [&] { dialog->btnNextTips->click(); });
    EXPECT_EQ(dialog->TipCount(), 0);
    EXPECT_EQ(dialog->textTips->text(), "");
}

TEST_F(TipsOfDay, EmptyLinesAreTipsOfTheirOwnAndKeepTheLineNumbers) {
    // The empty middle line keeps index 1, so "two" stays at index 2, and the line break at the
    // end adds no fourth tip. The CR of each line end must not show up in the text.
    WriteTips("zero\r\n\r\ntwo\r\n");
    auto dialog = NewDialog();
    ExecuteAndClose(*dialog, false);
    ASSERT_EQ(dialog->TipCount(), 3);
    dialog->ShowTip(2);
    EXPECT_EQ(dialog->textTips->text(), "two");
    dialog->ShowTip(1);
    EXPECT_EQ(dialog->textTips->text(), "");
    dialog->ShowTip(3); // outside the tips: the text stays
    EXPECT_EQ(dialog->textTips->text(), "");
}

TEST_F(TipsOfDay, LastIndexBeyondAShortenedFileStillGivesAValidTip) {
    WriteTips("a\nb\nc\n");
    // FirstShow=0 keeps the dialog off the first-showing path, so it has to deal with the stored 7
    // although just the indexes 0 to 2 exist.
    WriteFile(OptionsFile(), "[TipsOfDay]\nFirstShow=0\nLastShowIndex=7\n");
    const std::string shown = ShownAtOneExecution();
    EXPECT_TRUE(shown == "a" || shown == "b" || shown == "c") << shown;
    const auto stored = platform::ParseInt32(Stored("LastShowIndex").value_or(""));
    ASSERT_TRUE(stored.has_value());
    EXPECT_GE(*stored, 0);
    EXPECT_LT(*stored, 3);
}

TEST_F(TipsOfDay, UncheckedBoxSurvivesARestartAndTheSettingsExitSave) {
    WriteTips("a\nb\n");
    // The program reads its options at start-up, before the tips show ...
    TCvnMainSetting settings;
    // The settings are loaded before the box is unchecked, so the Save further down would bring
    // back the old value if it wrote this section from memory.
    settings.SetOptionsFileName(OptionsFile());
    settings.Load();

    auto dialog = NewDialog();
    EXPECT_TRUE(ExecuteAndClose(*dialog, true, [&] {
        EXPECT_TRUE(dialog->cbShowOnStartup->isChecked());
        dialog->cbShowOnStartup->click();
    }));
    // ... and writes them on exit, after the dialog wrote its section.
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(Stored("ShowOnStartup"), "0");

    const std::string before = ReadFile(OptionsFile());
    // The stored choice now keeps the dialog closed at start-up. No WhileModal is needed, as no
    // modal loop would run its callback, and the file must stay the same to the last byte.
    auto atStartup = NewDialog();
    EXPECT_FALSE(atStartup->Execute(true)); // returns at once: no modal loop runs
    EXPECT_EQ(ReadFile(OptionsFile()), before);

    // Passing false for atStartup shows the dialog in spite of the stored choice. boxChecked
    // starts as true, so the check also fails if the callback never ran.
    auto fromMenu = NewDialog();
    bool boxChecked = true;
    EXPECT_TRUE(
        ExecuteAndClose(*fromMenu, false, [&] { boxChecked = fromMenu->cbShowOnStartup->isChecked(); }));
    EXPECT_FALSE(boxChecked);
}

TEST_F(TipsOfDay, WithoutAnOptionsFileNothingIsReadOrWritten) {
    WriteTips("first\nsecond\n");
    auto dialog = NewDialog();
    // Replaces the name that NewDialog has set, before Execute could use it.
    dialog->SetOptionsFileName("");
    std::string shown;
    ExecuteAndClose(*dialog, false, [&] { shown = dialog->textTips->text().toStdString(); });
    EXPECT_TRUE(shown == "first" || shown == "second") << shown;
    EXPECT_FALSE(std::filesystem::exists(OptionsFile()));
}

TEST_F(TipsOfDay, PictureOfTheSkinSetsTheDialogSize) {
    WriteFile(FWork + "Images/tips.BMP", "");
    EXPECT_EQ(TfmTipsOfDay(FWork).size(), TfmTipsOfDay::DesignSize); // unreadable picture: design size
    TfmTipsOfDay shipped(platform::ProgramFolder());
    EXPECT_EQ(shipped.size(), QSize(420, 260));
    EXPECT_FALSE(shipped.image->pixmap().isNull());
}

// The default skin's picture lies behind the check box and the buttons: the
// row they sit on must read as one ground, with the check box's caption not
// split between two colours.
TEST_F(TipsOfDay, CheckBoxAndButtonsShareOneGroundOnTheDefaultSkin) {
    TfmTipsOfDay dialog(platform::ProgramFolder());
    dialog.SetTipsFileName(TipsFile());
    dialog.SetOptionsFileName(OptionsFile());
    QImage shot;
    ui_test::WhileModal([&] {
        shot = corvane_test::Screenshot(dialog);
        dialog.btnClose->click();
    });
    dialog.Execute(false);
    const QRect box = dialog.cbShowOnStartup->geometry();
    // The reference pixel lies 2 pixels in from the left edge and 2 above the check box. The
    // probes lie just below the box near both its ends, left of the Next button and right of the
    // Close button, outside the widgets so that their own painting does not count. Widget geometry
    // serves as image coordinates here, so the screenshot must have one pixel per unit.
    const QRgb ground = shot.pixel(2, box.top() - 2);
    for (const QPoint p : {QPoint(2, box.bottom() + 2), QPoint(box.right() - 2, box.bottom() + 2),
                           QPoint(dialog.btnNextTips->x() - 2, box.center().y()),
                           QPoint(dialog.btnClose->geometry().right() + 2, box.center().y())})
        EXPECT_EQ(corvane_test::Rgb(shot.pixel(p)), corvane_test::Rgb(ground))
            << "at " << p.x() << "," << p.y();
}

} // namespace
