/*
 * Forwards pointer events to the senders in corvane_test; a press or release names the button that
 * changed, a move only the buttons held down.
 */
#include "MouseEvents.h"

#include "UiTestSupport.h"

namespace ui_test {

void Press(QWidget& w, QPoint p, Qt::MouseButton button) {
    corvane_test::SendMouse(w, QEvent::MouseButtonPress, p, button);
}

void Move(QWidget& w, QPoint p, Qt::MouseButtons held) {
    corvane_test::SendMouse(w, QEvent::MouseMove, p, Qt::NoButton, held);
}

void Release(QWidget& w, QPoint p, Qt::MouseButton button) {
    corvane_test::SendMouse(w, QEvent::MouseButtonRelease, p, button);
}

void Leave(QWidget& w) {
    corvane_test::SendLeave(w);
}

} // namespace ui_test
