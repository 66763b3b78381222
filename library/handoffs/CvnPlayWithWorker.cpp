/*
 * Queues exchanges under FLock and runs them in order on one thread, releasing the lock during
 * each so that the exchange can itself call Pause, Closing or Run. The destructor sets FClosing,
 * which ends the loop and any Pause.
 */
#include "library/handoffs/CvnPlayWithWorker.h"

// FThread is declared last, so the lock, condition and queue exist before Work uses them.
TCvnPlayWithWorker::TCvnPlayWithWorker(BridgeFactory makeBridge)
    : FMakeBridge(std::move(makeBridge)), FThread([this] { Work(); }) {}

TCvnPlayWithWorker::~TCvnPlayWithWorker() {
    {
        const std::lock_guard lock(FLock);
        FClosing = true;
        FExchanges.clear();
    }
    FChanged.notify_all();
    FThread.join();
}

void TCvnPlayWithWorker::Run(Exchange exchange) {
    {
        const std::lock_guard lock(FLock);
        FExchanges.push_back(std::move(exchange));
    }
    FChanged.notify_all();
}

bool TCvnPlayWithWorker::Pause(std::chrono::milliseconds time) {
    std::unique_lock lock(FLock);
    // A Run also wakes this wait, but the predicate sends it back to sleep for the time left.
    return !FChanged.wait_for(lock, time, [this] { return FClosing; });
}

bool TCvnPlayWithWorker::Closing() {
    const std::lock_guard lock(FLock);
    return FClosing;
}

void TCvnPlayWithWorker::Work() {
    std::unique_ptr<TCvnWinampAPI> bridge;
    std::unique_lock lock(FLock);
    while (true) {
        FChanged.wait(lock, [this] { return FClosing || !FExchanges.empty(); });
        if (FClosing)
            return;
        Exchange exchange = std::move(FExchanges.front());
        FExchanges.pop_front();
        lock.unlock();
        if (!bridge)
            bridge = FMakeBridge();
        exchange(*bridge, *this);
        exchange = nullptr; // what it holds goes here, off the user-interface thread
        lock.lock();
    }
}
