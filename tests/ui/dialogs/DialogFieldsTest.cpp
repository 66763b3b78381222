/*
 * Builds three dialogs without executing them, finds the push buttons inside each, and reads the
 * dialog's result after a click on the single one found.
 */
#include "ui/dialogs/DialogFields.h"

#include "library/catalogue/CvnLocalManager.h"
#include "platform/ProgramPaths.h"
#include "support/TestEnvironment.h"
#include "ui/dialogs/fmAbout.h"
#include "ui/dialogs/fmLibrarysInformation.h"
#include "ui/dialogs/fmSongProperties.h"

#include "ui/support/WidgetApplication.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using DialogFields = ui_test::WidgetTest;

// The dialogs that only show something close, accepted, through one default "Ok" button.
TEST_F(DialogFields, ShowOnlyDialogsCloseAcceptedThroughTheirOneDefaultOkButton) {
    TCvnLocalManager library;
    // The library gets a new temporary folder as its work path before the properties dialog
    // receives its address.
    library.SetWorkPath(corvane_test::MakeTempFolder());
    TfmSongProperties properties(&library);
    TfmLibrarysInformation information;
    TfmAbout about(platform::ProgramFolder());
    const std::pair<const char*, QDialog*> dialogs[] = {
        {"Track Properties", &properties}, {"Library Information", &information}, {"About", &about}};
    for (const auto& [name, dialog] : dialogs) {
        SCOPED_TRACE(name);
        const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
        // A fatal check, because front() on an empty list is undefined; it ends the whole test, so
        // later dialogs are not tried.
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons.front()->text(), QStringLiteral("Ok"));
        EXPECT_TRUE(buttons.front()->isDefault());
        buttons.front()->click();
        // A QDialog that has not been closed reports 0, which is Rejected, so Accepted can come
        // only from the click.
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
}

} // namespace
