#include "audio/mpeg/MP3FileInfo.h"

#include "audio/id3v1/MP3Id3v1.h"
#include "audio/ogg/ID3v2.h"

#include <sys/stat.h>

#include <ctime>

namespace {

// Files shorter than this carry no tag or length worth reading.
constexpr int64_t MinimumInfoSize = 192;

// The DOS form's years, counted as struct tm counts them (from 1900).
constexpr int DosFirstYear = 80;
constexpr int DosLastYearOffset = 127;

std::string NameWithoutFolder(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

} // namespace

int64_t AudioSearchStart(platform::ByteStream& stream) {
    return TID3v2::TagSize(stream);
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
    stream.Seek(static_cast<uint64_t>(AudioSearchStart(stream)));
    std::string frameStart;
    if (!FindFirstFrame(stream, LengthScanLimit, info.Header, &frameStart))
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
