/*
 * Checks which paths and addresses are handed to the desktop to open, and that a file can be moved
 * to the trash. TestOpener stands in for the desktop: it records what reaches it in Opened and
 * answers with Result. The tests that compare or count Opened need it to start out empty.
 */
#include "platform/Opener.h"
#include "platform/Trash.h"

#include "platform/ProgramPaths.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;
using corvane_test::TestOpener;

namespace {

TEST(Opener, LocalPathsOpenOnlyWhenTheyAreWhatIsAsked) {
    const std::string folder = corvane_test::MakeTempFolder();
    corvane_test::WriteFile(folder + "a b.html", "x");
    EXPECT_TRUE(OpenFolder(folder));
    EXPECT_FALSE(OpenFolder(folder + "a b.html"));
    EXPECT_FALSE(OpenFolder(folder + "missing"));
    EXPECT_FALSE(OpenFolder(""));
    EXPECT_TRUE(OpenFile(folder + "a b.html"));
    EXPECT_FALSE(OpenFile(folder));
    // Only the two accepted calls leave a record, in call order, and the space in the file name is
    // not percent-encoded.
    EXPECT_EQ(TestOpener().Opened,
              (std::vector<std::string>{"file://" + folder, "file://" + folder + "a b.html"}));
}

TEST(Opener, WebPagesOnlyForHttpAndHttps) {
    struct Case {
        const char* address;
        bool opens;
    };
    const Case cases[] = {
        {"http://example.com/support", true},
        {"HTTPS://example.com/a?b=c", true},
        {"file:///etc/passwd", false},
        {"ftp://example.com/", false},
        {"javascript:alert(1)", false},
        {"mailto:a@example.com", false},
        {"http://", false},
        {"/usr/bin/xterm", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenWebPage(c.address), c.opens) << c.address;
    // Two rows of the table open; the refused addresses must not reach the desktop at all.
    EXPECT_EQ(TestOpener().Opened.size(), 2U);
}

TEST(Opener, DesktopRefusalIsPassedOn) {
    TestOpener().Result = false;
    EXPECT_FALSE(OpenWebPage("https://example.com/"));
}

TEST(Trash, MovesIntoTheUsersTrash) {
    const std::string path = HomeFolder() + "/trash-me.mp3";
    corvane_test::WriteFile(path, "x");
    ASSERT_TRUE(MoveToTrash(path));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(
        std::filesystem::exists(XdgFolder("XDG_DATA_HOME", ".local/share") + "/Trash/files/trash-me.mp3"));
    // The file has already gone, so a second move has to report failure.
    EXPECT_FALSE(MoveToTrash(path));
}

} // namespace
