#pragma once

#include "platform/UiExecutor.h"

#include <string>

namespace corvane_test {

// The private folder that stands for the user's home during this test binary's
// run; HOME, the XDG folders, TMPDIR and CORVANE_HOME all point inside it.
const std::string& SandboxRoot();

// A fresh, empty folder for one test (inside the sandbox), ending with "/".
std::string MakeTempFolder();

// Writes bytes to path (creating parent folders); fails the test on error.
void WriteFile(const std::string& path, std::string_view bytes);

// The bytes of path, or empty when it cannot be read.
std::string ReadFile(const std::string& path);

// The executor installed for the current test; drained and replaced per test.
platform::ManualExecutor& TestUi();

// Folder of committed fixtures (tests/data).
std::string DataPath(const std::string& name);

} // namespace corvane_test
