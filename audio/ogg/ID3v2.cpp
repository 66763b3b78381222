/*
 * Measures an ID3v2 tag and extracts a fixed set of text frames from it. ReadFromStream checks the
 * header, has TagSize work out the extent, lets ReadFrames collect raw frame data into an array of
 * slots, and passes that array to DeriveTexts, which fills the text fields. The slot order ties
 * the steps together: the identifier tables and FrameIndex must list the same frames in the same
 * order. TagSize stands on its own and can measure a tag at any offset.
 */
#include "audio/ogg/ID3v2.h"

#include "audio/TagText.h"
#include "audio/id3v2/Id3v2Text.h"
#include "platform/LegacyText.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view TagIdentifier = "ID3";
constexpr size_t HeaderSize = 10;
constexpr size_t FooterSize = 10;
constexpr uint8_t FooterFlag = 0x10;
// Caps what is kept of each frame, so a large size stated in the file does not lead to a large
// read.
constexpr size_t KeptFrameBytes = 250;

// Frame identifiers for versions 3 and 4 and, in the same order, version 2.
constexpr std::array<std::string_view, TID3v2::FrameCount> FrameIds = {
    "TIT2", "TPE1", "TALB", "TRCK", "TYER", "TCON", "COMM", "TCOM",
    "TENC", "TCOP", "TLAN", "WXXX", "TDRC", "TOPE", "TIT1", "TOAL"};
constexpr std::array<std::string_view, TID3v2::FrameCount> Version2FrameIds = {
    "TT2", "TP1", "TAL", "TRK", "TYE", "TCO", "COM", "TCM",
    "TEN", "TCR", "TLA", "WXX", "TOR", "TOA", "TT1", "TOT"};

// These values index the array that ReadFrames fills by position in the identifier tables. Adding
// or moving an entry means changing both tables, this list and FrameCount together.
enum FrameIndex {
    TitleFrame,
    ArtistFrame,
    AlbumFrame,
    TrackFrame,
    YearFrame,
    GenreFrame,
    CommentFrame,
    ComposerFrame,
    EncoderFrame,
    CopyrightFrame,
    LanguageFrame,
    LinkFrame,
    RecordingTimeFrame,
    OriginalArtistFrame,
    ContentGroupFrame,
    OriginalAlbumFrame,
};

std::string Text(std::string_view bytes) {
    return platform::LegacyToUtf8(TrimTagText(bytes));
}

// Returns a reference to one of its arguments, so neither may be a temporary that ends before the
// result is used.
const std::string& FirstNonEmpty(const std::string& first, const std::string& second) {
    return first.empty() ? second : first;
}

// Drops the description that a comment or link frame puts before its text.
std::string_view AfterDescription(std::string_view bytes, size_t prefix) {
    // Data no longer than the prefix holds no text. With prefix 4, an encoding byte followed by
    // "eng", "note", a NUL and "Nice" gives "Nice"; without a NUL, everything after the prefix
    // counts as text.
    if (bytes.size() <= prefix)
        return {};
    bytes.remove_prefix(prefix);
    const size_t nul = bytes.find('\0');
    return nul == std::string_view::npos ? bytes : bytes.substr(nul + 1);
}

} // namespace

int32_t TrackNumberOf(std::string_view text) {
    text = TrimTagText(text);
    // Without a slash find returns npos and substr keeps the whole text; "07/12" is cut to "07".
    return NumberOrZero(text.substr(0, text.find('/')));
}

int64_t TID3v2::TagSize(platform::ByteStream& stream, uint64_t at) {
    const uint64_t fileSize = stream.Size();
    if (!stream.Seek(at))
        return 0;
    const auto header = stream.ReadBytes(HeaderSize);
    // Moved back before the header is judged, so the stream stands at offset at whether or not a
    // tag is found.
    stream.Seek(at);
    if (!header || !header->starts_with(TagIdentifier))
        return 0;
    const bool footer = (static_cast<uint8_t>((*header)[5]) & FooterFlag) != 0;
    // The stated size leaves out the header and the footer: 257 means 267 bytes in all, or 277
    // with a footer.
    const uint64_t size =
        uint64_t{id3v2::SynchsafeSize(reinterpret_cast<const uint8_t*>(header->data() + 6))} + HeaderSize +
        (footer ? FooterSize : 0);
    return at + size > fileSize ? 0 : static_cast<int64_t>(size);
}

void TID3v2::Reset() {
    *this = TID3v2{};
}

bool TID3v2::ReadFromFile(const std::string& fileName) {
    Reset();
    const auto stream = platform::FileByteStream::Open(fileName);
    return stream && ReadFromStream(*stream);
}

