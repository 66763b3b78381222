#pragma once

#include "platform/UiExecutor.h"

#include <QObject>

#include <atomic>
#include <map>
#include <memory>

class QTimer;

namespace platform {

// The program's executor: lives on the user-interface thread; a Post wakes it
// with one queued call, which runs the executor's queue; timers are QTimers.
class QtExecutor : public UiExecutor {
public:
    QtExecutor();
    ~QtExecutor() override;

    TimerId StartTimer(int intervalMs, bool repeating, Closure fn) override;
    void StopTimer(TimerId id) override;

protected:
    void Wake() override;

private:
    std::unique_ptr<QObject> FReceiver;
    std::atomic<bool> FWakePending{false};
    TimerId FNextId = 1;
    std::map<TimerId, QTimer*> FTimers; // owned by FReceiver
};

} // namespace platform
