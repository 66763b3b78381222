#pragma once

#include <QPoint>

class QWidget;

namespace ui_test {

// Pointer events delivered straight to a widget, at points in its client coordinates.
void Press(QWidget& w, QPoint p, Qt::MouseButton button = Qt::LeftButton);
void Move(QWidget& w, QPoint p, Qt::MouseButtons held = Qt::NoButton);
void Release(QWidget& w, QPoint p, Qt::MouseButton button = Qt::LeftButton);
void Leave(QWidget& w);

} // namespace ui_test
