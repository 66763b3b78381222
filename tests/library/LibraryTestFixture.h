#pragma once

#include "library/catalogue/CvnLocalManager.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace corvane_test {

inline TCvnSongData SongData(const std::string& artist, const std::string& album, const std::string& song,
                             const std::string& releaseDate = "") {
    TCvnSongData data;
    data.SetArtistName(artist);
    data.SetAlbumName(album);
    data.SetSongName(song);
    data.SetReleaseDate(releaseDate);
    data.SetSongType(TCvnSongType::mafMP3);
    data.SetSongLength(1000);
    return data;
}

// Identifies a song the way song identification does: finds or adds its
// artist and album, then adds the song. Returns the SongId.
inline int32_t IdentifySong(TCvnLocalManager& library, const std::string& artist, const std::string& album,
                            const std::string& song, int32_t fileId, const std::string& releaseDate = "") {
    TCvnSongData data = SongData(artist, album, song, releaseDate);
    int32_t artistId = library.FindArtistId(artist);
    if (artistId <= 0)
        artistId = library.AddArtist(data);
    data.SetArtistId(artistId);
    int32_t albumId = library.FindAlbumId(artistId, album);
    if (albumId <= 0)
        albumId = library.AddAlbum(data);
    data.SetAlbumId(albumId);
    return library.AddSong(fileId, data);
}

// A library in a fresh work path of its own.
class LibraryFixture : public testing::Test {
protected:
    LibraryFixture() : FWork(MakeTempFolder()) { FLibrary.SetWorkPath(FWork); }

    // The store files under Librarys/, sorted by name.
    std::vector<std::string> StoreFiles() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& item : std::filesystem::directory_iterator(FWork + "Librarys", error))
            names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The first four bytes of a store file, read as the store's magic number.
    int32_t StoredMagic(const std::string& storeFile) const {
        const std::string bytes = ReadFile(FWork + "Librarys/" + storeFile);
        int32_t magic = 0;
        if (bytes.size() >= sizeof(magic))
            std::memcpy(&magic, bytes.data(), sizeof(magic));
        return magic;
    }

    static TCvnSongData SongData(const std::string& artist, const std::string& album, const std::string& song,
                                 const std::string& releaseDate = "") {
        return corvane_test::SongData(artist, album, song, releaseDate);
    }

    int32_t AddSong(const std::string& artist, const std::string& album, const std::string& song,
                    int32_t fileId, const std::string& releaseDate = "") {
        return IdentifySong(FLibrary, artist, album, song, fileId, releaseDate);
    }

    std::string FWork;
    TCvnLocalManager FLibrary;
};

} // namespace corvane_test
