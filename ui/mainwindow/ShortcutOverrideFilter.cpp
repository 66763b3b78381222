/*
 * Handles a claimed key in two passes through the application's event filter: the ShortcutOverride
 * is accepted, then the KeyPress triggers the action. Both passes ask ActionFor, which checks the
 * window, the receiver and the claimed keys.
 */
#include "ui/ShortcutOverrideFilter.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

ShortcutOverrideFilter::ShortcutOverrideFilter(QWidget* window) : FWindow(window) {
    qApp->installEventFilter(this);
}

ShortcutOverrideFilter::~ShortcutOverrideFilter() {
    qApp->removeEventFilter(this);
}

void ShortcutOverrideFilter::Claim(QAction* action) {
    FClaimed.push_back({action->shortcut(), action});
}

bool ShortcutOverrideFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto& key = static_cast<QKeyEvent&>(*event);
    QAction* action = ActionFor(watched, key);
    if (action == nullptr)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepted: the shortcut map stands back and the key arrives as a press.
        event->accept();
        return true;
    }
    // A held key triggers once. Repeats and presses for a disabled action are still swallowed
    // below, so they do not reach the focus widget.
    if (!key.isAutoRepeat() && action->isEnabled())
        action->trigger();
    return true;
}

QAction* ShortcutOverrideFilter::ActionFor(QObject* receiver, const QKeyEvent& key) const {
    if (FWindow == nullptr || !FWindow->isActiveWindow())
        return nullptr;
    // Both events go to the focus widget, or to the window without one.
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    // The filter also sees key events sent to the QWindow. That is no widget, so the cast gives
    // null and the press is not handled twice.
    if (widget == nullptr || widget->window() != FWindow)
        return nullptr;
    const QKeySequence pressed(key.keyCombination());
    for (const Claimed& claimed : FClaimed)
        if (claimed.Action != nullptr && claimed.Keys == pressed)
            return claimed.Action;
    return nullptr;
}
