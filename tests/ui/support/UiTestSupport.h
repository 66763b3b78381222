#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <string>

namespace corvane_test {

// Sends a mouse event of `type` at `point` (widget coordinates) straight to widget.
void SendMouse(QWidget& widget, QEvent::Type type, QPoint point, Qt::MouseButton button = Qt::LeftButton,
               Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void SendEnter(QWidget& widget);
void SendLeave(QWidget& widget);
void SendKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// A picture filled with one colour.
QImage Solid(int width, int height, QColor color);
// The widget as it shows on screen.
QImage Screenshot(QWidget& widget);
// Hex text of a pixel's colour, for readable failures.
std::string Rgb(QRgb pixel);

} // namespace corvane_test
