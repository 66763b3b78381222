/*
 * Checks how M3U and PLS lists become playlist items, and how items are written back as PLS. M3U
 * cases are mostly read from memory with a folder passed in, while PLS cases go through real files
 * in a temporary folder. In both formats a relative entry is joined to the list's folder, while
 * absolute paths and URLs stay as they are.
 */
#include "audio/playlist/CvnPlaylistFormat.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the item
// type's own namespace, the global one. Inside the unnamed namespace below it would not be found,
// and failed comparisons would lose this output.
void PrintTo(const TCvnPlaylistFormatItem& item, std::ostream* out) {
    *out << "{" << item.FileName() << ", " << item.Title() << ", " << item.Length() << "}";
}

namespace {

using Item = TCvnPlaylistFormatItem;

// The file must exist before the call, because SetFileName does not take the path of a missing
// one. A new playlist per call keeps items of an earlier read out of the result.
std::vector<Item> ReadPlaylist(const std::string& path, bool m3u) {
    TCvnPlaylistFormat playlist;
    playlist.SetFileName(path);
    if (m3u)
        playlist.ReadM3U();
    else
        playlist.ReadPLS();
    return playlist.Items();
}

std::vector<Item> ReadM3UText(const std::string& text, const std::string& folder = "/lists/") {
    platform::MemoryByteStream stream(text);
    TCvnPlaylistFormat playlist;
    playlist.ReadM3U(stream, folder);
    return playlist.Items();
}

// Entries read from a PLS file with the text; "<f>" in expected names stands for its folder.
void ExpectPLSEntries(const char* name, const std::string& text, std::vector<Item> expected) {
    const std::string folder = corvane_test::MakeTempFolder();
    corvane_test::WriteFile(folder + "list.pls", text);
    // The expected items are a by-value copy, so they can be changed in place: substr(3) drops the
    // three characters of the marker, and "<f>a.mp3" becomes the folder followed by "a.mp3".
    for (auto& item : expected) {
        if (item.FileName().starts_with("<f>"))
            item.SetFileName(folder + item.FileName().substr(3));
    }
    EXPECT_EQ(ReadPlaylist(folder + "list.pls", false), expected) << name;
}

} // namespace

TEST(PlaylistFormat, ReadsAnM3UFileBesideItsEntries) {
    const std::string folder = corvane_test::MakeTempFolder() + "Lists/";
    corvane_test::WriteFile(folder + "list.m3u", "#EXTM3U\n#EXTINF:215,Artist - Song\nsong.mp3\n");
    EXPECT_EQ(ReadPlaylist(folder + "list.m3u", true),
              (std::vector<Item>{{folder + "song.mp3", "Artist - Song", 215}}));
}

TEST(PlaylistFormat, M3UEntries) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Item> items;
    };
    // An info line belongs to the next entry, even across a blank line, and is dropped if none
    // follows. Its length may be -1, text such as "abc" gives 0, and without a comma the title
    // stays empty. The header must be the first line that is not blank, in upper case, or the
    // whole list reads as empty. The bytes C4 E3, which are not valid UTF-8, come out as one UTF-8
    // character.
    const Case cases[] = {
        {"absolute, relative and url entries",
         "#EXTM3U\n/music/a.mp3\nsub/b.mp3\nhttp://radio.example/stream\n",
         {{"/music/a.mp3", "", 0}, {"/lists/sub/b.mp3", "", 0}, {"http://radio.example/stream", "", 0}}},
        {"lengths that are no numbers read as 0",
         "#EXTM3U\n#EXTINF:abc,Title\na.mp3\n#EXTINF:-1,Stream\n/s.mp3\n#EXTINF:7\nc.mp3\n",
         {{"/lists/a.mp3", "Title", 0}, {"/s.mp3", "Stream", -1}, {"/lists/c.mp3", "", 7}}},
        {"byte-order mark, CRLF, blank lines and comments",
         "\xEF\xBB\xBF\r\n#EXTM3U\r\n\r\n# a comment\r\n#EXTINF:5,T\r\n\r\na.mp3\r\n",
         {{"/lists/a.mp3", "T", 5}}},
        {"first line not the header", "a.mp3\n#EXTM3U\nb.mp3\n", {}},
        {"lower-case header", "#extm3u\nb.mp3\n", {}},
        {"info on the last line", "#EXTM3U\na.mp3\n#EXTINF:5,T\n", {{"/lists/a.mp3", "", 0}}},
        {"legacy text",
         "#EXTM3U\n#EXTINF:1,\xC4\xE3\n\xC4\xE3.mp3\n",
         {{"/lists/\xE4\xBD\xA0.mp3", "\xE4\xBD\xA0", 1}}},
        {"empty", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadM3UText(c.text), c.items) << c.name;
}

