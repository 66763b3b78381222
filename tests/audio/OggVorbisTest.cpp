/*
 * Builds Ogg and ID3v2 byte strings in memory and compares what the readers report with the values
 * that went in. OggFile describes a complete stream, and a test changes its fields before Bytes()
 * lays out the pages. Read() then passes those bytes through a memory stream to a fresh
 * TOggVorbis. Damage cases overwrite bytes at computed offsets or add a tail after the last page.
 * The ID3v2 tests at the end belong here because the Ogg reader starts where such a tag ends, so
 * both must agree on its size.
 */
#include "audio/id3v2/MP3Id3v2.h"
#include "audio/ogg/ID3v2.h"
#include "audio/ogg/OggVorbis.h"

#include "support/AudioFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using fixtures::OggPage;

namespace {

// 132317 samples, three seconds at 44100 Hz plus 17. The audio pages carry multiples of 3000 up to
// 117000, so a match proves that the granule came from the closing page.
constexpr uint64_t TotalSamples = 3 * 44100 + 17;

// The defaults form a valid stereo file. Field changes must come before Bytes(), which builds the
// whole string anew from the current values on each call.
struct OggFile {
    uint8_t channels = 2;
    uint32_t sampleRate = 44100;
    int32_t nominalBitRate = 128000;
    std::vector<std::string> comments = {"TITLE=Song", "ARTIST=Band", "ALBUM=Record", "TRACKNUMBER=07/12",
                                         "DATE=2004",  "GENRE=Rock",  "COMMENT=Fine"};
    std::string vendor = "Test encoder";
    std::string audioTail; // bytes after the last page

    std::string Bytes() const {
        std::string bytes =
            OggPage({fixtures::VorbisIdentification(channels, sampleRate, nominalBitRate)}, 0, 0, 2);
        // A second packet shares the page with the comments, so the end of the comment packet is
        // not the end of the page.
        bytes += OggPage({fixtures::VorbisComments(vendor, comments), std::string(40, '\x05')}, 0, 1);
        // Pages 2 to 39 push the closing page well away from the headers. Page 39, for instance,
        // ends at granule 39 * 3000 = 117000.
        for (uint32_t page = 2; page < 40; ++page)
            bytes += OggPage({std::string(300, static_cast<char>(page))}, page * 3000, page);
        bytes += OggPage({std::string(200, '\x33')}, TotalSamples, 40, 4);
        return bytes + audioTail;
    }
};

// Meant for input on which ReadFromStream returns true, whether or not the content is intact. The
// check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value.
TOggVorbis Read(const std::string& bytes) {
    platform::MemoryByteStream stream(bytes);
    TOggVorbis ogg;
    EXPECT_TRUE(ogg.ReadFromStream(stream));
    return ogg;
}

} // namespace

TEST(OggVorbis, ReadsHeaderCommentsAndSamples) {
    const std::string plain = OggFile{}.Bytes();
    // A 1,034-byte ID3v2 tag (size bytes 00 00 08 00) in front changes nothing.
    const std::string tagged = fixtures::Id3v2Tag(1034) + plain;
    // Checks the fixture before relying on it. ID3v2 sizes hold seven bits per byte and leave out
    // the 10-byte header: 8 * 128 = 1024, and 1024 + 10 = 1034. The explicit length 4 keeps the
    // zero bytes in the string.
    ASSERT_EQ(tagged.substr(6, 4), std::string("\x00\x00\x08\x00", 4));
    for (const std::string* bytes : {&plain, &tagged}) {
        const auto ogg = Read(*bytes);
        EXPECT_TRUE(ogg.Valid());
        // The size covers the entire stream, including the tag in front.
        EXPECT_EQ(ogg.FileSize(), static_cast<int64_t>(bytes->size()));
        EXPECT_EQ(ogg.ChannelModeID(), 2);
        EXPECT_EQ(ogg.SampleRate(), 44100);
        // The header stores bits per second, 128000, while the accessor reports thousands.
        EXPECT_EQ(ogg.BitRateNominal(), 128);
        EXPECT_EQ(ogg.Samples(), static_cast<int64_t>(TotalSamples));
        EXPECT_EQ(ogg.Title(), "Song");
        EXPECT_EQ(ogg.Artist(), "Band");
        EXPECT_EQ(ogg.Album(), "Record");
        EXPECT_EQ(ogg.Track(), 7);
        EXPECT_EQ(ogg.Date(), "2004");
        EXPECT_EQ(ogg.Genre(), "Rock");
        EXPECT_EQ(ogg.Comment(), "Fine");
        EXPECT_EQ(ogg.Vendor(), "Test encoder");
    }
}

