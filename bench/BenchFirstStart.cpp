// A new user's first start, for bench/main-window-speed:
//   corvane-bench-firststart collection DRIVE FILES
//       writes FILES small tagged files below DRIVE/Music/, about ten a
//       folder (one album each), three MP3s to every Ogg Vorbis file
//   corvane-bench-firststart anchor WORK_PATH FILES
//       the program's first start without the window, in this process: the
//       quick search over the fixed drives that CORVANE_MOUNTINFO names (its
//       pause of 1 ms per file included), the identification of every file
//       found and the library's save; prints "anchor MS" once FILES songs
//       were identified and saved

#include "core/CvnUtils.h"
#include "library/FakePlayCore.h"
#include "library/PickRound.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/center/CvnMediaCenter.h"
#include "library/center/CvnSongGetter.h"
#include "support/AudioFixtures.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int FilesPerFolder = 10;
constexpr int FoldersPerArtist = 3;

std::string Latin1Frame(const std::string& id, const std::string& text) {
    return fixtures::Id3v2Frame(id, std::string(1, '\0') + text);
}

std::string Mp3File(const std::string& title, const std::string& artist, const std::string& album,
                    const std::string& year, int track) {
    const std::string frames = Latin1Frame("TIT2", title) + Latin1Frame("TPE1", artist) +
                               Latin1Frame("TALB", album) + Latin1Frame("TYER", year) +
                               Latin1Frame("TRCK", std::to_string(track));
    return fixtures::Id3v2Tag(frames.size() + 10 + 256, frames) + fixtures::Mp3Frames(8) +
           fixtures::Id3v1Block(title, artist, album, year);
}

// Identification and comment headers, a few audio pages and the last one,
// whose granule gives three minutes.
std::string OggFile(const std::string& title, const std::string& artist, const std::string& album,
                    const std::string& year, int track) {
    constexpr uint64_t Samples = 44100ULL * 180;
    std::string bytes = fixtures::OggPage({fixtures::VorbisIdentification(2, 44100, 128000)}, 0, 0, 2);
    bytes += fixtures::OggPage(
        {fixtures::VorbisComments("bench", {"TITLE=" + title, "ARTIST=" + artist, "ALBUM=" + album,
                                            "DATE=" + year, "TRACKNUMBER=" + std::to_string(track)}),
         std::string(40, '\x05')},
        0, 1);
    for (uint32_t page = 2; page < 6; ++page)
        bytes += fixtures::OggPage({std::string(300, static_cast<char>(page))}, page * 3000, page);
    return bytes + fixtures::OggPage({std::string(200, '\x33')}, Samples, 6, 4);
}

int WriteCollection(const std::string& drive, int files) {
    for (int i = 0; i < files; ++i) {
        const int folder = i / FilesPerFolder;
        const int artist = folder / FoldersPerArtist;
        const int track = i % FilesPerFolder + 1;
        const std::string artistName = "Artist " + std::to_string(artist);
        const std::string album = "Album " + std::to_string(folder);
        const std::string path = drive + "Music/" + artistName + "/" + album + "/";
        if (track == 1)
            std::filesystem::create_directories(path);
        const std::string title = "Song " + std::to_string(i);
        const std::string year = std::to_string(1970 + folder % 50);
        const bool ogg = i % 4 == 3;
        const std::string name = std::to_string(track) + " - " + title + (ogg ? ".ogg" : ".mp3");
        std::ofstream(path + name, std::ios::binary)
            << (ogg ? OggFile(title, artistName, album, year, track)
                    : Mp3File(title, artistName, album, year, track));
    }
    return 0;
}

int RunAnchor(const std::string& work, int files) {
    std::filesystem::create_directories(work);
    const auto start = std::chrono::steady_clock::now();
    auto center = std::make_unique<TCvnMediaCenter>(std::make_unique<corvane_test::FakePlayCore>());
    center->SetWorkPath(work);
    TCvnLocalManager& library = *center->Lib()->LocalMan();
    library.OpenLibrary();
    library.QuickSearch();
    TCvnSongGetter getter;
    getter.SetMediaCenter(center.get());
    getter.LoadArtistAliases();
    int identified = 0;
    for (int i = 0; i < library.FolderFilesListCount(); ++i) {
        const TCvnFolderFilesListDetail* item = library.FolderFilesListItem(i);
        if (item != nullptr &&
            corvane_test::IdentifyIntoLibrary(getter, item->Directory() + item->FileName(), item->FileId()))
            ++identified;
    }
    library.SaveLibrary();
    const auto took = std::chrono::steady_clock::now() - start;
    std::printf("anchor %lld ms, %d files found, %d songs\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()),
                library.GetFileCount(), identified);
    center.reset();
    return identified == files ? 0 : 1;
}

std::string Folder(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 4 ? argv[1] : "";
    if (mode == "collection")
        return WriteCollection(Folder(argv[2]), std::stoi(argv[3]));
    if (mode == "anchor")
        return RunAnchor(Folder(argv[2]), std::stoi(argv[3]));
    std::fprintf(stderr, "usage: %s collection DRIVE FILES | anchor WORK_PATH FILES\n", argv[0]);
    return 2;
}
