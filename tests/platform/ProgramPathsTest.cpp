/*
 * Checks where the program finds its folders and that it creates its work folder with private
 * permissions. The paths follow environment variables, so the tests change these for a while and
 * put them back, because later tests rely on the sandbox values.
 */
#include "platform/ProgramPaths.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using namespace platform;

namespace {

// Points CORVANE_HOME elsewhere for one test and puts the sandbox's value back.
class WorkPathOverride {
public:
    // CORVANE_HOME must already be set, since a std::string cannot be built from a null pointer.
    explicit WorkPathOverride(const std::string& path) : FOld(std::getenv("CORVANE_HOME")) {
        ::setenv("CORVANE_HOME", path.c_str(), 1);
    }
    ~WorkPathOverride() { ::setenv("CORVANE_HOME", FOld.c_str(), 1); }

private:
    std::string FOld;
};

mode_t ModeOf(const std::string& path) {
    // The zeroed struct makes a failed stat yield mode 0, so the caller's comparison with 0700
    // fails as well.
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // The mask drops the file type bits: a folder's 040700 becomes 0700.
    return info.st_mode & 07777;
}

TEST(ProgramPaths, WorkPathIsCreatedPrivateWithItsParents) {
    const std::string path = corvane_test::MakeTempFolder() + "a/b/Work";
    const WorkPathOverride work(path);
    EXPECT_EQ(WorkPath(), path + "/");
    EXPECT_EQ(ModeOf(path), 0700U);
}

TEST(ProgramPaths, WorkPathFollowsXdgDataHomeWithoutCorvaneHome) {
    const std::string old = std::getenv("CORVANE_HOME");
    ::unsetenv("CORVANE_HOME");
    // The path is fetched while CORVANE_HOME is unset and checked only after it is back, so a
    // failed check cannot leave it unset.
    const std::string path = WorkPath();
    ::setenv("CORVANE_HOME", old.c_str(), 1);
    EXPECT_EQ(path, XdgFolder("XDG_DATA_HOME", ".local/share") + "/CorvaneJukebox/");
    EXPECT_EQ(ModeOf(path), 0700U);
}

TEST(ProgramPaths, UnusableWorkPathIsReportedNotThrown) {
    // A name longer than any file system takes makes the folder test fail with
    // an error rather than "not found".
    const std::string path = corvane_test::MakeTempFolder() + std::string(300, 'n');
    const WorkPathOverride work(path);
    EXPECT_NO_THROW(EXPECT_EQ(WorkPath(), path + "/"));
}

TEST(ProgramPaths, TrailingSlashes) {
    // The root keeps its slash and an empty path stays empty, as stripping or adding one would
    // change what they name.
    const std::pair<const char*, const char*> withAndWithout[] = {
        {"", ""}, {"/", "/"}, {"/a/", "/a"}, {"/a//", "/a"}, {"a", "a"},
    };
    for (const auto& [path, without] : withAndWithout)
        EXPECT_EQ(WithoutTrailingSlash(path), without) << path;
    for (const auto& [path, with] : {std::pair{"", ""}, {"/", "/"}, {"/a", "/a/"}, {"/a/", "/a/"}})
        EXPECT_EQ(WithTrailingSlash(path), with) << path;
}

TEST(ProgramPaths, ProgramFolderAndXdgFolders) {
    EXPECT_EQ(ProgramFolder(), WithTrailingSlash(CORVANE_TEST_PROGRAM_DIR));
    EXPECT_EQ(XdgFolder("XDG_CACHE_HOME", ".cache"), corvane_test::SandboxRoot() + "/home/.cache");
    ::setenv("CORVANE_TEST_RELATIVE", "relative/cache", 1);
    EXPECT_EQ(XdgFolder("CORVANE_TEST_RELATIVE", ".cache"), HomeFolder() + "/.cache")
        << "a relative value is ignored";
    ::unsetenv("CORVANE_TEST_RELATIVE");
}

} // namespace