// A cover picture in the comments makes the packet longer than a page.
TEST(OggVorbis, CommentPacketIsReadAcrossPages) {
    // The title stands behind the 70,000-byte picture, so it can be found only if the pages are
    // joined correctly. The artist stands before the picture and lies on the first page.
    const std::string packet = fixtures::VorbisComments(
        "vendor", {"ARTIST=Band", "METADATA_BLOCK_PICTURE=" + std::string(70000, 'p'), "TITLE=Song"});
    // Puts the given comment pages between an identification page and two closing pages. Those are
    // numbered 9 and 10 whatever the count of comment pages, so the numbering has a gap that must
    // not disturb the sample count.
    const auto fileOf = [](const std::vector<std::string>& commentPages) {
        std::string bytes = OggPage({fixtures::VorbisIdentification(2, 44100, 128000)}, 0, 0, 2);
        for (const auto& page : commentPages)
            bytes += page;
        return bytes + OggPage({std::string(40, '\x05')}, 0, 9) +
               OggPage({std::string(200, '3')}, 4410, 10, 4);
    };
    // A full segment is 255 bytes. 120 segments hold 30600 bytes, so a packet of just over 70000
    // needs three pages; 255 segments hold 65025, so it needs two.
    const struct {
        const char* name;
        size_t segmentsPerPage;
        size_t pages;
    } cases[] = {
        {"three pages of 120 segments", 120, 3},
        {"full pages of 255 segments, as libogg writes them", 255, 2},
    };
    for (const auto& c : cases) {
        const auto pages = fixtures::OggPacketPages(packet, c.segmentsPerPage, 1);
        ASSERT_EQ(pages.size(), c.pages) << c.name;
        const auto ogg = Read(fileOf(pages));
        EXPECT_EQ(ogg.Artist(), "Band") << c.name;
        EXPECT_EQ(ogg.Title(), "Song") << c.name;
        EXPECT_EQ(ogg.Vendor(), "vendor") << c.name;
        EXPECT_EQ(ogg.Samples(), 4410) << c.name;
    }
    // A packet whose next page is missing, or does not continue it, ends where its pages end.
    auto pages = fixtures::OggPacketPages(packet, 120, 1);
    // Byte 5 of an Ogg page holds the header flags. Clearing it removes the mark that says the
    // page continues a packet, so the title on the third page must no longer be reached.
    pages[1][5] = '\0';
    EXPECT_EQ(Read(fileOf(pages)).Title(), "");
    // Here the first comment page is followed directly by a page that starts a new packet. The
    // artist survives because it was complete before the cut.
    EXPECT_EQ(Read(fileOf({pages[0]})).Artist(), "Band");
    EXPECT_EQ(Read(fileOf({pages[0]})).Title(), "");
}

TEST(OggVorbis, CommentRules) {
    OggFile file;
    // The entries share one packet on purpose: the long artist and the padded genre must not upset
    // the entries behind them.
    file.comments = {"title=A",
                     "TITLE=B",
                     "ARTIST=" + std::string(1000, 'x'),
                     "ALBUM=After long",
                     "  genre = padded  ",
                     "COMMENT=Caf\xC3\xA9",
                     "DATE=broken \xC3"};
    const auto ogg = Read(file.Bytes());
    EXPECT_EQ(ogg.Title(), "B");
    // The limit of 250 bytes applies to the whole entry, name included. "ARTIST=" takes 7 of them,
    // which leaves 243 for the value.
    EXPECT_EQ(ogg.Artist(), std::string(250 - 7, 'x'));
    // Cutting the artist must not shift the reading position: the full stored length, 1007 bytes,
    // has to be skipped for the album to be found.
    EXPECT_EQ(ogg.Album(), "After long");
    // The spaces around the name are not trimmed away to make it match, so the entry sets no
    // genre.
    EXPECT_EQ(ogg.Genre(), "");
    EXPECT_EQ(ogg.Comment(), "Caf\xC3\xA9");
    // The lone lead byte at the end is dropped and the text before it is kept, including its
    // trailing space.
    EXPECT_EQ(ogg.Date(), "broken ");
}