bool TID3v2::ReadFromStream(platform::ByteStream& stream) {
    Reset();
    stream.Seek(0);
    const auto header = stream.ReadBytes(HeaderSize);
    if (!header)
        return false;
    // A stream without a tag is still a successful read; Exists() tells the two cases apart.
    if (!header->starts_with(TagIdentifier))
        return true;
    FExists = true;
    FVersionID = static_cast<uint8_t>((*header)[3]);
    // Set for other versions too, whose frames are not read, so that callers such as TOggVorbis
    // can still skip the tag. It is 0 when the stated size runs past the end of the stream.
    FSize = TagSize(stream);
    if (FVersionID >= 2 && FVersionID <= 4 && FSize > 0) {
        std::array<std::string, FrameCount> frames;
        ReadFrames(stream, frames);
        DeriveTexts(frames);
    }
    return true;
}

void TID3v2::ReadFrames(platform::ByteStream& stream, std::array<std::string, FrameCount>& frames) const {
    const bool version2 = FVersionID == 2;
    // Version 2 headers are a 3-byte identifier and a 3-byte size; later ones have 4 and 4 bytes
    // plus 2 bytes of flags.
    const size_t idSize = version2 ? 3 : 4;
    const size_t frameHeaderSize = version2 ? 6 : 10;
    const auto& ids = version2 ? Version2FrameIds : FrameIds;
    stream.Seek(HeaderSize);
    while (stream.Position() < static_cast<uint64_t>(FSize) && stream.Remaining() > 0) {
        const auto frameHeader = stream.ReadBytes(frameHeaderSize);
        // Frame identifiers begin with a capital letter. Zero padding does not, nor does a footer,
        // which starts with "3DI", so either ends the loop.
        if (!frameHeader || (*frameHeader)[0] < 'A' || (*frameHeader)[0] > 'Z')
            return;
        const std::string_view id = std::string_view(*frameHeader).substr(0, idSize);
        // Frame sizes are taken as plain big-endian numbers in every version.
        const uint64_t dataSize = id3v2::BigEndian(std::string_view(*frameHeader).substr(idSize, idSize));
        const uint64_t dataStart = stream.Position();
        for (size_t i = 0; i < FrameCount; ++i) {
            if (ids[i] == id) {
                const auto data = stream.ReadBytes(static_cast<size_t>(
                    std::min<uint64_t>({dataSize, uint64_t{KeptFrameBytes}, stream.Remaining()})));
                // When a frame occurs more than once, the last one replaces those before it.
                frames[i] = data.value_or(std::string());
            }
        }
        // Returns to the start of the data first, because the read above took nothing for an
        // unknown frame and at most 250 bytes for a known one. Skipping the full stated size from
        // there lands on the next frame header.
        if (!stream.Seek(dataStart) || !stream.Skip(dataSize))
            return;
    }
}

void TID3v2::DeriveTexts(const std::array<std::string, FrameCount>& frames) {
    // Emptiness is judged on the raw frame data, before trimming; the second frame is used only
    // when the first is missing or has no data.
    FTitle = Text(FirstNonEmpty(frames[TitleFrame], frames[ContentGroupFrame]));
    FArtist = Text(FirstNonEmpty(frames[ArtistFrame], frames[OriginalArtistFrame]));
    FAlbum = Text(FirstNonEmpty(frames[AlbumFrame], frames[OriginalAlbumFrame]));
    FTrack = TrackNumberOf(frames[TrackFrame]);
    // Trimming comes before the cut, so that stripped characters do not use up any of the four:
    // "2004-05-01" gives "2004".
    FYear = frames[YearFrame].empty() ? Text(TrimTagText(frames[RecordingTimeFrame]).substr(0, 4))
                                      : Text(frames[YearFrame]);
    const std::string_view genre = frames[GenreFrame];
    const size_t bracket = genre.rfind(')');
    // Keeps what follows the last closing bracket, so "(17)Rock" becomes "Rock" and a bare "(17)"
    // becomes empty.
    FGenre = Text(bracket == std::string_view::npos ? genre : genre.substr(bracket + 1));
    // A comment starts with its encoding byte and a 3-letter language, a link
    // with its encoding byte; both then carry a NUL-ended description.
    FComment = Text(AfterDescription(frames[CommentFrame], 4));
    FLink = Text(AfterDescription(frames[LinkFrame], 1));
    FComposer = Text(frames[ComposerFrame]);
    FEncoder = Text(frames[EncoderFrame]);
    FCopyright = Text(frames[CopyrightFrame]);
    FLanguage = Text(frames[LanguageFrame]);
}
