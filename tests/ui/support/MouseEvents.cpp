/*
 * Turns each pointer action into one call of the corvane_test senders, filling in the event type
 * and button arguments.
 */
#include "MouseEvents.h"

#include "UiTestSupport.h"

namespace ui_test {

void Press(QWidget& w, QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    corvane_test::SendMouse(w, QEvent::MouseButtonPress, p, button, Qt::NoButton, modifiers);
}

void Move(QWidget& w, QPoint p, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers) {
    // No button changes during a move, so the changed button is NoButton and held names those kept
    // down; Press does the reverse.
    corvane_test::SendMouse(w, QEvent::MouseMove, p, Qt::NoButton, held, modifiers);
}

void DoubleClick(QWidget& w, QPoint p) {
    corvane_test::SendMouse(w, QEvent::MouseButtonDblClick, p);
}

void Release(QWidget& w, QPoint p, Qt::MouseButton button) {
    corvane_test::SendMouse(w, QEvent::MouseButtonRelease, p, button);
}

void Leave(QWidget& w) {
    corvane_test::SendLeave(w);
}

} // namespace ui_test
