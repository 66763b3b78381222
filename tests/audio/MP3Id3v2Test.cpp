/*
 * Tests the ID3v2 reader on tags that are mostly built byte by byte from frames, with a few files
 * written by common tools. Helpers put the frames into a tag, load it from memory and look at the
 * reader's content objects. The simple mode takes just the catalogue's five texts and steps over
 * the rest, while the full mode also fills lists, pictures, counters and events. Many cases put a
 * sound frame after a damaged or skipped one, because a reader that miscounts a size loses its
 * place and misses what follows.
 */
#include "audio/id3v2/MP3Id3v2.h"

#include "audio/id3v2/Id3v2Text.h"
#include "platform/ByteStream.h"
#include "support/Id3v2TagBuilder.h"
#include "support/TestEnvironment.h"
#include "support/ZlibFixtures.h"

#include <QBuffer>
#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace id3v2_test;

namespace {

// The mode is set before loading because it decides which frames are read; a change afterwards
// would not bring back frames already passed over.
std::unique_ptr<TMP3Id3v2> Read(const std::string& bytes, bool simpleInfoOnly = true) {
    auto reader = std::make_unique<TMP3Id3v2>();
    reader->SetSimpleInfoOnly(simpleInfoOnly);
    platform::MemoryByteStream stream(bytes);
    reader->LoadFromStream(stream);
    return reader;
}

std::unique_ptr<TMP3Id3v2> ReadFull(const std::string& bytes) {
    return Read(bytes, false);
}

// The data, encoding byte included, becomes the one title frame of a version 2.3 tag, so a test of
// text decoding has nothing else to go wrong.
std::string TitleOf(const std::string& frameData) {
    return Read(Tag(Frame("TIT2", frameData)))->Texts().ContentDescription();
}

std::string PictureBytes(const char* format) {
    // The sides differ so that a decoded picture can be told by its size, 4 by 3, without
    // comparing pixels, which JPEG would not keep exactly.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return buffer.data().toStdString();
}

// A frame whose format flags (the header's last byte) are set as given.
std::string FlaggedFrame(std::string_view id, const std::string& data, int major, uint8_t formatFlags) {
    std::string frame = Frame(id, data, major);
    // A frame header is ten bytes: four of name, four of size and two of flags, so index 9 is the
    // format byte.
    frame[9] = static_cast<char>(formatFlags);
    return frame;
}

std::string PngBytes() {
    return PictureBytes("PNG");
}

// One frame for every reader, with a check that the reader holds what the
// whole frame says, for the truncation tests.
struct CheckedFrame {
    std::string bytes;
    std::function<bool(TMP3Id3v2&)> read;
};

// The truncation test adds up the sizes in this order to find where each frame begins, so the list
// must match the body EveryFrameTag builds. Each check must also fail on a reader that did not get
// its frame. Literals are split after a picture type such as \x03 because a hex escape would
// swallow a following c as another digit.
std::vector<CheckedFrame> EveryFrame() {
    return {
        {Frame("TIT2", Text(1, Utf16LeMark + Utf16("Title") + std::string(2, '\0'))),
         [](TMP3Id3v2& r) { return r.Texts().ContentDescription() == "Title"; }},
        {Frame("TPE1", Text(0, "A/B")),
         [](TMP3Id3v2& r) {
             return r.Texts().Performers() == TStringList{"A", "B"};
         }},
        {Frame("TXXX", Text(0, std::string("d\0v", 3))),
         [](TMP3Id3v2& r) { return r.UserDefinedText().ItemCount() == 1; }},
        {Frame("TLAN", Text(0, "engfre")), [](TMP3Id3v2& r) { return r.Texts().Languages().size() == 2; }},
        {Frame("WXXX", Text(1, Utf16LeMark + Utf16("d") + std::string(2, '\0') + "http://x")),
         [](TMP3Id3v2& r) { return r.UserDefinedWeb().ItemCount() == 1; }},
        {Frame("IPLS", Text(0, std::string("job\0person\0", 11))),
         [](TMP3Id3v2& r) { return r.InvolvedPeople().ItemCount() == 1; }},
        {Frame("APIC", Text(0, std::string("image/png\0\x03"
                                           "cover\0",
                                           17) +
                                   PngBytes())),
         [](TMP3Id3v2& r) { return !r.Images().Pictures().CoverFront().isNull(); }},
        {Frame("PCNT", BigEndian(7, 4)), [](TMP3Id3v2& r) { return r.PlayCounter() == 7; }},
        {Frame("POPM", std::string("a@b\0\x05", 5) + BigEndian(9, 4)),
         [](TMP3Id3v2& r) { return r.Popularimeter().Counter() == 9; }},
        {Frame("OWNE", Text(0, std::string("10\0"
                                           "20020315ABC",
                                           14))),
         [](TMP3Id3v2& r) { return r.Owner().Seller() == "ABC"; }},
        {Frame("ETCO", "\x02" + std::string("\x03", 1) + BigEndian(100, 4)),
         [](TMP3Id3v2& r) {
             // The frame holds one event at 100, so moving to 1000 passes it once. The callback
             // refers to the local count and is taken off before that goes out of scope.
             int fired = 0;
             r.OnEventTiming = [&](TMP3Id3v2&, int32_t, TMP3Id3EventType) { ++fired; };
             r.CheckEvent(1000);
             r.OnEventTiming = nullptr;
             return fired == 1;
         }},
        {Frame("MCDI", "cd"), [](TMP3Id3v2& r) { return r.CdIdentifier() == "cd"; }},
    };
}

// Picture bytes of a cover: every byte value, $FF $00 pairs and letters
// included, so that a reader that looks into them goes astray.
std::string CoverBytes(size_t size) {
    std::string cover = "\xFF\xD8\xFF\xE0";
    // 131 is odd, so 256 steps in a row give each byte value once.
    for (size_t i = cover.size(); i < size; ++i)
        cover += static_cast<char>(i * 131 % 256);
    return cover;
}

// The stored form of unsynchronised bytes: a $00 after every $FF.
std::string Unsynchronised(std::string_view bytes) {
    // For example FF FE becomes FF 00 FE. A reader has to drop the zero again, and a size counted
    // before this step no longer matches the stored length.
    std::string stored;
    for (const char byte : bytes) {
        stored += byte;
        if (byte == '\xFF')
            stored += '\0';
    }
    return stored;
}

// The five texts the catalogue takes from a tag.
struct CatalogueTexts {
    std::string title;
    TStringList performers;
    std::string album;
    std::string year;
    std::string genre;
    bool operator==(const CatalogueTexts&) const = default;
};

// The genre is taken from ContentGroup, where the simple mode leaves the text of TCON.
CatalogueTexts CatalogueTextsOf(const TMP3Id3v2& reader) {
    const TMP3Id3Text& texts = reader.Texts();
    return {texts.ContentDescription(), texts.Performers(), texts.Album(), texts.Year(),
            texts.ContentGroup()};
}

// GoogleTest finds this by its name and argument type, and prints the five texts when a comparison
// fails instead of raw bytes.
void PrintTo(const CatalogueTexts& texts, std::ostream* out) {
    *out << "{" << texts.title << " |";
    for (const std::string& performer : texts.performers)
        *out << " " << performer;
    *out << " | " << texts.album << " | " << texts.year << " | " << texts.genre << "}";
}

constexpr size_t TagHeaderSize = 10;

std::string EveryFrameTag() {
    std::string body;
    for (const CheckedFrame& frame : EveryFrame())
        body += frame.bytes;
    // The 40 zero bytes are padding, so the truncation test also cuts after the last frame.
    return Tag(body + std::string(40, '\0'));
}

} // namespace

