#pragma once

#include <QApplication>

// The one offscreen application of a benchmark binary. It is never deleted:
// deleted from an exit handler, after Qt's own globals have gone, it crashes
// the process as it ends, and the system frees it then anyway.
inline void EnsureOffscreenApplication() {
    static QApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "corvane-bench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)application;
}
