#include "audio/mpeg/MP3FileInfo.h"

#include "audio/id3v1/MP3Id3v1.h"
#include "audio/ogg/ID3v2.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <ctime>

namespace {

// Files shorter than this carry no tag or length worth reading.
constexpr int64_t MinimumInfoSize = 192;

// The DOS form's years, counted as struct tm counts them (from 1900).
constexpr int DosFirstYear = 80;
constexpr int DosLastYearOffset = 127;

// Tags in front of the audio: taggers stack one or two; more is damage.
constexpr int MaxStackedTags = 8;
// Zeros that pad a tag and are skipped to reach the audio.
constexpr uint64_t MaxTagPadding = 64 * 1024;
constexpr size_t PaddingChunkSize = 4096;

std::string NameWithoutFolder(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// Where the audio may start: after the tags at the start of the stream.
uint64_t AfterStackedTags(platform::ByteStream& stream) {
    uint64_t start = 0;
    for (int tags = 0; tags < MaxStackedTags; ++tags) {
        const int64_t size = TID3v2::TagSize(stream, start);
        if (size <= 0)
            break;
        start += static_cast<uint64_t>(size);
    }
    return start;
}

// How many zero bytes follow start, up to MaxTagPadding.
uint64_t ZerosAt(platform::ByteStream& stream, uint64_t start) {
    std::array<char, PaddingChunkSize> chunk{};
    uint64_t zeros = 0;
    while (zeros < MaxTagPadding && stream.Seek(start + zeros)) {
        const size_t read = stream.Read(chunk.data(), chunk.size());
        const auto end = chunk.begin() + static_cast<ptrdiff_t>(read);
        const auto nonZero = std::find_if(chunk.begin(), end, [](char byte) { return byte != '\0'; });
        zeros += static_cast<uint64_t>(nonZero - chunk.begin());
        if (nonZero != end || read < chunk.size())
            break;
    }
    return std::min(zeros, MaxTagPadding);
}

} // namespace

// The padding is looked at only when the search right after the tags finds
// nothing, so a file without it reads no more than before.
bool FindFirstAudioFrame(platform::ByteStream& stream, TMPEGFrameHeader& header, std::string* frameStart) {
    const uint64_t afterTags = AfterStackedTags(stream);
    if (stream.Seek(afterTags) && FindFirstFrame(stream, LengthScanLimit, header, frameStart))
        return true;
    if (afterTags == 0)
        return false;
    const uint64_t zeros = ZerosAt(stream, afterTags);
    return zeros > 0 && stream.Seek(afterTags + zeros) &&
           FindFirstFrame(stream, LengthScanLimit, header, frameStart);
}

int32_t DosDateTime(int64_t unixSeconds) {
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // Seven bits of year from 1980: 1980 to 2107; other times have no packed form.
    if (::localtime_r(&time, &local) == nullptr || local.tm_year < DosFirstYear ||
        local.tm_year > DosFirstYear + DosLastYearOffset)
        return 0;
    const uint32_t date =
        static_cast<uint32_t>((local.tm_year - DosFirstYear) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    const uint32_t clock = static_cast<uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    return static_cast<int32_t>(date << 16 | clock);
}

bool ReadMP3StreamInfo(platform::ByteStream& stream, TMP3FileInfo& info) {
    std::string frameStart;
    if (!FindFirstAudioFrame(stream, info.Header, &frameStart))
        return false;
    info.FileSize = static_cast<int64_t>(stream.Size());
    if (info.FileSize < MinimumInfoSize)
        return true;
    TMP3Id3v1 tag;
    tag.ReadTag(stream);
    info.HasTag = TMP3Id3v1::TagPresent(stream);
    if (info.HasTag) {
        info.Title = tag.SongName();
        info.Artist = tag.Artist();
        info.Album = tag.Album();
        info.Year = tag.Year();
        info.Comment = tag.Comment();
        info.Genre = static_cast<uint8_t>(tag.Genre());
    }
    const TMP3Length length = MP3Length(info.FileSize, info.Header, frameStart, info.HasTag);
    info.Length = length.Milliseconds;
    info.AverageBitRate = length.AverageBitRate;
    return true;
}

void GetMP3FileInfo(const std::string& fileName, bool& found, TMP3FileInfo& info) {
    found = false;
    info = TMP3FileInfo{};
    const auto stream = platform::FileByteStream::Open(fileName);
    if (!stream)
        return;
    TMP3FileInfo read;
    found = ReadMP3StreamInfo(*stream, read);
    if (!found)
        return;
    info.Header = read.Header;
    struct stat status {};
    if (::stat(fileName.c_str(), &status) != 0)
        return;
    info = read;
    info.ReadOnly = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    info.FileName = NameWithoutFolder(fileName);
    if (info.FileSize >= MinimumInfoSize)
        info.FileAge = DosDateTime(status.st_mtime);
}