TEST(PlaylistFormat, PLSEntries) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Item> items;
    };
    // The count limits how many entries are read, and a negative one gives none. In the case of
    // 2000000000, entry 1 is found and entry 2 is not: reading ends there with a single blank item
    // instead of filling up to the count.
    const Case cases[] = {
        {"bare, relative and absolute files",
         "[playlist]\nNumberOfEntries=3\nFile1=a.mp3\nTitle1=A\nLength1=61\nFile2=/x/b.mp3\nFile3=sub/"
         "c.mp3\n",
         {{"<f>a.mp3", "A", 61}, {"/x/b.mp3", "", 0}, {"<f>sub/c.mp3", "", 0}}},
        {"keys and section in any case",
         "[Playlist]\r\nnumberofentries=1\r\nfile1=a.mp3\r\nLENGTH1=x\r\n",
         {{"<f>a.mp3", "", 0}}},
        {"other sections first",
         "[other]\nFile1=no.mp3\n[playlist]\nNumberOfEntries=1\nFile1=yes.mp3\n",
         {{"<f>yes.mp3", "", 0}}},
        {"a count far past the entries",
         "[playlist]\nNumberOfEntries=2000000000\nFile1=a.mp3\n",
         {{"<f>a.mp3", "", 0}, {"", "", 0}}},
        {"legacy text and a url",
         "[playlist]\nNumberOfEntries=1\nFile1=http://radio.example/s\nTitle1=\xC4\xE3\n",
         {{"http://radio.example/s", "\xE4\xBD\xA0", 0}}},
        {"no section", "NumberOfEntries=1\nFile1=a.mp3\n", {}},
        {"negative count", "[playlist]\nNumberOfEntries=-3\nFile1=a.mp3\n", {}},
    };
    for (const auto& c : cases)
        ExpectPLSEntries(c.name, c.text, c.items);
}

// Read key by key, a list this long took minutes; the watchdog fails a regression.
TEST(PlaylistFormat, LongPLSReadsInOnePass) {
    constexpr int Entries = 60000;
    std::string text = "[playlist]\nNumberOfEntries=" + std::to_string(Entries) + "\n";
    for (int n = 1; n <= Entries; ++n)
        text += "File" + std::to_string(n) + "=/m/" + std::to_string(n) + ".mp3\nLength" + std::to_string(n) +
                "=" + std::to_string(n) + "\n";
    const std::string path = corvane_test::MakeTempFolder() + "long.pls";
    corvane_test::WriteFile(path, text);
    const std::vector<Item> items = ReadPlaylist(path, false);
    // Must be fatal, since back() on an empty vector is undefined.
    ASSERT_EQ(items.size(), static_cast<size_t>(Entries));
    EXPECT_EQ(items.back(), (Item{"/m/60000.mp3", "", 60000}));
}

TEST(PlaylistFormat, WritesPLSThatReadsBack) {
    const std::string folder = corvane_test::MakeTempFolder() + "Lists/";
    const std::string path = folder + "l.pls";
    // The old file holds keys for entry 3, while two items are about to be written. Those keys
    // have to go, but Version and the extra section, which are no part of the items, have to
    // survive.
    corvane_test::WriteFile(path, "[playlist]\nVersion=2\nNumberOfEntries=3\nFile3=old.mp3\nTitle3=Old\n"
                                  "[extra]\nkeep=1\n");
    const std::vector<Item> items = {{folder + "a.mp3", "A", 61}, {"/x/b.mp3", "B", 7}};
    TCvnPlaylistFormat playlist;
    playlist.SetFileName(path);
    playlist.Items() = items;
    ASSERT_TRUE(playlist.WritePLS());

    const std::string written = corvane_test::ReadFile(path);
    // The first item lies in the list's own folder, so its path is written relative to it; the
    // second lies elsewhere and keeps its full path.
    EXPECT_NE(written.find("File1=a.mp3\n"), std::string::npos);
    EXPECT_NE(written.find("File2=/x/b.mp3\n"), std::string::npos);
    EXPECT_NE(written.find("NumberOfEntries=2\n"), std::string::npos);
    EXPECT_NE(written.find("Version=2\n"), std::string::npos);
    EXPECT_NE(written.find("[extra]\nkeep=1\n"), std::string::npos);
    EXPECT_EQ(written.find("File3"), std::string::npos);
    EXPECT_EQ(written.find("Title3"), std::string::npos);

    EXPECT_EQ(ReadPlaylist(path, false), items);
    // Reads again through the object that wrote. Emptied first, it can get the items only from the
    // file.
    playlist.ClearItems();
    playlist.ReadPLS();
    EXPECT_EQ(playlist.Items(), items);
}

TEST(PlaylistFormat, MissingPlaylistReadsNothingAndWritesNothing) {
    const std::string path = corvane_test::MakeTempFolder() + "missing.pls";
    TCvnPlaylistFormat playlist;
    EXPECT_TRUE(playlist.IsPlaylist());
    playlist.SetFileName(path);
    // The path of a missing file is not taken over, so the reads and the write below have no file
    // name to work with.
    EXPECT_TRUE(playlist.FileName().empty());
    playlist.ReadM3U();
    playlist.ReadPLS();
    EXPECT_EQ(playlist.AudioCount(), 0);
    // Gives WritePLS something to write, so its refusal cannot be put down to an empty list.
    playlist.Items().emplace_back("/a.mp3", "", 0);
    EXPECT_FALSE(playlist.WritePLS());
    EXPECT_EQ(corvane_test::ReadFile(path), "");
    playlist.ClearItems();
    EXPECT_EQ(playlist.AudioCount(), 0);
}
