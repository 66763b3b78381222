#pragma once

#include "library/CvnLocalManager.h"
#include "library/CvnSongGetter.h"

#include <filesystem>
#include <string>

namespace corvane_test {

// The tag-reading worker's round for one file as the songs manager completes
// it: identify, fill what is still empty, resolve the artist and album, then
// find the song or add it. True when the song was added.
inline bool IdentifyIntoLibrary(TCvnSongGetter& getter, TCvnLocalManager& library, const std::string& path,
                                int32_t fileId) {
    getter.SetFileName(path);
    TCvnSongData& data = getter.Data();
    if (data.ArtistName().empty())
        data.SetArtistName(std::string(UntitledArtistMark));
    if (data.AlbumName().empty())
        data.SetAlbumName(std::string(UntitledAlbumMark));
    if (data.SongName().empty())
        data.SetSongName(std::filesystem::path(path).stem().string());
    getter.ResolveArtistAlbum();
    if (data.ArtistId() <= 0 || data.AlbumId() <= 0)
        return false;
    if (library.FindSongId(data.SongName(), data.ArtistId(), data.AlbumId()) > 0)
        return false;
    return library.AddSong(fileId, data) > 0;
}

} // namespace corvane_test
