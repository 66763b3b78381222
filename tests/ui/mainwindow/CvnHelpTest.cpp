/*
 * Checks which page the help functions open, and that the shipped help pages link to files that
 * exist. Pages go through corvane_test::TestOpener, which notes the addresses in Opened and
 * answers with Result, so a test can read what was asked for or play a failure. The link check
 * reads the HTML files straight from the help folder beside the program.
 */
#include "ui/mainwindow/CvnHelp.h"

#include "platform/ProgramPaths.h"
#include "platform/TextParsing.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <utility>
#include <vector>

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
    // A count of exactly 1 needs an opener whose list is empty when the test begins.
    ASSERT_EQ(corvane_test::TestOpener().Opened.size(), 1u);
    EXPECT_EQ(corvane_test::TestOpener().Opened[0], "file://" + index);

    // The new temporary folder holds no help page. ShowHelp has to notice that before it asks the
    // opener, which is why the count below stays at 1.
    EXPECT_FALSE(ShowHelp(corvane_test::MakeTempFolder() + "help/index.html"));
    EXPECT_EQ(corvane_test::TestOpener().Opened.size(), 1u);
}

// The address settings never lead to a dead or dangerous page: only an http
// or https address stands; anything else gives the shipped help.
TEST(Help, AddressSettingOpensAWebAddressOrElseTheShippedHelp) {
    const std::string folder = platform::ProgramFolder();
    const std::string help = HelpFileName(folder);
    const std::pair<std::string, std::string> cases[] = {
        {"https://help.example/support", "https://help.example/support"},
        {"http://help.example/", "http://help.example/"},
        {"", help},
        {"help.example/support", help},
        {"file:///etc/passwd", help},
        {"javascript:alert(1)", help},
        {"https://", help},
    };
    for (const auto& [address, page] : cases)
        EXPECT_EQ(PageOfSetting(address, folder), page) << "setting \"" << address << '"';

    EXPECT_TRUE(OpenPage(PageOfSetting("https://help.example/support", folder)));
    EXPECT_TRUE(OpenPage(PageOfSetting("", folder)));
    EXPECT_EQ(corvane_test::TestOpener().Opened,
              (std::vector<std::string>{"https://help.example/support", "file://" + help}));
    corvane_test::TestOpener().Result = false; // a desktop without a browser
    EXPECT_FALSE(OpenPage(help));
}

TEST(Help, EveryPageLinksOnlyToPagesThatShip) {
    // Group 1 takes the target up to a "#", group 2 the fragment: "keys.html#play" gives
    // "keys.html", while "#top" gives an empty target, which is skipped below.
    const std::regex reference(R"re((?:href|src)="([^"#]*)(#[^"]*)?")re");
    int pages = 0;
    for (const auto& entry : fs::directory_iterator(HelpFolder())) {
        if (entry.path().extension() != ".html")
            continue;
        ++pages;
        // The regex iterator points into this string, so it has to stay alive and unchanged
        // through the loop.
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
    // Without this count a folder that holds no pages would pass, since the loop would have
    // nothing to check.
    EXPECT_GE(pages, 2);
}

} // namespace
