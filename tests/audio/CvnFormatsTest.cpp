/*
 * Checks how an audio file is classified by its extension and how its song details are then read
 * from tags and frame headers. SetFileName on a TCvnFormats picks the format object from the name;
 * ReadTags and ReadLength, called after it, fill the Detail that the tests compare. Most song
 * files are put together in memory from fixtures, written to a temporary folder and read back
 * through ReadSong; tests that must act between those steps drive TCvnFormats themselves. Expected
 * lengths are in milliseconds, so a rate of 128 kbit/s is 128 bits per unit.
 */
#include "audio/CvnFormats.h"
#include "audio/CvnWinampFormat.h"
#include "audio/playlist/CvnPlaylistFormat.h"

#include "support/AudioFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <typeinfo>

using fixtures::Id3v1Block;
using fixtures::Id3v2Frame;
using fixtures::Mp3Frames;

namespace {

// The name is appended without a separator, so the folder path has to end in one for the file to
// land inside it.
std::string WriteSong(const std::string& name, const std::string& bytes) {
    const std::string path = corvane_test::MakeTempFolder() + name;
    corvane_test::WriteFile(path, bytes);
    return path;
}

// Gives back a copy, so the result outlives the local formats object. A null Detail becomes
// default song data, which callers can't tell from a file that held nothing.
TCvnSongData ReadSong(const std::string& path) {
    TCvnFormats formats;
    formats.SetFileName(path);
    formats.ReadTags();
    formats.ReadLength();
    return formats.Detail() ? *formats.Detail() : TCvnSongData();
}

// The leading zero byte is the ID3v2 text encoding mark for ISO-8859-1. It is added as a counted
// string, since a plain "\0" literal would append nothing.
std::string TextFrame(const std::string& id, const std::string& text) {
    return Id3v2Frame(id, std::string(1, '\0') + text);
}

} // namespace

// Extensions match in upper, lower or mixed case, with or without one leading dot; a second dot,
// as in "..mp3", makes the type unknown. Engine 5 doesn't imply an unknown type: .WPL has it too
// and is still a playlist.
TEST(Format, ClassifiesExtensions) {
    struct Case {
        const char* extension;
        TCvnSongType type;
        int engine;
        bool playlist;
    };
    const Case cases[] = {
        {"mp3", TCvnSongType::mafMP3, 0, false},    {".Mp3", TCvnSongType::mafMP3, 0, false},
        {"MP3", TCvnSongType::mafMP3, 0, false},    {".MP4", TCvnSongType::mafNone, 5, false},
        {"", TCvnSongType::mafNone, 5, false},      {".NONE", TCvnSongType::mafNone, 5, false},
        {".RMP", TCvnSongType::mafRMP, 2, false},   {".M3U", TCvnSongType::mafM3U, 0, true},
        {".pls", TCvnSongType::mafPLS, 0, true},    {".WPL", TCvnSongType::mafWPL, 5, true},
        {".ogg", TCvnSongType::mafOgg, 4, false},   {".wma", TCvnSongType::mafWMA, 1, false},
        {".swf", TCvnSongType::mafSWF, 3, false},   {".mns", TCvnSongType::mafMNS, 2, false},
        {"..mp3", TCvnSongType::mafNone, 5, false},
    };
    for (const auto& c : cases) {
        // Starting as MP3 makes the mafNone cases count: SetExtension has to clear the earlier
        // type when it doesn't know the extension, not leave it standing.
        TCvnFormat format(TCvnSongType::mafMP3);
        format.SetExtension(c.extension);
        EXPECT_EQ(format.SongType(), c.type) << c.extension;
        EXPECT_EQ(format.EngineKind(), c.engine) << c.extension;
        EXPECT_EQ(format.IsPlaylist(), c.playlist) << c.extension;
    }
    EXPECT_EQ(TCvnFormat::GetEngineKind(12), EngineNone);
    EXPECT_EQ(TCvnFormat::GetEngineKind(200), EngineNone);
    EXPECT_EQ(TCvnFormat(TCvnSongType::mafOgg).Extension(), ".OGG");
}