// A text frame is read through a buffer of 64,000 bytes; the rest is skipped.
TEST(MP3Id3v2, TextFrameBeyondItsBufferIsCut) {
    // The encoding byte does not count towards the limit: a text of exactly 64,000 letters comes
    // through whole, and one of 70,000 loses its last 6,000.
    EXPECT_EQ(TitleOf(Text(0, std::string(70000, 'a'))), std::string(64000, 'a'));
    EXPECT_EQ(TitleOf(Text(0, std::string(64000, 'b'))), std::string(64000, 'b'));
}

// Each text encoding, as the title frame's data.
TEST(MP3Id3v2, TextEncodingsDecodeToUtf8) {
    // Made with a count because a plain "\0" literal appended to a string adds nothing: it ends at
    // its first zero.
    const std::string zero(1, '\0');
    const struct {
        const char* name;
        std::string data;
        std::string title;
    } cases[] = {
        {"latin, no terminator", Text(0, "Song"), "Song"},
        {"latin, terminator dropped", Text(0, "Song" + zero), "Song"},
        {"legacy code page", Text(0, "\xD6\xD0\xCE\xC4"), "中文"},
        {"utf-8 kept in encoding 0", Text(0, "Grüße"), "Grüße"},
        {"legacy text that is also valid utf-8", Text(0, "\xD4\xB6\xD2\xB9"), "远夜"},
        {"utf-16 little-endian mark", Text(1, Utf16LeMark + Utf16("AB")), "AB"},
        {"utf-16 big-endian mark", Text(1, Utf16BeMark + Utf16("AB", true)), "AB"},
        {"utf-16 without mark", Text(1, Utf16("AB")), "AB"},
        {"utf-16 terminator dropped", Text(1, Utf16LeMark + Utf16("AB") + zero + zero), "AB"},
        {"utf-16 non-latin", Text(1, Utf16LeMark + "\x2D\x4E\x87\x65"), "中文"},
        {"utf-16 surrogate pair", Text(1, Utf16LeMark + "\x3C\xD8\xB5\xDF"), "\U0001F3B5"},
        {"utf-16 lone surrogate", Text(1, Utf16LeMark + std::string("\x3C\xD8", 2) + Utf16("A")), "\uFFFDA"},
        {"utf-16 odd last byte", Text(1, Utf16LeMark + Utf16("A") + "B"), "A"},
        {"utf-16be odd last byte", Text(2, Utf16("AB", true) + "C"), "AB"},
        {"utf-16be without mark", Text(2, Utf16("AB", true)), "AB"},
        {"utf-8", Text(3, "Título" + zero), "Título"},
        // Declared UTF-8 is never read in the legacy code page, which would
        // take the letter after a bad byte into a double-byte character.
        {"utf-8 with latin-1 bytes", Text(3, "Caf\xE9 No\xEBl"), "Caf\uFFFD No\uFFFDl"},
        {"utf-8 sequence cut short",
         Text(3, "\xE4\xB8"
                 "a\xF0\x9F\x8E"),
         "\uFFFDa\uFFFD"},
        {"utf-8 surrogate and overlong forms",
         Text(3, "\xED\xA0\x80"
                 "b\xC0\xAF"),
         "\uFFFD\uFFFD\uFFFDb\uFFFD\uFFFD"},
        {"latin, bytes after the terminator", Text(0, "Song" + zero + "junk"), "Song"},
        {"utf-16, units after the terminator", Text(1, Utf16LeMark + Utf16("AB") + zero + zero + "j\xFF"),
         "AB"},
        {"encoding byte only", Text(1, ""), ""},
        {"no bytes at all", "", ""},
    };
    // Each title goes through a whole tag, so the frame's length as well as the decoder decides
    // where the text ends.
    for (const auto& c : cases)
        EXPECT_EQ(TitleOf(c.data), c.title) << c.name;
}

TEST(MP3Id3v2, SimpleModeFillsTheFiveResults) {
    const auto reader =
        Read(Tag(Frame("TIT2", Text(0, "T")) + Frame("TPE1", Text(0, "A/B/")) + Frame("TALB", Text(0, "Al")) +
                 Frame("TYER", Text(0, "1999")) + Frame("TCON", Text(0, "(17)Rock")) +
                 Frame("TRCK", Text(0, "3")) + Frame("TBPM", Text(0, "120"))));
    EXPECT_TRUE(reader->TagPresent());
    EXPECT_DOUBLE_EQ(reader->Version(), 3.0);
    EXPECT_EQ(reader->Texts().ContentDescription(), "T");
    // The slash at the end leaves an empty third performer here. The version 2.2 test below gives
    // the same text and gets two.
    EXPECT_EQ(reader->Texts().Performers(), (TStringList{"A", "B", ""}));
    EXPECT_EQ(reader->Texts().Album(), "Al");
    EXPECT_EQ(reader->Texts().Year(), "1999");
    EXPECT_EQ(reader->Texts().ContentGroup(), "(17)Rock");
    EXPECT_EQ(reader->Texts().TrackNumber(), "") << "simple mode reads only the five texts";
    EXPECT_EQ(reader->Texts().BPM(), 0);
}

TEST(MP3Id3v2, Version22ReadsTitleArtistAlbumOnly) {
    const auto reader = Read(Tag(Frame22("TT2", Text(1, Utf16LeMark + Utf16("Ti"))) +
                                     Frame22("TP1", Text(0, "A/B/")) + Frame22("TYE", Text(0, "1999")) +
                                     Frame22("TCO", Text(0, "Rock")) + Frame22("TAL", Text(0, "Al")),
                                 2));
    EXPECT_DOUBLE_EQ(reader->Version(), 2.0);
    EXPECT_EQ(reader->Texts().ContentDescription(), "Ti");
    EXPECT_EQ(reader->Texts().Performers(), (TStringList{"A", "B"}));
    EXPECT_EQ(reader->Texts().Album(), "Al");
    // The tag does hold a year and a genre frame, but the simple mode takes neither from version
    // 2.2.
    EXPECT_EQ(reader->Texts().Year(), "");
    EXPECT_EQ(reader->Texts().ContentGroup(), "");
}

// A frame of separators (or many small frames) must not grow a list to many
// times the bytes of the tag.
TEST(MP3Id3v2, ListsStopAtTheirCap) {
    const std::string slashes(100000, '/');
    // The first frame alone would give far more entries than the cap, and the second tries to add
    // one to a list that is already full.
    const auto reader = Read(Tag(Frame("TPE1", Text(0, slashes)) + Frame("TPE1", Text(0, "A"))));
    EXPECT_EQ(reader->Texts().Performers().size(), id3v2::MaxListEntries);
    std::string people;
    // Counting up to and including the cap makes one pair more than the list may hold.
    for (size_t i = 0; i <= id3v2::MaxListEntries; ++i)
        people += std::string("j\0p\0", 4);
    const auto full = ReadFull(Tag(Frame("TCOM", Text(0, slashes)) + Frame("TLAN", Text(0, slashes)) +
                                   Frame("IPLS", Text(0, people))));
    EXPECT_EQ(full->Texts().Composer().size(), id3v2::MaxListEntries);
    EXPECT_EQ(full->Texts().Languages().size(), id3v2::MaxListEntries);
    EXPECT_EQ(full->InvolvedPeople().ItemCount(), static_cast<int32_t>(id3v2::MaxListEntries));
}

