#pragma once

// A library shaped like a collector's: one artist holds a tenth of the songs
// in albums of ten (1,000 albums at 100,000 songs), every other artist twenty
// songs in two albums; folders of ten files whose names start with many
// initials (letters, digits, GB2312 and UTF-8 characters); names in ASCII,
// Latin-1, UTF-8 and GBK bytes as tags of mixed encodings give them; two
// albums of three with a cover. Built through the catalogue operations, as a
// scan and the tag pass would.

#include "audio/CvnSongData.h"
#include "library/catalogue/CvnLocalManager.h"

#include "BenchIdentify.h"
#include "BenchNames.h"

#include <array>
#include <string>
#include <vector>

namespace real_library {

inline constexpr int SongsPerAlbum = 10;
inline constexpr int SongsPerArtist = 20;
inline constexpr int FilesPerFolder = 10;

// The same word as ASCII, Latin-1, UTF-8 and GBK bytes.
inline std::string MixedName(const char* ascii, int n) {
    static const std::array<std::string, 4> words = {"", "Canci\xF3n ", "Canci\xC3\xB3n ",
                                                     "\xB8\xE8\xC7\xFA "};
    const std::string& word = words[static_cast<size_t>(n % 4)];
    return word.empty() ? NumberedName(ascii, n) : word + NumberedName(ascii, n);
}

// Folder names over 40 initials: A..Z, 0..9, two GB2312 and two UTF-8 characters.
inline std::string FolderName(int folder) {
    static const std::array<std::string, 4> wide = {"\xB0\xA1", "\xD6\xD0", "\xE4\xB8\xAD", "\xC3\x89"};
    const int initial = folder % 40;
    std::string head;
    if (initial < 26)
        head = std::string(1, static_cast<char>('A' + initial));
    else if (initial < 36)
        head = std::string(1, static_cast<char>('0' + initial - 26));
    else
        head = wide[static_cast<size_t>(initial - 36)];
    return head + NumberedName("Folder", folder);
}

// The artist of song n: the great collection first, then artists of twenty songs.
inline int ArtistOf(int n, int songs) {
    const int collection = songs / 10;
    return n < collection ? 0 : 1 + (n - collection) / SongsPerArtist;
}

inline std::string SongPath(int n) {
    return "/music/" + FolderName(n / FilesPerFolder) + "/" + NumberedName("Track", n) + ".mp3";
}

// Songs arrive in file order, as the tag pass reads a scanned folder tree.
inline void BuildRealLibrary(const std::string& workPath, int songs) {
    TCvnLocalManager library;
    library.SetWorkPath(workPath);
    library.OpenLibrary();
    std::vector<int32_t> fileIds;
    fileIds.reserve(static_cast<size_t>(songs));
    for (int n = 0; n < songs; ++n)
        fileIds.push_back(library.AddFileByPath(SongPath(n), 180000 + n % 60000));
    for (int n = 0; n < songs; ++n) {
        const int artist = ArtistOf(n, songs);
        TCvnSongData data;
        data.SetArtistName(artist == 0 ? std::string("The Great Collection") : MixedName("Artist", artist));
        data.SetAlbumName(MixedName("Album", n / SongsPerAlbum));
        data.SetSongName(MixedName("Song", n));
        data.SetGenres(n % 3 == 0 ? "Rock" : "Jazz");
        data.SetSongType(TCvnSongType::mafMP3);
        data.SetSongLength(180000 + n % 60000);
        data.SetReleaseDate(std::to_string(1960 + n % 60));
        IdentifySong(library, data, fileIds[static_cast<size_t>(n)], [&](int32_t albumId) {
            TCvnAlbumDetail album;
            if ((n / SongsPerAlbum) % 3 != 0 && library.GetAlbumDetail(albumId, album)) {
                album.SetCoverId(albumId);
                library.UpdateAlbum(albumId, album);
            }
        });
    }
    library.CloseLibrary();
}

} // namespace real_library
