/*
 * Blocks its caller for an interval while the executor's queue keeps running.
 */
#include "audio/Sleeper.h"

#include <chrono>
#include <memory>

TSleeper::~TSleeper() {
    if (FTimer != 0)
        platform::Ui().StopTimer(FTimer);
}

void TSleeper::SleepFor(int ms) {
    if (ms != FInterval)
        SetInterval(ms);
    WaitForTimer();
}

void TSleeper::WaitForTimer() {
    // Shared with the callback, so setting the flag never touches a dead local.
    auto done = std::make_shared<bool>(false);
    FTimer = platform::Ui().SingleShot(FInterval, FLife.Guard([done] { *done = true; }));
    platform::Ui().RunUntil([done] { return *done; }, std::chrono::milliseconds(FInterval));
    platform::Ui().StopTimer(FTimer);
    FTimer = 0;
}