TEST(MP3Id3v2, Version22FrameOfSizeZeroIsEmpty) {
    // The empty year frame is a bare header. The reader must go on straight after it, or the title
    // would be lost.
    const auto reader = Read(Tag(Frame22("TYE", "") + Frame22("TT2", Text(0, "Ti")), 2));
    EXPECT_EQ(reader->Texts().ContentDescription(), "Ti");
}

TEST(MP3Id3v2, Version24UsesSynchsafeSizesUtf8AndRecordingYear) {
    // With its encoding byte the artist takes 201 bytes, stored synchsafe as 1 * 128 + 73. Read as
    // a plain number those two bytes would be 329, past the end of the frame, so the title shows
    // which way the size was read.
    const std::string longArtist(200, 'a');
    const auto reader = Read(Tag(Frame("TPE1", Text(3, longArtist), 4) + Frame("TIT2", Text(3, "Título"), 4) +
                                     Frame("TDRC", Text(3, "2019-05-01T12:00"), 4),
                                 4));
    EXPECT_DOUBLE_EQ(reader->Version(), 4.0);
    EXPECT_EQ(reader->Texts().Performers(), TStringList{longArtist});
    EXPECT_EQ(reader->Texts().ContentDescription(), "Título");
    // The recording time is a full timestamp, and its first four characters are the year.
    EXPECT_EQ(reader->Texts().Year(), "2019");
}

// Taggers write several artists (or genres) of a version 2.4 tag as values
// separated by terminators.
TEST(MP3Id3v2, Version24ValuesAreSeparatedLikeSlashes) {
    const std::string zero(1, '\0');
    const std::string zero2(2, '\0');
    // Each UTF-16 value carries its own byte-order mark, which must not end up in the second name.
    // The genre text has an empty value first and another in the middle, then 100,000 zero bytes
    // of padding.
    const auto reader = Read(
        Tag(Frame("TPE1", Text(1, Utf16LeMark + Utf16("A") + zero2 + Utf16LeMark + Utf16("B") + zero2), 4) +
                Frame("TIT2", Text(3, "T" + zero + zero), 4) +
                Frame("TCON", Text(0, zero + "Rock" + zero + zero + "Pop" + std::string(100000, '\0')), 4),
            4));
    EXPECT_EQ(reader->Texts().Performers(), (TStringList{"A", "B"}));
    EXPECT_EQ(reader->Texts().ContentDescription(), "T");
    EXPECT_EQ(reader->Texts().ContentGroup(), "/Rock//Pop")
        << "empty values keep their place, padding leaves none";
}

TEST(MP3Id3v2, YearFrameWinsOverRecordingTime) {
    // The recording time comes second here, so a reader that simply kept the last value would
    // answer 2019.
    const auto reader = Read(Tag(Frame("TYER", Text(0, "1999")) + Frame("TDRC", Text(0, "2019"))));
    EXPECT_EQ(reader->Texts().Year(), "1999");
}

// An unsynchronised writer stores the byte-order mark $FF $FE as $FF $00 $FE.
TEST(MP3Id3v2, UnsynchronisationIsUndoneOnlyWhenFlagged) {
    const std::string title = Frame("TIT2", Text(1, std::string("\xFF\x00\xFE", 3) + Utf16("A")));
    const auto flagged = Read(Tag(title, 3, 0x80));
    EXPECT_TRUE(flagged->Unsynchronisation());
    EXPECT_EQ(flagged->Texts().ContentDescription(), "A");
    // Without the flag the zero belongs to the text. The bytes FF 00 are then no byte-order mark,
    // and the title decodes to something else.
    EXPECT_NE(Read(Tag(title))->Texts().ContentDescription(), "A");
}

// Version 2.4 frame sizes count the stored bytes, so a frame holding a
// $FF $00 pair must not shift the frames after it.
TEST(MP3Id3v2, Version24UnsynchronisesFrameByFrame) {
    // The stored text is 6 bytes (the encoding byte, FF 00 FE and two for the letter) and 5 once
    // the zero is dropped. The frame size says 6, so a reader that undid the whole tag first would
    // start the next frame a byte late.
    const std::string album = Text(1, std::string("\xFF\x00\xFE", 3) + Utf16("A"));
    const std::string title = Frame("TIT2", Text(0, "T"), 4);
    const auto withFlags = [&](uint8_t formatFlags, const std::string& prefix) {
        std::string frame = Frame("TALB", prefix + album, 4);
        frame[9] = static_cast<char>(formatFlags);
        return frame;
    };
    // The same album is marked in three ways: for the whole tag, for the frame alone (0x02), and
    // for the frame with a data length (0x01 added). In the last case four more bytes stand before
    // the text and must be stepped over.
    const struct {
        const char* name;
        std::string tag;
    } cases[] = {
        {"tag flag", Tag(withFlags(0, "") + title, 4, 0x80)},
        {"frame flag", Tag(withFlags(0x02, "") + title, 4)},
        {"frame flag with data length", Tag(withFlags(0x03, BigEndian(4, 4)) + title, 4)},
    };
    for (const auto& c : cases) {
        const auto reader = Read(c.tag);
        EXPECT_EQ(reader->Texts().Album(), "A") << c.name;
        EXPECT_EQ(reader->Texts().ContentDescription(), "T") << c.name;
    }
}

