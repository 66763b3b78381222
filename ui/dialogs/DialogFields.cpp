#include "ui/DialogFields.h"

#include <QPalette>

namespace ui {

QLineEdit* NewReadOnlyField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    field->setFrame(false);
    field->setFocusPolicy(Qt::ClickFocus);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    field->setPalette(palette);
    field->setMinimumWidth(200);
    return field;
}

} // namespace ui
