/*
 * Posted closures wait in a locked queue until RunPending takes them all and runs them with the
 * lock released. ManualExecutor drives that queue by hand and keeps its timers on a virtual clock.
 * The Guard wrappers test whether a closure still applies when it runs, not when it is posted.
 */
#include "platform/UiExecutor.h"

#include <thread>

namespace platform {

namespace {
UiExecutor* gUi = nullptr;
}

// SetUi must have supplied an executor first; the pointer is not owned.
UiExecutor& Ui() {
    return *gUi;
}

void SetUi(UiExecutor* executor) {
    gUi = executor;
}

void UiExecutor::Post(Closure fn) {
    {
        std::lock_guard lock(FLock);
        FQueue.push_back(std::move(fn));
    }
    // Called with the lock released, so an override may use the queue itself.
    Wake();
}

size_t UiExecutor::RunPending() {
    if (FHeld)
        return 0;
    std::deque<Closure> batch;
    {
        std::lock_guard lock(FLock);
        // Taking the whole queue lets a closure Post without deadlock; what it adds waits for the
        // next batch.
        batch.swap(FQueue);
    }
    for (auto& fn : batch)
        fn();
    return batch.size();
}

void UiExecutor::SetHeld(bool held) {
    FHeld = held;
    // RunPending ran nothing while held, so earlier wake-ups may be spent and the waiting closures
    // need a new one.
    if (!held && PendingCount() > 0)
        Wake();
}

size_t UiExecutor::PendingCount() const {
    std::lock_guard lock(FLock);
    return FQueue.size();
}

bool UiExecutor::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (true) {
        RunPending();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TimerId ManualExecutor::StartTimer(int intervalMs, bool repeating, Closure fn) {
    const TimerId id = FNextId++;
    const int interval = intervalMs < 0 ? 0 : intervalMs;
    FTimers[id] = Timer{FNow + interval, interval, repeating, std::make_shared<Closure>(std::move(fn))};
    return id;
}

void ManualExecutor::StopTimer(TimerId id) {
    FTimers.erase(id);
}

size_t ManualExecutor::Drain(size_t limit) {
    size_t ran = 0;
    // The limit is tested between batches: a batch of 3 runs whole even with a limit of 1.
    while (ran < limit && PendingCount() > 0) {
        const size_t batch = RunPending();
        if (batch == 0)
            break; // held
        ran += batch;
    }
    return ran;
}

void ManualExecutor::AdvanceBy(int64_t ms) {
    const int64_t target = FNow + (ms < 0 ? 0 : ms);
    Drain();
    while (true) {
        auto next = FTimers.end();
        for (auto it = FTimers.begin(); it != FTimers.end(); ++it) {
            // The strict comparison lets the lowest id fire first among timers due together.
            if (it->second.due <= target && (next == FTimers.end() || it->second.due < next->second.due))
                next = it;
        }
        if (next == FTimers.end())
            break;
        FNow = next->second.due;
        auto fn = next->second.fn; // the timer may stop itself while it runs
        // Rescheduled or erased before the call, because the closure may stop this timer and
        // invalidate the iterator. With interval 10 from time 0, AdvanceBy(25) fires at 10 and 20.
        // Interval 0 steps by 1, or the loop would never pass target.
        if (next->second.repeating)
            next->second.due += next->second.intervalMs > 0 ? next->second.intervalMs : 1;
        else
            FTimers.erase(next);
        (*fn)();
        Drain();
    }
    FNow = target;
}

Closure LifeToken::Guard(Closure fn) const {
    // A weak pointer, so that a waiting closure does not itself keep the token alive.
    return [alive = std::weak_ptr<char>(FAlive), fn = std::move(fn)] {
        if (!alive.expired())
            fn();
    };
}

Closure OpenGeneration::Guard(Closure fn) const {
    return [this, generation = Current(), fn = std::move(fn)] {
        if (Current() == generation)
            fn();
    };
}

} // namespace platform
