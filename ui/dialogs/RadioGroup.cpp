/*
 * Builds a column of radio buttons whose ids in the button group are their positions in the item
 * list, so that an index leads straight to its button.
 */
#include "ui/RadioGroup.h"

#include <QRadioButton>
#include <QVBoxLayout>

RadioGroup::RadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent) {
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        FButtons.addButton(button, i);
        layout->addWidget(button);
    }
    // The stretch takes up spare height and keeps the buttons together at the top.
    layout->addStretch();
}

void RadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* button = FButtons.button(index))
        button->setChecked(true);
}

QRadioButton* RadioGroup::Button(int index) const {
    return qobject_cast<QRadioButton*>(FButtons.button(index));
}
