#pragma once

#include "platform/Opener.h"
#include "platform/UiExecutor.h"

#include <chrono>
#include <string>
#include <vector>

namespace corvane_test {

// How long a test waits for what comes within a second or two on an idle
// machine (a song's end, a scan, a reply): only a guard against a hang, so
// generous enough for a loaded machine under the sanitizers. The test main's
// watchdog still fails a test that runs for a minute.
inline constexpr std::chrono::seconds kHangGuard{30};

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

// Stands for the desktop: records every address handed to it and opens nothing.
class RecordingOpener : public platform::Opener {
public:
    bool OpenUrl(const QUrl& url) override {
        Opened.push_back(url.toString().toStdString());
        return Result;
    }
    std::vector<std::string> Opened;
    bool Result = true; // what the desktop answers
};

// The opener installed for the current test; replaced per test, so no test
// ever starts a real program.
RecordingOpener& TestOpener();

// Folder of committed fixtures (tests/data).
std::string DataPath(const std::string& name);

} // namespace corvane_test
