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
    // Without a caption of its own the entry can be the shared action itself.
    if (caption.isEmpty() || caption == action->text())
        return action;
    auto* item = new QAction(caption, menu);
    item->setObjectName(action->objectName());
    FollowAction(item, action);
    // With item as the context object, Qt drops the connection when the item is destroyed, so the
    // lambda cannot touch a dead item.
    QObject::connect(action, &QAction::changed, item, [item, action] { FollowAction(item, action); });
    QObject::connect(action, &QAction::toggled, item, [item](bool checked) { item->setChecked(checked); });
    // The click has toggled the stand-in itself; the action decides the state.
    QObject::connect(item, &QAction::triggered, action, [item, action] {
        action->trigger();
        item->setChecked(action->isChecked());
    });
    return item;
}

void AddMenuItems(QMenu* menu, const std::vector<TMenuItemSpec>& items) {
    for (const TMenuItemSpec& spec : items) {
        // An action takes precedence over child entries; a spec with neither becomes a separator.
        if (spec.Action != nullptr) {
            menu->addAction(MenuItemFor(menu, spec.Action, spec.Caption));
        } else if (!spec.Items.empty()) {
            QMenu* sub = menu->addMenu(spec.Caption);
            if (spec.Keep != nullptr)
                *spec.Keep = sub;
            AddMenuItems(sub, spec.Items);
        } else {
            menu->addSeparator();
        }
    }
}