TEST(OggVorbis, TrackNumbers) {
    // The number before the slash counts, with spaces around it ignored. Text without a number and
    // negative values give 0, and 300 is held at 255.
    for (const auto& [text, track] : std::vector<std::pair<std::string, int>>{
             {"7", 7}, {"07/12", 7}, {" 3 / 9 ", 3}, {"x", 0}, {"", 0}, {"300", 255}, {"-2", 0}}) {
        OggFile file;
        file.comments = {"TRACKNUMBER=" + text};
        EXPECT_EQ(Read(file.Bytes()).Track(), track) << text;
    }
}

// A value outside the accepted range reads as 0 without making the file invalid, so callers have
// to handle 0 even when Valid() is true.
TEST(OggVorbis, OutOfRangeHeaderValuesReadAsZero) {
    OggFile file;
    file.channels = 6;
    file.sampleRate = 96000;
    file.nominalBitRate = 500000;
    auto ogg = Read(file.Bytes());
    EXPECT_TRUE(ogg.Valid());
    EXPECT_EQ(ogg.ChannelModeID(), 0);
    EXPECT_EQ(ogg.SampleRate(), 0);
    EXPECT_EQ(ogg.BitRateNominal(), 0);
    file.nominalBitRate = -1;
    EXPECT_EQ(Read(file.Bytes()).BitRateNominal(), 0);
}

TEST(OggVorbis, DamagedCommentCountsAndLengthsEndReading) {
    const std::string good = OggFile{}.Bytes();
    // The comment packet starts with seven bytes, the type 3 and "vorbis". The vendor's four-byte
    // length follows, then its text, then the four-byte comment count.
    const size_t vendorLength = good.find("\x03vorbis") + 7;
    const size_t count = vendorLength + 4 + std::string("Test encoder").size();
    struct Case {
        const char* name;
        size_t at;
        std::string bytes;
        std::string vendor;
    };
    // Lengths and counts are little-endian, so FF FF FF 7F asks for 2147483647 vendor bytes. With
    // the impossible count the vendor, read earlier, stays, but no title is taken although the
    // entries behind the count are intact.
    const Case cases[] = {
        {"count of 0xFFFFFFFF", count, "\xFF\xFF\xFF\xFF", "Test encoder"},
        {"vendor longer than the file", vendorLength, "\xFF\xFF\xFF\x7F", ""},
        {"first comment longer than the file", count + 4, "\x00\x00\x00\x10", "Test encoder"},
    };
    for (const auto& c : cases) {
        std::string bytes = good;
        bytes.replace(c.at, 4, std::string(c.bytes.data(), 4));
        const auto ogg = Read(bytes);
        EXPECT_TRUE(ogg.Valid()) << c.name;
        EXPECT_EQ(ogg.Vendor(), c.vendor) << c.name;
        EXPECT_EQ(ogg.Title(), "") << c.name;
        // The sample count comes from the end of the stream, so damage in the comments does not
        // affect it.
        EXPECT_EQ(ogg.Samples(), static_cast<int64_t>(TotalSamples)) << c.name;
    }
}

