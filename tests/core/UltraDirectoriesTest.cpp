/*
 * Checks the folder getters of TUltraDirectories against the test's home: a known folder comes
 * back with a closing slash, one without a place here as an empty string.
 */
#include "core/UltraDirectories.h"

#include "platform/ProgramPaths.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(UltraDirectories, FoldersEndWithSlashUnlessEmpty) {
    const std::string home = platform::HomeFolder();
    std::filesystem::create_directories(home + "/Documents");
    const TUltraDirectories dirs;
    EXPECT_EQ(dirs.Personal(), home + "/Documents/");
    EXPECT_EQ(dirs.ApplicationData(), platform::XdgFolder("XDG_DATA_HOME", ".local/share") + "/");
    EXPECT_EQ(dirs.Templates(), "");
    EXPECT_EQ(dirs.Cookies(), "");
    EXPECT_EQ(dirs.WindowsDirectory(), "/usr/");
    EXPECT_EQ(dirs.SystemDirectory(), "/usr/lib/");
    EXPECT_EQ(dirs.ProgramFiles(), "/opt/");
    EXPECT_EQ(dirs.TempPath(), corvane_test::SandboxRoot() + "/tmp/");
    // The folder the tests run from varies, so just its closing slash is checked.
    EXPECT_EQ(dirs.CurrentDirectory().back(), '/');
    std::filesystem::remove_all(home + "/Documents");
}

} // namespace
