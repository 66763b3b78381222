/*
 * A change outside a gap updates at once and opens one; changes during it only set a flag, so
 * GapEnded runs a single update for them all.
 */
#include "ui/widgets/CoalescedUpdate.h"

#include <utility>

TCoalescedUpdate::TCoalescedUpdate(int gapMs, platform::Closure update)
    : FGapMs(gapMs), FUpdate(std::move(update)) {}

void TCoalescedUpdate::Changed() {
    if (FInGap) {
        FChangedInGap = true;
        return;
    }
    UpdateNow();
}

void TCoalescedUpdate::GapEnded() {
    FInGap = false;
    if (std::exchange(FChangedInGap, false))
        UpdateNow();
}

void TCoalescedUpdate::UpdateNow() {
    // Set before FUpdate runs, so a Changed call from inside the update is noted instead of
    // recursing.
    FInGap = true;
    platform::Ui().SingleShot(FGapMs, FLife.Guard([this] { GapEnded(); }));
    FUpdate();
}
