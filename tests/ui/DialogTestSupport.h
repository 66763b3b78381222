#pragma once

#include <QThread>
#include <QTimer>

#include <functional>

namespace ui_test {

// Runs inside as soon as an event loop deeper than outerLevel runs.
inline void RunInLoopDeeperThan(int outerLevel, const std::function<void()>& inside) {
    QTimer::singleShot(0, [outerLevel, inside] {
        if (QThread::currentThread()->loopLevel() > outerLevel)
            inside();
        else
            RunInLoopDeeperThan(outerLevel, inside);
    });
}

// Runs inside once the next modal loop has been entered; inside must close
// the dialog (the test watchdog fails a test whose dialog stays open). A
// timer may fire while the dialog is still being shown, before its loop runs,
// and a dialog closed then would leave its loop running for ever.
inline void WhileModal(const std::function<void()>& inside) {
    RunInLoopDeeperThan(QThread::currentThread()->loopLevel(), inside);
}

} // namespace ui_test
