#include "audio/id3v1/MP3Id3v1.h"

#include "support/AudioFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using fixtures::Id3v1Block;

TMP3Id3v1 Read(const std::string& bytes) {
    platform::MemoryByteStream stream(bytes);
    TMP3Id3v1 tag;
    EXPECT_TRUE(tag.ReadTag(stream));
    return tag;
}

} // namespace

TEST(MP3Id3v1, ReadsFieldsCutAtNulAndTrimmed) {
    struct Case {
        std::string title;
        std::string expected;
    };
    const Case cases[] = {
        {"Song", "Song"},
        {std::string(30, ' '), ""},
        {"  Padded\t ", "Padded"},
        {std::string("Cut\0Rest", 8), "Cut"},
        {std::string(30, 'x'), std::string(30, 'x')},
        {"\xC4\xE3\xBA\xC3", "\xE4\xBD\xA0\xE5\xA5\xBD"}, // legacy GB bytes read as UTF-8
        {"\xD4\xB6\xD2\xB9", "\xE8\xBF\x9C\xE5\xA4\x9C"}, // GB bytes that are also valid UTF-8
    };
    for (const auto& c : cases) {
        const auto tag = Read(std::string(500, 'a') + Id3v1Block(c.title));
        EXPECT_EQ(tag.SongName(), c.expected) << c.title;
    }
}

TEST(MP3Id3v1, ReadsEveryFieldAndGenre) {
    const auto tag = Read(std::string(10, 'a') + Id3v1Block("T", "Ar", "Al", "1999", "Com", 17));
    EXPECT_EQ(tag.Artist(), "Ar");
    EXPECT_EQ(tag.Album(), "Al");
    EXPECT_EQ(tag.Year(), "1999");
    EXPECT_EQ(tag.Comment(), "Com");
    EXPECT_EQ(static_cast<int>(tag.Genre()), 17);
    EXPECT_EQ(TMP3Id3v1::Genre2string(static_cast<uint8_t>(tag.Genre())), "Rock");
}

TEST(MP3Id3v1, NoTagGivesEmptyFieldsAndNoGenre) {
    for (const std::string& bytes : {std::string(), std::string(127, 'T'), std::string(300, 'x')}) {
        const auto tag = Read(bytes);
        EXPECT_TRUE(tag.SongName().empty());
        EXPECT_EQ(tag.Genre(), TMP3Genre::none);
        EXPECT_EQ(TMP3Id3v1::Genre2string(static_cast<uint8_t>(tag.Genre())), "");
    }
}

TEST(MP3Id3v1, GenreNamesOfBothLists) {
    EXPECT_EQ(TMP3Id3v1::Genre2string(0), "Blues");
    EXPECT_EQ(TMP3Id3v1::Genre2string(40), "AlternRock");
    EXPECT_EQ(TMP3Id3v1::Genre2string(125), "Dance Hall");
    EXPECT_EQ(TMP3Id3v1::Genre2string(126), "");
    EXPECT_EQ(TMP3Id3v1::Genre2string(255), "");
    EXPECT_EQ(static_cast<int>(TMP3Genre::R_and_B), 14);
    EXPECT_EQ(static_cast<int>(TMP3Genre::none), 126);

    EXPECT_EQ(GenreName(0), "Blues");
    EXPECT_EQ(GenreName(40), "Altern Rock");
    EXPECT_EQ(GenreName(79), "Hard Rock");
    EXPECT_EQ(GenreName(80), "Unknown");
    EXPECT_EQ(GenreName(81), "Invalid Genre Number");
    EXPECT_EQ(GenreName(255), "Invalid Genre Number");
    EXPECT_EQ(GenreName(-1), "Invalid Genre Number");
}

TEST(MP3Id3v1, WriteAppendsThenReplacesAndRemoveShortens) {
    const std::string path = corvane_test::MakeTempFolder() + "song.mp3";
    corvane_test::WriteFile(path, std::string(1000, '\x55'));
    TMP3Id3v1 tag;
    ASSERT_TRUE(
        tag.WriteTag(path, "A title longer than thirty bytes, cut", "Artist", "Album", "2001x", "C", 17));
    EXPECT_EQ(std::filesystem::file_size(path), 1128u);
    ASSERT_TRUE(tag.WriteTag(path, "Second", "Artist", "Album", "2002", "C", 9));
    EXPECT_EQ(std::filesystem::file_size(path), 1128u);

    tag.SetFileName(path);
    EXPECT_EQ(tag.SongName(), "Second");
    EXPECT_EQ(tag.Year(), "2002");
    EXPECT_EQ(tag.Genre(), TMP3Genre::Metal);
    EXPECT_TRUE(tag.TagPresent(path));

    EXPECT_TRUE(tag.RemoveTag(path));
    EXPECT_EQ(std::filesystem::file_size(path), 1000u);
    EXPECT_FALSE(tag.TagPresent(path));
    EXPECT_FALSE(tag.RemoveTag(path));
    EXPECT_EQ(corvane_test::ReadFile(path), std::string(1000, '\x55'));
}

TEST(MP3Id3v1, WriteCutsTextToFieldWidth) {
    const std::string path = corvane_test::MakeTempFolder() + "song.mp3";
    corvane_test::WriteFile(path, std::string(200, '\0'));
    TMP3Id3v1 tag;
    ASSERT_TRUE(tag.WriteTag(path, std::string(40, 't'), "", "", "20015", "", 0));
    const std::string bytes = corvane_test::ReadFile(path);
    EXPECT_EQ(bytes.substr(200), Id3v1Block(std::string(30, 't'), "", "", "2001"));
}

TEST(MP3Id3v1, MissingOrUnopenableFilesFailQuietly) {
    const std::string folder = corvane_test::MakeTempFolder();
    TMP3Id3v1 tag;
    EXPECT_FALSE(tag.WriteTag(folder + "missing.mp3", "a", "", "", "", "", 0));
    EXPECT_FALSE(tag.ReadTag(folder + "missing.mp3"));
    EXPECT_FALSE(tag.TagPresent(folder));
    EXPECT_FALSE(tag.RemoveTag(folder));
    EXPECT_FALSE(std::filesystem::exists(folder + "missing.mp3"));
}

TEST(MP3Id3v1, TagPresentChecksAReadOnlyFile) {
    const std::string path = corvane_test::MakeTempFolder() + "ro.mp3";
    corvane_test::WriteFile(path, std::string(300, 'a') + Id3v1Block("T"));
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    EXPECT_TRUE(TMP3Id3v1().TagPresent(path));
}