// The group follows from the last part of the path alone: "folder.mp3/file" has no extension,
// although its folder seems to have one.
TEST(Formats, MakesTheGroupOfTheFileType) {
    struct Case {
        const char* name;
        // Held by reference because std::type_info can't be copied.
        const std::type_info& group;
        TCvnSongType type;
        bool playlist;
    };
    const Case cases[] = {
        {"a.mp3", typeid(TCvnWinampFormat), TCvnSongType::mafMP3, false},
        {"a.Mp3", typeid(TCvnWinampFormat), TCvnSongType::mafMP3, false},
        {"a.RMP", typeid(TCvnRealPlayerFormat), TCvnSongType::mafRMP, false},
        {"a.m3u", typeid(TCvnPlaylistFormat), TCvnSongType::mafM3U, true},
        {"a.PLS", typeid(TCvnPlaylistFormat), TCvnSongType::mafPLS, true},
        {"a.wpl", typeid(TCvnPlaylistFormat), TCvnSongType::mafWPL, true},
        {"a.ogg", typeid(TCvnOggFormat), TCvnSongType::mafOgg, false},
        {"a.wma", typeid(TCvnMediaPlayerFormat), TCvnSongType::mafWMA, false},
        {"a.ram", typeid(TCvnRealPlayerFormat), TCvnSongType::mafRAM, false},
        {"a.swf", typeid(TCvnFlashFormat), TCvnSongType::mafSWF, false},
        {"a.txt", typeid(TCvnFormatObject), TCvnSongType::mafNone, false},
        {"noextension", typeid(TCvnFormatObject), TCvnSongType::mafNone, false},
        {"folder.mp3/file", typeid(TCvnFormatObject), TCvnSongType::mafNone, false},
    };
    const std::string folder = corvane_test::MakeTempFolder();
    for (const auto& c : cases) {
        TCvnFormats formats;
        formats.SetFileName(folder + c.name);
        ASSERT_NE(formats.Item(), nullptr);
        // typeid applied to a reference to a polymorphic object gives the class of the object
        // made, not the declared base class.
        const TCvnFormatObject& item = *formats.Item();
        EXPECT_EQ(typeid(item), c.group) << c.name;
        EXPECT_EQ(item.SongType(), c.type) << c.name;
        EXPECT_EQ(item.IsPlaylist(), c.playlist) << c.name;
        // Playlist() must be non-null exactly when the item is a playlist format. RMP therefore
        // gives null here, as its group is the RealPlayer one.
        EXPECT_EQ(formats.Playlist() != nullptr, typeid(item) == typeid(TCvnPlaylistFormat)) << c.name;
        EXPECT_EQ(formats.FileName(), "") << c.name; // none of them exists
    }
}

TEST(Formats, FilterAndExtensionLists) {
    // The text is a chain of description|patterns| pairs, the combined entry first and then one
    // pair per group. RMP is listed with the playlists here, although TCvnFormat reports it as no
    // playlist.
    EXPECT_EQ(
        TCvnFormats::Filter(),
        "All Suported Audio File Types ( "
        "*.MP3;*.WMA;*.RA;*.RM;*.RAM;*.MNS;*.SWF;*.M3U;*.PLS;*.WPL;*.RMP;*.OGG; "
        ") |*.MP3;*.WMA;*.RA;*.RM;*.RAM;*.MNS;*.SWF;*.M3U;*.PLS;*.WPL;*.RMP;*.OGG;|MP3 Audio File Types ( "
        "*.MP3; ) |*.MP3;|Windows Media Player File Types ( *.WMA; ) |*.WMA;|Real Player File Types ( "
        "*.RA;*.RM;*.RAM;*.MNS; ) |*.RA;*.RM;*.RAM;*.MNS;|Flash Player File Types ( *.SWF; ) |*.SWF;|OGG "
        "Player File Types ( *.OGG; ) |*.OGG;|Playlist File Types ( *.M3U;*.PLS;*.WPL;*.RMP; ) "
        "|*.M3U;*.PLS;*.WPL;*.RMP;");
    // The scan list is narrower than the filter: Flash movies and the four extensions of the
    // playlist entry are left out.
    EXPECT_EQ(TCvnFormats::ScanFileExts(), "*.MP3;*.WMA;*.RA;*.RM;*.RAM;*.MNS;*.OGG;");
    EXPECT_EQ(TCvnFormatObject().Filter(), "");
    EXPECT_EQ(TCvnWinampFormat().Filter(), "MP3 Audio File Types ( *.MP3; ) |*.MP3;");
}

