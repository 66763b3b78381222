#pragma once

#include <functional>

// The steps around the Options dialog. The workers are held paused while it
// is open; its maintenance commands may let them go themselves, and then the
// dialog reports ThreadResumed.
struct TCvnOptionsSequence {
    std::function<void()> PauseAllThreads;
    std::function<void()> ResumeAllThreads;
    // Shows the dialog; true when it closed with OK.
    std::function<bool()> Execute;
    std::function<bool()> ThreadResumed;
    // After OK: the window takes the new values and writes them out.
    std::function<void()> Accepted;
};

// Pauses the workers, shows the dialog, applies an OK, and resumes the
// workers unless the dialog did so already: exactly once on every way out,
// also when the dialog or the apply throws (the error is passed on).
void RunOptionsSequence(const TCvnOptionsSequence& sequence);
