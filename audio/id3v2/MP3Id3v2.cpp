#include "audio/id3v2/MP3Id3v2.h"

#include "audio/TagText.h"
#include "audio/id3v2/Id3v2TagBody.h"
#include "audio/id3v2/Id3v2Text.h"
#include "audio/id3v2/LanguageNames.h"
#include "platform/ByteStream.h"
#include "platform/Inflate.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

using id3v2::DecodeText;
using id3v2::TTagBody;

namespace {

constexpr size_t TagHeaderSize = 10;
// A text frame is read through a buffer of this size: the rest of a longer
// frame is skipped, so a crafted frame cannot make a text of megabytes.
constexpr size_t TextFrameBufferSize = 64000;
constexpr size_t FrameHeaderSize = 10;
constexpr size_t Version22FrameHeaderSize = 6;
constexpr uint8_t UnsynchronisationFlag = 0x80;
constexpr uint8_t ExtendedHeaderFlag = 0x40;
constexpr uint8_t ExperimentalFlag = 0x20;
// Frame format flags (the frame header's last byte), version 2.4 ...
constexpr uint8_t GroupingFlag = 0x40;
constexpr uint8_t CompressionFlag = 0x08;
constexpr uint8_t EncryptionFlag = 0x04;
constexpr uint8_t FrameUnsynchronisationFlag = 0x02;
constexpr uint8_t DataLengthIndicatorFlag = 0x01;
// ... and version 2.3.
constexpr uint8_t Version23CompressionFlag = 0x80;
constexpr uint8_t Version23EncryptionFlag = 0x40;
constexpr uint8_t Version23GroupingFlag = 0x20;
constexpr size_t DataLengthIndicatorSize = 4;
constexpr size_t FrameFormatFlagsOffset = 9;
// The most a compressed frame may inflate to: a large cover picture fits, and
// a few bytes claiming far more cost no more than this.
constexpr size_t MaxInflatedFrameSize = size_t{16} << 20;

// The three-letter title, artist and album frames of version 2.2 tags.
constexpr std::string_view Version22Title = "TT2";
constexpr std::string_view Version22Artist = "TP1";
constexpr std::string_view Version22Album = "TAL";

// A frame's declared size before version 2.4: 24 bits in version 2.2, plain
// 32 bits otherwise, where a negative one ends the scan (nothing).
std::optional<uint64_t> FrameSize(std::string_view header, uint8_t majorVersion) {
    if (majorVersion <= 2)
        return id3v2::BigEndian(header.substr(3, 3));
    if ((static_cast<uint8_t>(header[4]) & 0x80) != 0)
        return std::nullopt;
    return id3v2::BigEndian(header.substr(4, 4));
}

// Frame ids are upper-case letters and digits.
bool IsFrameId(std::string_view id, size_t idLength) {
    return id.size() >= idLength &&
           std::all_of(id.begin(), id.begin() + static_cast<ptrdiff_t>(idLength),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// What may follow a frame: another frame, padding (zeros to the end) or the
// end of the tag.
bool IsFrameBoundary(TTagBody& body, uint64_t offset) {
    if (offset >= body.Size())
        return offset == body.Size();
    const auto start = static_cast<size_t>(offset);
    return IsFrameId(body.Bytes(start, 4), 4) || body.ZerosAt(start) == body.Size() - start;
}

// Some writers stored version 2.4 frame sizes as plain numbers, as version 2.3
// does. The plain reading is taken when the synchsafe one leads into the
// middle of something and the plain one leads to a boundary.
uint64_t Version24FrameSize(TTagBody& body, size_t dataStart, std::string_view header) {
    const uint64_t synchsafe = id3v2::SynchsafeSize(reinterpret_cast<const uint8_t*>(header.data() + 4));
    const uint64_t plain = id3v2::BigEndian(header.substr(4, 4));
    if (plain != synchsafe && !IsFrameBoundary(body, dataStart + synchsafe) &&
        IsFrameBoundary(body, dataStart + plain))
        return plain;
    return synchsafe;
}

// Undoes unsynchronisation: every $FF $00 pair stands for a single $FF.
std::string Resynchronise(std::string_view raw) {
    std::string body;
    body.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        body += raw[i];
        if (raw[i] == '\xFF' && i + 1 < raw.size() && raw[i + 1] == '\0')
            ++i;
    }
    return body;
}

// A compressed frame's data inflated, within its stated size when it states
// one; nothing when it does not inflate whole: a frame is read right or not
// at all. data may view storage.
std::optional<std::string_view> Inflated(std::string_view data, std::optional<uint32_t> statedSize,
                                         std::string& storage) {
    std::optional<std::string> inflated = platform::Inflate(
        data, std::min<size_t>(statedSize.value_or(MaxInflatedFrameSize), MaxInflatedFrameSize));
    if (!inflated)
        return std::nullopt;
    storage = std::move(*inflated);
    return storage;
}

// Version 2.4 puts a group byte, an encryption byte and a data length
// indicator in front of a frame's data, as its flags say. It unsynchronises
// frame by frame (the tag's flag marks every frame) and its frame sizes count
// the bytes as stored, so the frame's data is resynchronised here rather than
// the whole body, before it is inflated. Encrypted frames cannot be read.
std::optional<std::string_view> Version24FrameData(std::string_view data, uint8_t formatFlags,
                                                   bool tagUnsynchronised, std::string& storage) {
    if ((formatFlags & EncryptionFlag) != 0)
        return std::nullopt;
    if ((formatFlags & GroupingFlag) != 0)
        id3v2::TakeByte(data);
    std::optional<uint32_t> dataLength;
    if ((formatFlags & DataLengthIndicatorFlag) != 0 && data.size() >= DataLengthIndicatorSize) {
        dataLength = id3v2::SynchsafeSize(reinterpret_cast<const uint8_t*>(data.data()));
        data.remove_prefix(DataLengthIndicatorSize);
    }
    if (tagUnsynchronised || (formatFlags & FrameUnsynchronisationFlag) != 0) {
        storage = Resynchronise(data);
        data = storage;
    }
    if ((formatFlags & CompressionFlag) == 0)
        return data;
    return Inflated(data, dataLength, storage);
}

// Version 2.3 puts the inflated size of a compressed frame, then an
// encryption byte and a group byte, in front of its data, as its flags say.
std::optional<std::string_view> Version23FrameData(std::string_view data, uint8_t formatFlags,
                                                   std::string& storage) {
    const bool compressed = (formatFlags & Version23CompressionFlag) != 0;
    if ((formatFlags & Version23EncryptionFlag) != 0 || (compressed && data.size() < DataLengthIndicatorSize))
        return std::nullopt;
    const std::optional<uint32_t> inflatedSize =
        compressed ? std::optional(id3v2::TakeBigEndian32(data)) : std::nullopt;
    if ((formatFlags & Version23GroupingFlag) != 0)
        id3v2::TakeByte(data);
    if (!compressed)
        return data;
    return Inflated(data, inflatedSize, storage);
}

// Where the frames begin: after the extended header when the tag has one
// (version 2.4 counts its own size field, version 2.3 does not). Some writers
// set the flag without writing the header: when a frame starts right away,
// the flag is not believed.
size_t FirstFrameOffset(TTagBody& body, int majorVersion, bool extendedHeader) {
    if (!extendedHeader)
        return 0;
    const std::string_view start = body.Bytes(0, 4);
    if (start.size() < 4 || IsFrameId(start, majorVersion <= 2 ? 3 : 4))
        return 0;
    const uint64_t size = majorVersion == 4
                              ? id3v2::SynchsafeSize(reinterpret_cast<const uint8_t*>(start.data()))
                              : uint64_t{4} + id3v2::BigEndian(start);
    return static_cast<size_t>(std::min<uint64_t>(size, body.Size()));
}

// "a/b/c" as its parts; the last part is kept when empty only if keepEmptyLast.
void AddSplit(TStringList& list, const std::string& text, bool keepEmptyLast) {
    size_t start = 0;
    for (size_t slash = text.find('/'); slash != std::string::npos && list.size() < id3v2::MaxListEntries;
         slash = text.find('/', start)) {
        list.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
    if ((keepEmptyLast || start < text.size()) && list.size() < id3v2::MaxListEntries)
        list.push_back(text.substr(start));
}

TMP3ID3FileType FileTypeOf(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, TMP3ID3FileType>, 8> Types{{
        {"MPG", TMP3ID3FileType::ftMPG},
        {"MPG/1", TMP3ID3FileType::ftMPG1},
        {"MPG/2", TMP3ID3FileType::ftMPG2},
        {"MPG/3", TMP3ID3FileType::ftMPG3},
        {"MPG/2.5", TMP3ID3FileType::ftMPG2_5},
        {"MPG/AAC", TMP3ID3FileType::ftMPG_AAC},
        {"VQF", TMP3ID3FileType::ftVQF},
        {"PCM", TMP3ID3FileType::ftPCM},
    }};
    for (const auto& [name, type] : Types)
        if (name == text)
            return type;
    return TMP3ID3FileType::ftUNKNOW;
}

TMP3ID3MediaType MediaTypeOf(std::string_view text) {
    // In the order of TMP3ID3MediaType from mtDIG on; "DAT/4" is the last value.
    static constexpr std::array<std::string_view, 67> Names{
        "DIG",     "DIG/A",    "ANA",      "ANA/WAC",  "ANA/8CA", "CD",      "CD/A",     "CD/DD",
        "CD/AD",   "CD/AA",    "LD",       "LD/A",     "TT",      "TT/33",   "TT/45",    "TT/71",
        "TT/76",   "TT/78",    "TT/80",    "MD",       "MD/A",    "DAT",     "DAT/A",    "DAT/1",
        "DAT/2",   "DAT/3",    "DAT/5",    "DAT/6",    "DCC",     "DCC/A",   "DVD",      "DVD/A",
        "TV",      "TV/PAL",   "TV/NTSC",  "TV/SECAM", "VID",     "VID/PAL", "VID/NTSC", "VID/SECAM",
        "VID/VHS", "VID/SVHS", "VID/BETA", "RAD",      "RAD/FM",  "RAD/AM",  "RAD/LW",   "RAD/MW",
        "TEL",     "TEL/I",    "MC",       "MC/4",     "MC/9",    "MC/I",    "MC/II",    "MC/III",
        "MC/IV",   "REE",      "REE/9",    "REE/19",   "REE/38",  "REE/76",  "REE/I",    "REE/II",
        "REE/III", "REE/IV",   "DAT/4"};
    const auto found = std::find(Names.begin(), Names.end(), text);
    if (found == Names.end())
        return TMP3ID3MediaType::mtUNKONW;
    return static_cast<TMP3ID3MediaType>(1 + (found - Names.begin()));
}

// Version 2.4 ends each value of a text frame with a terminator (and starts
// each UTF-16 value with its own byte-order mark). The values are joined with
// "/", the separator of earlier versions, so the split rule lists them and
// no NUL reaches a title or a name.
std::string DecodeVersion24Values(std::string_view data, uint8_t encoding) {
    // Separators wait until a value follows them, so trailing empty values
    // (padding) leave none, and a run of terminators costs no more than its bytes.
    std::string text;
    size_t separators = 0;
    for (bool first = true; !data.empty(); first = false) {
        const std::string_view bytes = id3v2::TakeTerminated(data, encoding);
        separators += first ? 0 : 1;
        // Padding is a run of empty values: nothing there to decode.
        if (bytes.empty())
            continue;
        const std::string value = DecodeText(bytes, encoding);
        if (value.empty())
            continue;
        text.append(separators, '/');
        text += value;
        separators = 0;
    }
    return text;
}

// The year that begins a recording time such as "2019-05-01T12:00".
std::string YearOf(const std::string& recordingTime) {
    constexpr size_t YearDigits = 4;
    size_t digits = 0;
    while (digits < std::min(YearDigits, recordingTime.size()) && recordingTime[digits] >= '0' &&
           recordingTime[digits] <= '9')
        ++digits;
    return recordingTime.substr(0, digits);
}

void AddLanguageNames(TStringList& names, std::string_view codes) {
    while (codes.size() > 3 && names.size() < id3v2::MaxListEntries) {
        names.push_back(id3v2::LanguageName(codes.substr(0, 3)));
        codes.remove_prefix(3);
    }
    if (names.size() < id3v2::MaxListEntries)
        names.push_back(id3v2::LanguageName(codes));
}

} // namespace

void TMP3Id3v2::SetFileName(const std::string& fileName) {
    FTagSize = 0;
    FFileName = fileName;
    LoadFromFile(fileName);
}

void TMP3Id3v2::LoadFromFile(const std::string& fileName) {
    Clear();
    if (auto stream = platform::FileByteStream::Open(fileName))
        LoadFromStream(*stream);
}

void TMP3Id3v2::LoadFromStream(platform::ByteStream& stream) {
    FEvents.clear();
    Clear();
    std::array<uint8_t, TagHeaderSize> header{};
    FTagPresent = stream.ReadExact(header.data(), header.size()) && header[0] == 'I' && header[1] == 'D' &&
                  header[2] == '3';
    if (!FTagPresent)
        return;
    FMajorVersion = header[3];
    FVersion = header[3] + header[4] / 100.0;
    FUnsynchronisation = (header[5] & UnsynchronisationFlag) != 0;
    FExtendedHeader = (header[5] & ExtendedHeaderFlag) != 0;
    FExperimental = (header[5] & ExperimentalFlag) != 0;
    FHeaderSize = static_cast<int32_t>(id3v2::SynchsafeSize(&header[6]));
    FTagSize = FHeaderSize;
    // Never more than the stream holds: a tag that claims to run past the end
    // of the file is whatever the file has after the header.
    const uint64_t bodyStart = stream.Position();
    TTagBody body(
        stream, bodyStart,
        static_cast<size_t>(std::min<uint64_t>(static_cast<uint32_t>(FHeaderSize), stream.Remaining())));
    if (FUnsynchronisation && FMajorVersion != 4) {
        // Unsynchronisation of the whole body hides where its frames end
        // until it is undone, so this body is read whole.
        const std::string resynchronised = Resynchronise(body.Bytes(0, body.Size()));
        platform::MemoryByteStream memory(resynchronised);
        TTagBody inMemory(memory, 0, resynchronised.size());
        ScanFrames(inMemory);
    } else {
        ScanFrames(body);
    }
    stream.Seek(bodyStart + body.Size());
    if (FTexts.FYear.empty())
        FTexts.FYear = FRecordingYear;
}

bool TMP3Id3v2::ReadsFrame(std::string_view id) const {
    if (!FSimpleInfoOnly)
        return true;
    if (FMajorVersion <= 2)
        return id == Version22Title || id == Version22Artist || id == Version22Album;
    return id.starts_with('T');
}

void TMP3Id3v2::ScanFrames(TTagBody& body) {
    const bool version22 = FMajorVersion <= 2;
    const size_t headerSize = version22 ? Version22FrameHeaderSize : FrameHeaderSize;
    size_t position = FirstFrameOffset(body, FMajorVersion, FExtendedHeader);
    // Zero padding after the last frame reads as empty frames and is walked
    // through, a run of them at once.
    while (position < body.Size() && body.Size() - position > headerSize) {
        const size_t zeros = body.ZerosAt(position);
        if (zeros >= headerSize) {
            position += zeros / headerSize * headerSize;
            continue;
        }
        std::array<char, FrameHeaderSize> headerBytes{};
        const std::string_view headerRead = body.Bytes(position, headerSize);
        if (headerRead.size() < headerSize)
            return;
        std::copy(headerRead.begin(), headerRead.end(), headerBytes.begin());
        const std::string_view header(headerBytes.data(), headerSize);
        const size_t idLength = version22 ? 3 : 4;
        std::string_view id = header.substr(0, idLength);
        id = id.substr(0, id.find('\0'));
        const size_t dataStart = position + headerSize;
        const std::optional<uint64_t> size = FMajorVersion == 4 ? Version24FrameSize(body, dataStart, header)
                                                                : FrameSize(header, FMajorVersion);
        if (!size)
            return;
        const uint64_t frameEnd = dataStart + *size;
        // A frame that is not read is stepped over without fetching its bytes.
        if (ReadsFrame(id))
            ReadFrame(id, header, body.Bytes(dataStart, static_cast<size_t>(*size)));
        if (frameEnd > body.Size())
            return;
        position = static_cast<size_t>(frameEnd);
    }
}

void TMP3Id3v2::ReadFrame(std::string_view id, std::string_view header, std::string_view data) {
    if (FMajorVersion <= 2) {
        ReadVersion22Frame({id, data});
        return;
    }
    const auto formatFlags = static_cast<uint8_t>(header[FrameFormatFlagsOffset]);
    std::string storage;
    const std::optional<std::string_view> content =
        FMajorVersion == 4 ? Version24FrameData(data, formatFlags, FUnsynchronisation, storage)
                           : Version23FrameData(data, formatFlags, storage);
    if (content)
        DispatchFrame({id, *content});
}

void TMP3Id3v2::ReadVersion22Frame(const TFrame& frame) {
    if (frame.Id != Version22Title && frame.Id != Version22Artist && frame.Id != Version22Album)
        return;
    std::string_view data = frame.Data;
    const uint8_t encoding = id3v2::TakeByte(data);
    std::string text = DecodeText(id3v2::TakeTerminated(data, encoding), encoding);
    if (frame.Id == Version22Title)
        FTexts.FContentDescription = std::move(text);
    else if (frame.Id == Version22Album)
        FTexts.FAlbum = std::move(text);
    else
        AddSplit(FTexts.FPerformers, text, false);
}

void TMP3Id3v2::DispatchFrame(const TFrame& frame) {
    if (frame.Id.starts_with('T')) {
        ReadTextFrame(frame);
        return;
    }
    if (FSimpleInfoOnly)
        return;
    using TReader = void (TMP3Id3v2::*)(const TFrame&);
    static constexpr std::array<std::pair<std::string_view, TReader>, 7> Readers{{
        {"IPLS", &TMP3Id3v2::ReadInvolvedPeople},
        {"MCDI", &TMP3Id3v2::ReadCdIdentifier},
        {"APIC", &TMP3Id3v2::ReadPicture},
        {"PCNT", &TMP3Id3v2::ReadPlayCounter},
        {"POPM", &TMP3Id3v2::ReadPopularimeter},
        {"OWNE", &TMP3Id3v2::ReadOwnership},
        {"ETCO", &TMP3Id3v2::ReadEventTiming},
    }};
    if (frame.Id.starts_with('W')) {
        ReadUrlFrame(frame);
        return;
    }
    for (const auto& [id, reader] : Readers)
        if (frame.Id == id) {
            (this->*reader)(frame);
            return;
        }
}

void TMP3Id3v2::ReadTextFrame(const TFrame& frame) {
    if (!FSimpleInfoOnly && frame.Id == "TXXX") {
        ReadUserDefinedText(frame);
        return;
    }
    std::string_view data = frame.Data;
    const uint8_t encoding = id3v2::TakeByte(data);
    data = data.substr(0, TextFrameBufferSize);
    // Before version 2.4 whatever follows a terminator is not part of the text.
    std::string text = FMajorVersion == 4 ? DecodeVersion24Values(data, encoding)
                                          : DecodeText(id3v2::TakeTerminated(data, encoding), encoding);
    if (frame.Id == "TDRC") {
        FRecordingYear = YearOf(text);
        return;
    }
    if (FSimpleInfoOnly)
        AssignSimpleText(frame.Id, std::move(text));
    else
        AssignFullText(frame.Id, std::move(text));
}

void TMP3Id3v2::AssignSimpleText(std::string_view id, std::string text) {
    if (id == "TIT2")
        FTexts.FContentDescription = std::move(text);
    else if (id == "TPE1")
        AddSplit(FTexts.FPerformers, text, true);
    else if (id == "TALB")
        FTexts.FAlbum = std::move(text);
    else if (id == "TYER")
        FTexts.FYear = std::move(text);
    else if (id == "TCON")
        FTexts.FContentGroup = std::move(text);
}

void TMP3Id3v2::AssignFullText(std::string_view id, std::string text) {
    TMP3Id3Text& t = FTexts;
    static const std::array<std::pair<std::string_view, std::string TMP3Id3Text::*>, 27> Strings{{
        {"TIT2", &TMP3Id3Text::FContentDescription},
        {"TALB", &TMP3Id3Text::FAlbum},
        {"TYER", &TMP3Id3Text::FYear},
        {"TCON", &TMP3Id3Text::FContentGroup},
        {"TIT1", &TMP3Id3Text::FContentGroup},
        {"TCOP", &TMP3Id3Text::FCopyright},
        {"TDAT", &TMP3Id3Text::FDate},
        {"TENC", &TMP3Id3Text::FEncodedBy},
        {"TIME", &TMP3Id3Text::FTime},
        {"TIT3", &TMP3Id3Text::FSubTitle},
        {"TKEY", &TMP3Id3Text::FInitialKey},
        {"TSRC", &TMP3Id3Text::FISRC},
        {"TLEN", &TMP3Id3Text::FLength},
        {"TOAL", &TMP3Id3Text::FOriginalTitle},
        {"TOFN", &TMP3Id3Text::FOriginalFileName},
        {"TORY", &TMP3Id3Text::FOriginalReleaseYear},
        {"TOWN", &TMP3Id3Text::FFileOwner},
        {"TPE2", &TMP3Id3Text::FBand},
        {"TPE3", &TMP3Id3Text::FConductor},
        {"TPE4", &TMP3Id3Text::FModifiedBy},
        {"TPOS", &TMP3Id3Text::FPartOf},
        {"TPUB", &TMP3Id3Text::FPublisher},
        {"TRCK", &TMP3Id3Text::FTrackNumber},
        {"TRDA", &TMP3Id3Text::FrecordingDate},
        {"TRSN", &TMP3Id3Text::FInternetRadioName},
        {"TRSO", &TMP3Id3Text::FInternetRadioOwner},
        {"TSSE", &TMP3Id3Text::FEncodingSoftware},
    }};
    static const std::array<std::pair<std::string_view, TStringList TMP3Id3Text::*>, 5> Lists{{
        {"TPE1", &TMP3Id3Text::FPerformers},
        {"TCOM", &TMP3Id3Text::FComposer},
        {"TEXT", &TMP3Id3Text::FLyricists},
        {"TOLY", &TMP3Id3Text::FOriginalLyricists},
        {"TOPE", &TMP3Id3Text::FOriginalArtist},
    }};
    static const std::array<std::pair<std::string_view, int32_t TMP3Id3Text::*>, 3> Numbers{{
        {"TBPM", &TMP3Id3Text::FBPM},
        {"TDLY", &TMP3Id3Text::FPlaylistDelay},
        {"TSIZ", &TMP3Id3Text::FSize},
    }};
    for (const auto& [name, field] : Strings)
        if (id == name) {
            t.*field = std::move(text);
            return;
        }
    for (const auto& [name, field] : Lists)
        if (id == name) {
            AddSplit(t.*field, text, true);
            return;
        }
    for (const auto& [name, field] : Numbers)
        if (id == name) {
            t.*field = NumberOrZero(text);
            return;
        }
    if (id == "TFLT")
        t.FFileType = FileTypeOf(text);
    else if (id == "TMED")
        t.FMediaType = MediaTypeOf(text);
    else if (id == "TLAN")
        AddLanguageNames(t.FLanguages, text);
}

void TMP3Id3v2::Clear() {
    FVersion = 0;
    FUnsynchronisation = false;
    FExperimental = false;
    FExtendedHeader = false;
    FTexts.Clear();
    FWeb.Clear();
    FUserDefinedText.Clear();
    FUserDefinedWeb.Clear();
    FInvolvedPeople.Clear();
    FImages.Clear();
    FOwner.Clear();
    FPopularimeter.Clear();
    FPlayCounter = 0;
    FCdIdentifier.clear();
    FRecordingYear.clear();
}