// Compressed frames are inflated (after the group byte, the inflated size or
// data length indicator, and version 2.4's unsynchronisation); one that does
// not inflate whole within its stated size, or is encrypted, is dropped, and
// the frames after it are read all the same.
TEST(MP3Id3v2, CompressedFramesAreInflatedOrDropped) {
    const std::string title = Text(1, Utf16LeMark + Utf16("Compressed title"));
    const std::string zipped = fixtures::Compressed(title);
    const auto size = static_cast<uint32_t>(title.size());
    std::string damaged = zipped;
    // Flipping bits in the middle leaves the zlib header in order, so the fault shows up while the
    // data is being inflated.
    damaged[damaged.size() / 2] ^= 0x55;
    std::string unsynchronised; // the stored form of the zlib bytes in a 2.4 frame
    for (const char byte : zipped) {
        unsynchronised += byte;
        if (byte == '\xFF')
            unsynchronised += '\0';
    }
    // The versions use different flag bits. In 2.3, 0x80 means compressed, 0x40 encrypted and 0x20
    // grouped. In 2.4, 0x40 means grouped, 0x08 compressed, 0x04 encrypted, 0x02 unsynchronised
    // and 0x01 a data length. So 0x4B is 0x40 + 0x08 + 0x02 + 0x01, and its data starts with the
    // group byte and then the length.
    const struct {
        const char* name;
        int major;
        uint8_t flags;
        std::string data;
        const char* title;
    } cases[] = {
        {"2.3 compressed", 3, 0x80, BigEndian(size, 4) + zipped, "Compressed title"},
        {"2.3 compressed and grouped", 3, 0xA0, BigEndian(size, 4) + "\x07" + zipped, "Compressed title"},
        {"2.4 compressed with data length", 4, 0x09, Synchsafe(size) + zipped, "Compressed title"},
        {"2.4 grouped, compressed, unsynchronised", 4, 0x4B, "\x07" + Synchsafe(size) + unsynchronised,
         "Compressed title"},
        {"2.4 compressed without data length", 4, 0x08, zipped, "Compressed title"},
        {"damaged", 3, 0x80, BigEndian(size, 4) + damaged, ""},
        {"cut short", 4, 0x09, Synchsafe(size) + zipped.substr(0, zipped.size() - 3), ""},
        {"inflates past its stated size", 3, 0x80, BigEndian(size - 1, 4) + zipped, ""},
        {"2.3 encrypted", 3, 0x40, "\x01" + title, ""},
        {"2.4 encrypted", 4, 0x04, "\x01" + title, ""},
        {"2.3 grouped only", 3, 0x20, "\x07" + title, "Compressed title"},
    };
    for (const auto& c : cases) {
        const auto reader = Read(
            Tag(FlaggedFrame("TIT2", c.data, c.major, c.flags) + Frame("TPE1", Text(0, "Artist"), c.major),
                c.major));
        EXPECT_EQ(reader->Texts().ContentDescription(), c.title) << c.name;
        // The artist follows the tested frame, so it also shows that a dropped frame was passed
        // over by its stored size.
        EXPECT_EQ(reader->Texts().Performers(), TStringList{"Artist"}) << c.name;
    }
}

TEST(MP3Id3v2, UnsynchronisedPairAcrossTheChunkBorderReadsAsOneByte) {
    // The mark's $FF is the 500th byte of the body and its $00 the 501st.
    const std::string filler = Frame("TALB", Text(0, std::string(477, 'f')));
    // The size is written as 5, the count after the zero is dropped: the encoding byte, FF FE and
    // two bytes for Z. Frame is not used because it would count the stored 6.
    const std::string title = "TIT2" + BigEndian(5, 4) + std::string(2, '\0') +
                              Text(1, std::string("\xFF\x00\xFE", 3) + Utf16("Z"));
    const std::string tag = Tag(filler + title, 3, 0x80);
    // The album frame takes 10 + 1 + 477 = 488 bytes, the title's header 10 more and its encoding
    // byte one, which makes 499. The FF is next, at body index 499 behind the ten bytes of the tag
    // header. These two checks guard the premise should the filler's length change.
    ASSERT_EQ(static_cast<uint8_t>(tag[10 + 499]), 0xFF);
    ASSERT_EQ(tag[10 + 500], '\0');
    EXPECT_EQ(Read(tag)->Texts().ContentDescription(), "Z");
}

TEST(MP3Id3v2, DamagedTagsKeepWhatCameBefore) {
    const std::string title = Frame("TIT2", Text(0, "T"));
    // The title comes first in each tag and must survive whatever is wrong after it. A frame that
    // runs past the body still gives the bytes that are there, while a size with its top bit set,
    // negative as a signed number, gives nothing. Nine zero bytes at the end are one short of a
    // frame header and must not disturb the album.
    const struct {
        const char* name;
        std::string tag;
        std::string album;
    } cases[] = {
        {"tag larger than the stream", Tag(title + Frame("TALB", Text(0, "Al")), 3, 0, 100000), "Al"},
        {"frame running past the body",
         Tag(title + "TALB" + BigEndian(10, 4) + std::string(2, '\0') + Text(0, "Al")), "Al"},
        {"negative frame size",
         Tag(title + "TALB" + BigEndian(0x80000005, 4) + std::string("\0\0\0Al\0\0", 7)), ""},
        {"frame of size zero", Tag(title + Frame("TALB", "") + Frame("TYER", Text(0, "1"))), ""},
        {"padding after the frames", Tag(title + std::string(95, '\0')), ""},
        {"frame ending in the padding", Tag(title + Frame("TALB", Text(0, "Al")) + std::string(9, '\0')),
         "Al"},
    };
    for (const auto& c : cases) {
        const auto reader = Read(c.tag);
        EXPECT_EQ(reader->Texts().ContentDescription(), "T") << c.name;
        EXPECT_EQ(reader->Texts().Album(), c.album) << c.name;
    }
    // TagSize reports what the header claims, not the bytes the stream really held.
    EXPECT_EQ(Read(cases[0].tag)->TagSize(), 100000);
}

TEST(MP3Id3v2, FrameAfterABadSizeIsNotRead) {
    // After a size that cannot be right there is no telling where the next frame begins, so
    // reading stops, even though a sound title follows here.
    const auto reader =
        Read(Tag("TALB" + BigEndian(0x80000005, 4) + std::string(2, '\0') + Frame("TIT2", Text(0, "T"))));
    EXPECT_EQ(reader->Texts().ContentDescription(), "");
}

TEST(MP3Id3v2, ExtendedHeaderIsSteppedOver) {
    // The two versions count the extended header differently. In 2.3 the size leaves out its own
    // four bytes, so 6 means 4 + 6 = 10 bytes to step over. In 2.4 the size includes them, so 6
    // means 4 + 2 = 6 bytes.
    const std::string frames = Frame("TIT2", Text(0, "T"));
    EXPECT_EQ(
        Read(Tag(BigEndian(6, 4) + std::string(6, '\0') + frames, 3, 0x40))->Texts().ContentDescription(),
        "T");
    EXPECT_EQ(Read(Tag(Synchsafe(6) + std::string(2, '\0') + Frame("TIT2", Text(0, "T"), 4), 4, 0x40))
                  ->Texts()
                  .ContentDescription(),
              "T");
}

// Some writers set the flag and write no extended header.
TEST(MP3Id3v2, ExtendedHeaderFlagIsIgnoredWhenAFrameFollowsTheHeader) {
    // Flag 0x40 is set, yet the bytes after the tag header are a frame's name. Taken as an
    // extended header's size they would carry the reader far past both texts.
    for (const int major : {3, 4}) {
        const auto reader =
            Read(Tag(Frame("TIT2", Text(0, "T"), major) + Frame("TALB", Text(0, "Al"), major), major, 0x40));
        EXPECT_TRUE(reader->ExtendedHeader()) << major;
        EXPECT_EQ(reader->Texts().ContentDescription(), "T") << major;
        EXPECT_EQ(reader->Texts().Album(), "Al") << major;
    }
}

