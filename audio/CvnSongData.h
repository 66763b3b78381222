#pragma once

#include "audio/SongType.h"

#include <cstdint>
#include <string>

// What tag reading yields for one file, and the record in which song
// identification and the library pass a song's details around. A plain value:
// make and copy it on any thread. Texts are UTF-8.
class TCvnSongData {
public:
    TCvnSongData() { Clear(); }

    // Ids, length and cover := 0, TrackIndex := -1, type := mafNone, texts emptied.
    void Clear();
    // Copies everything from source except Id and CoverId, which stay this record's own.
    void Assign(const TCvnSongData& source);

    int32_t Id() const { return FId; }
    void SetId(int32_t v) { FId = v; }
    const std::string& SongName() const { return FSongName; }
    void SetSongName(std::string v) { FSongName = std::move(v); }
    // Several artists are joined with "," (no space).
    const std::string& ArtistName() const { return FArtistName; }
    void SetArtistName(std::string v) { FArtistName = std::move(v); }
    const std::string& AlbumName() const { return FAlbumName; }
    void SetAlbumName(std::string v) { FAlbumName = std::move(v); }
    int32_t CoverId() const { return FCoverId; }
    void SetCoverId(int32_t v) { FCoverId = v; }
    // Year or date as found in the tag.
    const std::string& ReleaseDate() const { return FReleaseDate; }
    void SetReleaseDate(std::string v) { FReleaseDate = std::move(v); }
    const std::string& Genres() const { return FGenres; }
    void SetGenres(std::string v) { FGenres = std::move(v); }
    // -1 when the song has no track number.
    int32_t TrackIndex() const { return FTrackIndex; }
    void SetTrackIndex(int32_t v) { FTrackIndex = v; }
    // Ids of the matching entries of the identification reference data.
    int32_t ResArtistId() const { return FResArtistId; }
    void SetResArtistId(int32_t v) { FResArtistId = v; }
    int32_t ResAlbumId() const { return FResAlbumId; }
    void SetResAlbumId(int32_t v) { FResAlbumId = v; }
    int32_t ResSongId() const { return FResSongId; }
    void SetResSongId(int32_t v) { FResSongId = v; }
    // Library ids.
    int32_t ArtistId() const { return FArtistId; }
    void SetArtistId(int32_t v) { FArtistId = v; }
    int32_t AlbumId() const { return FAlbumId; }
    void SetAlbumId(int32_t v) { FAlbumId = v; }
    int32_t SongId() const { return FSongId; }
    void SetSongId(int32_t v) { FSongId = v; }
    TCvnSongType SongType() const { return FSongType; }
    void SetSongType(TCvnSongType v) { FSongType = v; }
    // Milliseconds.
    int32_t SongLength() const { return FSongLength; }
    void SetSongLength(int32_t v) { FSongLength = v; }

    bool operator==(const TCvnSongData&) const = default;

private:
    int32_t FId;
    std::string FSongName;
    std::string FArtistName;
    std::string FAlbumName;
    int32_t FCoverId;
    std::string FReleaseDate;
    std::string FGenres;
    int32_t FTrackIndex;
    int32_t FResArtistId;
    int32_t FResAlbumId;
    int32_t FResSongId;
    int32_t FArtistId;
    int32_t FAlbumId;
    int32_t FSongId;
    TCvnSongType FSongType;
    int32_t FSongLength;
};
