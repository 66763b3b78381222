#pragma once

#include "platform/UiExecutor.h"

// A timed wait that keeps the user-interface thread's queue running.
// User-interface thread only.
class TSleeper {
public:
    TSleeper() = default;
    ~TSleeper();
    TSleeper(const TSleeper&) = delete;
    TSleeper& operator=(const TSleeper&) = delete;

    int Interval() const { return FInterval; }
    void SetInterval(int value) { FInterval = value < 0 ? 0 : value; }

    // Runs the executor's queue until the timer of ms has fired. Where the
    // executor does not fire timers during the wait (the test clock, or Qt's
    // timers, which need Qt's own event loop), the wait ends after ms of real
    // time instead.
    void SleepFor(int ms);

private:
    void WaitForTimer();

    int FInterval = 0;
    platform::TimerId FTimer = 0;
    platform::LifeToken FLife;
};
