#include "MouseEvents.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace ui_test {

namespace {

void Send(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, p, w.mapToGlobal(p), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}

} // namespace

void Press(QWidget& w, QPoint p, Qt::MouseButton button) {
    Send(w, QEvent::MouseButtonPress, p, button, button);
}

void Move(QWidget& w, QPoint p, Qt::MouseButtons held) {
    Send(w, QEvent::MouseMove, p, Qt::NoButton, held);
}

void Release(QWidget& w, QPoint p, Qt::MouseButton button) {
    Send(w, QEvent::MouseButtonRelease, p, button, Qt::NoButton);
}

void Leave(QWidget& w) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&w, &leave);
}

} // namespace ui_test
