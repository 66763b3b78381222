#include "audio/ogg/OggVorbis.h"

#include "audio/TagText.h"
#include "audio/ogg/OggPacketReader.h"
#include "platform/TextParsing.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace {

// The identification packet follows the first page's 27-byte header and its
// single lacing byte.
constexpr uint64_t IdentificationOffset = 28;
constexpr size_t IdentificationSize = 30;
constexpr std::string_view IdentificationMarker{"\x01vorbis", 7};
constexpr std::string_view CommentMarker{"\x03vorbis", 7};
constexpr size_t KeptCommentBytes = 250;

// Offsets inside the identification packet (little-endian numbers).
constexpr size_t ChannelsOffset = 11;
constexpr size_t SampleRateOffset = 12;
constexpr size_t NominalBitRateOffset = 20;

constexpr uint32_t MinSampleRate = 8000;
constexpr uint32_t MaxSampleRate = 48000;
constexpr int32_t MinNominalKbps = 16;
constexpr int32_t MaxNominalKbps = 350;

// The last page is looked for in the file's last windows, from the end back.
constexpr int64_t PageWindowStep = 240;
constexpr int64_t PageWindowOverlap = 10;
constexpr int64_t PageWindowCount = 50;
constexpr uint64_t NoGranule = ~uint64_t{0};

uint32_t LittleEndian32(std::string_view bytes) {
    uint32_t value = 0;
    for (size_t i = 4; i-- > 0;)
        value = value << 8 | static_cast<uint8_t>(bytes[i]);
    return value;
}

uint64_t LittleEndian64(std::string_view bytes) {
    return uint64_t{LittleEndian32(bytes.substr(4, 4))} << 32 | LittleEndian32(bytes.substr(0, 4));
}

std::optional<uint32_t> ReadLength(OggPacketReader& packet) {
    const auto bytes = packet.ReadBytes(4);
    if (!bytes)
        return std::nullopt;
    return LittleEndian32(*bytes);
}

std::string Utf8Text(std::string_view bytes) {
    return std::string(Utf8Prefix(bytes));
}

} // namespace

std::string_view Utf8Prefix(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const TUtf8Sequence sequence = FirstUtf8Sequence(text.substr(i));
        if (!sequence.WellFormed)
            break;
        i += sequence.Length;
    }
    return text.substr(0, i);
}

void TOggVorbis::Reset() {
    *this = TOggVorbis{};
}

bool TOggVorbis::ReadFromFile(const std::string& fileName) {
    Reset();
    const auto stream = platform::FileByteStream::Open(fileName);
    return stream && ReadFromStream(*stream);
}

bool TOggVorbis::ReadFromStream(platform::ByteStream& stream) {
    Reset();
    FID3v2.ReadFromStream(stream);
    const int64_t streamStart = FID3v2.Size();
    if (!stream.Seek(static_cast<uint64_t>(streamStart) + IdentificationOffset))
        return false;
    const auto identification = stream.ReadBytes(IdentificationSize);
    if (!identification)
        return false;
    if (!identification->starts_with(IdentificationMarker))
        return true;
    FValid = true;
    FFileSize = static_cast<int64_t>(stream.Size());
    ReadIdentification(*identification);
    ReadComments(stream, streamStart);
    FTrack = static_cast<uint8_t>(std::clamp(TrackNumberOf(FTrackText), 0, 255));
    ReadSamples(stream);
    return true;
}

void TOggVorbis::ReadIdentification(std::string_view packet) {
    const auto channels = static_cast<uint8_t>(packet[ChannelsOffset]);
    FChannelModeID = channels == 1 || channels == 2 ? channels : 0;
    const uint32_t sampleRate = LittleEndian32(packet.substr(SampleRateOffset, 4));
    FSampleRate =
        sampleRate >= MinSampleRate && sampleRate <= MaxSampleRate ? static_cast<uint16_t>(sampleRate) : 0;
    const int32_t kbps = static_cast<int32_t>(LittleEndian32(packet.substr(NominalBitRateOffset, 4))) / 1000;
    FBitRateNominal = kbps >= MinNominalKbps && kbps <= MaxNominalKbps ? static_cast<uint16_t>(kbps) : 0;
}

void TOggVorbis::ReadComments(platform::ByteStream& stream, int64_t streamStart) {
    // The comment packet begins the second page and, holding a cover picture,
    // may run over several more.
    const auto secondPage = OggPacketReader::PageEnd(stream, static_cast<uint64_t>(streamStart));
    if (!secondPage)
        return;
    OggPacketReader packet(stream, *secondPage);
    if (packet.ReadBytes(CommentMarker.size()) != CommentMarker)
        return;
    // The vendor string, then the comment count and the comments, each a
    // length and that many bytes. Lengths and the count come from the file:
    // each is checked against the bytes left, and a damaged one ends reading.
    const auto readString = [&]() -> bool {
        const auto length = ReadLength(packet);
        if (!length || *length > packet.Remaining())
            return false;
        const size_t kept = std::min<size_t>(*length, KeptCommentBytes);
        const auto bytes = packet.ReadBytes(kept);
        if (!bytes || !packet.Skip(*length - kept))
            return false;
        TakeComment(*bytes);
        return true;
    };
    if (!readString())
        return;
    const auto count = ReadLength(packet);
    if (!count || *count > packet.Remaining() / 4)
        return;
    for (uint32_t i = 0; i < *count && readString(); ++i) {
    }
}

void TOggVorbis::TakeComment(std::string_view bytes) {
    const std::string_view text = TrimTagText(bytes);
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        if (FVendor.empty())
            FVendor = Utf8Text(text);
        return;
    }
    const std::string key = platform::UpperCaseAscii(text.substr(0, equals));
    const std::string value = Utf8Text(text.substr(equals + 1));
    const std::pair<std::string_view, std::string*> fields[] = {
        {"TITLE", &FTitle}, {"ARTIST", &FArtist}, {"ALBUM", &FAlbum},     {"TRACKNUMBER", &FTrackText},
        {"DATE", &FDate},   {"GENRE", &FGenre},   {"COMMENT", &FComment},
    };
    for (const auto& [name, field] : fields) {
        if (key == name)
            *field = value;
    }
}

void TOggVorbis::ReadSamples(platform::ByteStream& stream) {
    // The windows, 240 bytes apart and 250 long, cover the page starts from
    // the lowest window's start up to 10 bytes before the end of the file.
    const int64_t windows = std::min(PageWindowCount, (FFileSize - PageWindowOverlap) / PageWindowStep);
    if (windows <= 0)
        return;
    const int64_t first = FFileSize - (PageWindowStep * windows + PageWindowOverlap);
    std::string tail(static_cast<size_t>(FFileSize - first), '\0');
    if (!stream.Seek(static_cast<uint64_t>(first)))
        return;
    tail.resize(stream.Read(tail.data(), tail.size()));
    const std::string_view view(tail);
    const size_t lastStart = static_cast<size_t>(FFileSize - PageWindowOverlap - first);
    // The last page wins: the last capture pattern with version 0 and a granule
    // position (pages that end no packet carry -1).
    for (size_t at = std::min(lastStart, view.size()) + 1; at-- > 0;) {
        if (view.substr(at, ogg::CapturePattern.size()) != ogg::CapturePattern ||
            at + ogg::GranuleOffset + 8 > view.size() || view[at + ogg::VersionOffset] != '\0')
            continue;
        const uint64_t granule = LittleEndian64(view.substr(at + ogg::GranuleOffset, 8));
        if (granule == NoGranule)
            continue;
        FSamples = static_cast<int64_t>(granule);
        return;
    }
}
