#pragma once

// The library the benchmarks open: a folder for every ten files, an artist for
// every twenty songs with two albums each, built through the catalogue
// operations as a scan and identification would.

#include "audio/CvnSongData.h"
#include "library/catalogue/CvnLocalManager.h"

#include <cstdio>
#include <string>
#include <vector>

namespace bench_library {

inline constexpr int FilesPerFolder = 10;
inline constexpr int AlbumsPerArtist = 2;
inline constexpr int SongsPerAlbum = 10;
inline constexpr int SongsPerArtist = AlbumsPerArtist * SongsPerAlbum;

inline std::string Numbered(const char* prefix, int n) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %05d", prefix, n);
    return text;
}

// Files and songs are added in key order, as a scan of sorted folders does.
inline void BuildBenchLibrary(const std::string& workPath, int songs) {
    TCvnLocalManager library;
    library.SetWorkPath(workPath);
    library.OpenLibrary();
    std::vector<int32_t> fileIds;
    fileIds.reserve(static_cast<size_t>(songs));
    for (int folder = 0; folder < songs / FilesPerFolder; ++folder) {
        const std::string path = "/music/" + Numbered("Folder", folder) + "/";
        for (int file = 0; file < FilesPerFolder; ++file)
            fileIds.push_back(library.AddFileByPath(path + Numbered("Track", file) + ".mp3", 180000));
    }
    size_t nextFile = 0;
    for (int artist = 0; artist < songs / SongsPerArtist; ++artist) {
        TCvnSongData data;
        data.SetArtistName(Numbered("Artist", artist));
        data.SetArtistId(library.AddArtist(data));
        for (int album = 0; album < AlbumsPerArtist; ++album) {
            data.SetAlbumName(Numbered("Album", album));
            data.SetReleaseDate("2001");
            data.SetGenres("Rock");
            data.SetAlbumId(library.AddAlbum(data));
            for (int song = 0; song < SongsPerAlbum; ++song) {
                data.SetSongName(Numbered("Song", song));
                data.SetSongType(TCvnSongType::mafMP3);
                data.SetSongLength(180000);
                library.AddSong(fileIds[nextFile++], data);
            }
        }
    }
    library.CloseLibrary();
}

} // namespace bench_library

using bench_library::BuildBenchLibrary;
