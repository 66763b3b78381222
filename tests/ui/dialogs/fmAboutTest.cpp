/*
 * Checks how the about box words a memory size, what Fill puts in its labels, and how its link
 * behaves. The size cases call a static function and need no widget, while the other tests build a
 * box on a folder: the program's own for Fill, an empty temporary one for the link. The link tests
 * read the label's rich text and then emit its signal in place of a mouse click.
 */
#include "ui/dialogs/fmAbout.h"

#include "platform/ProgramPaths.h"
#include "support/TestEnvironment.h"

#include "ui/support/WidgetApplication.h"

#include <QLabel>

#include <ostream>

namespace {

struct MemoryCase {
    uint64_t Bytes;
    const char* Shown;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a failing case.
void PrintTo(const MemoryCase& c, std::ostream* os) {
    *os << c.Bytes << " bytes -> \"" << c.Shown << '"';
}

class AboutMemory : public testing::TestWithParam<MemoryCase> {};

// The size is first rounded to the nearest tenth, then up to a whole megabyte. So 1.04 MB becomes
// 10 tenths and shows as 1, while 1.06 MB becomes 11 tenths and shows as 2.
TEST_P(AboutMemory, WholeMegabytesRoundedUpFromTheTenths) {
    EXPECT_EQ(TfmAbout::MemoryText(GetParam().Bytes), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(Sizes, AboutMemory,
                         testing::Values(MemoryCase{536346624, "512 MB"},     // 511.5 MB
                                         MemoryCase{536870912, "512 MB"},     // exactly 512 MB
                                         MemoryCase{1048576 + 41943, "1 MB"}, // 1.04 MB: 10 tenths
                                         MemoryCase{1048576 + 62915, "2 MB"}, // 1.06 MB: 11 tenths
                                         MemoryCase{0, "0 MB"},
                                         MemoryCase{17179869184ULL * 4,
                                                    "65536 MB"}), // 64 GiB: no 32-bit overflow
                         [](const testing::TestParamInfo<MemoryCase>& info) {
                             // Test names must be unique within the suite, so two cases may not
                             // have the same byte count.
                             return "Bytes" + std::to_string(info.param.Bytes);
                         });

class About : public ui_test::WidgetTest {};

TEST_F(About, FillShowsTheBuildVersionTheSystemAndItsMemory) {
    TfmAbout about(platform::ProgramFolder());
    about.Fill();
    EXPECT_FALSE(about.labelFileVersion->text().isEmpty());
    EXPECT_TRUE(about.labelWindowsVersion->text().contains(" ( Linux "))
        << about.labelWindowsVersion->text().toStdString();
    EXPECT_TRUE(about.labelWindowsMemory->text().endsWith(" MB"));
    // The amount depends on the machine, so the test asks just for the unit and for something
    // other than zero.
    EXPECT_NE(about.labelWindowsMemory->text(), "0 MB");
    EXPECT_EQ(about.Image->pixmap().width(), TfmAbout::ImageWidth);
}

TEST_F(About, LinkNamesTheProgramsHelpUntilAWebAddressIsSetAndOnlyItsOwnerOpensIt) {
    TfmAbout about(corvane_test::MakeTempFolder());
    EXPECT_TRUE(about.Image->pixmap().isNull()); // no picture: the built-in look
    EXPECT_TRUE(about.labelWebSite->text().contains(TfmAbout::HelpLinkText))
        << about.labelWebSite->text().toStdString();
    EXPECT_FALSE(about.labelWebSite->text().contains("http")) << "a fresh box names a web address";

    about.SetLink("https://example.org/a?b=1&c=2");
    // The label holds markup, so the ampersand in the address must appear as an entity.
    EXPECT_TRUE(about.labelWebSite->text().contains("https://example.org/a?b=1&amp;c=2"))
        << about.labelWebSite->text().toStdString();
    // A local path after a web address brings the help wording back, so the text follows the
    // latest link.
    about.SetLink("/opt/corvane/help/index.html");
    EXPECT_TRUE(about.labelWebSite->text().contains(TfmAbout::HelpLinkText));

    int opened = 0;
    about.OnLinkActivated = [&opened] { ++opened; };
    // The emitted address differs from the link that was set; the box still just calls its owner's
    // callback, once.
    emit about.labelWebSite->linkActivated(QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(corvane_test::TestOpener().Opened.empty()) << "the box opened a page itself";
}

} // namespace
