/*
 * Sends made-up input to widgets and turns what they paint into pictures that tests can compare.
 * Each sender builds one event on the stack and passes it to sendEvent, which delivers it before
 * returning, so a test can check the widget on the very next line.
 */
#include "UiTestSupport.h"

#include "WidgetApplication.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include <cstdio>

namespace corvane_test {

namespace {

// Tests of the widget set build widgets in their bodies: the one application
// exists before any test starts.
class QtApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override { ui_test::EnsureWidgetApplication(); }
};

// Registered while statics are initialized, before the tests run; GoogleTest takes ownership of
// the environment.
[[maybe_unused]] testing::Environment* const gQtEnvironment =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace

void SendMouse(QWidget& widget, QEvent::Type type, QPoint point, Qt::MouseButton button,
               Qt::MouseButtons held, Qt::KeyboardModifiers modifiers) {
    // Qt counts the button being pressed among the held ones, but not the one being released: a
    // plain left press goes out with LeftButton held, a left release with none.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        held |= button;
    QMouseEvent event(type, QPointF(point), QPointF(widget.mapToGlobal(point)), button, held, modifiers);
    QApplication::sendEvent(&widget, &event);
}

void SendEnter(QWidget& widget) {
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(widget.mapToGlobal(QPoint(1, 1))));
    QApplication::sendEvent(&widget, &event);
}

void SendLeave(QWidget& widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}

void SendKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&widget, &event);
}

QImage Solid(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

QImage Screenshot(QWidget& widget) {
    // RGB32 pixels read back with alpha 0xFF, so they compare equal to qRgb values.
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

std::string Rgb(QRgb pixel) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06x", pixel & 0xFFFFFFu);
    return text;
}

} // namespace corvane_test
