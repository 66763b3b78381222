#pragma once

// Outside programs that a test starts (an X server, xdotool, the jukebox
// itself): started with an argument vector and an explicit environment, never
// through a shell, and never outliving the test binary.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace corvane_test {

// The environment of this process with some variables replaced; an empty
// value removes the variable.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes);

class ChildProcess {
public:
    struct Options {
        std::vector<std::string> environment = EnvironmentWith({});
        // Where standard output and error go (appended); empty: /dev/null.
        std::string logPath;
        // Handed to the child as this descriptor number (an inherited pipe end).
        int passFd = -1;
        int passFdAs = -1;
    };

    ChildProcess() = default;
    // Starts argv[0] (looked up on PATH when it holds no "/"). Started() tells
    // whether it could be started; the child is killed if this process dies.
    ChildProcess(const std::vector<std::string>& argv, const Options& options);
    // Kills and reaps a child that is still running.
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return FPid > 0; }
    pid_t Pid() const { return FPid; }
    bool Running();
    // The exit code once the child has ended within timeout (128 + signal when
    // a signal ended it); nothing when it still runs.
    std::optional<int> WaitExit(std::chrono::milliseconds timeout);
    void Signal(int signal) const;
    // SIGTERM, then SIGKILL when it has not ended within grace; reaps it.
    void Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

private:
    bool Reap(int options);

    pid_t FPid = -1;
    std::optional<int> FExit;
};

// What a short-lived command printed and how it ended.
struct CommandResult {
    std::optional<int> exitCode; // nothing when it could not start or ran past its time
    std::string output;          // standard output
    bool Succeeded() const { return exitCode == 0; }
};

// Runs a command to its end, killing it when it runs longer than timeout.
CommandResult RunCommand(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                         const std::vector<std::string>& environment = EnvironmentWith({}));

} // namespace corvane_test
