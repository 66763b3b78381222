/*
 * Pins down how ini text is read, changed and written back: which lines survive, how values are
 * cleaned, and when the file on disk is replaced. Most tests write a small file in a temporary
 * folder and open an IniFile on it. Those that change it call Close, then compare the file's bytes
 * or the readings of a second IniFile. One test stays in memory, going from FromBytes to Bytes.
 * File names are appended straight to the MakeTempFolder result, so that has to end in a slash.
 */
#include "platform/IniFile.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace platform;
using corvane_test::MakeTempFolder;
using corvane_test::ReadFile;
using corvane_test::WriteFile;

namespace {

TEST(IniFile, RoundTripKeepsForeignSectionsCommentsAndOrder) {
    const std::string path = MakeTempFolder() + "options.ini";
    // The input has CRLF line ends and none after the last line. The expected text below has LF
    // throughout and a final line end, so a rewrite normalises both.
    WriteFile(path, "; kept comment\r\n"
                    "[TipsOfDay]\r\n"
                    "FirstShow=0\r\n"
                    "LastShowIndex=7\r\n"
                    "\r\n"
                    "[Playback]\r\n"
                    "Repeated=0\r\n"
                    "Volume=80\r\n"
                    "\r\n"
                    "[Other]\r\n"
                    "x=1");
    {
        IniFile ini(path);
        // Section and key match without regard to case, and the file's own spelling stays: the
        // line becomes "Repeated=1", not "REPEATED=1".
        ini.WriteBool("playback", "REPEATED", true);
        // A new key goes after the section's last key and before the blank line that separates it
        // from the next section.
        ini.WriteInteger("Playback", "Shuffled", 1);
        // A new section is added at the end of the file, with a blank line put before it.
        ini.WriteString("New Section", "Key", "v");
        EXPECT_TRUE(ini.Close());
    }
    EXPECT_EQ(ReadFile(path), "; kept comment\n"
                              "[TipsOfDay]\n"
                              "FirstShow=0\n"
                              "LastShowIndex=7\n"
                              "\n"
                              "[Playback]\n"
                              "Repeated=1\n"
                              "Volume=80\n"
                              "Shuffled=1\n"
                              "\n"
                              "[Other]\n"
                              "x=1\n"
                              "\n"
                              "[New Section]\n"
                              "Key=v\n");
    const IniFile again(path);
    EXPECT_EQ(again.ReadInteger("tipsofday", "lastshowindex", 0), 7);
    EXPECT_EQ(again.SectionNames(),
              (std::vector<std::string>{"TipsOfDay", "Playback", "Other", "New Section"}));
    EXPECT_EQ(again.KeyNames("PLAYBACK"), (std::vector<std::string>{"Repeated", "Volume", "Shuffled"}));
}

TEST(IniFile, ValuesAreTrimmedAndUnquotedOnRead) {
    const std::string path = MakeTempFolder() + "a.ini";
    WriteFile(path, "[S]\n"
                    "  Spaced  =  some value \t\n"
                    "Quoted=\"  inner  \"\n"
                    "Single='x'\n"
                    "Half=\"x\n"
                    "Empty=\n"
                    "NoEquals\n"
                    ";Commented=1\n"
                    "[ Padded ]\n"
                    "k=v\n");
    const IniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "spaced", "d"), "some value");
    EXPECT_EQ(ini.ReadString("S", "Quoted", "d"), "  inner  ");
    EXPECT_EQ(ini.ReadString("S", "Single", "d"), "x");
    // Quotes come off only as a matching pair, so a lone opening quote remains part of the value.
    EXPECT_EQ(ini.ReadString("S", "Half", "d"), "\"x");
    // A key with nothing after the equals sign exists and reads as an empty string; the default is
    // for absent keys. "NoEquals" below has no equals sign, is no key, and so gives the default.
    EXPECT_EQ(ini.ReadString("S", "Empty", "d"), "");
    EXPECT_EQ(ini.ReadString("S", "NoEquals", "d"), "d");
    EXPECT_FALSE(ini.ValueExists("S", ";Commented"));
    // Blanks inside the brackets are not part of the section name.
    EXPECT_EQ(ini.ReadString("padded", "K", "d"), "v");
    EXPECT_EQ(ini.ReadString("Missing", "k", "d"), "d");
    using Entry = std::pair<std::string, std::string>;
    // Entries come in file order with cleaned values. The line without an equals sign and the
    // commented one are left out.
    EXPECT_EQ(ini.Entries("s"), (std::vector<Entry>{{"Spaced", "some value"},
                                                    {"Quoted", "  inner  "},
                                                    {"Single", "x"},
                                                    {"Half", "\"x"},
                                                    {"Empty", ""}}));
    EXPECT_TRUE(ini.Entries("Missing").empty());
}

