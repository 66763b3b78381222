/*
 * Builds a music library on disk from one table that says both where each file goes and what a
 * reader should make of it. WriteMusicFolder takes the rows by index and picks a builder for each:
 * a tagged MP3 is an ID3v2 tag before copies of a short tone, the Ogg file is a fixture split into
 * pages and rebuilt with new comments, and the WMA file is copied as it is. The table,
 * kFirstSingle and the writer therefore all depend on the row order.
 */
#include "support/MusicFolder.h"

#include "platform/LegacyText.h"
#include "support/AudioFixtures.h"
#include "support/Id3v2TagBuilder.h"
#include "support/TestEnvironment.h"

#include <QString>

#include <gtest/gtest.h>

namespace corvane_test {

namespace {

// tone.mp3 is 29 frames (about a second) whose first frame takes nothing from
// before it, so whole copies of it follow each other into one longer stream.
constexpr int kToneMp3Seconds = 1;

// Plain and Legacy both go out under encoding byte 0, so a reader can tell them apart only by the
// text bytes; Utf16 goes under 1.
enum class TagText { Utf16, Plain, Legacy };

// Low byte first after the mark: ñ (U+00F1) becomes F1 00. QString already holds UTF-16, so a
// character beyond U+FFFF comes out as its two surrogates.
std::string Utf16LeOf(const std::string& utf8) {
    const QString text = QString::fromUtf8(utf8);
    std::string bytes = id3v2_test::Utf16LeMark;
    for (const QChar unit : text) {
        bytes += static_cast<char>(unit.unicode() & 0xFF);
        bytes += static_cast<char>(unit.unicode() >> 8);
    }
    return bytes;
}

std::string TextFrame(const char* id, const std::string& utf8, TagText encoding) {
    switch (encoding) {
    case TagText::Utf16:
        return id3v2_test::Frame(id, id3v2_test::Text(1, Utf16LeOf(utf8)));
    case TagText::Legacy:
        return id3v2_test::Frame(id, id3v2_test::Text(0, platform::Utf8ToLegacy(utf8)));
    case TagText::Plain:
        break;
    }
    // Plain text keeps its UTF-8 bytes, which agree with encoding byte 0 only while the text is
    // ASCII.
    return id3v2_test::Frame(id, id3v2_test::Text(0, utf8));
}

// Track and year are digits, so they stay plain whatever the encoding of the names.
std::string TaggedMp3(const MusicFile& file, int track, TagText encoding) {
    std::string frames = TextFrame("TIT2", file.title, encoding) + TextFrame("TPE1", file.artist, encoding) +
                         TextFrame("TALB", file.album, encoding) +
                         TextFrame("TRCK", std::to_string(track), TagText::Plain);
    if (!file.year.empty())
        frames += TextFrame("TYER", file.year, TagText::Plain);
    return id3v2_test::Tag(frames) + Mp3Tone(file.seconds);
}

// The singles: one artist each, initials C to J, in a folder that sorts after
// the others (so the folders the trial clicks keep their rows in the tree).
constexpr std::size_t kFirstSingle = 7;

// An ID3v2 tag that claims far more bytes than the file holds, then noise
// that looks like the start of MPEG frames.
std::string DamagedMp3() {
    // Each 0xFF is followed by a byte from 0xE0 to 0xFF, as in FF E1 at the start, which gives the
    // eleven set bits of an MPEG frame sync.
    std::string noise;
    for (int i = 0; i < 300; ++i)
        noise += (i % 3 == 0) ? '\xFF' : static_cast<char>(0xE0 + i % 32);
    return id3v2_test::Tag("TIT2", 3, 0, 0x0FFFFFF) + noise;
}

// The page number is left out because OggToneWithComments counts the pages anew.
struct OggPageParts {
    std::vector<std::string> packets;
    uint64_t granule = 0;
    uint8_t headerType = 0;
};

// Pages of a stream whose packets each end on their page, as libvorbis writes
// a short file.
std::vector<OggPageParts> SplitOggPages(const std::string& bytes) {
    constexpr size_t kHeaderSize = 27;
    std::vector<OggPageParts> pages;
    size_t at = 0;
    // Stops where there is no whole header or no OggS mark, so empty input gives no pages.
    while (at + kHeaderSize <= bytes.size() && bytes.compare(at, 4, "OggS") == 0) {
        OggPageParts page;
        page.headerType = static_cast<uint8_t>(bytes[at + 5]);
        // Eight bytes, lowest first, so they are read from the last one down.
        for (int i = 7; i >= 0; --i)
            page.granule = page.granule << 8 | static_cast<uint8_t>(bytes[at + 6 + i]);
        const size_t segments = static_cast<uint8_t>(bytes[at + 26]);
        size_t body = at + kHeaderSize + segments;
        std::string packet;
        // The body starts after the segment table, so while body is within the bytes the table
        // entries are too, and substr can't throw.
        for (size_t s = 0; s < segments && body <= bytes.size(); ++s) {
            const size_t length = static_cast<uint8_t>(bytes[at + kHeaderSize + s]);
            packet += bytes.substr(body, length);
            body += length;
            // A segment under 255 ends its packet: 600 bytes are laced as 255, 255, 90, and
            // exactly 255 as 255, 0. What is still in packet when the page ends is dropped, so
            // this relies on no packet running on to the next page.
            if (length < 255) {
                page.packets.push_back(packet);
                packet.clear();
            }
        }
        pages.push_back(page);
        at = body;
    }
    return pages;
}

// ReadFile gives empty bytes for a missing file; the assertion then returns from here before an
// empty target is written.
void CopyFixture(const std::string& name, const std::string& target) {
    const std::string bytes = ReadFile(DataPath(name));
    ASSERT_FALSE(bytes.empty()) << "missing fixture " << name;
    WriteFile(target, bytes);
}

} // namespace

// New singles go at the end: WriteMusicFolder takes rows 0 to 6 by number and the rest as singles.
// The table is built on the first call and kept, so references into it stay valid.
const std::vector<MusicFile>& MusicFolderFiles() {
    static const std::vector<MusicFile> files{
        {"Aurelia Quartz/Tidal Songs/01 - Mañana Tide.mp3", "Mañana Tide", "Aurelia Quartz", "Tidal Songs",
         false, "2004", 6},
        {"Aurelia Quartz/Tidal Songs/02 - Evening Tide.mp3", "Evening Tide", "Aurelia Quartz", "Tidal Songs",
         false, "2004", 6},
        {"Lin Hai/Shan Shui/01 - Yue Guang.mp3", "月光", "林海", "山水", false, "", 6},
        // The library takes neither Ogg comments nor WMA attributes: the file name names the song.
        {"Borealis Choir/Northern Sky.ogg", "Northern Sky", "", "", false, "", 6},
        {"Glacier Echo/Frost Line/Ice Field.wma", "Ice Field", "", "", false, "", 6},
        {"Harbor Lights/Night Ferry/Dockside.mp3", "Dockside", "", "", false, "", 6},
        {"Broken Tapes/Scratched.mp3", "Scratched", "", "", true, "", 0},
        {"Various Singles/01 Copper Rain.mp3", "Copper Rain", "Cobalt Drift", "Copper Rain", false, "2011",
         3},
        {"Various Singles/02 Dry Season.mp3", "Dry Season", "Dune Harbor", "Dry Season", false, "2012", 4},
        {"Various Singles/03 Emberlight.mp3", "Emberlight", "Ember Vale", "Emberlight", false, "2013", 5},
        {"Various Singles/04 Fogbound.mp3", "Fogbound", "Fjord Lanterns", "Fogbound", false, "2014", 6},
        {"Various Singles/05 Gravel Road.mp3", "Gravel Road", "Granite Bloom", "Gravel Road", false, "2015",
         7},
        {"Various Singles/06 Hush.mp3", "Hush", "Hollow Pines", "Hush", false, "2016", 8},
        {"Various Singles/07 Inkwell.mp3", "Inkwell", "Indigo Ferns", "Inkwell", false, "2017", 9},
        {"Various Singles/08 Jetty.mp3", "Jetty", "Juniper Coast", "Jetty", false, "2018", 10},
    };
    return files;
}

// Six seconds are six copies, 174 frames; zero gives no bytes.
std::string Mp3Tone(int seconds) {
    const std::string tone = ReadFile(DataPath("audio/tone.mp3"));
    std::string bytes;
    for (int i = 0; i < seconds / kToneMp3Seconds; ++i)
        bytes += tone;
    return bytes;
}

std::string OggToneWithComments(const std::vector<std::string>& comments) {
    std::vector<OggPageParts> pages = SplitOggPages(ReadFile(DataPath("audio/tone-stereo.ogg")));
    std::string bytes;
    uint32_t sequence = 0;
    bool commentsReplaced = false;
    for (OggPageParts& page : pages) {
        // The second packet of the stream is the comment header.
        if (!commentsReplaced && sequence == 1 && !page.packets.empty()) {
            // Only the first packet is swapped, so others that share the page, such as the setup
            // header, are kept.
            page.packets.front() = fixtures::VorbisComments("CorvaneJukebox tests", comments);
            commentsReplaced = true;
        }
        bytes += fixtures::OggPage(page.packets, page.granule, sequence++, page.headerType);
    }
    return bytes;
}

void WriteMusicFolder(const std::string& folder) {
    const auto& files = MusicFolderFiles();
    const std::string root = folder.ends_with('/') ? folder : folder + "/";
    WriteFile(root + files[0].path, TaggedMp3(files[0], 1, TagText::Utf16));
    WriteFile(root + files[1].path, TaggedMp3(files[1], 2, TagText::Plain));
    WriteFile(root + files[2].path, TaggedMp3(files[2], 1, TagText::Legacy));
    // These comments name an artist and an album that the table leaves empty, so a program that
    // did read them would disagree with the table.
    WriteFile(root + files[3].path,
              OggToneWithComments({"TITLE=Northern Sky", "ARTIST=Borealis Choir", "ALBUM=Polar Nights"}));
    CopyFixture("audio/tone.wma", root + files[4].path);
    WriteFile(root + files[5].path, Mp3Tone(6));
    WriteFile(root + files[6].path, DamagedMp3());
    for (std::size_t i = kFirstSingle; i < files.size(); ++i)
        WriteFile(root + files[i].path, TaggedMp3(files[i], 1, TagText::Plain));
}

} // namespace corvane_test
