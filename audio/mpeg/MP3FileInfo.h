#pragma once

#include "audio/mpeg/MPEGFrameHeader.h"
#include "platform/ByteStream.h"

#include <cstdint>
#include <string>

// What the MP3 path of the own decoder driver shows for a file: its first
// frame, its length and its ID3v1 texts (UTF-8).
struct TMP3FileInfo {
    std::string FileName; // without folder
    int64_t FileSize = 0;
    int32_t FileAge = 0;   // modification time, packed in the DOS date-and-time form
    bool ReadOnly = false; // nobody may write the file
    int32_t Length = 0;    // milliseconds
    // kbit/s over the audio bytes: the first frame's bit rate, except in a VBR
    // file, whose first frame is the encoder's header frame.
    int32_t AverageBitRate = 0;
    TMPEGFrameHeader Header;
    bool HasTag = false; // an ID3v1 tag ends the file
    std::string Title;
    std::string Artist;
    std::string Album;
    std::string Year;
    std::string Comment;
    uint8_t Genre = UnknownGenre; // an ID3v1 genre number, shown through GenreName

    static constexpr uint8_t UnknownGenre = 80;
};

// Fills info for the file; found is true when it holds an MPEG audio frame.
// The first frame is looked for after an ID3v2 tag at the start. A file that
// cannot be opened or listed leaves found false or info partly at its defaults.
void GetMP3FileInfo(const std::string& fileName, bool& found, TMP3FileInfo& info);

// The part of GetMP3FileInfo that reads bytes: first frame, size, ID3v1 tag and
// length. True when a frame was found.
bool ReadMP3StreamInfo(platform::ByteStream& stream, TMP3FileInfo& info);

// A time in the DOS packed form: date in the high 16 bits, time in the low.
int32_t DosDateTime(int64_t unixSeconds);

// Finds the first frame of an MP3 stream within the search limit after the
// ID3v2 tags at its start (a tagger may put a second tag in front of the
// first rather than rewrite it), or after the zeros that pad them, up to
// 64 KiB of zeros. True when found; frameStart as FindFirstFrame gives it.
bool FindFirstAudioFrame(platform::ByteStream& stream, TMPEGFrameHeader& header, std::string* frameStart);