TEST(Formats, QtDialogFilterListsBothCases) {
    // Each description|patterns| pair becomes one Qt entry, with ";;" between entries and every
    // pattern given in lower and upper case. The ends_with check below also shows that no
    // separator trails the last entry.
    const std::string filter = QtOpenDialogFilter(TCvnFormats::Filter());
    EXPECT_TRUE(filter.starts_with("All Suported Audio File Types (*.mp3 *.MP3 *.wma *.WMA *.ra *.RA"));
    EXPECT_NE(
        filter.find(";;MP3 Audio File Types (*.mp3 *.MP3);;Windows Media Player File Types (*.wma *.WMA);;"),
        std::string::npos);
    EXPECT_TRUE(filter.ends_with(";;Playlist File Types (*.m3u *.M3U *.pls *.PLS *.wpl *.WPL *.rmp *.RMP)"));
    EXPECT_EQ(QtOpenDialogFilter(""), "");
}

// The two tags disagree on every field, so a value taken from the wrong one would show. The slash
// between artists in TPE1 comes out as a comma.
TEST(Formats, Id3v2TitleTakesNothingFromId3v1) {
    const std::string frames = TextFrame("TIT2", "V2 title") + TextFrame("TPE1", "One/Two") +
                               TextFrame("TALB", "V2 album") + TextFrame("TYER", "2003") +
                               TextFrame("TCON", "Jazz");
    const auto detail =
        ReadSong(WriteSong("song.mp3", fixtures::Id3v2Tag(1024, frames) + Mp3Frames(10) +
                                           Id3v1Block("V1 title", "V1 artist", "V1 album", "1999", "", 17)));
    EXPECT_EQ(detail.SongName(), "V2 title");
    EXPECT_EQ(detail.ArtistName(), "One,Two");
    EXPECT_EQ(detail.AlbumName(), "V2 album");
    EXPECT_EQ(detail.ReleaseDate(), "2003");
    EXPECT_EQ(detail.Genres(), "Jazz");
    // Ten frames of 417 bytes are 33360 bits, which at 128 per millisecond give 260 after
    // truncation. Counting the 128-byte ID3v1 block as audio would give 268.
    EXPECT_EQ(detail.SongLength(), static_cast<int32_t>(10 * 417 * 8 / 128));
}

// The title decides for the whole set: without one, the ID3v2 artist and album are dropped as
// well, not mixed with ID3v1 values. Genre number 17 is Rock in the ID3v1 list.
TEST(Formats, Id3v2WithoutTitleFallsBackToId3v1) {
    const std::string others = TextFrame("TPE1", "V2 artist") + TextFrame("TALB", "V2 album");
    const std::pair<const char*, std::string> untitledTags[] = {
        {"no title frame", others},
        {"title starting with a NUL", TextFrame("TIT2", std::string("\0junk", 5)) + others},
    };
    for (const auto& [name, frames] : untitledTags) {
        const auto detail = ReadSong(
            WriteSong("song.mp3", fixtures::Id3v2Tag(512, frames) + Mp3Frames(10) +
                                      Id3v1Block("V1 title", "V1 artist", "V1 album", "1999", "", 17)));
        EXPECT_EQ(detail.SongName(), "V1 title") << name;
        EXPECT_EQ(detail.ArtistName(), "V1 artist") << name;
        EXPECT_EQ(detail.AlbumName(), "V1 album") << name;
        EXPECT_EQ(detail.ReleaseDate(), "1999") << name;
        EXPECT_EQ(detail.Genres(), "Rock") << name;
    }

    const std::string frames = others;

    // The ID3v1 block is blank here, yet the ID3v2 artist still doesn't come back: the fallback
    // holds even when it yields nothing.
    const auto untitled =
        ReadSong(WriteSong("song.mp3", fixtures::Id3v2Tag(512, frames) + Mp3Frames(10) + Id3v1Block("")));
    EXPECT_EQ(untitled.SongName(), "");
    EXPECT_EQ(untitled.ArtistName(), "");
    EXPECT_EQ(untitled.Genres(), "");
}

