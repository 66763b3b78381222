#include "ui/ProgramEntry.h"

#include <QLockFile>
#include <QString>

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