// Some writers stored version 2.4 frame sizes as plain numbers. A picture of
// 36,074 bytes (00 00 8C EA) read as synchsafe is 18,154 bytes long and ends
// inside the picture.
TEST(MP3Id3v2, Version24PlainFrameSizesAreRecognised) {
    std::string jpeg = "\xFF\xD8\xFF\xE0";
    // The picture data ends up 14 bytes shorter than the frame: the encoding byte and 13 bytes for
    // the image type, picture type and empty description. The values run from 0x80 to 0xFE, so no
    // stretch of them can pass for a frame name or for padding.
    for (size_t i = 0; jpeg.size() < 36074 - 14; ++i)
        jpeg += static_cast<char>(0x80 | (i * 37 % 0x7F)); // no letters, no zeros
    const std::string picture = Text(0, std::string("image/jpeg\0\x03\0", 13) + jpeg);
    ASSERT_EQ(picture.size(), 36074U);
    // Built by hand because Frame would write a version 2.4 size as synchsafe. The 18,154 above
    // comes from 0x8C * 128 + 0xEA, that is 17,920 + 234.
    const std::string plainPicture = "APIC" + BigEndian(36074, 4) + std::string(2, '\0') + picture;
    const std::string texts = Frame("TIT2", Text(3, "Title"), 4) + Frame("TPE1", Text(3, "Artist"), 4) +
                              Frame("TALB", Text(3, "Album"), 4);
    // The right reading of a size is the one that leads to something sensible: another frame,
    // padding or the end of the tag. The first three tags try one each, and the last makes sure
    // that a proper synchsafe size is still taken as such.
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"plain-sized picture before the texts", plainPicture + texts + std::string(300, '\0')},
        {"plain-sized picture last, before padding", texts + plainPicture + std::string(300, '\0')},
        {"plain-sized picture ending the tag", texts + plainPicture},
        {"synchsafe picture", Frame("APIC", picture, 4) + texts},
    };
    for (const auto& c : cases) {
        const auto reader = Read(Tag(c.body, 4));
        EXPECT_EQ(reader->Texts().ContentDescription(), "Title") << c.name;
        EXPECT_EQ(reader->Texts().Performers(), TStringList{"Artist"}) << c.name;
        EXPECT_EQ(reader->Texts().Album(), "Album") << c.name;
    }
    // A plain reading that leads nowhere either keeps the synchsafe one.
    const auto damaged = Read(Tag(plainPicture.substr(0, 20000) + texts, 4));
    // Here the picture is cut to 20,000 bytes. The plain size of 36,074 leads past the end of the
    // tag, and the synchsafe one ends at 10 + 18,154 = 18,164, still among picture bytes. Neither
    // finds a frame, so the texts behind stay unread.
    EXPECT_EQ(damaged->Texts().ContentDescription(), "")
        << "the synchsafe frame end falls inside the picture";
}

TEST(MP3Id3v2, StreamsWithoutATagReadAsNoTag) {
    // The streams are empty, shorter than the ten-byte header, marked TAG instead of ID3, and
    // audio from the first byte.
    for (const std::string& bytes :
         {std::string(), std::string("ID3\x03\0", 5), std::string("TAG") + std::string(200, 'x'),
          std::string("\xFF\xFB\x90\x00", 4) + std::string(20, '\0')}) {
        const auto reader = Read(bytes);
        EXPECT_FALSE(reader->TagPresent());
        EXPECT_EQ(reader->Texts().ContentDescription(), "");
    }
}

TEST(MP3Id3v2, ReadsTheStreamFromItsPosition) {
    const std::string bytes = "junk" + Tag(Frame("TIT2", Text(0, "T")));
    platform::MemoryByteStream stream(bytes);
    // Reading starts where the caller left the stream. From position 0 the reader would meet junk
    // and report no tag.
    stream.Seek(4);
    TMP3Id3v2 reader;
    reader.LoadFromStream(stream);
    EXPECT_EQ(reader.Texts().ContentDescription(), "T");
}

TEST(MP3Id3v2, FileNameLoadsTheFileAndAMissingFileReadsNothing) {
    const std::string folder = corvane_test::MakeTempFolder();
    corvane_test::WriteFile(folder + "a.mp3", Tag(Frame("TIT2", Text(0, "T"))));
    TMP3Id3v2 reader;
    reader.SetFileName(folder + "a.mp3");
    EXPECT_EQ(reader.FileName(), folder + "a.mp3");
    EXPECT_EQ(reader.Texts().ContentDescription(), "T");
    // The frame is a ten-byte header, an encoding byte and one letter. The tag's own ten-byte
    // header is not counted.
    EXPECT_EQ(reader.TagSize(), 12);
    // The same reader is used again, so this also shows that results of the file before do not
    // linger when the next one cannot be opened.
    reader.SetFileName(folder + "missing.mp3");
    EXPECT_EQ(reader.TagSize(), 0);
    EXPECT_EQ(reader.Texts().ContentDescription(), "");
}

// A file cut inside its tag (the header still claims the whole size) keeps
// every frame before the cut as the whole tag reads it, and invents none after it.
TEST(MP3Id3v2Full, ATagCutAnywhereKeepsTheFramesBeforeTheCut) {
    const std::string tag = EveryFrameTag();
    const std::vector<CheckedFrame> frames = EveryFrame();
    // Each possible length is tried, from an empty stream to the whole tag, and each is read
    // afresh in full mode.
    for (size_t cut = 0; cut <= tag.size(); ++cut) {
        const auto reader = ReadFull(tag.substr(0, cut));
        // The header alone is enough for a tag to count as present, even with no frame behind it.
        EXPECT_EQ(reader->TagPresent(), cut >= TagHeaderSize) << "cut at " << cut;
        size_t frameStart = TagHeaderSize;
        for (const CheckedFrame& frame : frames) {
            const size_t frameEnd = frameStart + frame.bytes.size();
            // A frame that ends at or before the cut must be read, and one that starts at or after
            // it must not. For a frame the cut runs through, nothing is asserted, because what can
            // be saved from it depends on its kind.
            if (frameEnd <= cut) {
                EXPECT_TRUE(frame.read(*reader)) << frame.bytes.substr(0, 4) << " lost at a cut at " << cut;
            } else if (frameStart >= cut) {
                EXPECT_FALSE(frame.read(*reader))
                    << frame.bytes.substr(0, 4) << " read before it began at " << cut;
            }
            frameStart = frameEnd;
        }
    }
}

// Tags written by Debian's tools (lame 3.100 and mutagen's mid3v2).
TEST(MP3Id3v2, ReadsTagsWrittenByCommonTools) {
    const struct {
        const char* file;
        CatalogueTexts texts;
    } cases[] = {
        {"lame-v23.mp3", {"Morning Song", {"Ann", "Bob"}, "First Album", "2001", "Jazz"}},
        {"lame-v23-chinese.mp3", {"晨曲", {"王菲"}, "唱游", "1998", ""}},
        {"mutagen-v24.mp3",
         {"Título",
          {[] {
              std::string artist;
              // The name comes to 180 letters, more than the 127 a single synchsafe byte can
              // count, so the frame size needs two bytes.
              for (int i = 0; i < 30; ++i)
                  artist += "Artist";
              return artist;
          }()},
          "Álbum",
          "2019",
          "Rock"}},
    };
    for (const auto& c : cases) {
        TMP3Id3v2 reader;
        reader.SetFileName(corvane_test::DataPath(std::string("id3v2/") + c.file));
        EXPECT_TRUE(reader.TagPresent()) << c.file;
        EXPECT_EQ(CatalogueTextsOf(reader), c.texts) << c.file;
    }
}

