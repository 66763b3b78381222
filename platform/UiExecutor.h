#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace platform {

using Closure = std::function<void()>;
using TimerId = uint64_t;

// How work reaches the user-interface thread. Workers never touch widgets or
// views: they Post a closure, which runs later on the user-interface thread.
// Post itself never waits; a worker that needs the closure to have run (the
// window's workers hand their results over so) waits on its own thread, and
// the user-interface thread keeps running this queue whenever it waits for a
// worker. The executor also owns the user-interface thread's timers. The
// program uses QtExecutor; tests use ManualExecutor, whose queue the test
// drains and whose clock the test advances.
class UiExecutor {
public:
    virtual ~UiExecutor() = default;

    // Any thread.
    void Post(Closure fn);

    // User-interface thread only: runs the closures queued before the call
    // (not the ones they queue in turn) and returns how many ran; none while held.
    size_t RunPending();
    size_t PendingCount() const;

    // User-interface thread only: runs the queue until done() holds or the
    // bound has passed (real time); true when done() held. Replaces waits that
    // "pump messages" until something happens.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound);

    // User-interface thread only. While held, posted closures wait in the
    // queue, also through RunUntil; releasing runs them in order soon after.
    // The main window holds the queue while its start-up wires the views.
    void SetHeld(bool held);
    bool Held() const { return FHeld; }

    // User-interface thread only. A repeating timer fires every interval until
    // stopped; a single-shot one fires once. Stopping an unknown id is harmless.
    virtual TimerId StartTimer(int intervalMs, bool repeating, Closure fn) = 0;
    virtual void StopTimer(TimerId id) = 0;
    TimerId SingleShot(int delayMs, Closure fn) { return StartTimer(delayMs, false, std::move(fn)); }

protected:
    // Called after each Post so the user-interface thread comes to RunPending.
    virtual void Wake() = 0;

private:
    mutable std::mutex FLock;
    std::deque<Closure> FQueue;
    bool FHeld = false;
};

// The executor of this process. Set once by main() (or by the test main for
// each test); every layer posts through it.
UiExecutor& Ui();
void SetUi(UiExecutor* executor);

// Test executor: nothing runs until the test drains the queue; timers follow a
// virtual clock that only AdvanceBy moves.
class ManualExecutor : public UiExecutor {
public:
    TimerId StartTimer(int intervalMs, bool repeating, Closure fn) override;
    void StopTimer(TimerId id) override;

    // Runs queued closures, including those they queue, until the queue is
    // empty or `limit` closures have run (a closure that re-posts itself
    // forever must not hang a test); returns how many ran.
    size_t Drain(size_t limit = 100000);
    // Moves the virtual clock forward, firing due timers in time order and
    // draining the queue before and after each.
    void AdvanceBy(int64_t ms);
    int64_t NowMs() const { return FNow; }
    size_t ActiveTimerCount() const { return FTimers.size(); }

protected:
    void Wake() override {}

private:
    struct Timer {
        int64_t due;
        int intervalMs;
        bool repeating;
        std::shared_ptr<Closure> fn;
    };
    int64_t FNow = 0;
    TimerId FNextId = 1;
    std::map<TimerId, Timer> FTimers;
};

// Keeps a posted closure from running after its target is gone: an object
// owns a LifeToken and wraps what it posts with Guard. The closure runs only
// while the token's owner lives (checked on the user-interface thread).
class LifeToken {
public:
    LifeToken() : FAlive(std::make_shared<char>(0)) {}
    LifeToken(const LifeToken&) = delete;
    LifeToken& operator=(const LifeToken&) = delete;

    Closure Guard(Closure fn) const;

private:
    std::shared_ptr<char> FAlive;
};

// A number per opened file: an engine bumps it on every open and close, and a
// closure guarded with the value current at posting time does nothing once
// another file (or none) is open. The guard refers to this object: wrap it in
// the owner's LifeToken guard as well, outermost, when the owner can die first.
class OpenGeneration {
public:
    uint64_t Next() { return FValue.fetch_add(1, std::memory_order_acq_rel) + 1; }
    uint64_t Current() const { return FValue.load(std::memory_order_acquire); }
    Closure Guard(Closure fn) const;

private:
    std::atomic<uint64_t> FValue{0};
};

} // namespace platform
