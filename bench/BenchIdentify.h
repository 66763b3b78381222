#pragma once

#include "audio/CvnSongData.h"
#include "library/catalogue/CvnLocalManager.h"

#include <cstdint>
#include <functional>

// Identifies a song into the library as the tag pass does: finds or adds its
// artist and its album (dated by the song data's date; newAlbum is told of an
// album just added), then adds the song, which takes its album's date.
inline int32_t IdentifySong(TCvnLocalManager& library, TCvnSongData data, int32_t fileId,
                            const std::function<void(int32_t albumId)>& newAlbum = {}) {
    int32_t artistId = library.FindArtistId(data.ArtistName());
    if (artistId <= 0)
        artistId = library.AddArtist(data);
    data.SetArtistId(artistId);
    int32_t albumId = library.FindAlbumId(artistId, data.AlbumName());
    if (albumId <= 0) {
        albumId = library.AddAlbum(data);
        if (newAlbum)
            newAlbum(albumId);
    }
    data.SetAlbumId(albumId);
    data.SetReleaseDate("");
    return library.AddSong(fileId, data);
}
