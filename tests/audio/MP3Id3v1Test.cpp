/*
 * Tests reading, writing and removing the 128-byte tag at the end of an MP3 file, along with the
 * two lists of genre names. Reading is tried on byte strings in memory and the rest on files in a
 * temporary folder, where file sizes and bytes show that the audio in front of the tag is left
 * alone. One test watches the file through inotify to learn how it was opened.
 */
#include "audio/id3v1/MP3Id3v1.h"

#include "support/AudioFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

using fixtures::Id3v1Block;

// ReadTag must succeed even when the bytes hold no tag, since the test of missing tags reads
// through here too.
TMP3Id3v1 Read(const std::string& bytes) {
    platform::MemoryByteStream stream(bytes);
    TMP3Id3v1 tag;
    EXPECT_TRUE(tag.ReadTag(stream));
    return tag;
}

// The kinds of close (IN_CLOSE_WRITE, IN_CLOSE_NOWRITE) the kernel reports
// for path while action runs.
uint32_t ClosesWhile(const std::string& path, const std::function<void()>& action) {
    // The watcher does not block, so the read loop below ends once the queued events are used up
    // instead of waiting for more. The watch is added before the action, as events from before it
    // would not be reported.
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watcher, 0);
    EXPECT_GE(::inotify_add_watch(watcher, path.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE), 0);
    action();
    uint32_t closes = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t length = 0; (length = ::read(watcher, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < length;) {
            // Events vary in length: a fixed header followed by len bytes of name. Stepping by the
            // header alone would lose the place in the buffer when a name is present.
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            closes |= event->mask;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    ::close(watcher);
    return closes;
}

} // namespace

TEST(MP3Id3v1, ReadsFieldsCutAtNulAndTrimmed) {
    struct Case {
        std::string title;
        std::string expected;
    };
    // The title field is 30 bytes wide, so the row of 30 letters has no terminator and must still
    // end at the field's edge. The last row is valid in both encodings and must be read as GB.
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
    // The inputs are an empty stream, one a byte shorter than the 128 bytes a tag takes, and one
    // long enough but without the marker.
    for (const std::string& bytes : {std::string(), std::string(127, 'T'), std::string(300, 'x')}) {
        const auto tag = Read(bytes);
        EXPECT_TRUE(tag.SongName().empty());
        EXPECT_EQ(tag.Genre(), TMP3Genre::none);
        EXPECT_EQ(TMP3Id3v1::Genre2string(static_cast<uint8_t>(tag.Genre())), "");
    }
}

TEST(MP3Id3v1, GenreNamesOfBothLists) {
    // This list ends at 125. 126 is the value of none, and it gives an empty name like the numbers
    // above it.
    EXPECT_EQ(TMP3Id3v1::Genre2string(0), "Blues");
    EXPECT_EQ(TMP3Id3v1::Genre2string(40), "AlternRock");
    EXPECT_EQ(TMP3Id3v1::Genre2string(125), "Dance Hall");
    EXPECT_EQ(TMP3Id3v1::Genre2string(126), "");
    EXPECT_EQ(TMP3Id3v1::Genre2string(255), "");
    EXPECT_EQ(static_cast<int>(TMP3Genre::R_and_B), 14);
    EXPECT_EQ(static_cast<int>(TMP3Genre::none), 126);

    // The second list has its own spelling (Altern Rock, not AlternRock) and its own end: 79 is
    // the last named genre, 80 reads as Unknown, and larger or negative numbers are invalid.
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
    // 1000 bytes of audio and 128 of tag. The second write must find the first tag and replace it,
    // or the file would grow to 1256.
    EXPECT_EQ(std::filesystem::file_size(path), 1128u);
    ASSERT_TRUE(tag.WriteTag(path, "Second", "Artist", "Album", "2002", "C", 9));
    EXPECT_EQ(std::filesystem::file_size(path), 1128u);

    tag.SetFileName(path);
    EXPECT_EQ(tag.SongName(), "Second");
    EXPECT_EQ(tag.Year(), "2002");
    EXPECT_EQ(tag.Genre(), TMP3Genre::Metal);
    EXPECT_TRUE(tag.TagPresent(path));

    // Removing succeeds while a tag is there and fails the second time. The final comparison shows
    // that the cut fell exactly between audio and tag.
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
    // The title is cut from 40 bytes to 30 and the year from 20015 to 2001. The whole block is
    // compared, so a text running over into the next field would show.
    EXPECT_EQ(bytes.substr(200), Id3v1Block(std::string(30, 't'), "", "", "2001"));
}

TEST(MP3Id3v1, MissingOrUnopenableFilesFailQuietly) {
    const std::string folder = corvane_test::MakeTempFolder();
    TMP3Id3v1 tag;
    EXPECT_FALSE(tag.WriteTag(folder + "missing.mp3", "a", "", "", "", "", 0));
    EXPECT_FALSE(tag.ReadTag(folder + "missing.mp3"));
    // A folder stands for a path that exists but cannot be read as a file.
    EXPECT_FALSE(tag.TagPresent(folder));
    EXPECT_FALSE(tag.RemoveTag(folder));
    // The failed write must not have created the file on its way.
    EXPECT_FALSE(std::filesystem::exists(folder + "missing.mp3"));
}

// Looking for a tag opens the file for reading only. Root opens a read-only
// file for writing all the same, so the kernel's report of how the file was
// closed tells the open mode, not the file's permissions.
TEST(MP3Id3v1, TagPresentOpensTheFileForReadingOnly) {
    const std::string path = corvane_test::MakeTempFolder() + "ro.mp3";
    corvane_test::WriteFile(path, std::string(300, 'a') + Id3v1Block("T"));
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    bool present = false;
    // The fixture is written before the watch begins, so its own closing for writing is not
    // counted.
    const uint32_t closes = ClosesWhile(path, [&] { present = TMP3Id3v1().TagPresent(path); });
    EXPECT_TRUE(present);
    EXPECT_TRUE(closes & IN_CLOSE_NOWRITE) << "no read-only open of the file was closed";
    EXPECT_FALSE(closes & IN_CLOSE_WRITE) << "the file was opened for writing";
}
