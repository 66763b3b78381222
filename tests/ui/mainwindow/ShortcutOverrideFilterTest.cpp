/*
 * Sends Alt key presses to a window whose menu mnemonics and action shortcuts clash, and counts
 * how often each action runs. One test shows the clash without ShortcutOverrideFilter, one shows
 * claimed actions winning with it, and one shows that the filter ignores presses meant for another
 * window.
 */
#include "ui/mainwindow/ShortcutOverrideFilter.h"

#include "ui/support/WidgetApplication.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window like the main one: a menu bar whose mnemonics are Alt+P and Alt+A,
// the two transport actions with those shortcuts, and a focused tree.
class ShortcutOverride : public ui_test::WidgetTest {
protected:
    ShortcutOverride() {
        FWindow.menuBar()->addMenu("&Playlist")->addAction(&FPlay);
        FWindow.menuBar()->addMenu("&Action")->addAction(&FPause);
        FPlay.setShortcut(QKeySequence("Alt+P"));
        FPause.setShortcut(QKeySequence("Alt+A"));
        FWindow.addAction(&FPlay);
        FWindow.addAction(&FPause);
        QObject::connect(&FPlay, &QAction::triggered, [this] { ++Played; });
        QObject::connect(&FPause, &QAction::triggered, [this] { ++Paused; });
        FWindow.setCentralWidget(FTree);
        FWindow.show();
        FWindow.activateWindow();
        FTree->setFocus();
        // Activation and focus arrive as events. They must be handled before a key is pressed,
        // because shortcuts belong to the active window.
        QApplication::processEvents();
    }

    // A key press as the keyboard sends it: through the shortcut map first.
    void Press(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::AltModifier);
        QApplication::sendEvent(FTree, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::AltModifier);
        QApplication::sendEvent(FTree, &release);
    }

    QMainWindow FWindow;
    // setCentralWidget hands the tree to FWindow, which deletes it; the fixture must not.
    QTreeWidget* FTree = new QTreeWidget;
    QAction FPlay{"&Play"};
    QAction FPause{"&Pause"};
    int Played = 0;
    int Paused = 0;
};

// The control for the next test: if the action ran here, a count of 1 there would say nothing
// about the filter.
TEST_F(ShortcutOverride, MenuMnemonicsTakeTheKeysWithoutTheFilter) {
    ASSERT_TRUE(FWindow.isActiveWindow());
    Press(Qt::Key_P);
    EXPECT_EQ(Played, 0) << "Alt+P belongs to both, so Qt runs neither";
}

TEST_F(ShortcutOverride, AltPPlaysAndAltAPausesWithTheMenuBarPresent) {
    ShortcutOverrideFilter filter(&FWindow);
    // Claims are made action by action, so both are needed before the two keys are pressed.
    filter.Claim(&FPlay);
    filter.Claim(&FPause);
    Press(Qt::Key_P);
    Press(Qt::Key_A);
    EXPECT_EQ(Played, 1);
    EXPECT_EQ(Paused, 1);
}

TEST_F(ShortcutOverride, KeysForAnotherWindowAreLeftAlone) {
    ShortcutOverrideFilter filter(&FWindow);
    filter.Claim(&FPlay);
    // A separate top-level widget, outside FWindow. Alt+P is claimed, yet the press goes to this
    // widget and must not start playback in the other window.
    QWidget other;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_P, Qt::AltModifier);
    QApplication::sendEvent(&other, &press);
    EXPECT_EQ(Played, 0);
}

} // namespace
