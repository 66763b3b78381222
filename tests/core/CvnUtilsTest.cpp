/*
 * Checks the small text, path and file helpers, mostly with tables of inputs and expected results.
 * Number keys, time texts, record fields and pinyin initials are plain conversions tested at the
 * edges of their ranges. The root folder test supplies a mount table of its own, so its results do
 * not depend on the machine, and the file test works on real entries in a temporary folder.
 */
#include "core/CvnUtils.h"

#include "platform/MountTable.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The minus sign stands before the eight digits and is not counted among them: -5 gives
// "-00000005". Eight is a minimum, so 123456789 keeps its nine digits.
TEST(CvnUtils, FormatIdKeyPadsToEightDigitsWithoutTruncating) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "00000000"},           {5, "00000005"},
        {12345678, "12345678"},    {123456789, "123456789"},
        {99999999, "99999999"},    {100000000, "100000000"},
        {-1, "-00000001"},         {-5, "-00000005"},
        {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"},
    };
    for (const auto& [id, key] : cases) {
        EXPECT_EQ(FormatIdKey(id), key) << id;
        // AppendIdKey must add the same key behind text already there, without clearing it.
        std::string text = "held ";
        AppendIdKey(text, id);
        EXPECT_EQ(text, std::string("held ") + key) << id;
    }
}

