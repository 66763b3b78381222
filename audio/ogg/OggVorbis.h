#pragma once

#include "audio/ogg/ID3v2.h"
#include "platform/ByteStream.h"

#include <cstdint>
#include <string>

// What the Ogg player shows for an Ogg Vorbis file: the identification
// header, the comment fields it knows, the file size and the total sample
// count. An ID3v2 tag in front of the Ogg stream is skipped. Texts are UTF-8.
// Not shared between threads.
class TOggVorbis {
public:
    // Resets every result, then reads. True when the 30 identification bytes
    // could be read, whether or not they are a Vorbis header (see Valid).
    bool ReadFromFile(const std::string& fileName);
    bool ReadFromStream(platform::ByteStream& stream);

    bool Valid() const { return FValid; }
    int64_t FileSize() const { return FFileSize; }
    uint8_t ChannelModeID() const { return FChannelModeID; }    // 1 or 2, else 0
    uint16_t SampleRate() const { return FSampleRate; }         // Hz; 0 outside 8000..48000
    uint16_t BitRateNominal() const { return FBitRateNominal; } // kbit/s; 0 outside 16..350
    // The granule position of the last page: the total number of samples.
    int64_t Samples() const { return FSamples; }
    const std::string& Title() const { return FTitle; }
    const std::string& Artist() const { return FArtist; }
    const std::string& Album() const { return FAlbum; }
    uint8_t Track() const { return FTrack; }
    const std::string& Date() const { return FDate; }
    const std::string& Genre() const { return FGenre; }
    const std::string& Comment() const { return FComment; }
    const std::string& Vendor() const { return FVendor; }

private:
    void Reset();
    void ReadIdentification(std::string_view packet);
    void ReadComments(platform::ByteStream& stream, int64_t streamStart);
    void TakeComment(std::string_view bytes);
    void ReadSamples(platform::ByteStream& stream);

    TID3v2 FID3v2;
    bool FValid = false;
    int64_t FFileSize = 0;
    uint8_t FChannelModeID = 0;
    uint16_t FSampleRate = 0;
    uint16_t FBitRateNominal = 0;
    int64_t FSamples = 0;
    std::string FTitle;
    std::string FArtist;
    std::string FAlbum;
    uint8_t FTrack = 0;
    std::string FTrackText;
    std::string FDate;
    std::string FGenre;
    std::string FComment;
    std::string FVendor;
};

// The longest start of text that is well-formed UTF-8: reading stops at a
// sequence cut short or broken, and what came before it stays.
std::string_view Utf8Prefix(std::string_view text);
