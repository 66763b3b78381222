/*
 * Fills the song record of an MP3 file from its tags and its first audio frame. Both readers get
 * their stream from Mp3Stream, which gives null for any other song type, and the record then stays
 * as it was. ReadTags chooses its tag by the ID3v2 title alone, while ReadLength combines the file
 * size, the first frame and the presence of an ID3v1 tag.
 */
#include "audio/CvnWinampFormat.h"

#include "audio/id3v1/MP3Id3v1.h"
#include "audio/id3v2/MP3Id3v2.h"
#include "audio/mpeg/MP3FileInfo.h"
#include "audio/mpeg/MPEGFrameHeader.h"
#include "core/CvnUtils.h"

namespace {

// Shorter files are given no length.
constexpr uint64_t MinimumLengthFileSize = 256;
constexpr char ArtistSeparator = ',';

} // namespace

TCvnWinampFormat::TCvnWinampFormat() : TCvnFormatObject({TCvnSongType::mafMP3}) {}

std::string TCvnWinampFormat::GetGroupDescription() const {
    return "MP3 Audio File Types";
}

platform::ByteStream* TCvnWinampFormat::Mp3Stream() const {
    return SongType() == TCvnSongType::mafMP3 ? Stream() : nullptr;
}

void TCvnWinampFormat::ReadTags() {
    platform::ByteStream* stream = Mp3Stream();
    if (stream == nullptr || !stream->Seek(0))
        return;
    TMP3Id3v2 id3v2;
    id3v2.LoadFromStream(*stream);
    const TMP3Id3Text& texts = id3v2.Texts();
    TCvnSongData& detail = Detail();
    // A title that starts with a NUL (an empty first string, padding) counts as none.
    if (IsEmptyText(texts.ContentDescription())) {
        TMP3Id3v1 id3v1;
        id3v1.ReadTag(*stream);
        // With no title in either tag the record is left alone, even if the ID3v1 tag names an
        // artist or album.
        if (id3v1.SongName().empty())
            return;
        detail.SetSongName(id3v1.SongName());
        detail.SetArtistName(id3v1.Artist());
        detail.SetAlbumName(id3v1.Album());
        detail.SetReleaseDate(id3v1.Year());
        detail.SetGenres(TMP3Id3v1::Genre2string(static_cast<uint8_t>(id3v1.Genre())));
        return;
    }
    detail.SetSongName(texts.ContentDescription());
    // Performers are added to the artists already in the record: "A" with performers "B" and "C"
    // becomes "A,B,C". Reading twice without a Clear therefore repeats them.
    std::string artists = detail.ArtistName();
    for (const std::string& performer : texts.Performers()) {
        if (!artists.empty())
            artists += ArtistSeparator;
        artists += performer;
    }
    detail.SetArtistName(artists);
    // From here on an empty text keeps the record's value, whereas the ID3v1 branch overwrites
    // every field it sets.
    if (!texts.Album().empty())
        detail.SetAlbumName(texts.Album());
    if (!texts.Year().empty())
        detail.SetReleaseDate(texts.Year());
    if (!texts.ContentGroup().empty())
        detail.SetGenres(texts.ContentGroup());
}

void TCvnWinampFormat::ReadLength() {
    platform::ByteStream* stream = Mp3Stream();
    if (stream == nullptr)
        return;
    // The audio starts after the ID3v2 tags, which may be far longer than the
    // search limit (cover pictures).
    TMPEGFrameHeader first;
    std::string frameStart;
    if (!FindFirstAudioFrame(*stream, first, &frameStart))
        return;
    const uint64_t size = stream->Size();
    // The limit itself is excluded: 256 bytes give no length, 257 do.
    if (size <= MinimumLengthFileSize)
        return;
    const bool hasId3v1 = TMP3Id3v1::TagPresent(*stream);
    Detail().SetSongLength(MP3Length(static_cast<int64_t>(size), first, frameStart, hasId3v1).Milliseconds);
}
