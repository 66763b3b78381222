/*
 * Forks a child that counts its file steps through a hook and leaves with a distinct exit code at
 * the chosen one. The parent turns that code into a CrashRun. The hook is set after the fork, so
 * it is never installed in the parent.
 */
#include "support/CrashPoints.h"

#include "platform/AtomicFile.h"

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane_test {

namespace {

constexpr int StoppedExitCode = 77;
constexpr int FinishedExitCode = 0;

} // namespace

CrashRun RunSaveStoppingAtStep(int step, const std::function<void()>& save) {
    const pid_t child = ::fork();
    if (child < 0)
        return CrashRun::Failed;
    if (child == 0) {
        int steps = 0;
        platform::SetFileStepHook([&steps, step](platform::FileStep, const std::string&) {
            // _exit runs no destructors and flushes no buffers, so the half-done save is not
            // tidied up. A step of 0 lets the save finish.
            if (++steps == step)
                ::_exit(StoppedExitCode);
        });
        save();
        ::_exit(FinishedExitCode);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return CrashRun::Failed;
    switch (WEXITSTATUS(status)) {
    case StoppedExitCode:
        return CrashRun::StoppedAtStep;
    case FinishedExitCode:
        return CrashRun::Finished;
    default:
        return CrashRun::Failed;
    }
}

std::vector<std::string> TemporaryFilesIn(const std::vector<std::string>& folders) {
    std::vector<std::string> found;
    for (const std::string& folder : folders) {
        std::error_code error;
        // A folder that cannot be opened is passed over without throwing.
        for (std::filesystem::directory_iterator it(folder, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error))
            if (platform::IsTemporaryFileName(it->path().filename().string()))
                found.push_back(it->path().string());
    }
    return found;
}

} // namespace corvane_test
