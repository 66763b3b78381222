#include "ui/mainwindow/ProgramEntry.h"

#include <QLockFile>
#include <QString>

#include <algorithm>
#include <memory>

namespace {
std::unique_ptr<QLockFile> gInstanceLock;
}

bool IsAnotherInstanceRunning(const std::string& workPath) {
    auto lock = std::make_unique<QLockFile>(QString::fromStdString(workPath + InstanceLockName));
    // Never stale by age: a holder is given up only when its process is gone.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        gInstanceLock = std::move(lock);
        return false;
    }
    return lock->error() == QLockFile::LockFailedError;
}

void ReleaseInstanceMutex() {
    gInstanceLock.reset();
}

QRect NormalWindowGeometry(const QRect& available, const QSize& minimum) {
    const int width = std::max(available.width() * 3 / 4, minimum.width());
    const int height = std::max(available.height() * 3 / 4, minimum.height());
    // A screen smaller than the minimum keeps the top left corner on it.
    const int left = available.left() + std::max(0, (available.width() - width) / 2);
    const int top = available.top() + std::max(0, (available.height() - height) / 2);
    return {left, top, width, height};
}
