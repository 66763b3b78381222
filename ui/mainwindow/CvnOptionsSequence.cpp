#include "ui/CvnOptionsSequence.h"

namespace {

// Resumes the paused workers when the sequence is left, however it is left.
class ResumeOnExit {
public:
    explicit ResumeOnExit(const TCvnOptionsSequence& sequence) : FSequence(sequence) {}
    ~ResumeOnExit() {
        if (!FSequence.ThreadResumed())
            FSequence.ResumeAllThreads();
    }
    ResumeOnExit(const ResumeOnExit&) = delete;
    ResumeOnExit& operator=(const ResumeOnExit&) = delete;

private:
    const TCvnOptionsSequence& FSequence;
};

} // namespace

void RunOptionsSequence(const TCvnOptionsSequence& sequence) {
    sequence.PauseAllThreads();
    const ResumeOnExit resume(sequence);
    if (sequence.Execute())
        sequence.Accepted();
}
