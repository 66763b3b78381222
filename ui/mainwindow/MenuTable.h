#pragma once

#include <QString>

#include <vector>

class QAction;
class QMenu;

// One item of a menu described as data. A menu item invokes its action and
// shows its caption; where the caption differs from the action's, the item is
// a stand-in that forwards to the action and follows its enabled, visible and
// checked state.
struct TMenuItemRow {
    // Separator: no caption, no action, no items.
    static TMenuItemRow Separator() { return {}; }

    QString Caption;
    QAction* Action = nullptr;
    // A submenu when there is no action.
    std::vector<TMenuItemRow> Items;
    // Where to keep the submenu (the view submenus), or nullptr.
    QMenu** Keep = nullptr;
};

// Appends the items to menu, in order.
void AddMenuItems(QMenu* menu, const std::vector<TMenuItemRow>& items);

// The item that shows caption and invokes action: the action itself when the
// captions agree, else a forwarding stand-in owned by menu.
QAction* MenuItemFor(QMenu* menu, QAction* action, const QString& caption);
