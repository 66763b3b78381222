// The readers of the frames that only full mode reads (SimpleInfoOnly cleared).
// Each gets the bytes its frame holds and reads nothing beyond them.

#include "audio/id3v2/MP3Id3v2.h"

#include "audio/id3v2/Id3v2Text.h"
#include "platform/LegacyText.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <utility>

using id3v2::DecodeText;
using id3v2::TakeByte;
using id3v2::TakeTerminated;

namespace {

// ReadCdIdentifier cuts a longer frame to this many bytes.
constexpr size_t CdIdentifierCapacity = 804;
// Events past this count are still read from the frame, but ReadEventTiming does not store them.
constexpr size_t EventTableCapacity = 1001;
constexpr size_t PlayCounterMaxSize = 4;
// Smaller picture data is taken for a stub and not decoded.
constexpr size_t MinimumPictureSize = 16;
constexpr size_t OwnershipDateLength = 8;
// Up to this code, an event code equals the value of its enumerator; the last such one is
// etThemeEnd.
constexpr uint8_t LastNumberedEventCode = 20;
constexpr uint8_t AudioEndCode = 0xFD;
constexpr uint8_t AudioFileEndsCode = 0xFE;

// URLs and single-byte fields are Latin-1 by the format, legacy text in practice.
std::string SingleByteText(std::string_view bytes) {
    return DecodeText(bytes, static_cast<uint8_t>(id3v2::TTextEncoding::Latin1));
}

// The plain cast holds only while the first 21 enumerators keep the order of the codes. 0xFD and
// 0xFE lie far above their enumerators' values, 21 and 22, so they are mapped by hand.
TMP3Id3EventType EventTypeOf(uint8_t code) {
    if (code <= LastNumberedEventCode)
        return static_cast<TMP3Id3EventType>(code);
    if (code == AudioEndCode)
        return TMP3Id3EventType::etAudioEnd;
    if (code == AudioFileEndsCode)
        return TMP3Id3EventType::etAudioFileEnds;
    // Other codes, such as 0x15 or 0xFF, count as padding; their events still enter the table with
    // their times.
    return TMP3Id3EventType::etPadding;
}

// YYYYMMDD, each byte taken as a digit by its distance from "0".
std::optional<std::chrono::year_month_day> DateOf(std::string_view digits) {
    // The lambda below indexes without a range check, so short input must leave here. Bytes after
    // the eighth are ignored, which lets ReadOwnership pass the whole rest of its frame.
    if (digits.size() < OwnershipDateLength)
        return std::nullopt;
    const auto number = [&](size_t from, size_t count) {
        int value = 0;
        for (size_t i = from; i < from + count; ++i)
            value = value * 10 + (static_cast<uint8_t>(digits[i]) - '0');
        return value;
    };
    const std::chrono::year_month_day date{std::chrono::year{number(0, 4)},
                                           std::chrono::month{static_cast<unsigned>(number(4, 2))},
                                           std::chrono::day{static_cast<unsigned>(number(6, 2))}};
    // "20240230" gives 2024, 2 and 30, which ok() refuses because February has no such day.
    if (!date.ok())
        return std::nullopt;
    return date;
}

} // namespace

// One encoding byte governs both strings. The value is whatever follows the terminated
// description, up to the end of the frame.
void TMP3Id3v2::ReadUserDefinedText(const TFrame& frame) {
    std::string_view data = frame.Data;
    const uint8_t encoding = TakeByte(data);
    std::string description = DecodeText(TakeTerminated(data, encoding), encoding);
    if (static_cast<size_t>(FUserDefinedText.ItemCount()) < id3v2::MaxListEntries)
        FUserDefinedText.Add(std::move(description), DecodeText(data, encoding));
}

void TMP3Id3v2::ReadUrlFrame(const TFrame& frame) {
    if (frame.Id == "WXXX") {
        std::string_view data = frame.Data;
        const uint8_t encoding = TakeByte(data);
        // Only the description follows the encoding byte; the URL after it is read as single-byte
        // text.
        std::string description = DecodeText(TakeTerminated(data, encoding), encoding);
        if (static_cast<size_t>(FUserDefinedWeb.ItemCount()) < id3v2::MaxListEntries)
            FUserDefinedWeb.Add(std::move(description), SingleByteText(data));
        return;
    }
    static constexpr std::array<std::pair<std::string_view, std::string TMP3Id3Web::*>, 8> Urls{{
        {"WCOM", &TMP3Id3Web::FCommercialInfo},
        {"WCOP", &TMP3Id3Web::FLegalInfo},
        {"WOAF", &TMP3Id3Web::FOfficialAudio},
        {"WOAR", &TMP3Id3Web::FOfficialArtist},
        {"WOAS", &TMP3Id3Web::FOfficialAudioSource},
        {"WORS", &TMP3Id3Web::FInternetRadioStation},
        {"WPAY", &TMP3Id3Web::FPayment},
        {"WPUB", &TMP3Id3Web::FPublishers},
    }};
    // An id outside the table leaves FWeb unchanged, and a repeated id overwrites the earlier URL.
    for (const auto& [id, field] : Urls)
        if (frame.Id == id)
            FWeb.*field = SingleByteText(frame.Data);
}

