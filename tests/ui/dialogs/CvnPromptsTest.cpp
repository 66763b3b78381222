/*
 * Checks that a dialog prepared by TCvnQtPrompts::SetUpOpenDialog lists matching files whatever
 * the case of their extension, and that it takes over title and file mode. The names are read from
 * the dialog's own file model, without showing the dialog.
 */
#include "ui/dialogs/CvnPrompts.h"

#include "ui/support/WidgetApplication.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QFileSystemModel>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace corvane_test;

namespace {

class OpenDialog : public ui_test::WidgetTest {};

// The names the dialog lists in folder once its model has read it (bounded wait).
std::vector<std::string> ListedNames(QFileDialog& dialog, const std::string& folder, size_t expected) {
    // The model is an inner child of Qt's own dialog. If there is none, the empty list returned
    // makes the caller's comparison fail instead of crashing.
    auto* model = dialog.findChild<QFileSystemModel*>();
    std::vector<std::string> names;
    if (model == nullptr)
        return names;
    const QModelIndex parent = model->index(QString::fromStdString(folder));
    QDeadlineTimer deadline(5000);
    // The model reads folders in the background and delivers rows through events, so the loop has
    // to keep processing them. It ends at the expected count or after five seconds.
    while (model->rowCount(parent) < static_cast<int>(expected) && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
    for (int row = 0; row < model->rowCount(parent); ++row)
        names.push_back(model->index(row, 0, parent).data().toString().toStdString());
    // Sorted so that the result does not depend on the model's row order.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(OpenDialog, FilterMatchesExtensionsInAnyCase) {
    const std::string folder = MakeTempFolder();
    for (const char* name : {"a.MP3", "b.Mp3", "c.mp3", "d.txt"})
        WriteFile(folder + name, "x");
    QFileDialog dialog;
    TCvnQtPrompts::SetUpOpenDialog(dialog, {"Import Audio Files", "Audio (*.mp3)", true});
    dialog.setDirectory(QString::fromStdString(folder));
    EXPECT_EQ(ListedNames(dialog, folder, 3), (std::vector<std::string>{"a.MP3", "b.Mp3", "c.mp3"}));
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Import Audio Files");
}

} // namespace