TEST(IniFile, NumbersAndBooleans) {
    const std::string path = MakeTempFolder() + "a.ini";
    WriteFile(path, "[S]\nn=-12\nbig=99999999999\ntext=12a\nyes=7\nno=0\nempty=\n");
    const IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("S", "n", 5), -12);
    // 99999999999 is beyond the 32-bit range and gives the default, not a wrapped or clamped
    // number. "12a" below likewise gives the default and not its leading 12.
    EXPECT_EQ(ini.ReadInteger("S", "big", 5), 5);
    EXPECT_EQ(ini.ReadInteger("S", "text", 5), 5);
    EXPECT_EQ(ini.ReadInteger("S", "empty", 5), 5);
    // Any non-zero number counts as true, here 7.
    EXPECT_TRUE(ini.ReadBool("S", "yes", false));
    EXPECT_FALSE(ini.ReadBool("S", "no", true));
    EXPECT_TRUE(ini.ReadBool("S", "text", true));
    EXPECT_FALSE(ini.ReadBool("S", "missing", false));
}

TEST(IniFile, WrittenLineEndsBecomeBlanksAndBytesPassThrough) {
    const std::string path = MakeTempFolder() + "a.ini";
    const std::string record = std::string("00000001\x7B\xFF\xFF\x7B/music/\xD6\xD0/", 19);
    {
        IniFile ini(path);
        ini.WriteString("S", "Title", "two\r\nlines\n");
        ini.WriteString("S", "Item0", record);
        ASSERT_TRUE(ini.Close());
    }
    const IniFile ini(path);
    // CR and LF each become one blank, hence two between the words and one at the end. That last
    // blank survives although reading trims bare values, so the write has to protect it.
    EXPECT_EQ(ini.ReadString("S", "Title", ""), "two  lines ");
    // The record holds 0xFF bytes, which never occur in valid UTF-8; getting them back unchanged
    // shows that values are handled as bytes, not decoded text.
    EXPECT_EQ(ini.ReadString("S", "Item0", ""), record);
    EXPECT_EQ(ini.KeyNames("S").size(), 2U);
}

// A value as it stands in a file; reading it, writing what was read and
// reading again must give the first reading.
struct StoredValue {
    // Used as the test's name suffix, so it must be unique and made of letters and digits.
    const char* Name;
    // The raw text put after "k=" in the file, quotes and stray CRs included.
    const char* Line;
    const char* Read;
};

void PrintTo(const StoredValue& value, std::ostream* out) {
    *out << value.Name << " (" << testing::PrintToString(std::string(value.Line)) << ")";
}

class IniValueRoundTrip : public testing::TestWithParam<StoredValue> {};

TEST_P(IniValueRoundTrip, ReadWriteReadGivesTheFirstReading) {
    const std::string path = MakeTempFolder() + "a.ini";
    // The key that follows shows whether the rewritten value spilled into the next line or
    // swallowed it.
    WriteFile(path, std::string("[S]\nk=") + GetParam().Line + "\nafter=1\n");
    std::string first;
    {
        IniFile ini(path);
        first = ini.ReadString("S", "k", "missing");
        // What goes back is the cleaned value, not the raw line. A value such as " a " would lose
        // its blanks on the next read if written bare.
        ini.WriteString("S", "k", first);
        ASSERT_TRUE(ini.Close());
    }
    EXPECT_EQ(first, GetParam().Read);
    const IniFile again(path);
    EXPECT_EQ(again.ReadString("S", "k", "missing"), first);
    EXPECT_EQ(again.ReadString("S", "after", ""), "1");
}

// A CR inside a value reads as a blank, while CRs just before the line end are dropped. In the
// case with doubled quotes only the outer pair comes off, leaving "q" in quotes; written back
// bare, that would read as a plain q, so the writer has to add a pair again.
INSTANTIATE_TEST_SUITE_P(Values, IniValueRoundTrip,
                         testing::Values(StoredValue{"LoneCrInside", "/media/a\rb/", "/media/a b/"},
                                         StoredValue{"CrsBeforeTheLineEnd", "Music/\r\r", "Music/"},
                                         StoredValue{"QuotedWithBlanksAround", "\" a \"", " a "},
                                         StoredValue{"QuotedLoneCrAtTheEnd", "'x\r'", "x "},
                                         StoredValue{"QuotesInsideQuotes", "\"\"q\"\"", "\"q\""},
                                         StoredValue{"PlainText", "plain", "plain"}),
                         [](const testing::TestParamInfo<StoredValue>& info) {
                             return std::string(info.param.Name);
                         });

