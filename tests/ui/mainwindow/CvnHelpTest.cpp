#include "ui/CvnHelp.h"

#include "platform/ProgramPaths.h"
#include "platform/TextParsing.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace {

namespace fs = std::filesystem;

// The help the build ships beside the program.
const std::string& HelpFolder() {
    static const std::string folder = platform::ProgramFolder() + "help/";
    return folder;
}

TEST(Help, ShowHelpOpensTheShippedFirstPage) {
    const std::string index = HelpFileName(platform::ProgramFolder());
    ASSERT_TRUE(fs::is_regular_file(index)) << index;
    EXPECT_TRUE(ShowHelp(index));
    ASSERT_EQ(corvane_test::TestOpener().Opened.size(), 1u);
    EXPECT_EQ(corvane_test::TestOpener().Opened[0], "file://" + index);

    EXPECT_FALSE(ShowHelp(corvane_test::MakeTempFolder() + "help/index.html"));
    EXPECT_EQ(corvane_test::TestOpener().Opened.size(), 1u);
}

TEST(Help, EveryPageLinksOnlyToPagesThatShip) {
    const std::regex reference(R"re((?:href|src)="([^"#]*)(#[^"]*)?")re");
    int pages = 0;
    for (const auto& entry : fs::directory_iterator(HelpFolder())) {
        if (entry.path().extension() != ".html")
            continue;
        ++pages;
        const std::string text = corvane_test::ReadFile(entry.path().string());
        EXPECT_NE(text.find("<title>"), std::string::npos) << entry.path();
        for (auto it = std::sregex_iterator(text.begin(), text.end(), reference);
             it != std::sregex_iterator(); ++it) {
            const std::string target = (*it)[1];
            if (target.empty() || target.starts_with("http"))
                continue;
            EXPECT_TRUE(fs::is_regular_file(HelpFolder() + target))
                << entry.path().filename() << " links to missing " << target;
        }
    }
    EXPECT_GE(pages, 2);
}

} // namespace