void TMP3Id3v2::ReadInvolvedPeople(const TFrame& frame) {
    // Terminated strings alternating job, person, job, person...
    std::string_view data = frame.Data;
    const uint8_t encoding = TakeByte(data);
    // Each pass takes one pair off the front of data. A last job with no person after it is still
    // added.
    while (!data.empty() && static_cast<size_t>(FInvolvedPeople.ItemCount()) < id3v2::MaxListEntries) {
        std::string job = DecodeText(TakeTerminated(data, encoding), encoding);
        // An empty job that ends the frame is padding, not a pair.
        if (job.empty() && data.empty())
            break;
        std::string person = DecodeText(TakeTerminated(data, encoding), encoding);
        FInvolvedPeople.Add(std::move(job), std::move(person));
    }
}

void TMP3Id3v2::ReadPicture(const TFrame& frame) {
    // The picture is decoded from memory, its format told by its own bytes.
    std::string_view data = frame.Data;
    const uint8_t encoding = TakeByte(data);
    // The MIME type is not used, but it has to be taken off to reach the type byte. It is
    // single-byte text whatever the encoding byte says.
    TakeTerminated(data, static_cast<uint8_t>(id3v2::TTextEncoding::Latin1)); // MIME type
    const uint8_t pictureType = TakeByte(data);
    std::string description = DecodeText(TakeTerminated(data, encoding), encoding);
    // SetPicture uses the type as an array index without checking it, so 20 is the highest value
    // let through. Leaving here, or after a failed decode, keeps what an earlier frame stored for
    // that type.
    if (data.size() < MinimumPictureSize || pictureType >= MP3IdPictureTypeCount)
        return;
    QImage picture;
    // fromRawData wraps the frame's bytes without copying them, so they must stay alive until
    // loadFromData returns.
    if (!picture.loadFromData(QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()))))
        return;
    const auto type = static_cast<TMP3IdPictureType>(pictureType);
    FImages.Pictures().SetPicture(type, picture);
    FImages.Infos().SetDescription(type, std::move(description));
}

void TMP3Id3v2::ReadPlayCounter(const TFrame& frame) {
    std::string_view data = frame.Data;
    // The bytes 00 00 01 02 give 258. A counter of five or more bytes sets 0 instead of a
    // truncated number.
    FPlayCounter = data.size() <= PlayCounterMaxSize ? id3v2::TakeBigEndian32(data) : 0;
}

void TMP3Id3v2::ReadPopularimeter(const TFrame& frame) {
    std::string_view data = frame.Data;
    FPopularimeter.FUserEmail =
        SingleByteText(TakeTerminated(data, static_cast<uint8_t>(id3v2::TTextEncoding::Latin1)));
    FPopularimeter.FRating = TakeByte(data);
    FPopularimeter.FCounter = static_cast<int32_t>(id3v2::TakeBigEndian32(data));
}

void TMP3Id3v2::ReadOwnership(const TFrame& frame) {
    std::string_view data = frame.Data;
    // The encoding byte applies to the seller alone; the price is read as single-byte text.
    const uint8_t encoding = TakeByte(data);
    FOwner.FPrice = SingleByteText(TakeTerminated(data, static_cast<uint8_t>(id3v2::TTextEncoding::Latin1)));
    // A date that is no calendar date leaves the cleared one.
    if (const auto date = DateOf(data))
        FOwner.FDatePurchased = *date;
    // The date's bytes are skipped even when DateOf refused them, so the seller starts at the
    // right place. The minimum keeps remove_prefix within a frame that ends early: with 5 bytes
    // left, 5 go and the seller is decoded from nothing.
    data.remove_prefix(std::min(data.size(), OwnershipDateLength));
    FOwner.FSeller = DecodeText(data, encoding);
}

void TMP3Id3v2::ReadEventTiming(const TFrame& frame) {
    std::string_view data = frame.Data;
    FTimeStampFormat = TakeByte(data);
    // A second event frame replaces the table of the first.
    FEvents.clear();
    while (!data.empty()) {
        // An event is a code byte and a four-byte time: 03 00 00 03 E8 is etMainPartStart at 1000.
        const TMP3Id3EventType type = EventTypeOf(TakeByte(data));
        const auto timeStamp = static_cast<int32_t>(id3v2::TakeBigEndian32(data));
        if (FEvents.size() < EventTableCapacity)
            FEvents.push_back({timeStamp, type});
    }
}

void TMP3Id3v2::ReadCdIdentifier(const TFrame& frame) {
    FCdIdentifier = frame.Data.substr(0, CdIdentifierCapacity);
}

void TMP3Id3v2::CheckEvent(int32_t timeStamp) {
    // Times are compared as the frame stored them, so the caller must pass timeStamp in the
    // frame's own unit.
    if (!FEvents.empty() && OnEventTiming) {
        // A time before the last one means a jump back, so the window restarts at 0: after 5000, a
        // call with 2000 covers 0 to 2000.
        if (timeStamp < FPreviousTimeStamp)
            FPreviousTimeStamp = 0;
        // Events fire in table order, not sorted by time. The handler must not load another tag
        // into this reader, as that would change FEvents during the loop.
        for (const TEvent& event : FEvents)
            if (event.TimeStamp >= FPreviousTimeStamp && event.TimeStamp <= timeStamp)
                OnEventTiming(*this, event.TimeStamp, event.EventType);
    }
    // Stored even with no events or no handler, so a handler set later does not receive everything
    // since the start.
    FPreviousTimeStamp = timeStamp;
}
