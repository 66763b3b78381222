#pragma once

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QString>

#include <string>

namespace ui {

// A one-line, read-only field without a border that reads like a label but
// lets the user select and copy its text. Its width follows the dialog.
QLineEdit* NewReadOnlyField(QWidget* parent);

// The button row of a dialog that only shows something: one default "Ok"
// button, which closes the dialog as accepted.
QDialogButtonBox* NewOkButtonBox(QDialog* dialog);

// UTF-8 text for a widget.
inline QString ToQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace ui
