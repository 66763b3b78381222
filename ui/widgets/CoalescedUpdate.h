#pragma once

#include "platform/UiExecutor.h"

// Runs an update when something changed, but no more than once a gap while
// changes keep coming: the first change is shown at once, and a change made
// during a gap gets an update when the gap ends, so what is shown always
// ends up current. For panes that follow a stream of changes (the library's
// counts while thousands of songs are read), where an update per change
// costs the window more than the work it reports. User-interface thread only.
class TCoalescedUpdate {
public:
    TCoalescedUpdate(int gapMs, platform::Closure update);

    void Changed();

private:
    void GapEnded();
    void UpdateNow();

    int FGapMs;
    platform::Closure FUpdate;
    bool FInGap = false;
    bool FChangedInGap = false;
    platform::LifeToken FLife;
};
