#pragma once

#include "audio/id3v2/MP3Id30wner.h"
#include "audio/id3v2/MP3Id3PairList.h"
#include "audio/id3v2/MP3Id3Popularimeter.h"
#include "audio/id3v2/MP3Id3Text.h"
#include "audio/id3v2/MP3Id3Web.h"
#include "audio/id3v2/MP3IdImages.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class ByteStream;
}
namespace id3v2 {
class TTagBody;
}

// Event codes of the event-timing frame ("ETCO"): the codes $00 to $14 in
// order, then $FD and $FE.
enum class TMP3Id3EventType : uint8_t {
    etPadding,
    etEndOfInitialSilence,
    etIntroStart,
    etMainPartStart,
    etOutroStart,
    etOutroEnd,
    etVerseStart,
    etRefrainStart,
    etInterludeStart,
    etThemeStart,
    etVariationStart,
    etKeyChange,
    etTimeChange,
    etMomentaryUnwantedNoise,
    etSustainedNoise,
    etSustainedNoiseEnd,
    etIntroEnd,
    etMainPartEnd,
    etVerseEnd,
    etRefrainEnd,
    etThemeEnd,
    etAudioEnd,
    etAudioFileEnds,
};

class TMP3Id3v2;
using TMP3EventTiming = std::function<void(TMP3Id3v2& sender, int32_t timeStamp, TMP3Id3EventType eventType)>;

// Reads the ID3v2 tag at the start of an MP3 file (versions 2.3 and 2.4; of
// version 2.2 the title, artist and album) into the content objects. It never
// writes a tag. With SimpleInfoOnly (the default) only the text frames are
// read; cleared, URLs, people, pictures, counters, ownership, event timing and
// the CD identifier are read too. Bad input never throws: a short or foreign
// stream reads as "no tag", a damaged frame ends the scan and keeps what came
// before it. One reader is used by one thread at a time.
class TMP3Id3v2 {
public:
    TMP3Id3v2() = default;
    TMP3Id3v2(const TMP3Id3v2&) = delete;
    TMP3Id3v2& operator=(const TMP3Id3v2&) = delete;

    const std::string& FileName() const { return FFileName; }
    // Remembers the name and loads the tag of that file (TagSize 0 when none).
    void SetFileName(const std::string& fileName);
    void LoadFromFile(const std::string& fileName);
    // Reads a tag that starts at the stream's current position.
    void LoadFromStream(platform::ByteStream& stream);
    // Empties every content object; TagPresent, TagSize and the event table stay.
    void Clear();
    // Fires OnEventTiming for every event between the previous call's time and timeStamp.
    void CheckEvent(int32_t timeStamp);

    bool TagPresent() const { return FTagPresent; }
    // Major version + revision / 100: 3.0 for ID3v2.3.0.
    double Version() const { return FVersion; }
    bool Unsynchronisation() const { return FUnsynchronisation; }
    bool Experimental() const { return FExperimental; }
    bool ExtendedHeader() const { return FExtendedHeader; }
    // Tag size from the header, without the 10-byte header itself.
    int32_t TagSize() const { return FTagSize; }

    bool SimpleInfoOnly() const { return FSimpleInfoOnly; }
    void SetSimpleInfoOnly(bool simpleInfoOnly) { FSimpleInfoOnly = simpleInfoOnly; }
    uint32_t PlayCounter() const { return FPlayCounter; }
    void SetPlayCounter(uint32_t playCounter) { FPlayCounter = playCounter; }

    // Title, artists, album, year and genre: Texts().ContentDescription(),
    // Performers(), Album(), Year(), ContentGroup().
    const TMP3Id3Text& Texts() const { return FTexts; }
    const TMP3Id3Web& Web() const { return FWeb; }
    const TMP3Id3UDText& UserDefinedText() const { return FUserDefinedText; }
    const TMP3Id3UDUrl& UserDefinedWeb() const { return FUserDefinedWeb; }
    const TMP3IdIpl& InvolvedPeople() const { return FInvolvedPeople; }
    const TMP3IdImages& Images() const { return FImages; }
    const TMP3Id30wner& Owner() const { return FOwner; }
    const TMP3Id3Popularimeter& Popularimeter() const { return FPopularimeter; }
    // The selectable pair lists are selected through these.
    TMP3Id3UDText& UserDefinedText() { return FUserDefinedText; }
    TMP3Id3UDUrl& UserDefinedWeb() { return FUserDefinedWeb; }
    TMP3IdIpl& InvolvedPeople() { return FInvolvedPeople; }
    TMP3IdImages& Images() { return FImages; }

    // The raw content of the music CD identifier frame ("MCDI"), at most 804 bytes.
    const std::string& CdIdentifier() const { return FCdIdentifier; }

    TMP3EventTiming OnEventTiming;

private:
    struct TEvent {
        int32_t TimeStamp;
        TMP3Id3EventType EventType;
    };
    // One frame of the tag body: its id (up to the first zero byte) and the
    // bytes it holds, cut to what the body has.
    struct TFrame {
        std::string_view Id;
        std::string_view Data;
    };

    // Whether the frame scan reads a frame's bytes: in simple mode, only those of the texts it keeps.
    bool ReadsFrame(std::string_view id) const;
    void ScanFrames(id3v2::TTagBody& body);
    void ReadFrame(std::string_view id, std::string_view header, std::string_view data);
    void ReadVersion22Frame(const TFrame& frame);
    void DispatchFrame(const TFrame& frame);
    void ReadTextFrame(const TFrame& frame);
    void AssignSimpleText(std::string_view id, std::string text);
    void AssignFullText(std::string_view id, std::string text);
    void ReadUserDefinedText(const TFrame& frame);
    void ReadUrlFrame(const TFrame& frame);
    void ReadInvolvedPeople(const TFrame& frame);
    void ReadPicture(const TFrame& frame);
    void ReadPlayCounter(const TFrame& frame);
    void ReadPopularimeter(const TFrame& frame);
    void ReadOwnership(const TFrame& frame);
    void ReadEventTiming(const TFrame& frame);
    void ReadCdIdentifier(const TFrame& frame);

    std::vector<TEvent> FEvents;
    int32_t FTimeStampFormat = 0;
    int32_t FPreviousTimeStamp = 0;
    bool FTagPresent = false;
    uint8_t FMajorVersion = 0;
    double FVersion = 0;
    std::string FFileName;
    bool FUnsynchronisation = false;
    bool FExperimental = false;
    bool FExtendedHeader = false;
    int32_t FHeaderSize = 0;
    TMP3Id3Text FTexts;
    TMP3Id3Web FWeb;
    TMP3Id3UDText FUserDefinedText;
    TMP3Id3UDUrl FUserDefinedWeb;
    TMP3IdIpl FInvolvedPeople;
    TMP3IdImages FImages;
    TMP3Id30wner FOwner;
    uint32_t FPlayCounter = 0;
    TMP3Id3Popularimeter FPopularimeter;
    int32_t FTagSize = 0;
    bool FSimpleInfoOnly = true;
    std::string FCdIdentifier;
    // The year of "TDRC" (version 2.4's recording time), used when no "TYER" came.
    std::string FRecordingYear;
};