TEST(OggVorbis, SamplesComeFromTheLastRealPage) {
    struct Case {
        const char* name;
        std::string tail;
        int64_t samples;
    };
    // A granule with all bits set means that no packet ends on that page, so the search has to go
    // back to an earlier one. In the last case the byte after "OggS" is 1 where Ogg has version 0;
    // accepting it would turn the 07 bytes behind it into a granule.
    const Case cases[] = {
        {"a page without a granule after the last", OggPage({std::string(20, 'z')}, ~uint64_t{0}, 41),
         TotalSamples},
        {"a later small page in the same window", OggPage({std::string(20, 'z')}, TotalSamples + 5, 41),
         TotalSamples + 5},
        {"a capture pattern with another version", std::string("OggS\x01\x00", 6) + std::string(30, '\x07'),
         TotalSamples},
    };
    for (const auto& c : cases) {
        OggFile file;
        file.audioTail = c.tail;
        EXPECT_EQ(Read(file.Bytes()).Samples(), c.samples) << c.name;
    }
}

TEST(OggVorbis, ShortAndForeignFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        bool result;
        bool valid;
    };
    // The return value and Valid() answer different questions: a readable stream that is not
    // Vorbis gives true but stays invalid. An identification page takes 27 + 1 + 30 = 58 bytes, so
    // 57 is one too few.
    const Case cases[] = {
        {"empty", "", false, false},
        {"shorter than the identification", std::string(57, 'o'), false, false},
        {"not vorbis", OggPage({std::string(30, 'f')}, 0, 0, 2) + std::string(500, 'x'), true, false},
        {"identification only", OggPage({fixtures::VorbisIdentification(1, 8000, 16000)}, 0, 0, 2), true,
         true},
    };
    for (const auto& c : cases) {
        platform::MemoryByteStream stream(c.bytes);
        TOggVorbis ogg;
        EXPECT_EQ(ogg.ReadFromStream(stream), c.result) << c.name;
        EXPECT_EQ(ogg.Valid(), c.valid) << c.name;
        EXPECT_EQ(ogg.Samples(), 0) << c.name;
    }
    TOggVorbis ogg;
    EXPECT_FALSE(ogg.ReadFromFile(corvane_test::MakeTempFolder() + "missing.ogg"));
}

TEST(OggVorbis, ReadsAFile) {
    const std::string path = corvane_test::MakeTempFolder() + "song.ogg";
    corvane_test::WriteFile(path, OggFile{}.Bytes());
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.ReadFromFile(path));
    EXPECT_EQ(ogg.Title(), "Song");
}

TEST(Utf8Prefix, StopsAtTheFirstBrokenSequence) {
    // Covers a sequence cut off at the end, a lead byte followed by a plain character, an overlong
    // form (C0 80) and an encoded surrogate (ED A0 80). Whole sequences before the break are kept,
    // as with E4 BD A0.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"caf\xC3", "caf"},
        {"a\xC3(b", "a"},
        {"\xE4\xBD\xA0\xE5\xA5", "\xE4\xBD\xA0"},
        {"\xF0\x9F\x8E\xB5 note", "\xF0\x9F\x8E\xB5 note"},
        {"x\xC0\x80", "x"},
        {"y\xED\xA0\x80", "y"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Utf8Prefix(in), out) << in;
}

TEST(ID3v2, SizeRule) {
    struct Case {
        const char* name;
        std::string bytes;
        int64_t size;
    };
    std::string withFooter = fixtures::Id3v2Tag(100);
    // Flag 0x10 announces a footer of 10 bytes that the stored size leaves out: 100 + 10 = 110.
    // The bytes there are plain 'a', so the flag alone decides.
    withFooter[5] = 0x10;
    // The result counts the header. A tag that claims to run past the end of the stream counts as
    // no tag, hence 0 rather than 500.
    const Case cases[] = {
        {"no tag", std::string(50, 'x'), 0},
        {"tag", fixtures::Id3v2Tag(1034) + "rest", 1034},
        {"footer", withFooter + std::string(20, 'a'), 110},
        {"past the end", fixtures::Id3v2Tag(1034).substr(0, 500), 0},
        {"short header", "ID3\x03", 0},
    };
    for (const auto& c : cases) {
        platform::MemoryByteStream stream(c.bytes);
        EXPECT_EQ(TID3v2::TagSize(stream), c.size) << c.name;
    }
}

