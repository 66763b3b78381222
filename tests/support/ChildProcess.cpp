/*
 * Starts programs with fork and execve and follows them by process id until they are reaped.
 * ChildProcess and RunCommand both start through Spawn, which prepares its strings and pointers
 * before the fork. ChildProcess learns of an exit through Reap, which stores the code in FExit;
 * after that the id is neither waited for nor signalled, as the system may reuse it. RunCommand
 * keeps its own id, reads the output and then waits, under one deadline.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace corvane_test {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kPollStep{10};

// argv[0] as a path to execute: resolved here, because the forked child of a
// threaded process may only make async-signal-safe calls before exec.
std::string ResolveProgram(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= also visits an empty last entry, as in "/bin:", which stands for the current folder.
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate =
            std::filesystem::path(folders.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

// The pointers lead into texts, which must stay alive and unchanged until execve has used them;
// execve needs the null entry to find the end.
std::vector<char*> PointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

struct Redirects {
    int out = -1;    // standard output
    int err = -1;    // standard error
    int pass = -1;   // a descriptor handed on
    int passAs = -1; // under this number
};

// Returns -1 for an empty argv, a program not found or a failed fork. A failed execve shows only
// later, as exit code 127.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const Redirects& redirects) {
    if (argv.empty())
        return -1;
    const std::string program = ResolveProgram(argv[0]);
    if (program.empty())
        return -1;
    std::vector<std::string> args = argv;
    std::vector<std::string> env = environment;
    const std::vector<char*> argp = PointersTo(args);
    const std::vector<char*> envp = PointersTo(env);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // The child: only async-signal-safe calls from here to exec.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent ended before prctl took effect, no death signal would come; a changed parent
    // id reveals that.
    if (::getppid() != parent)
        ::_exit(127);
    if (redirects.out >= 0)
        ::dup2(redirects.out, STDOUT_FILENO);
    if (redirects.err >= 0)
        ::dup2(redirects.err, STDERR_FILENO);
    if (redirects.pass >= 0)
        ::dup2(redirects.pass, redirects.passAs); // dup2 clears close-on-exec on the copy
    ::execve(program.c_str(), argp.data(), envp.data());
    ::_exit(127);
}

int OpenLog(const std::string& path) {
    return ::open(path.empty() ? "/dev/null" : path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

// A child ended by SIGKILL (9) gives 128 + 9 = 137.
int ExitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // Changed names are left out here and added back below, so an old and a new value never
        // stand side by side.
        if (!changes.contains(name))
            result.push_back(text);
    }
    for (const auto& [name, value] : changes)
        if (!value.empty())
            result.push_back(name + "=" + value);
    return result;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Options& options) {
    const int log = OpenLog(options.logPath);
    FPid = Spawn(argv, options.environment, {log, log, options.passFd, options.passFdAs});
    if (log >= 0)
        ::close(log);
}

ChildProcess::~ChildProcess() {
    Stop(std::chrono::milliseconds(500));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : FPid(other.FPid), FExit(other.FExit) {
    // Otherwise the destructor of the moved-from object would stop the child.
    other.FPid = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The child held so far must be reaped before its id is overwritten.
        Stop(std::chrono::milliseconds(500));
        FPid = other.FPid;
        FExit = other.FExit;
        other.FPid = -1;
    }
    return *this;
}

// True means there is nothing left to wait for, also when no child was started. options is WNOHANG
// to look without waiting, or 0 to block.
bool ChildProcess::Reap(int options) {
    if (FPid <= 0 || FExit)
        return true;
    int status = 0;
    const pid_t result = ::waitpid(FPid, &status, options);
    if (result == FPid) {
        FExit = ExitCodeOf(status);
        return true;
    }
    // The system has no such child to wait for, so the real code is lost; storing -1 keeps
    // Running() from staying true.
    if (result < 0 && errno == ECHILD) {
        FExit = -1;
        return true;
    }
    return false;
}

bool ChildProcess::Running() {
    return FPid > 0 && !Reap(WNOHANG);
}

std::optional<int> ChildProcess::WaitExit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Running() && Clock::now() < deadline)
        std::this_thread::sleep_for(kPollStep);
    // Asks once more, since the child may have ended during the last sleep. A child that never
    // started also gives nothing.
    return Running() ? std::nullopt : FExit;
}

void ChildProcess::Signal(int signal) const {
    // An id of -1 would make kill signal every process this one may signal.
    if (FPid > 0 && !FExit)
        ::kill(FPid, signal);
}

void ChildProcess::Stop(std::chrono::milliseconds grace) {
    if (!Running())
        return;
    Signal(SIGTERM);
    // Tests whether a code is present, so an exit code of 0 counts as ended too.
    if (WaitExit(grace))
        return;
    Signal(SIGKILL);
    Reap(0);
}

CommandResult RunCommand(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                         const std::vector<std::string>& environment) {
    CommandResult result;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    const int quiet = OpenLog({});
    // The parent closes its write end right after this; while it stayed open, read could never
    // report the end of the output.
    const pid_t pid = Spawn(argv, environment, {pipeFds[1], quiet, -1, -1});
    ::close(pipeFds[1]);
    ::close(quiet);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return result;
    }
    const auto deadline = Clock::now() + timeout;
    bool open = true;
    while (open && Clock::now() < deadline) {
        pollfd readable{pipeFds[0], POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(kPollStep.count())) <= 0)
            continue;
        char buffer[4096];
        const ssize_t count = ::read(pipeFds[0], buffer, sizeof buffer);
        if (count > 0)
            result.output.append(buffer, static_cast<size_t>(count));
        else if (count == 0 || errno != EINTR)
            open = false;
    }
    ::close(pipeFds[0]);
    int status = 0;
    // Output can end before the process does, so the wait polls too. On a timeout the output so
    // far is returned without an exit code.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return result;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    result.exitCode = ExitCodeOf(status);
    return result;
}

} // namespace corvane_test
