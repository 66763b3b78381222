/*
 * Reads, writes and removes the fixed 128-byte tag at the end of a file, and names genre numbers.
 * Reading goes through a ByteStream: the results are cleared, the last 128 bytes are fetched, and
 * the fields are converted to UTF-8 only if the marker is there. Writing and removing use a plain
 * descriptor instead, and both first check that the file is regular and whether it already ends
 * with a tag. They leave the results of an earlier read as they were, so a caller that wants the
 * new values must read again.
 */
#include "audio/id3v1/MP3Id3v1.h"

#include "audio/TagText.h"
#include "platform/LegacyText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

// Layout of the tag: marker, then fixed-width fields, then the genre byte.
constexpr std::string_view TagMarker = "TAG";
struct TagField {
    size_t Offset;
    size_t Width;
};
// The fields follow each other without gaps: 3 + 30 + 30 + 30 + 4 + 30 = 127, which leaves the
// last of the 128 bytes for the genre.
constexpr TagField TitleField{3, 30};
constexpr TagField ArtistField{33, 30};
constexpr TagField AlbumField{63, 30};
constexpr TagField YearField{93, 4};
constexpr TagField CommentField{97, 30};
constexpr size_t GenreOffset = 127;

// Indexed by genre number, so the order must match TMP3Genre; a name inserted in the middle would
// shift every later one. The 126 names cover 0 to 125, and TMP3Genre::none is 126.
constexpr std::array<const char*, 126> LongGenreNames = {
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip-Hop",
    "Jazz",
    "Metal",
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",
    "Soundtrack",
    "Euro-Techno",
    "Ambient",
    "Trip-Hop",
    "Vocal",
    "Jazz+Funk",
    "Fusion",
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",
    "Noise",
    "AlternRock",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",
    "Instrumental Pop",
    "Instrumental Rock",
    "Ethnic",
    "Gothic",
    "Darkwave",
    "Techno-Industrial",
    "Electronic",
    "Pop-Folk",
    "Eurodance",
    "Dream",
    "Southern Rock",
    "Comedy",
    "Cult",
    "Gangsta",
    "Top 40",
    "Christian Rap",
    "Pop/Funk",
    "Jungle",
    "Native American",
    "Cabaret",
    "New Wave",
    "Psychadelic",
    "Rave",
    "Showtunes",
    "Trailer",
    "Lo-Fi",
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock & Roll",
    "Hard Rock",
    "Folk",
    "Folk/Rock",
    "National Folk",
    "Swing",
    "Fast Fusion",
    "Bebob",
    "Latin",
    "Revival",
    "Celtic",
    "Bluegrass",
    "Avantgarde",
    "Gothic Rock",
    "Progressive Rock",
    "Psychedelic Rock",
    "Symphonic Rock",
    "Slow Rock",
    "Big Band",
    "Chorus",
    "Easy Listening",
    "Acoustic",
    "Humour",
    "Speech",
    "Chanson",
    "Opera",
    "Chamber Music",
    "Sonata",
    "Symphony",
    "Booty Bass",
    "Primus",
    "Porn Groove",
    "Satire",
    "Slow Jam",
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "Power Ballad",
    "Rhythmic Soul",
    "Freestyle",
    "Duet",
    "Punk Rock",
    "Drum Solo",
    "Acapella",
    "Euro-House",
    "Dance Hall",
};

// The short list: the long list's first 80 names, with its own spelling of 40.
constexpr int ShortGenreUnknown = 80;

// The result points into tag, so tag must outlive it. A tag shorter than the field's offset would
// make substr throw.
std::string_view FieldOf(std::string_view tag, TagField field) {
    return tag.substr(field.Offset, field.Width);
}

void PutField(std::string& tag, TagField field, const std::string& utf8) {
    const std::string legacy = platform::Utf8ToLegacy(utf8);
    // The cut is made after the conversion, so it counts legacy bytes. A shorter text keeps the
    // zero bytes that tag was filled with; one of full width has no terminator.
    std::memcpy(tag.data() + field.Offset, legacy.data(), std::min(legacy.size(), field.Width));
}

// A file opened by descriptor for the writing operations; closed on scope exit.
class FileHandle {
public:
    // Without O_CREAT a missing file is not created: the open fails and FFd is negative, which
    // IsRegular reports.
    FileHandle(const std::string& path, int flags)
        : FFd(::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY)) {}
    ~FileHandle() {
        if (FFd >= 0)
            ::close(FFd);
    }
    // A copy would close the same descriptor twice.
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // A regular file that opened; its size in bytes.
    bool IsRegular(off_t& size) const {
        struct stat info {};
        // On failure size is left untouched, so callers use it only after a true result.
        if (FFd < 0 || ::fstat(FFd, &info) != 0 || !S_ISREG(info.st_mode))
            return false;
        size = info.st_size;
        return true;
    }
    // The size is compared first, so the offset given to pread cannot be negative. A short read
    // counts as no tag.
    bool EndsWithTag(off_t size) const {
        char marker[3];
        return size >= static_cast<off_t>(TMP3Id3v1::TagSize) &&
               ::pread(FFd, marker, sizeof marker, size - static_cast<off_t>(TMP3Id3v1::TagSize)) == 3 &&
               std::string_view(marker, 3) == TagMarker;
    }
    int Fd() const { return FFd; }

