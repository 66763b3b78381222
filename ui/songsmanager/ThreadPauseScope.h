#pragma once

#include "ui/CvnSongsManager.h"

// Holds the songs manager's workers paused for a scope, released on every way out.
class ThreadPauseScope {
public:
    explicit ThreadPauseScope(TCvnSongsManager& manager) : FManager(manager) { FManager.PauseAllThreads(); }
    ~ThreadPauseScope() { FManager.ResumeAllThreads(); }
    ThreadPauseScope(const ThreadPauseScope&) = delete;
    ThreadPauseScope& operator=(const ThreadPauseScope&) = delete;

private:
    TCvnSongsManager& FManager;
};
