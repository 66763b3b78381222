#pragma once

#include <QRect>
#include <QSize>

#include <string>

// The single-instance mark: a lock file in the work path. It is taken before
// the application object exists, so a second start needs no display.

// The lock file's name in the work path.
inline constexpr const char* InstanceLockName = "CorvaneJukeBox.lock";

// True only when another running instance holds the lock. A lock left by a
// process that has died is taken over; any other failure to take the lock
// (an unwritable work path, say) lets this instance run, unmarked.
bool IsAnotherInstanceRunning(const std::string& workPath);
// Lets go of the lock taken by IsAnotherInstanceRunning, if any.
void ReleaseInstanceMutex();

// The window's normal (restored) place on a screen whose free area is
// available: three quarters of it, centred, never smaller than minimum. The
// window opens maximised over it; restoring under a window manager then gives
// a window whose title bar and edges lie on the screen.
QRect NormalWindowGeometry(const QRect& available, const QSize& minimum);
