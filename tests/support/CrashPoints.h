#pragma once

#include <functional>
#include <string>
#include <vector>

namespace corvane_test {

// How a save run in a child process ended.
enum class CrashRun { StoppedAtStep, Finished, Failed };

// Runs save in a child process that stops dead, as a kill would, right after
// its step-th file step (write, sync, rename or removal; counted from 1), or
// finishes when the save takes fewer steps. Nothing of the child's memory
// reaches this process; only its files do.
CrashRun RunSaveStoppingAtStep(int step, const std::function<void()>& save);

// The temporary files of interrupted saves left in the folders.
std::vector<std::string> TemporaryFilesIn(const std::vector<std::string>& folders);

} // namespace corvane_test
