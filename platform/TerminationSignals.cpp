/*
 * The constructor opens one process-wide pipe, installs the same handler for the watched signals,
 * and lets a QSocketNotifier call ReadSignals when bytes arrive. The pipe and the previous
 * handlers are globals because a C signal handler is given no object. An instance built while the
 * pipe is open stays inactive, and its destructor then leaves the other instance's set-up alone.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::array<int, 3> WatchedSignals = {SIGTERM, SIGINT, SIGHUP};

// Written by the signal handler, read on the user-interface thread.
int gPipe[2] = {-1, -1};
std::array<struct sigaction, WatchedSignals.size()> gPrevious{};

extern "C" void WriteSignalToPipe(int signal) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // Only async-signal-safe calls here; a full pipe drops the byte, and the
    // bytes already waiting ask for the same exit.
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
    // The interrupted code may be about to test errno, which write can change.
    errno = savedErrno;
}

void ClosePipe() {
    for (int& fd : gPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace

TerminationSignals::TerminationSignals(THandler handler) : FHandler(std::move(handler)) {
    if (gPipe[0] >= 0 || ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // The pipe has to be open before this handler is installed, since a signal may arrive at once.
    struct sigaction action {};
    action.sa_handler = WriteSignalToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < WatchedSignals.size(); ++i)
        ::sigaction(WatchedSignals[i], &action, &gPrevious[i]);
    FNotifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] { ReadSignals(); });
    FActive = true;
}

TerminationSignals::~TerminationSignals() {
    if (!FActive)
        return;
    // The previous handlers go back before the pipe closes, so no late signal writes to a closed
    // descriptor.
    for (size_t i = 0; i < WatchedSignals.size(); ++i)
        ::sigaction(WatchedSignals[i], &gPrevious[i], nullptr);
    FNotifier.reset();
    ClosePipe();
}

void TerminationSignals::ReadSignals() {
    unsigned char byte = 0;
    // The read end is non-blocking, so an empty pipe ends the loop instead of stalling the thread.
    while (::read(gPipe[0], &byte, 1) == 1)
        if (FHandler)
            FHandler(byte);
}

} // namespace platform