// Zero and negative times give an empty text, while 1 ms already gives "00:00". Fractions are cut
// off, and the hours appear from 3600000 on: 3723000 ms is 1 h, 2 min and 3 s.
TEST(CvnUtils, MillisecondsToTimeText) {
    const std::pair<int32_t, const char*> cases[] = {
        {-5, ""},
        {0, ""},
        {1, "00:00"},
        {999, "00:00"},
        {61000, "01:01"},
        {3599999, "59:59"},
        {3600000, "01:00:00"},
        {3723000, "01:02:03"},
        {36000000, "10:00:00"},
        {360000000, "100:00:00"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(MillisecondsToTimeText(ms), text) << ms;
}

TEST(CvnUtils, SplitFirstFieldWalksARecord) {
    const std::string sep(FieldSeparator);
    // Each call moves the first field into head and removes it and its separator from source, so
    // repeated calls walk the record.
    std::string source = "artist" + sep + sep + "album" + sep;
    std::string head;
    SplitFirstField(FieldSeparator, source, head);
    EXPECT_EQ(head, "artist");
    SplitFirstField(FieldSeparator, source, head);
    EXPECT_EQ(head, ""); // an empty field in the middle
    SplitFirstField(FieldSeparator, source, head);
    EXPECT_EQ(head, "album");
    EXPECT_EQ(source, ""); // the trailing separator leaves nothing
    // With source used up, head must be cleared and not keep "album" from the call before.
    SplitFirstField(FieldSeparator, source, head);
    EXPECT_EQ(head, "");

    source = "no separator";
    SplitFirstField(FieldSeparator, source, head);
    EXPECT_EQ(head, "no separator");
    EXPECT_EQ(source, "");
}

TEST(CvnUtils, PinyinInitialOfOneCharacterPerLetter) {
    // Each by its GB2312 bytes; 选 学 迅 sit at the end of the X range.
    const std::pair<const char*, char> cases[] = {
        {"\xB0\xA1", 'A'}, {"\xB0\xCB", 'B'}, {"\xB2\xCB", 'C'}, {"\xB4\xF3", 'D'}, {"\xB6\xF6", 'E'},
        {"\xB7\xA2", 'F'}, {"\xB8\xDF", 'G'}, {"\xBA\xC3", 'H'}, {"\xBC\xD2", 'J'}, {"\xBF\xA8", 'K'},
        {"\xC0\xB4", 'L'}, {"\xC2\xE8", 'M'}, {"\xC4\xE3", 'N'}, {"\xC5\xB7", 'O'}, {"\xC5\xC2", 'P'},
        {"\xC8\xA5", 'Q'}, {"\xC8\xCB", 'R'}, {"\xCA\xC7", 'S'}, {"\xCB\xFB", 'T'}, {"\xCE\xD2", 'W'},
        {"\xCE\xF7", 'X'}, {"\xD1\xA1", 'X'}, {"\xD1\xA7", 'X'}, {"\xD1\xB8", 'X'}, {"\xD1\xB9", 'Y'},
        {"\xD2\xBB", 'Y'}, {"\xD4\xDA", 'Z'}, {"\xD7\xF9", 'Z'},
    };
    for (const auto& [bytes, initial] : cases) {
        EXPECT_TRUE(IsGB2312Hanzi(bytes)) << bytes;
        EXPECT_EQ(GetPinyinInitial(bytes), initial) << bytes;
    }
}

TEST(CvnUtils, PinyinInitialIsNulOutsideTheTable) {
    // D1A0 and D188 are no GB2312 characters; D8A1 lies past the level-1 characters.
    for (const char* bytes : {"\xD1\xA0", "\xD1\x88", "\xD8\xA1", "\xB0", "", "ab", "\xA1\xA1"})
        EXPECT_EQ(GetPinyinInitial(bytes), '\0') << bytes;
    // The limits of the two bytes: a lead byte below B0 is refused, as are the trail bytes A0 and
    // FF and a lead byte standing alone.
    EXPECT_FALSE(IsGB2312Hanzi("\xB0"));
    EXPECT_FALSE(IsGB2312Hanzi("\xAF\xA1"));
    EXPECT_FALSE(IsGB2312Hanzi("\xB0\xA0"));
    EXPECT_FALSE(IsGB2312Hanzi("\xB0\xFF"));
}

TEST(CvnUtils, GetRootFolderNameIsTheFirstFolderBelowTheMount) {
    // STICK is mounted inside the tree of "/", so the longer matching mount must win. The match
    // has to end at a folder border: STICKY belongs to "/" and gives "media".
    const platform::MountTable mounts({{"/", "ext4", "/dev/sda1", platform::DriveType::Fixed},
                                       {"/media/u/STICK", "vfat", "/dev/sdb1", platform::DriveType::Fixed}});
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/Music/a.mp3", "home"},
        {"/media/u/STICK/Music/Pop/a.mp3", "Music"},
        {"/media/u/STICK/a.mp3", "a.mp3"},
        {"/media/u/STICK", ""},
        {"/media/u/STICKY/a.mp3", "media"},
        {"/", ""},
        {"music/a.mp3", ""},
        {"", ""},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(GetRootFolderName(path, mounts), name) << path;
    const std::string live = "/usr/share/x";
    EXPECT_EQ(GetRootFolderName(live), GetRootFolderName(live, *platform::CurrentMounts()));
}

TEST(CvnUtils, PathAndTextTests) {
    EXPECT_EQ(AddTrailingBackslash(""), "");
    EXPECT_EQ(AddTrailingBackslash("/music"), "/music/");
    EXPECT_EQ(AddTrailingBackslash("/music/"), "/music/");
    EXPECT_TRUE(IsEmptyText(""));
    // The explicit length keeps the NUL in the view; a text that begins with NUL counts as empty
    // whatever follows.
    EXPECT_TRUE(IsEmptyText(std::string_view("\0x", 2)));
    EXPECT_FALSE(IsEmptyText(" "));
}

TEST(CvnUtils, IsExistingFileOnlyForReadableRegularFiles) {
    const std::string folder = corvane_test::MakeTempFolder();
    corvane_test::WriteFile(folder + "song.mp3", "x");
    // Opening a pipe for reading waits for a writer, so a check that simply opened it would hang
    // here.
    ASSERT_EQ(::mkfifo((folder + "pipe").c_str(), 0600), 0);
    EXPECT_TRUE(IsExistingFile(folder + "song.mp3"));
    EXPECT_FALSE(IsExistingFile(folder));
    EXPECT_FALSE(IsExistingFile(folder + "missing.mp3"));
    EXPECT_FALSE(IsExistingFile(folder + "pipe")); // and does not block on it
    EXPECT_FALSE(IsExistingFile(""));
}

} // namespace
