/*
 * Puts the main window's questions to the user as Qt dialogs over FParent. InputQuery, Confirm,
 * ShowMessage and OpenFiles hold the caller until the user answers, so their dialogs can live on
 * the stack or inside a static Qt call. Tell returns at once, and its box therefore lives on the
 * heap.
 */
#include "ui/dialogs/CvnPrompts.h"

#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include <algorithm>

namespace {

constexpr int MinimumInputMargin = 80;
constexpr int MaximumInputWidth = 640;

} // namespace

std::optional<std::string> TCvnQtPrompts::InputQuery(const std::string& prompt,
                                                     const std::string& defaultText) {
    QInputDialog dialog(FParent);
    dialog.setWindowTitle(QString::fromUtf8(Caption));
    dialog.setLabelText(QString::fromStdString(prompt));
    dialog.setTextValue(QString::fromStdString(defaultText));
    // Wide enough for the proposed name (default playlist names carry a long
    // date), within reason for the screen.
    const int textWidth = dialog.fontMetrics().horizontalAdvance(dialog.textValue());
    // The dialog's own hint is the least width. With a hint of 250, a text 100 pixels wide gives
    // 250, one of 300 gives 380, and one of 600 stops at 640.
    dialog.resize(std::clamp(textWidth + MinimumInputMargin, dialog.sizeHint().width(), MaximumInputWidth),
                  dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Accepting an emptied field returns an empty string, which callers can tell from the nullopt
    // of a cancel.
    return dialog.textValue().toStdString();
}

bool TCvnQtPrompts::Confirm(const std::string& question) {
    // No is the default button, so pressing Enter without thinking does not confirm.
    return QMessageBox::question(FParent, QString::fromUtf8(Caption), QString::fromStdString(question),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void TCvnQtPrompts::ShowMessage(const std::string& text) {
    QMessageBox::warning(FParent, QString::fromUtf8(Caption), QString::fromStdString(text));
}

// Owned by the window, which frees it when it is closed or the window goes.
void TCvnQtPrompts::Tell(const std::string& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromUtf8(Caption),
                                QString::fromStdString(text), QMessageBox::Ok, FParent);
    // Without this a closed box would stay in memory until the window goes.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

std::vector<std::string> TCvnQtPrompts::OpenFiles(const TCvnOpenRequest& request) {
    QFileDialog dialog(FParent);
    SetUpOpenDialog(dialog, request);
    std::vector<std::string> paths;
    if (dialog.exec() != QDialog::Accepted)
        return paths;
    for (const QString& file : dialog.selectedFiles())
        paths.push_back(QFile::encodeName(file).toStdString());
    return paths;
}

void TCvnQtPrompts::SetUpOpenDialog(QFileDialog& dialog, const TCvnOpenRequest& request) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QString::fromStdString(request.Title));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.Multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromStdString(request.Filter));
}
