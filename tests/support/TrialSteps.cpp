/*
 * Gives trials a place for their files, a polling wait and a way to save the screen. None of these
 * functions fails a test itself: Eventually hands back an assertion result and KeepScreenshot an
 * empty path, and the caller decides.
 */
#include "support/TrialSteps.h"

#include <filesystem>
#include <set>
#include <thread>

namespace corvane_test {

namespace {

constexpr std::chrono::milliseconds kPollStep{50};

} // namespace

std::string ArtifactFolder(const std::string& trial) {
    static std::set<std::string> emptied;
    const std::filesystem::path folder = std::filesystem::path(CORVANE_TEST_ARTIFACTS_DIR) / trial;
    std::error_code error;
    // Only the first call for a trial empties its folder, so later tests in the same run add to
    // what earlier ones kept.
    if (emptied.insert(trial).second)
        std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    return folder.string() + "/";
}

std::string CurrentStep() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("(no test)");
}

testing::AssertionResult Eventually(const std::string& what, std::chrono::milliseconds timeout,
                                    const std::function<bool()>& condition) {
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + timeout;
    for (;;) {
        // Checked before the clock, so even a zero timeout polls once and a condition met during
        // the last sleep still counts.
        if (condition())
            return testing::AssertionSuccess();
        if (std::chrono::steady_clock::now() >= deadline)
            return testing::AssertionFailure() << "step " << CurrentStep() << ": " << what
                                               << " did not happen within " << timeout.count() << " ms";
        std::this_thread::sleep_for(kPollStep);
    }
}

std::string KeepScreenshot(const XServer& server, const std::string& folder, const std::string& name) {
    const QImage screen = server.Screenshot();
    const std::string path = folder + name + ".png";
    // A failed read and a failed save both give an empty path.
    if (screen.isNull() || !screen.save(QString::fromStdString(path), "PNG"))
        return {};
    return path;
}

} // namespace corvane_test
