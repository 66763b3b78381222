/*
 * Resets a song record, or overwrites it from another while keeping its own identity.
 */
#include "audio/CvnSongData.h"

void TCvnSongData::Clear() {
    // The constructor relies on this for the numeric fields, which have no initialisers.
    FId = 0;
    FSongLength = 0;
    FCoverId = 0;
    FResArtistId = FResAlbumId = FResSongId = 0;
    FArtistId = FAlbumId = FSongId = 0;
    FTrackIndex = -1;
    FSongType = TCvnSongType::mafNone;
    FSongName.clear();
    FArtistName.clear();
    FAlbumName.clear();
    FReleaseDate.clear();
    FGenres.clear();
}

void TCvnSongData::Assign(const TCvnSongData& source) {
    // Saved first, because the whole-record assignment overwrites both.
    const int32_t id = FId;
    const int32_t coverId = FCoverId;
    *this = source;
    FId = id;
    FCoverId = coverId;
}
