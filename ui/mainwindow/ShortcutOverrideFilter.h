#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>

#include <vector>

class QAction;
class QKeyEvent;
class QWidget;

// Gives chosen actions their shortcut even where the menu bar claims the same
// key as a mnemonic: Alt+P plays although "&Playlist" is Alt+P too, and Alt+A
// pauses although "&Action" is Alt+A. With two owners of one key Qt runs
// neither; this filter takes the key before the shortcut map sees it (it
// accepts the shortcut override) and triggers the action on the key press
// that follows. Only keys meant for the window it guards are taken.
//
// Installed on the application; user-interface thread only.
class ShortcutOverrideFilter : public QObject {
public:
    explicit ShortcutOverrideFilter(QWidget* window);
    ~ShortcutOverrideFilter() override;
    ShortcutOverrideFilter(const ShortcutOverrideFilter&) = delete;
    ShortcutOverrideFilter& operator=(const ShortcutOverrideFilter&) = delete;

    // The action's shortcut (as it is when claimed) goes to the action.
    void Claim(QAction* action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* ActionFor(QObject* receiver, const QKeyEvent& key) const;

    struct Claimed {
        QKeySequence Keys;
        QPointer<QAction> Action;
    };
    QWidget* FWindow;
    std::vector<Claimed> FClaimed;
};
