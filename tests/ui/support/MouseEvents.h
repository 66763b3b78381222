#pragma once

#include <QPoint>

class QWidget;

namespace ui_test {

// Pointer events delivered straight to a widget, at points in its client coordinates.
void Press(QWidget& w, QPoint p, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void Move(QWidget& w, QPoint p, Qt::MouseButtons held = Qt::NoButton,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The second click of a double click as Qt reports it (in place of a press).
void DoubleClick(QWidget& w, QPoint p);
void Release(QWidget& w, QPoint p, Qt::MouseButton button = Qt::LeftButton);
void Leave(QWidget& w);

} // namespace ui_test
