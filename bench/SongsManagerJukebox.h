#pragma once

// The songs manager over a library of 100,000 songs (10,000 folders of 10
// files; 5,000 artists with 2 albums of 10 songs), with the program's tree
// (a QTreeWidget) and browser, for the benchmarks of the views.

#include "BenchNames.h"
#include "SongsManagerRig.h"
#include "platform/ProgramPaths.h"
#include "platform/QtExecutor.h"

#include <filesystem>
#include <string>
#include <vector>

namespace bench_jukebox {

constexpr int FolderCount = 10000;
constexpr int FilesPerFolder = 10;
constexpr int ArtistCount = 5000;
constexpr int AlbumsPerArtist = 2;
constexpr int SongsPerAlbum = 10;

// The library in memory (never saved) behind the rig.
class Jukebox {
public:
    Jukebox() : FRig(FreshWork(), "SongsManagerBench") { Fill(); }

    TCvnSongsManager& Manager() { return FRig.Manager(); }
    TCvnMediaCenter& Center() { return FRig.Center(); }
    QtLibraryTree& Tree() { return FRig.Tree(); }
    TCvnUltraTreeShow& Browser() { return FRig.Browser(); }

private:
    static std::string FreshWork() {
        const std::string work = platform::WorkPath() + "SongsManagerBench/";
        std::filesystem::remove_all(work);
        std::filesystem::create_directories(work);
        return work;
    }

    void Fill() {
        TCvnLocalManager& library = FRig.Library();
        std::vector<int32_t> fileIds;
        fileIds.reserve(FolderCount * FilesPerFolder);
        for (int folder = 0; folder < FolderCount; ++folder) {
            const std::string path = "/music/" + NumberedName("Folder", folder) + "/";
            for (int file = 0; file < FilesPerFolder; ++file)
                fileIds.push_back(library.AddFileByPath(path + NumberedName("Track", file) + ".mp3", 180000));
        }
        size_t nextFile = 0;
        for (int artist = 0; artist < ArtistCount; ++artist) {
            TCvnSongData data;
            data.SetArtistName(NumberedName("Artist", artist));
            data.SetArtistId(library.AddArtist(data));
            for (int album = 0; album < AlbumsPerArtist; ++album) {
                data.SetAlbumName(NumberedName("Album", album));
                // Albums next to each other differ in year, as in a real collection.
                data.SetReleaseDate(std::to_string(1950 + (artist * AlbumsPerArtist + album) % 70));
                data.SetAlbumId(library.AddAlbum(data));
                for (int song = 0; song < SongsPerAlbum; ++song) {
                    data.SetSongName(NumberedName("Song", song));
                    data.SetSongType(TCvnSongType::mafMP3);
                    data.SetSongLength(180000);
                    library.AddSong(fileIds[nextFile++], data);
                }
            }
        }
    }

    SongsManagerRig FRig;
};

// One library for every benchmark of a binary; the workers' pause protocol
// runs the user-interface queue while it waits, so a Qt executor is installed.
inline Jukebox& Shared() {
    EnsureOffscreenApplication();
    static platform::QtExecutor executor;
    platform::SetUi(&executor);
    static Jukebox jukebox;
    return jukebox;
}

} // namespace bench_jukebox