TEST(IniFile, DeleteKeyAndEraseSection) {
    const std::string path = MakeTempFolder() + "a.ini";
    WriteFile(path, "[A]\nk1=1\nk2=2\n[B]\nk=3\n");
    {
        IniFile ini(path);
        ini.DeleteKey("a", "K1");
        ini.EraseSection("b");
        EXPECT_FALSE(ini.SectionExists("B"));
        ASSERT_TRUE(ini.Close());
    }
    EXPECT_EQ(ReadFile(path), "[A]\nk2=2\n");
}

// A line inserted into or removed from one section moves every later one: reads
// and writes after that still find each later section's own lines.
TEST(IniFile, LaterSectionsStayFoundAfterLinesBeforeThemChange) {
    // [A] and [a] are the same section in two places, with [B] between them. The line in [B] that
    // starts with an equals sign has an empty key name, which KeyNames lists as "".
    IniFile ini = IniFile::FromBytes("[A]\na=1\n[B]\n  =blank key\nb=2\n[a]\nx=9\n[C]\nc=3\n");
    ini.WriteString("A", "new", "n");
    EXPECT_EQ(ini.ReadString("B", "b", ""), "2");
    EXPECT_EQ(ini.KeyNames("B"), (std::vector<std::string>{"", "b"}));
    ini.DeleteKey("B", "b");
    ini.WriteString("C", "c2", "4");
    ini.WriteString("C", "c3", "5");
    ini.DeleteKey("C", "C2"); // a line written, not read
    ini.WriteString("C", "c4", "6");
    EXPECT_EQ(ini.ReadString("c", "C", ""), "3");
    // Erasing removes both parts, the one with a=1 and the added key as well as the later one with
    // x=9.
    ini.EraseSection("a");
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"B", "C"}));
    // In [C], c2 and c3 were added after c, c2 was deleted and c4 added, which leaves c, c3, c4.
    // The untouched line in [B] keeps its leading blanks.
    EXPECT_EQ(ini.Bytes(), "[B]\n  =blank key\n[C]\nc=3\nc3=5\nc4=6\n");
}

TEST(IniFile, UnchangedFileIsNotRewritten) {
    const std::string path = MakeTempFolder() + "a.ini";
    // The CRLF line ends are the witness: a rewrite would turn them into LF, so finding them again
    // proves the file was left alone.
    WriteFile(path, "[A]\r\nk=1\r\n");
    {
        IniFile ini(path);
        EXPECT_EQ(ini.ReadInteger("A", "k", 0), 1);
        EXPECT_FALSE(ini.Modified());
        EXPECT_TRUE(ini.Close());
    }
    EXPECT_EQ(ReadFile(path), "[A]\r\nk=1\r\n");
}

TEST(IniFile, FailedWriteIsReportedAndLeavesNothingBehind) {
    const std::string folder = MakeTempFolder();
    WriteFile(folder + "plain", "not a folder");
    // The parent in this path is a plain file, so nothing can be created below it and the write
    // must fail.
    IniFile ini(folder + "plain/a.ini");
    ini.WriteString("A", "k", "v");
    EXPECT_FALSE(ini.Close());
    // After a failed Close the change still counts as unsaved.
    EXPECT_TRUE(ini.Modified());

    // A path that cannot be read as a file is never replaced.
    std::filesystem::create_directories(folder + "dir.ini/inside");
    IniFile overDirectory(folder + "dir.ini");
    overDirectory.WriteString("A", "k", "v");
    EXPECT_FALSE(overDirectory.Close());
    EXPECT_TRUE(std::filesystem::is_directory(folder + "dir.ini/inside"));
    // The two entries are "plain" and "dir.ini". A temporary file left by either failed write
    // would make a third, and the count relies on the folder starting out empty.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
}

TEST(IniFile, RewriteKeepsPermissions) {
    const std::string path = MakeTempFolder() + "a.ini";
    WriteFile(path, "[A]\n");
    ::chmod(path.c_str(), 0640);
    IniFile ini(path);
    ini.WriteString("A", "k", "v");
    ASSERT_TRUE(ini.Close());
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds. With the common umask of 022 a
    // newly created file would typically get 0644, so 0640 shows that the old mode was carried
    // over.
    EXPECT_EQ(info.st_mode & 0777, 0640U);
}

} // namespace