// The frames the simple mode skips are stepped over, not read, and the texts
// around them come out as they do when the whole tag is read.
TEST(MP3Id3v2, SimpleModeReadsTheTextsAroundSkippedFrames) {
    // The picture data holds letters, zeros and FF 00 pairs, so a reader that looked for frames
    // inside it, or lost count, would go wrong.
    const std::string picture = Text(0, std::string("image/jpeg\0\x03\0", 13) + CoverBytes(3000));
    const auto apic = [&](int major) { return Frame("APIC", picture, major); };
    const auto texts = [](int major) {
        return Frame("TIT2", Text(0, "Title"), major) + Frame("TPE1", Text(0, "A/B"), major) +
               Frame("TALB", Text(1, Utf16LeMark + Utf16("Al")), major) +
               Frame(major == 4 ? "TDRC" : "TYER", Text(0, "1999"), major) +
               Frame("TCON", Text(0, "Rock"), major);
    };
    const std::string padding(300, '\0');
    const std::string texts22 = Frame22("TT2", Text(0, "Title")) + Frame22("TP1", Text(0, "A/B")) +
                                Frame22("TAL", Text(1, Utf16LeMark + Utf16("Al")));
    // The title and artist frames take the first 30 bytes of texts(3).
    const std::string cutTag = Tag(texts(3).substr(0, 30) + apic(3) + texts(3).substr(30));
    const CatalogueTexts everyText{"Title", {"A", "B"}, "Al", "1999", "Rock"};
    const CatalogueTexts titleAndArtists{"Title", {"A", "B"}, "", "", ""};
    // Where the picture is whole, the texts on both sides of it must come out. Where it is cut off
    // or claims to run past the tag, those before it remain and those after it are given up. The
    // cut case drops the last texts and the final ten bytes of the picture with them.
    const struct {
        const char* name;
        std::string tag;
        CatalogueTexts texts;
    } cases[] = {
        {"2.2 picture first",
         Tag(Frame22("PIC", Text(0, "JPG\x03" + CoverBytes(3000))) + texts22, 2),
         {"Title", {"A", "B"}, "Al", "", ""}},
        {"2.3 picture first", Tag(apic(3) + texts(3) + padding), everyText},
        {"2.3 picture last", Tag(texts(3) + apic(3) + padding), everyText},
        {"2.3 picture ending the tag", Tag(texts(3) + apic(3)), everyText},
        {"2.4 picture first", Tag(apic(4) + texts(4) + padding, 4), everyText},
        {"2.4 picture last", Tag(texts(4) + apic(4), 4), everyText},
        {"2.3 tag unsynchronised", Tag(Unsynchronised(apic(3) + texts(3)), 3, 0x80), everyText},
        {"2.4 frames unsynchronised",
         Tag(FlaggedFrame("APIC", Unsynchronised(picture), 4, 0x02) +
                 FlaggedFrame("TALB", Unsynchronised(Text(1, Utf16LeMark + Utf16("Al"))), 4, 0x02) +
                 Frame("TIT2", Text(0, "Title"), 4),
             4),
         {"Title", {}, "Al", "", ""}},
        {"2.3 extended header", Tag(BigEndian(6, 4) + std::string(6, '\0') + apic(3) + texts(3), 3, 0x40),
         everyText},
        {"2.4 extended header", Tag(Synchsafe(6) + std::string(2, '\0') + apic(4) + texts(4), 4, 0x40),
         everyText},
        {"tag cut inside the picture", cutTag.substr(0, cutTag.size() - texts(3).size() + 20),
         titleAndArtists},
        {"picture running past the tag",
         Tag(texts(3).substr(0, 30) + "APIC" + BigEndian(100000, 4) + std::string(2, '\0') + picture +
             texts(3).substr(30)),
         titleAndArtists},
        {"tag larger than the file", Tag(texts(3) + apic(3), 3, 0, 1000000), everyText},
    };
    // The tags are read in simple mode, the default of Read.
    for (const auto& c : cases)
        EXPECT_EQ(CatalogueTextsOf(*Read(c.tag)), c.texts) << c.name;
}

namespace {

// A stream that counts the bytes read from it.
class CountingStream : public platform::MemoryByteStream {
public:
    using MemoryByteStream::MemoryByteStream;
    // Counts what was really delivered, not what was asked for. Moving the position adds nothing,
    // which is how skipping a picture is told from reading it.
    size_t Read(void* buffer, size_t count) override {
        const size_t read = MemoryByteStream::Read(buffer, count);
        BytesRead += read;
        return read;
    }
    size_t BytesRead = 0;
};

} // namespace

// The catalogue keeps only texts: a cover costs it no reading.
TEST(MP3Id3v2, SimpleModeDoesNotReadThePictures) {
    constexpr size_t CoverSize = 200000;
    const std::string picture = Text(0, std::string("image/jpeg\0\x03\0", 13) + CoverBytes(CoverSize));
    // Sound data behind the tag, so that reading on past the tag's end would be counted as well.
    const std::string audio(20000, '\xAA');
    const struct {
        const char* name;
        std::string tag;
    } cases[] = {
        {"2.2",
         Tag(Frame22("TT2", Text(0, "Title")) + Frame22("PIC", Text(0, "JPG\x03" + CoverBytes(CoverSize))) +
                 Frame22("TAL", Text(0, "Al")) + std::string(500, '\0'),
             2)},
        {"2.3", Tag(Frame("TIT2", Text(0, "Title")) + Frame("APIC", picture) + Frame("TALB", Text(0, "Al")) +
                    std::string(500, '\0'))},
        {"2.4", Tag(Frame("TIT2", Text(0, "Title"), 4) + Frame("APIC", picture, 4) +
                        Frame("TALB", Text(0, "Al"), 4) + std::string(500, '\0'),
                    4)},
    };
    // The album stands behind the cover, so finding it proves that the reader got past the
    // picture.
    for (const auto& c : cases) {
        const std::string bytes = c.tag + audio;
        CountingStream stream(bytes);
        TMP3Id3v2 reader;
        reader.LoadFromStream(stream);
        EXPECT_EQ(reader.Texts().ContentDescription(), "Title") << c.name;
        EXPECT_EQ(reader.Texts().Album(), "Al") << c.name;
        // The limit is 20,000 bytes, a tenth of the cover. That leaves ample room for headers,
        // texts and some reading ahead, but not for going through the picture.
        EXPECT_LT(stream.BytesRead, CoverSize / 10) << c.name;
    }
}

// Full mode.

