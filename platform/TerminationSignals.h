#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the user-interface thread:
// the signal handler only writes the signal's number into a pipe, whose
// reading end a QSocketNotifier watches. One watch at a time; while it lives
// the three signals no longer end the process on their own, and its
// destruction puts the previous handlers back. User-interface thread.
class TerminationSignals {
public:
    using THandler = std::function<void(int signal)>;

    explicit TerminationSignals(THandler handler);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe or a handler could not be set up (the signals then
    // keep their previous meaning).
    bool Active() const { return FActive; }

private:
    void ReadSignals();

    THandler FHandler;
    std::unique_ptr<QSocketNotifier> FNotifier;
    bool FActive = false;
};

} // namespace platform
