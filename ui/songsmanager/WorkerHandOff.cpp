/*
 * Passes a closure from a worker to the user-interface thread and blocks the worker until it has
 * run or stop is set. The posted closure and the waiting worker share one state, and its lock
 * decides which of them comes first.
 */
#include "ui/WorkerHandOff.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

constexpr std::chrono::milliseconds StopPoll{10};

// The closure runs under the lock, so the worker giving up either sees it
// finished or keeps it from ever running.
struct HandOffState {
    std::mutex Lock;
    std::condition_variable Finished;
    bool Done = false;
    bool Cancelled = false;
    HandOffResult Result = HandOffResult::Ran;
};

} // namespace

HandOffResult HandOffToUi(platform::Closure work, const std::atomic<bool>& stop) {
    // Shared ownership, because a worker that gives up returns while the posted closure may still
    // be queued.
    auto state = std::make_shared<HandOffState>();
    platform::Ui().Post([state, work = std::move(work)] {
        const std::lock_guard lock(state->Lock);
        if (state->Cancelled)
            return;
        try {
            work();
        } catch (...) {
            state->Result = HandOffResult::Threw;
        }
        state->Done = true;
        state->Finished.notify_all();
    });
    std::unique_lock lock(state->Lock);
    while (!state->Done) {
        if (stop.load(std::memory_order_acquire)) {
            state->Cancelled = true;
            return HandOffResult::GaveUp;
        }
        // Setting stop does not signal Finished, so the wait ends every 10 ms to look at stop
        // again.
        state->Finished.wait_for(lock, StopPoll);
    }
    return state->Result;
}
