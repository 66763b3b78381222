// The main of every test binary: isolates the tests from the real home and
// sound card, gives each test a fresh user-interface executor, and fails a test
// that runs too long instead of letting it hang.

#include "support/TestEnvironment.h"

#include "platform/UserNotices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace corvane_test {

namespace {

std::string gSandbox;
// The executor and the opener live only from PerTestState's OnTestStart to its OnTestEnd; outside
// a test TestUi and TestOpener have nothing to refer to.
std::unique_ptr<platform::ManualExecutor> gExecutor;
std::unique_ptr<RecordingOpener> gOpener;

void SetEnv(const char* name, const std::string& value) {
    ::setenv(name, value.c_str(), 1);
}

// Runs first in main, so that code which reads these variables later finds the sandbox. The TMPDIR
// from outside only decides where the sandbox itself is made.
void IsolateEnvironment() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/corvane-test-XXXXXX";
    // mkdtemp writes the real name over the X's, so pattern is the sandbox path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    gSandbox = pattern;
    for (const char* sub : {"/home", "/home/.local/share", "/home/.config", "/home/.cache", "/tmp"})
        std::filesystem::create_directories(gSandbox + sub);
    SetEnv("HOME", gSandbox + "/home");
    SetEnv("XDG_DATA_HOME", gSandbox + "/home/.local/share");
    SetEnv("XDG_CONFIG_HOME", gSandbox + "/home/.config");
    SetEnv("XDG_CACHE_HOME", gSandbox + "/home/.cache");
    SetEnv("TMPDIR", gSandbox + "/tmp");
    SetEnv("CORVANE_HOME", gSandbox + "/home/.local/share/CorvaneJukebox");
    SetEnv("CORVANE_PROGRAM_DIR", CORVANE_TEST_PROGRAM_DIR);
    // WavSinkScope puts this same value back when it ends, so the two must agree.
    SetEnv("CORVANE_AUDIO", "null");
    // GStreamer's plugin registry holds no user data: the test binaries share
    // one in the build folder rather than each scanning every plugin again
    // into its fresh sandbox, which takes seconds on a loaded machine.
    SetEnv("GST_REGISTRY", CORVANE_TEST_GST_REGISTRY);
    SetEnv("QT_QPA_PLATFORM", "offscreen");
    // Whatever the machine's locale, legacy text reads the same in every test.
    SetEnv("CORVANE_CODEPAGE", "GB18030");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// Aborts the binary when one test runs past its limit, naming the test.
class Watchdog : public testing::EmptyTestEventListener {
public:
    explicit Watchdog(std::chrono::seconds limit) : FLimit(limit), FThread([this] { Watch(); }) {}
    ~Watchdog() override {
        {
            // The lock is let go before the join, because Watch needs it to see FQuit and return.
            std::lock_guard lock(FLock);
            FQuit = true;
        }
        FWake.notify_all();
        FThread.join();
    }

    void OnTestStart(const testing::TestInfo& info) override {
        std::lock_guard lock(FLock);
        FName = std::string(info.test_suite_name()) + "." + info.name();
        FDeadline = std::chrono::steady_clock::now() + FLimit;
        FArmed = true;
        // Wakes a thread that sleeps without a limit, so that it starts to wait for the new
        // deadline.
        FWake.notify_all();
    }
    void OnTestEnd(const testing::TestInfo&) override {
        std::lock_guard lock(FLock);
        // No wake is needed: at the old deadline Watch finds nothing armed and goes back to sleep.
        FArmed = false;
    }

private:
    // Sleeps without a limit between tests and until FDeadline during one; the lock is free only
    // while it waits.
    void Watch() {
        std::unique_lock lock(FLock);
        while (!FQuit) {
            if (!FArmed) {
                FWake.wait(lock);
                continue;
            }
            // A timeout alone isn't enough: by the time the lock is held again, the test may have
            // ended or the next one set a later deadline.
            if (FWake.wait_until(lock, FDeadline) == std::cv_status::timeout && FArmed &&
                std::chrono::steady_clock::now() >= FDeadline) {
                std::fprintf(stderr, "\nWATCHDOG: %s ran longer than %lld s; failing it\n", FName.c_str(),
                             static_cast<long long>(FLimit.count()));
                std::fflush(stderr);
                // _Exit runs no destructors or exit handlers, which could wait for the stuck test;
                // the sandbox is left behind.
                std::_Exit(3);
            }
        }
    }

    std::chrono::seconds FLimit;
    std::mutex FLock;
    std::condition_variable FWake;
    bool FQuit = false;
    bool FArmed = false;
    std::string FName;
    std::chrono::steady_clock::time_point FDeadline;
    // Declared last, so that the lock, flags and deadline exist before the thread starts to use
    // them.
    std::thread FThread;
};

// A fresh executor and an empty work folder for every test.
class PerTestState : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        gExecutor = std::make_unique<platform::ManualExecutor>();
        platform::SetUi(gExecutor.get());
        gOpener = std::make_unique<RecordingOpener>();
        platform::SetOpener(gOpener.get());
        platform::Notices().Clear();
        // A failure to remove the folder is passed over, and a folder that isn't there is no
        // error.
        std::error_code error;
        std::filesystem::remove_all(std::getenv("CORVANE_HOME"), error);
    }
    void OnTestEnd(const testing::TestInfo&) override {
        // What the test left queued is drained while its executor and opener are still installed.
        // Each is then uninstalled before it is destroyed, so the platform isn't left with a
        // dangling pointer.
        gExecutor->Drain();
        platform::SetUi(nullptr);
        gExecutor.reset();
        platform::SetOpener(nullptr);
        gOpener.reset();
    }
};

int gFolderCount = 0;

} // namespace

const std::string& SandboxRoot() {
    return gSandbox;
}

// The counter keeps folders apart within a run (t1/, t2/), and the sandbox's own name keeps runs
// apart.
std::string MakeTempFolder() {
    std::string path = gSandbox + "/t" + std::to_string(++gFolderCount) + "/";
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

// A failed assertion returns only from this function; the caller goes on.
void WriteFile(const std::string& path, std::string_view bytes) {
    const auto parent = std::filesystem::path(path).parent_path();
    // A bare file name has no parent to create.
    if (!parent.empty())
        std::filesystem::create_directories(parent);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

platform::ManualExecutor& TestUi() {
    return *gExecutor;
}

RecordingOpener& TestOpener() {
    return *gOpener;
}

std::string DataPath(const std::string& name) {
    return std::string(CORVANE_TEST_DATA_DIR) + "/" + name;
}

} // namespace corvane_test

int main(int argc, char** argv) {
    corvane_test::IsolateEnvironment();
    testing::InitGoogleTest(&argc, argv);
    const char* limit = std::getenv("CORVANE_TEST_WATCHDOG_SECONDS");
    auto& listeners = testing::UnitTest::GetInstance()->listeners();
    // GoogleTest calls OnTestStart in the order of these two lines and OnTestEnd in reverse, so
    // the watchdog is armed before PerTestState sets up and still armed while it drains the
    // executor. GoogleTest owns the listeners from here on.
    listeners.Append(new corvane_test::Watchdog(std::chrono::seconds(limit ? std::atoi(limit) : 60)));
    listeners.Append(new corvane_test::PerTestState);
    const int result = RUN_ALL_TESTS();
    std::error_code error;
    // Trouble in the clean-up is ignored, so it can't change the result of the run.
    std::filesystem::remove_all(corvane_test::SandboxRoot(), error);
    return result;
}