private:
    int FFd;
};

} // namespace

// FFileName is not a result and stays as it is.
void TMP3Id3v1::ClearResults() {
    FSongName.clear();
    FArtist.clear();
    FAlbum.clear();
    FComment.clear();
    FYear.clear();
    FGenre = TMP3Genre::none;
}

void TMP3Id3v1::SetFileName(const std::string& fileName) {
    FFileName = fileName;
    ReadTag(fileName);
}

bool TMP3Id3v1::ReadTag(const std::string& fileName) {
    ClearResults();
    const auto stream = platform::FileByteStream::Open(fileName);
    return stream && ReadTag(*stream);
}

bool TMP3Id3v1::ReadTag(platform::ByteStream& stream) {
    // Needed here as well, because this overload can be called directly with a stream.
    ClearResults();
    // The size check comes before the subtraction, which would otherwise go below zero. A file too
    // short for a tag is a normal outcome, hence true.
    if (stream.Size() < TagSize || !stream.Seek(stream.Size() - TagSize))
        return true;
    const auto tag = stream.ReadBytes(TagSize);
    if (!tag || !tag->starts_with(TagMarker))
        return true;
    FSongName = LegacyTagField(FieldOf(*tag, TitleField));
    FArtist = LegacyTagField(FieldOf(*tag, ArtistField));
    FAlbum = LegacyTagField(FieldOf(*tag, AlbumField));
    FYear = LegacyTagField(FieldOf(*tag, YearField));
    FComment = LegacyTagField(FieldOf(*tag, CommentField));
    // The byte is not range-checked: 200 becomes an enum value without a name, for which
    // Genre2string returns an empty string.
    FGenre = static_cast<TMP3Genre>(static_cast<uint8_t>((*tag)[GenreOffset]));
    return true;
}

bool TMP3Id3v1::WriteTag(const std::string& fileName, const std::string& songName, const std::string& artist,
                         const std::string& album, const std::string& year, const std::string& comment,
                         uint8_t genre) {
    const FileHandle file(fileName, O_RDWR);
    off_t size = 0;
    if (!file.IsRegular(size))
        return false;
    std::string tag(TagSize, '\0');
    tag.replace(0, TagMarker.size(), TagMarker);
    PutField(tag, TitleField, songName);
    PutField(tag, ArtistField, artist);
    PutField(tag, AlbumField, album);
    PutField(tag, YearField, year);
    PutField(tag, CommentField, comment);
    tag[GenreOffset] = static_cast<char>(genre);
    // A file of exactly 128 bytes that starts with "TAG" is audio, not a tag.
    const bool replace = size > static_cast<off_t>(TagSize) && file.EndsWithTag(size);
    // A 1000-byte file that ends with a tag is written at 872 and keeps its length; without one it
    // is written at 1000 and grows to 1128.
    const off_t at = replace ? size - static_cast<off_t>(TagSize) : size;
    // A partial write counts as failure too.
    return ::pwrite(file.Fd(), tag.data(), TagSize, at) == static_cast<ssize_t>(TagSize);
}

bool TMP3Id3v1::RemoveTag(const std::string& fileName) {
    const FileHandle file(fileName, O_RDWR);
    off_t size = 0;
    // The order matters: IsRegular sets the size that the other two steps use, and nothing is cut
    // unless the marker was found.
    return file.IsRegular(size) && file.EndsWithTag(size) &&
           ::ftruncate(file.Fd(), size - static_cast<off_t>(TagSize)) == 0;
}

bool TMP3Id3v1::TagPresent(const std::string& fileName) {
    const auto stream = platform::FileByteStream::Open(fileName);
    return stream && TagPresent(*stream);
}

bool TMP3Id3v1::TagPresent(platform::ByteStream& stream) {
    if (stream.Size() < TagSize || !stream.Seek(stream.Size() - TagSize))
        return false;
    // The marker alone decides, so only three bytes are read.
    const auto marker = stream.ReadBytes(TagMarker.size());
    return marker && *marker == TagMarker;
}

std::string TMP3Id3v1::Genre2string(uint8_t genre) {
    return genre < LongGenreNames.size() ? LongGenreNames[genre] : std::string();
}

std::string GenreName(int genre) {
    if (genre < 0 || genre > ShortGenreUnknown)
        return "Invalid Genre Number";
    if (genre == ShortGenreUnknown)
        return "Unknown";
    if (genre == static_cast<int>(TMP3Genre::AlternRock))
        return "Altern Rock";
    // Here genre is 0 to 79, well inside the long list.
    return LongGenreNames[static_cast<size_t>(genre)];
}
