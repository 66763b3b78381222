#include "ui/MenuTable.h"

#include <QAction>
#include <QMenu>

namespace {

void FollowAction(QAction* item, const QAction* action) {
    item->setEnabled(action->isEnabled());
    item->setVisible(action->isVisible());
    item->setCheckable(action->isCheckable());
    item->setChecked(action->isChecked());
    item->setToolTip(action->toolTip());
    item->setStatusTip(action->statusTip());
}

} // namespace

QAction* MenuItemFor(QMenu* menu, QAction* action, const QString& caption) {
    if (caption.isEmpty() || caption == action->text())
        return action;
    auto* item = new QAction(caption, menu);
    item->setObjectName(action->objectName());
    FollowAction(item, action);
    QObject::connect(action, &QAction::changed, item, [item, action] { FollowAction(item, action); });
    QObject::connect(action, &QAction::toggled, item, [item](bool checked) { item->setChecked(checked); });
    // The click has toggled the stand-in itself; the action decides the state.
    QObject::connect(item, &QAction::triggered, action, [item, action] {
        action->trigger();
        item->setChecked(action->isChecked());
    });
    return item;
}

void AddMenuItems(QMenu* menu, const std::vector<TMenuItemRow>& items) {
    for (const TMenuItemRow& row : items) {
        if (row.Action != nullptr) {
            menu->addAction(MenuItemFor(menu, row.Action, row.Caption));
        } else if (!row.Items.empty()) {
            QMenu* sub = menu->addMenu(row.Caption);
            if (row.Keep != nullptr)
                *row.Keep = sub;
            AddMenuItems(sub, row.Items);
        } else {
            menu->addSeparator();
        }
    }
}