TEST(Formats, LengthFromTheFirstFrame) {
    struct Case {
        const char* name;
        std::string head;
        // Size of the whole file, including leading tags and the ID3v1 block.
        size_t size;
        bool id3v1;
        int32_t length;
    };
    // Without a frame count the length is the bytes after the leading tags and padding, less any
    // ID3v1 block, times 8 / 128: 999,872 bytes give 62,492. The Xing case uses 50 * 1152 / 44100
    // s, or 1306 ms. Zeros after an ID3v2 tag are skipped up to 64 KiB, but 5000 bytes of them
    // with no tag already give 0. The 256-byte file gives 0, not the 16 its rate suggests.
    const Case cases[] = {
        {"1,000,000 bytes with an ID3v1 tag", Mp3Frames(4), 1'000'000, true, 62'492},
        {"after a 20 KB ID3v2 tag", fixtures::Id3v2Tag(20 * 1024) + Mp3Frames(4), 20 * 1024 + 100'000, false,
         100'000 * 8 / 128},
        // 50 frames of 1152 samples at 44100 Hz, whatever the bytes.
        {"VBR file with a Xing frame count",
         fixtures::Mp3FrameWith("\xFF\xFB\x10\x64", 104, 36, fixtures::XingHeader(50)) + Mp3Frames(50),
         100'000, true, 1306},
        {"frames past the search limit", std::string(5000, '\0') + Mp3Frames(4), 100'000, false, 0},
        {"after two stacked ID3v2 tags", fixtures::Id3v2Tag(6000) + fixtures::Id3v2Tag(6000) + Mp3Frames(4),
         12'000 + 100'000, false, 6250},
        {"after 20 KB of zeros padding the tag",
         fixtures::Id3v2Tag(1000) + std::string(20'000, '\0') + Mp3Frames(4), 21'000 + 100'000, false, 6250},
        {"after 64 KiB of zeros padding the tag",
         fixtures::Id3v2Tag(1000) + std::string(64 * 1024, '\0') + Mp3Frames(4), 1000 + 64 * 1024 + 100'000,
         false, 6250},
        {"after more than 64 KiB of zeros",
         fixtures::Id3v2Tag(1000) + std::string(70'000, '\0') + Mp3Frames(4), 71'000 + 100'000, false, 0},
        {"256 bytes", Mp3Frames(1, fixtures::Mp3Header128k, 128) + Mp3Frames(1, fixtures::Mp3Header128k, 128),
         256, false, 0},
    };
    for (const auto& c : cases) {
        std::string bytes = c.head;
        // Zeros fill the file up to its size, leaving room for the 128-byte ID3v1 block. Only the
        // head holds real frames, so the length must come from the first header and the byte
        // count, not from walking the frames.
        bytes.resize(c.size - (c.id3v1 ? 128 : 0), '\0');
        if (c.id3v1)
            bytes += Id3v1Block("");
        EXPECT_EQ(ReadSong(WriteSong("song.mp3", bytes)).SongLength(), c.length) << c.name;
    }
}

TEST(Formats, LengthOfAFileLargerThan256MiB) {
    const std::string path = WriteSong("big.mp3", Mp3Frames(4));
    std::filesystem::resize_file(path, 300'000'000); // sparse
    // 300,000,000 bytes are 2.4 billion bits, more than a signed 32-bit integer holds, although
    // the result itself fits. From 256 MiB on, a 32-bit product of bytes and 8 would overflow.
    EXPECT_EQ(ReadSong(path).SongLength(), 18'750'000);
}

TEST(Formats, SameExistingNameKeepsTheItem) {
    const std::string path = WriteSong("song.mp3", Mp3Frames(4));
    TCvnFormats formats;
    formats.SetFileName(path);
    TCvnFormatObject* item = formats.Item();
    // A marker that no file contains: it survives only if the second SetFileName neither replaces
    // the item nor clears its details.
    formats.Detail()->SetSongName("kept");
    formats.SetFileName(path);
    EXPECT_EQ(formats.Item(), item);
    EXPECT_EQ(formats.Detail()->SongName(), "kept");
    formats.SetFileName(path + "x");
    // Compares the title and not the pointer, since a new item could be placed at the address of
    // the freed one.
    EXPECT_NE(formats.Detail()->SongName(), "kept");
}

TEST(Formats, DamagedOrMissingFilesGiveDefaults) {
    const std::string folder = corvane_test::MakeTempFolder();
    // Each file breaks off or misleads at a different point: lone.mp3 is a frame header without a
    // body, junk.mp3 has no 0xFF byte to start a frame sync, and cut-id3v2.mp3 ends five bytes
    // past the ten-byte tag header, inside the first frame's own header.
    const std::pair<const char*, std::string> files[] = {
        {"empty.mp3", ""},
        {"ten.mp3", "0123456789"},
        {"lone.mp3", "\xFF\xFB\x90\x64"},
        {"junk.mp3", std::string(5000, '\x5A')},
        {"tag-only.mp3", Id3v1Block("")},
        {"huge-id3v2.mp3", "ID3\x03\x00\x00\x7F\x7F\x7F\x7F" + std::string(300, 'x')},
        {"cut-id3v2.mp3", fixtures::Id3v2Tag(4096, TextFrame("TIT2", "Title")).substr(0, 15)},
    };
    for (const auto& [name, bytes] : files) {
        corvane_test::WriteFile(folder + name, bytes);
        const auto detail = ReadSong(folder + name);
        EXPECT_EQ(detail.SongLength(), 0) << name;
        EXPECT_EQ(detail.SongName(), "") << name;
        EXPECT_EQ(detail.TrackIndex(), -1) << name;
    }
    // A missing file, a folder and an empty name still produce a Detail, holding defaults. That
    // differs from the object below, which was never given a name and has a null Detail.
    for (const std::string& name : {folder + "missing.mp3", folder, std::string()}) {
        TCvnFormats formats;
        formats.SetFileName(name);
        formats.ReadTags();
        formats.ReadLength();
        EXPECT_EQ(formats.FileName(), "");
        EXPECT_EQ(*formats.Detail(), TCvnSongData());
    }
    TCvnFormats none;
    none.ReadTags();
    none.ReadLength();
    EXPECT_EQ(none.Detail(), nullptr);
    EXPECT_EQ(none.FileName(), "");
}

TEST(Formats, FileThatVanishesOrShrinksAfterOpening) {
    const std::string path = WriteSong("song.mp3", fixtures::Id3v2Tag(600, TextFrame("TIT2", "T")) +
                                                       Mp3Frames(10) + Id3v1Block("A"));
    TCvnFormats formats;
    formats.SetFileName(path);
    // Twenty bytes cover just the tag header and the title's frame header, so the title is gone
    // even for a reader that kept the file open; one that opens it again finds no file. Both must
    // end in defaults.
    std::filesystem::resize_file(path, 20);
    std::filesystem::remove(path);
    formats.ReadTags();
    formats.ReadLength();
    EXPECT_EQ(formats.Detail()->SongLength(), 0);
    EXPECT_EQ(formats.Detail()->SongName(), "");
}

TEST(Formats, OggFilesGetNoTags) {
    const std::string path =
        WriteSong("song.ogg", fixtures::OggPage({fixtures::VorbisIdentification(2, 44100, 128000)}, 0, 0, 2) +
                                  fixtures::OggPage({fixtures::VorbisComments("v", {"TITLE=x"})}, 0, 1));
    // The file carries a title and a sample rate, so equality with default data shows that they
    // are passed over. The comparison takes in the length too.
    EXPECT_EQ(ReadSong(path), [] {
        TCvnSongData none;
        return none;
    }());
}
