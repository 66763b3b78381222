/*
 * Builds small ready-made parts for dialogs, each owned by the parent or dialog passed in.
 */
#include "ui/dialogs/DialogFields.h"

#include <QDialog>
#include <QPalette>
#include <QPushButton>

namespace ui {

QLineEdit* NewReadOnlyField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    field->setFrame(false);
    field->setFocusPolicy(Qt::ClickFocus);
    QPalette palette = field->palette();
    // An edit field normally has its own background colour; taking the window's makes it blend in
    // like a label. The palette is a copy, so it must be set back.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    field->setPalette(palette);
    field->setMinimumWidth(200);
    return field;
}

QDialogButtonBox* NewOkButtonBox(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    return buttons;
}

} // namespace ui
