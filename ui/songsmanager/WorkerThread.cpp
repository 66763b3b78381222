/*
 * Runs one function on a thread of its own, started at most once. FActive is set before the thread
 * exists and cleared after the function returns, and WaitFor polls it while running the executor's
 * queue; the destructor joins without running that queue.
 */
#include "ui/WorkerThread.h"

#include "platform/UiExecutor.h"

#include <chrono>

namespace {

// Longest the user-interface thread waits for a worker to end.
constexpr std::chrono::milliseconds EndBound{10000};

} // namespace

WorkerThread::WorkerThread(std::function<void()> execute) : FExecute(std::move(execute)) {}

WorkerThread::~WorkerThread() {
    if (!FStarted)
        return;
    Terminate();
    if (FThread.joinable())
        FThread.join();
}

void WorkerThread::Resume() {
    if (FStarted)
        return;
    FStarted = true;
    FActive.store(true, std::memory_order_release);
    FThread = std::thread([this] {
        FExecute();
        // The thread's last act, so a join made once Active() is false has next to nothing to wait
        // for.
        FActive.store(false, std::memory_order_release);
    });
}

void WorkerThread::WaitFor() {
    if (!FStarted)
        return;
    platform::Ui().RunUntil([this] { return !Active(); }, EndBound);
    if (FThread.joinable())
        FThread.join();
}
