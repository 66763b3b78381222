/*
 * Checks how the PRETTY_NAME value is taken out of an os-release text, with one parameterised test
 * over a table of texts, and then that the running machine reports plausible facts.
 */
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One row of the table: the name becomes part of the test's name, the text is the input and
// PrettyName the expected result.
struct OsReleaseCase {
    const char* Name;
    const char* Text;
    const char* PrettyName;
};

// PrintToString escapes the line breaks, so a failing case is shown on one line.
void PrintTo(const OsReleaseCase& c, std::ostream* os) {
    *os << c.Name << ": " << testing::PrintToString(c.Text) << " -> " << testing::PrintToString(c.PrettyName);
}

class OsRelease : public testing::TestWithParam<OsReleaseCase> {};

TEST_P(OsRelease, PrettyNameIsTakenUnquoted) {
    EXPECT_EQ(platform::OsReleasePrettyName(GetParam().Text), GetParam().PrettyName);
}

// A longer key that begins with PRETTY_NAME must not match, and a lone quote has no partner to
// strip, so it stays as the value.
INSTANTIATE_TEST_SUITE_P(
    Texts, OsRelease,
    testing::Values(
        OsReleaseCase{"DoubleQuoted",
                      "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
                      "Debian GNU/Linux 12 (bookworm)"},
        OsReleaseCase{"SingleQuotedCrLf", "PRETTY_NAME='Fedora Linux 39'\r\nID=fedora\r\n",
                      "Fedora Linux 39"},
        OsReleaseCase{"Unquoted", "PRETTY_NAME=Arch\n", "Arch"},
        OsReleaseCase{"Escapes", "PRETTY_NAME=\"My \\\"Own\\\" OS\"\n", "My \"Own\" OS"},
        OsReleaseCase{"OtherKeysOnly", "NAME=Debian\nPRETTY_NAME_X=no\n", ""},
        OsReleaseCase{"LoneQuote", "PRETTY_NAME=\"\n", "\""}, OsReleaseCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<OsReleaseCase>& info) { return std::string(info.param.Name); });

// The values differ from machine to machine, so the test asks just that they are there.
TEST(SystemInfo, ThisMachineReportsANameAKernelAndSomeMemory) {
    EXPECT_FALSE(platform::OperatingSystemName().empty());
    EXPECT_FALSE(platform::KernelRelease().empty());
    EXPECT_GT(platform::PhysicalMemoryBytes(), 0u);
}

} // namespace
