/*
 * Ties the executor to Qt's event loop through FReceiver: wakes are queued calls to it and timers
 * are its children, so destroying it drops both.
 */
#include "platform/QtExecutor.h"

#include <QMetaObject>
#include <QTimer>

namespace platform {

QtExecutor::QtExecutor() : FReceiver(std::make_unique<QObject>()) {}

QtExecutor::~QtExecutor() = default;

void QtExecutor::Wake() {
    if (FWakePending.exchange(true, std::memory_order_acq_rel))
        return;
    QMetaObject::invokeMethod(
        FReceiver.get(),
        [this] {
            // Cleared before the queue runs, so a Wake during RunPending queues another call
            // instead of being lost.
            FWakePending.store(false, std::memory_order_release);
            RunPending();
        },
        Qt::QueuedConnection);
}

TimerId QtExecutor::StartTimer(int intervalMs, bool repeating, Closure fn) {
    const TimerId id = FNextId++;
    auto* timer = new QTimer(FReceiver.get());
    timer->setInterval(intervalMs < 0 ? 0 : intervalMs);
    timer->setSingleShot(!repeating);
    QObject::connect(timer, &QTimer::timeout, FReceiver.get(), [this, id, repeating, fn = std::move(fn)] {
        // A one-shot leaves FTimers before fn runs, so fn may stop this id harmlessly; deleteLater
        // keeps the timer alive meanwhile.
        if (!repeating)
            StopTimer(id);
        fn();
    });
    FTimers[id] = timer;
    timer->start();
    return id;
}

void QtExecutor::StopTimer(TimerId id) {
    const auto it = FTimers.find(id);
    if (it == FTimers.end())
        return;
    it->second->stop();
    it->second->deleteLater();
    FTimers.erase(it);
}

} // namespace platform
