#include "WidgetApplication.h"

#include <QApplication>

namespace ui_test {

void EnsureWidgetApplication() {
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: pointer devices that mouse events create on the way are
    // freed with the application, too late at exit for Qt's own statics.
    static auto* application = new QApplication(argc, argv);
    (void)application;
}

} // namespace ui_test
