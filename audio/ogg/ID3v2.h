#pragma once

#include "platform/ByteStream.h"

#include <array>
#include <cstdint>
#include <string>

// Measures an ID3v2 tag in front of a stream (so Ogg and MP3 readers know where
// their audio starts) and picks a few plain text frames from it. The full tag
// reader is TMP3Id3v2; this one takes frame data as 8-bit text. Not shared
// between threads.
class TID3v2 {
public:
    // The whole tag's size in bytes (header, frames and footer) when the stream
    // has an ID3v2 header at offset at; 0 when it does not or when the size it
    // states runs past the end of the stream. Leaves the stream at offset at.
    static int64_t TagSize(platform::ByteStream& stream, uint64_t at = 0);

    // Resets, then reads; true when the 10 header bytes could be read.
    bool ReadFromFile(const std::string& fileName);
    bool ReadFromStream(platform::ByteStream& stream);

    bool Exists() const { return FExists; }
    uint8_t VersionID() const { return FVersionID; }
    int64_t Size() const { return FSize; }

    const std::string& Title() const { return FTitle; }
    const std::string& Artist() const { return FArtist; }
    const std::string& Album() const { return FAlbum; }
    int32_t Track() const { return FTrack; }
    const std::string& Year() const { return FYear; }
    const std::string& Genre() const { return FGenre; }
    const std::string& Comment() const { return FComment; }
    const std::string& Composer() const { return FComposer; }
    const std::string& Encoder() const { return FEncoder; }
    const std::string& Copyright() const { return FCopyright; }
    const std::string& Language() const { return FLanguage; }
    const std::string& Link() const { return FLink; }

    static constexpr size_t FrameCount = 16;

private:
    void Reset();
    void ReadFrames(platform::ByteStream& stream, std::array<std::string, FrameCount>& frames) const;
    void DeriveTexts(const std::array<std::string, FrameCount>& frames);

    bool FExists = false;
    uint8_t FVersionID = 0;
    int64_t FSize = 0;
    std::string FTitle;
    std::string FArtist;
    std::string FAlbum;
    int32_t FTrack = 0;
    std::string FYear;
    std::string FGenre;
    std::string FComment;
    std::string FComposer;
    std::string FEncoder;
    std::string FCopyright;
    std::string FLanguage;
    std::string FLink;
};

// The number at the start of a track text such as "7" or "07/12" (the part
// before "/", trimmed); 0 when that is not a number.
int32_t TrackNumberOf(std::string_view text);