TEST(MP3Id3v2Full, TextFramesFillTheirFields) {
    const auto reader = ReadFull(Tag(
        Frame("TCON", Text(0, "Rock")) + Frame("TIT1", Text(0, "Group")) + Frame("TBPM", Text(0, "120")) +
        Frame("TDLY", Text(0, "x1")) + Frame("TCOM", Text(0, "a//b")) + Frame("TFLT", Text(0, "MPG/3")) +
        Frame("TMED", Text(0, "DAT/4")) + Frame("TLAN", Text(0, "engFRE")) + Frame("TLAN", Text(0, "xx")) +
        Frame("TRCK", Text(0, "3/12")) + Frame("TSIZ", Text(0, " 42 ")) + Frame("TUNK", Text(0, "dropped"))));
    const TMP3Id3Text& texts = reader->Texts();
    // TCON came first with Rock and TIT1 after it with Group. Both accessors then give the later
    // text.
    EXPECT_EQ(texts.ContentGroup(), "Group");
    EXPECT_EQ(texts.Content(), "Group");
    EXPECT_EQ(texts.BPM(), 120);
    EXPECT_EQ(texts.PlaylistDelay(), 0) << "a text that is no number reads as 0";
    // An empty value between two slashes keeps its place in the list.
    EXPECT_EQ(texts.Composer(), (TStringList{"a", "", "b"}));
    EXPECT_EQ(texts.FileType(), TMP3ID3FileType::ftMPG3);
    EXPECT_EQ(texts.MediaType(), TMP3ID3MediaType::mtDAT_32KHZ_12B_4CH);
    // A language text is cut into codes of three letters, whatever their case, and the second
    // frame adds to the list of the first. The two letters xx match no code and leave an empty
    // name.
    EXPECT_EQ(texts.Languages(), (TStringList{"English", "French", ""}));
    EXPECT_EQ(texts.TrackNumber(), "3/12");
    // The blanks on both sides of the number do not stop it from being read.
    EXPECT_EQ(texts.Size(), 42);
}

TEST(MP3Id3v2Full, EnumeratedTextsCompareWhole) {
    // A media text must match a known one completely: small letters or a slash with nothing behind
    // it make it unknown, not a near match.
    const struct {
        std::string media;
        TMP3ID3MediaType expected;
    } cases[] = {{"DIG", TMP3ID3MediaType::mtDIG},
                 {"CD", TMP3ID3MediaType::mtCD},
                 {"REE/IV", TMP3ID3MediaType::mtREE_IV},
                 {"cd", TMP3ID3MediaType::mtUNKONW},
                 {"CD/", TMP3ID3MediaType::mtUNKONW}};
    for (const auto& c : cases)
        EXPECT_EQ(ReadFull(Tag(Frame("TMED", Text(0, c.media))))->Texts().MediaType(), c.expected) << c.media;
    EXPECT_EQ(ReadFull(Tag(Frame("TFLT", Text(0, "mpg"))))->Texts().FileType(), TMP3ID3FileType::ftUNKNOW);
}

TEST(MP3Id3v2Full, UserDefinedTextsAndUrls) {
    const std::string zero2(2, '\0');
    // In the second TXXX the description is little-endian and the value big-endian, so each part
    // must be decoded by its own mark. In WXXX just the description follows the encoding byte; the
    // address after the two-byte terminator is in single bytes. The frames TXXX and WXXX each add
    // an entry to their list, and the unknown WZZZ adds nothing.
    const auto reader = ReadFull(
        Tag(Frame("TXXX", Text(0, std::string("desc\0value", 10))) +
            Frame("TXXX", Text(1, Utf16LeMark + Utf16("d") + zero2 + Utf16BeMark + Utf16("v", true))) +
            Frame("WXXX", Text(1, Utf16LeMark + Utf16("home") + zero2 + "http://a.example/")) +
            Frame("WOAR", "http://artist.example/\0") + Frame("WZZZ", "dropped")));
    TMP3Id3v2& r = *reader;
    EXPECT_EQ(r.UserDefinedText().ItemCount(), 2);
    // The first pair is the selected one after loading, though a second was added behind it.
    EXPECT_EQ(r.UserDefinedText().Description(), "desc");
    EXPECT_EQ(r.UserDefinedText().Value(), "value");
    r.UserDefinedText().SetItemIndex(1);
    EXPECT_EQ(r.UserDefinedText().Description(), "d");
    EXPECT_EQ(r.UserDefinedText().Value(), "v");
    EXPECT_EQ(r.UserDefinedWeb().Description(), "home");
    EXPECT_EQ(r.UserDefinedWeb().URL(), "http://a.example/");
    EXPECT_EQ(r.Web().OfficialArtist(), "http://artist.example/");
}

TEST(MP3Id3v2Full, InvolvedPeopleArePairs) {
    const auto reader = ReadFull(Tag(Frame("IPLS", Text(0, std::string("mix\0Ann\0bass\0Bob\0drums", 23)))));
    // The accessor gives a const reference, while choosing another entry changes the list's index,
    // so the const is cast away.
    TMP3IdIpl& people = const_cast<TMP3IdIpl&>(reader->InvolvedPeople());
    // Five texts make three pairs, and the last has a job but no person.
    ASSERT_EQ(people.ItemCount(), 3);
    EXPECT_EQ(people.Job(), "mix");
    EXPECT_EQ(people.Person(), "Ann");
    people.SetItemIndex(2);
    EXPECT_EQ(people.Job(), "drums");
    EXPECT_EQ(people.Person(), "");
    const auto padded = ReadFull(Tag(Frame("IPLS", Text(0, std::string("mix\0Ann\0\0", 9)))));
    EXPECT_EQ(padded->InvolvedPeople().ItemCount(), 1) << "a zero byte of padding adds no pair";
}

TEST(MP3Id3v2Full, PicturesAreDecodedInMemory) {
    const std::string png = PngBytes();
    // The byte after the image type chooses the slot: 3 front cover, 4 back cover, 0x13 band logo,
    // 5 leaflet. The picture of type 0x15 goes into no slot checked here, and the leaflet holds 64
    // letters x instead of an image. Its image type looks like a path, so a reader that built a
    // file name from it would be noticed. The title at the end shows that all five pictures were
    // passed correctly.
    const auto reader =
        ReadFull(Tag(Frame("APIC", Text(0, std::string("image/png\0\x03"
                                                       "front\0",
                                                       17) +
                                               png)) +
                     Frame("APIC", Text(1, std::string("image/png\0\x04", 11) + Utf16LeMark + Utf16("back") +
                                               std::string(2, '\0') + png)) +
                     Frame("APIC", Text(0, std::string("image/jpeg\0\x13\0", 13) + PictureBytes("JPEG"))) +
                     Frame("APIC", Text(0, std::string("image/png\0\x15"
                                                       "late\0",
                                                       16) +
                                               png)) +
                     Frame("APIC", Text(0, std::string("../../x\0\x05"
                                                       "bad\0",
                                                       13) +
                                               std::string(64, 'x'))) +
                     Frame("TIT2", Text(0, "after"))));
    const TMP3IdImages& images = reader->Images();
    EXPECT_EQ(images.Pictures().CoverFront().size(), QSize(4, 3));
    EXPECT_EQ(images.Infos().CoverFront(), "front");
    EXPECT_EQ(images.Pictures().CoverBack().size(), QSize(4, 3));
    EXPECT_EQ(images.Infos().CoverBack(), "back");
    EXPECT_EQ(images.Pictures().BandLogo().size(), QSize(4, 3)) << "a picture without description";
    EXPECT_TRUE(images.Pictures().Leaflet().isNull()) << "undecodable data leaves the slot empty";
    EXPECT_EQ(images.Infos().Leaflet(), "");
    EXPECT_EQ(reader->Texts().ContentDescription(), "after");
    // This holds only if the temporary folder had no plain files in it when the test began.
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList(QDir::Files).empty()) << "no picture file is written";
    const std::string cover = Text(0, std::string("image/png\0\x03"
                                                  "zipped\0",
                                                  18) +
                                          png);
    // A compressed picture must go through the same decoding: the stated size is that of the whole
    // frame data, encoding byte and description included.
    const auto compressed = ReadFull(Tag(FlaggedFrame(
        "APIC", BigEndian(static_cast<uint32_t>(cover.size()), 4) + fixtures::Compressed(cover), 3, 0x80)));
    EXPECT_EQ(compressed->Images().Pictures().CoverFront().size(), QSize(4, 3));
    EXPECT_EQ(compressed->Images().Infos().CoverFront(), "zipped");
}

