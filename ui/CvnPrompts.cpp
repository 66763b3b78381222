/*
 * Puts the questions of the program to the user as modal Qt dialogs under FParent: a line of text,
 * a yes/no choice, or files to open. A call returns once its dialog is closed, and strings are
 * converted between std::string and QString on the way in and out.
 */
#include "ui/CvnPrompts.h"

#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

std::optional<std::string> TCvnQtPrompts::InputQuery(const std::string& prompt,
                                                     const std::string& defaultText) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(FParent, QString::fromUtf8(Caption), QString::fromStdString(prompt),
                              QLineEdit::Normal, QString::fromStdString(defaultText), &ok);
    // Cancelling gives nullopt, while OK on an empty field gives an empty string, so a caller can
    // tell the two apart.
    if (!ok)
        return std::nullopt;
    return text.toStdString();
}

bool TCvnQtPrompts::Confirm(const std::string& question) {
    return QMessageBox::question(FParent, QString::fromUtf8(Caption), QString::fromStdString(question),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

std::vector<std::string> TCvnQtPrompts::OpenFiles(const TCvnOpenRequest& request) {
    QFileDialog dialog(FParent);
    SetUpOpenDialog(dialog, request);
    std::vector<std::string> paths;
    if (dialog.exec() != QDialog::Accepted)
        return paths;
    // encodeName turns the path into the byte form that file system calls expect.
    for (const QString& file : dialog.selectedFiles())
        paths.push_back(QFile::encodeName(file).toStdString());
    return paths;
}

void TCvnQtPrompts::SetUpOpenDialog(QFileDialog& dialog, const TCvnOpenRequest& request) {
    // Qt wants this option set before other dialog properties are changed.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QString::fromStdString(request.Title));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.Multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromStdString(request.Filter));
}