// Where the tag reader ends the tag is where the audio search and the Ogg
// reader start, even when a size byte has its top bit set.
TEST(ID3v2, SizeRuleAgreesWithTheTagReader) {
    // The 40000 bytes behind the header leave room even if 01 81 81 is taken with its top bits,
    // 16384 + 129 * 128 + 129 = 33025. The size therefore never falls to 0 for running past the
    // end.
    for (const char* sizeBytes : {"\x00\x00\x02\x00", "\x00\x00\x02\x80", "\x00\x01\x81\x81"}) {
        const std::string bytes =
            "ID3\x03" + std::string(2, '\0') + std::string(sizeBytes, 4) + std::string(40000, '\0');
        platform::MemoryByteStream stream(bytes);
        TMP3Id3v2 reader;
        reader.LoadFromStream(stream);
        // The tag reader's size leaves out the 10-byte header, while TID3v2 counts it.
        EXPECT_EQ(TID3v2::TagSize(stream), reader.TagSize() + 10) << static_cast<int>(sizeBytes[3]);
    }
}

TEST(ID3v2, DerivesTextsFromFrames) {
    using fixtures::Id3v2Frame;
    // Explicit lengths keep the embedded zeros, and the date literal is split because "\020" would
    // be read as one octal escape. The second TIT2 must win over the first, TOAL supplies the
    // album as there is no other album frame, and TCOM stands behind a 2000-byte unknown frame to
    // show that it is skipped.
    const std::string frames = Id3v2Frame("TIT2", std::string("\0Title ", 7)) + Id3v2Frame("TPE1", "Artist") +
                               Id3v2Frame("TRCK", "07/12") + Id3v2Frame("TCON", "(17)Rock") +
                               Id3v2Frame("COMM", std::string("\0engdesc\0The comment", 20)) +
                               Id3v2Frame("TDRC", std::string("\0"
                                                              "2004-05-06",
                                                              11)) +
                               Id3v2Frame("TOAL", "Original album") + Id3v2Frame("TIT2", "Later title") +
                               Id3v2Frame("XXXX", std::string(2000, 'q')) + Id3v2Frame("TCOM", "Composer");
    const std::string bytes = fixtures::Id3v2Tag(4096, frames) + "audio";
    platform::MemoryByteStream stream(bytes);
    TID3v2 tag;
    ASSERT_TRUE(tag.ReadFromStream(stream));
    EXPECT_TRUE(tag.Exists());
    EXPECT_EQ(tag.VersionID(), 3);
    EXPECT_EQ(tag.Size(), 4096);
    EXPECT_EQ(tag.Title(), "Later title");
    EXPECT_EQ(tag.Artist(), "Artist");
    EXPECT_EQ(tag.Album(), "Original album");
    EXPECT_EQ(tag.Track(), 7);
    EXPECT_EQ(tag.Year(), "2004");
    EXPECT_EQ(tag.Genre(), "Rock");
    EXPECT_EQ(tag.Comment(), "The comment");
    EXPECT_EQ(tag.Composer(), "Composer");
}

TEST(ID3v2, Version2FramesAndDamagedSizes) {
    // Version 2 frames have a three-letter name and a three-byte size without flags, so the header
    // is 6 bytes instead of 10.
    const std::string v2Frame = std::string("TT2\x00\x00\x05", 6) + "Title";
    const std::string v2Bytes = fixtures::Id3v2Tag(200, v2Frame, 2);
    platform::MemoryByteStream v2(v2Bytes);
    TID3v2 tag;
    ASSERT_TRUE(tag.ReadFromStream(v2));
    EXPECT_EQ(tag.Title(), "Title");

    // A frame claiming more bytes than the file holds ends reading quietly.
    const std::string huge = std::string("TIT2\x7F\xFF\xFF\xFF\x00\x00", 10) + "Cut";
    const std::string damagedBytes = fixtures::Id3v2Tag(100, huge);
    platform::MemoryByteStream damaged(damagedBytes);
    ASSERT_TRUE(tag.ReadFromStream(damaged));
    EXPECT_EQ(tag.Title(), "Cut");
    platform::MemoryByteStream tiny("ID3");
    // The same object has already read two tags, so a failed read must also clear the earlier
    // result.
    EXPECT_FALSE(tag.ReadFromStream(tiny));
    EXPECT_FALSE(tag.Exists());
}