TEST(MP3Id3v2Full, CountersRatingAndOwnership) {
    // Counters are big-endian: 00 00 01 02 is 256 + 2 = 258. The same value in five bytes is not
    // taken and leaves 0. In a rating frame the counter follows the address, its terminator and
    // the rating byte, and it may be absent, in which case it reads as 0.
    const struct {
        const char* name;
        std::string frames;
        uint32_t playCounter;
        int32_t popularity;
    } cases[] = {
        {"four-byte counter", Frame("PCNT", std::string("\0\0\x01\x02", 4)), 258, 0},
        {"five-byte counter", Frame("PCNT", std::string("\0\0\0\x01\x02", 5)), 0, 0},
        {"rating with counter", Frame("POPM", std::string("me@x\0\x80\0\0\x01\0", 10)), 0, 256},
        {"rating without counter", Frame("POPM", std::string("me@x\0\x80", 6)) + Frame("TIT2", Text(0, "T")),
         0, 0},
    };
    for (const auto& c : cases) {
        const auto reader = ReadFull(Tag(c.frames));
        EXPECT_EQ(reader->PlayCounter(), c.playCounter) << c.name;
        EXPECT_EQ(reader->Popularimeter().Counter(), c.popularity) << c.name;
    }
    const auto rated = ReadFull(Tag(cases[2].frames));
    EXPECT_EQ(rated->Popularimeter().UserEmail(), "me@x");
    EXPECT_EQ(rated->Popularimeter().Rating(), 0x80);

    using namespace std::chrono;
    // The literal is split after the price's terminator because the digits of the date would
    // otherwise join the \0 as an octal escape.
    const auto owned = ReadFull(Tag(Frame("OWNE", Text(0, std::string("10\0"
                                                                      "20020315ABC",
                                                                      14)))));
    EXPECT_EQ(owned->Owner().Price(), "10");
    EXPECT_EQ(owned->Owner().DatePurchased(), year_month_day(year{2002}, March, day{15}));
    EXPECT_EQ(owned->Owner().Seller(), "ABC");
    const auto badDate = ReadFull(Tag(Frame("OWNE", Text(0, std::string("10\0"
                                                                        "20021345ABC",
                                                                        14)))));
    // Month 13 makes no date, so the purchase date falls back to the value of a cleared owner. The
    // date field has a fixed width of eight characters, so the seller behind it is still found.
    EXPECT_EQ(badDate->Owner().DatePurchased(), year_month_day(year{1900}, January, day{1}));
    EXPECT_EQ(badDate->Owner().Seller(), "ABC");
}

TEST(MP3Id3v2Full, CdIdentifierKeepsAtMost804Bytes) {
    EXPECT_EQ(ReadFull(Tag(Frame("MCDI", std::string(900, 'c'))))->CdIdentifier(), std::string(804, 'c'));
    EXPECT_EQ(ReadFull(Tag(Frame("MCDI", "abc")))->CdIdentifier(), "abc");
}

TEST(MP3Id3v2Full, EventTimingKeeps1001EventsAndCheckEventReplays) {
    // The first byte gives the unit of the times. Each event is then a type byte and a four-byte
    // time. There are 1002 of them at times 0 to 1001, one more than is kept, and all lie before
    // the 5000 asked for below, so the count shows the limit.
    std::string many = "\x02";
    for (int i = 0; i < 1002; ++i)
        many += "\x01" + BigEndian(static_cast<uint32_t>(i), 4);
    auto reader = ReadFull(Tag(Frame("ETCO", many)));
    int fired = 0;
    reader->OnEventTiming = [&](TMP3Id3v2&, int32_t, TMP3Id3EventType) { ++fired; };
    reader->CheckEvent(5000);
    EXPECT_EQ(fired, 1001);

    reader = ReadFull(Tag(
        Frame("ETCO", "\x02" + std::string("\x03", 1) + BigEndian(100, 4) + "\xFD" + BigEndian(5000, 4))));
    std::vector<std::pair<int32_t, TMP3Id3EventType>> events;
    reader->OnEventTiming = [&](TMP3Id3v2& sender, int32_t time, TMP3Id3EventType type) {
        EXPECT_EQ(&sender, reader.get());
        events.emplace_back(time, type);
    };
    // Each step gives a play position and the events due at it. Going from 150 to 6000 fires just
    // the one at 5000, as 100 has had its turn. Going back to 50 fires nothing but makes the
    // events due again, so 200 brings 100 a second time.
    const std::pair<int32_t, std::vector<int32_t>> steps[] = {
        {0, {}}, {150, {100}}, {6000, {5000}}, {50, {}}, {200, {100}}};
    for (const auto& [time, expected] : steps) {
        events.clear();
        reader->CheckEvent(time);
        std::vector<int32_t> times;
        for (const auto& event : events)
            times.push_back(event.first);
        EXPECT_EQ(times, expected) << "at " << time;
    }
    // Going back to the start makes both events due again, so a single jump to 6000 must raise
    // them together in order of time.
    reader->CheckEvent(0);
    events.clear();
    reader->CheckEvent(6000);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].second, TMP3Id3EventType::etMainPartStart);
    EXPECT_EQ(events[1].second, TMP3Id3EventType::etAudioEnd);
}

TEST(MP3Id3v2Full, ClearEmptiesEveryContentObject) {
    const auto reader = ReadFull(EveryFrameTag());
    // These checks come first so that the empty results after Clear mean something: the same
    // fields held content before.
    ASSERT_EQ(reader->Texts().ContentDescription(), "Title");
    ASSERT_EQ(reader->UserDefinedText().ItemCount(), 1);
    ASSERT_FALSE(reader->Images().Pictures().CoverFront().isNull());
    reader->Clear();
    EXPECT_EQ(reader->Texts().ContentDescription(), "");
    EXPECT_EQ(reader->Texts().Languages(), TStringList{});
    EXPECT_EQ(reader->UserDefinedText().ItemCount(), 0);
    EXPECT_EQ(reader->UserDefinedWeb().ItemCount(), 0);
    EXPECT_EQ(reader->InvolvedPeople().ItemCount(), 0);
    EXPECT_TRUE(reader->Images().Pictures().CoverFront().isNull());
    EXPECT_EQ(reader->Images().Infos().CoverFront(), "");
    EXPECT_EQ(reader->PlayCounter(), 0u);
    EXPECT_EQ(reader->Popularimeter().UserEmail(), "");
    EXPECT_EQ(reader->Owner().Seller(), "");
    EXPECT_EQ(reader->CdIdentifier(), "");
    EXPECT_TRUE(reader->TagPresent()) << "Clear leaves the header's findings";
}
