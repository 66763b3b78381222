/*
 * Runs the same three rename checks against two functions, RenameNoReplace and LinkThenUnlink,
 * which must give the same results and leave the same files behind. Each test gets its two-path
 * function from GetParam and works in its own temporary folder. A last, separate test covers the
 * check for plain file names.
 */
#include "platform/SafeRename.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace platform;

namespace {

using Rename = std::function<RenameResult(const std::string&, const std::string&)>;

struct RenameWay {
    const char* name;
    Rename rename;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const RenameWay& way, std::ostream* os) {
    *os << way.name;
}

class SafeRename : public testing::TestWithParam<RenameWay> {
protected:
    // GoogleTest builds a new fixture object for each test, so each one starts in a folder made
    // for it.
    std::string FFolder = corvane_test::MakeTempFolder();
};

// Linux rename() would silently put the moved file in place of the sibling.
TEST_P(SafeRename, ExistingTargetIsNeverReplaced) {
    corvane_test::WriteFile(FFolder + "a.mp3", "first song");
    corvane_test::WriteFile(FFolder + "b.mp3", "second song");

    EXPECT_EQ(GetParam().rename(FFolder + "a.mp3", FFolder + "b.mp3"), RenameResult::TargetExists);

    // The result code alone is not enough: a refused rename must also leave both files with their
    // contents.
    EXPECT_EQ(corvane_test::ReadFile(FFolder + "a.mp3"), "first song");
    EXPECT_EQ(corvane_test::ReadFile(FFolder + "b.mp3"), "second song");
}

TEST_P(SafeRename, FreeNameTakesTheFile) {
    corvane_test::WriteFile(FFolder + "a.mp3", "first song");

    EXPECT_EQ(GetParam().rename(FFolder + "a.mp3", FFolder + "c.mp3"), RenameResult::Renamed);

    EXPECT_FALSE(std::filesystem::exists(FFolder + "a.mp3"));
    EXPECT_EQ(corvane_test::ReadFile(FFolder + "c.mp3"), "first song");
}

TEST_P(SafeRename, MissingSourceIsReported) {
    EXPECT_EQ(GetParam().rename(FFolder + "gone.mp3", FFolder + "c.mp3"), RenameResult::SourceMissing);
    // A failed rename must not leave an empty target behind.
    EXPECT_FALSE(std::filesystem::exists(FFolder + "c.mp3"));
}

// The last argument builds the test names from the way's name, which therefore has to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Ways, SafeRename,
                         testing::Values(RenameWay{"RenameNoReplace", RenameNoReplace},
                                         RenameWay{"LinkThenUnlink", LinkThenUnlink}),
                         [](const testing::TestParamInfo<RenameWay>& info) { return info.param.name; });

// The suite needs a name of its own, as GoogleTest does not let a plain TEST share a suite with a
// fixture class.
TEST(SafeRenameNames, OnlyPlainNamesAreAccepted) {
    struct Case {
        std::string name;
        bool plain;
    };
    // Three dots are an ordinary name, unlike one or two. The explicit length 7 keeps the zero
    // byte inside the last name, which a plain literal would end after the a.
    const Case cases[] = {
        {"Song.mp3", true},   {".hidden.mp3", true},
        {"...", true},        {"", false},
        {".", false},         {"..", false},
        {"a/b.mp3", false},   {"/etc/passwd", false},
        {"../up.mp3", false}, {std::string("a\0b.mp3", 7), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlainFileName(c.name), c.plain) << testing::PrintToString(c.name);
}

} // namespace
