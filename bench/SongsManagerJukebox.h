#pragma once

// The songs manager over a library shaped like a real one (RealLibrary.h: an
// artist with a tenth of the songs, folder names over many initials, mixed
// name encodings), with the program's tree (a QTreeWidget) and browser, for
// the benchmarks of the views.

#include "RealLibrary.h"
#include "SongsManagerRig.h"
#include "platform/ProgramPaths.h"
#include "platform/QtExecutor.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace bench_jukebox {

constexpr int DefaultSongCount = 100000;

// The library in memory (never saved) behind the rig.
class Jukebox {
public:
    explicit Jukebox(int songs) : FRig(LibraryWork(songs), "SongsManagerBench") {}

    TCvnSongsManager& Manager() { return FRig.Manager(); }
    TCvnMediaCenter& Center() { return FRig.Center(); }
    QtLibraryTree& Tree() { return FRig.Tree(); }
    TCvnUltraTreeShow& Browser() { return FRig.Browser(); }

    // Changes the library and puts it back as it was: a view built before no
    // longer shows the library as it is now, so the next one is built afresh.
    void TouchLibrary() {
        TCvnLocalManager& library = FRig.Library();
        library.DeleteFile(library.AddFileByPath("/music/Touched/touch.mp3", 180000));
        // The artists view shows other stores: an artist named anew and back
        // (the last one, whose few songs are quick to rename).
        const TCvnArtistSongsListDetail* last =
            library.ArtistSongsListItem(library.ArtistSongsListCount() - 1);
        if (last == nullptr)
            return;
        const int32_t artistId = last->ArtistId();
        const std::string name = last->ArtistName();
        library.RenameArtist(artistId, name + " (touched)");
        library.RenameArtist(artistId, name);
    }

private:
    static std::string LibraryWork(int songs) {
        const std::string work = platform::WorkPath() + "SongsManagerBench" + std::to_string(songs) + "/";
        std::filesystem::remove_all(work);
        std::filesystem::create_directories(work);
        real_library::BuildRealLibrary(work, songs);
        return work;
    }

    SongsManagerRig FRig;
};

// One library of each size for every benchmark of a binary; the workers'
// pause protocol runs the user-interface queue while it waits, so a Qt
// executor is installed.
inline Jukebox& Shared(int songs = DefaultSongCount) {
    EnsureOffscreenApplication();
    static platform::QtExecutor executor;
    platform::SetUi(&executor);
    static std::map<int, std::unique_ptr<Jukebox>> jukeboxes;
    std::unique_ptr<Jukebox>& jukebox = jukeboxes[songs];
    if (!jukebox)
        jukebox = std::make_unique<Jukebox>(songs);
    return *jukebox;
}

} // namespace bench_jukebox
