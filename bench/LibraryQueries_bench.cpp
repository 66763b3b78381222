// The questions every click in the browser asks, on libraries of 10,000,
// 30,000 and 100,000 songs (an artist for every twenty songs, two albums
// each, a file for every song, two songs in every tenth file): the songs of a
// file, the albums of an artist, the songs of an album, and a walk of both
// list stores. The libraries are built through the catalogue with the songs
// in shuffled order, which is what the add benchmark times.

#include "library/catalogue/CvnLocalManager.h"

#include "BenchIdentify.h"
#include "BenchNames.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int SongsPerArtist = 20;
constexpr int SongsPerAlbum = 10;
constexpr int FilesPerFolder = 10;

std::string TempWorkPath(int songs) {
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/corvane-queries-" + std::to_string(songs) + "/";
}

struct Library {
    std::unique_ptr<TCvnLocalManager> Manager;
    std::vector<int32_t> FileIds;
    int Songs = 0;
};

// A library with its files, ready for the songs.
Library StartLibrary(int songs) {
    Library library{std::make_unique<TCvnLocalManager>(), {}, songs};
    const std::string work = TempWorkPath(songs);
    std::filesystem::remove_all(work);
    library.Manager->SetWorkPath(work);
    library.Manager->OpenLibrary();
    const int files = songs - songs / 20;
    for (int file = 0; file < files; ++file) {
        const std::string folder = "/music/" + NumberedName("Folder", file / FilesPerFolder) + "/";
        library.FileIds.push_back(
            library.Manager->AddFileByPath(folder + NumberedName("Track", file) + ".mp3", 180000));
    }
    return library;
}

// Identifies song n the way the pick worker does: finds or adds its artist
// and album, then adds the song.
void AddSongNumber(Library& library, int n) {
    TCvnLocalManager& manager = *library.Manager;
    TCvnSongData data;
    data.SetArtistName(NumberedName("Artist", n / SongsPerArtist));
    data.SetAlbumName(NumberedName("Album", n / SongsPerAlbum));
    data.SetSongName(NumberedName("Song", n));
    data.SetReleaseDate("2001");
    data.SetSongType(TCvnSongType::mafMP3);
    data.SetSongLength(180000);
    IdentifySong(manager, data, library.FileIds[static_cast<size_t>(n) % library.FileIds.size()]);
}

std::vector<int> ShuffledSongNumbers(int songs) {
    std::vector<int> order(static_cast<size_t>(songs));
    for (int i = 0; i < songs; ++i)
        order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(20030523));
    return order;
}

Library& BuiltLibrary(int songs) {
    static std::map<int, Library> built;
    auto found = built.find(songs);
    if (found == built.end()) {
        Library library = StartLibrary(songs);
        for (int n : ShuffledSongNumbers(songs))
            AddSongNumber(library, n);
        found = built.emplace(songs, std::move(library)).first;
    }
    return found->second;
}

void Sizes(benchmark::internal::Benchmark* bench) {
    for (int songs : {10000, 30000, 100000})
        bench->Arg(songs);
}

void BM_AddSongsShuffled(benchmark::State& state) {
    const int songs = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Library library = StartLibrary(songs);
        const std::vector<int> order = ShuffledSongNumbers(songs);
        state.ResumeTiming();
        for (int n : order)
            AddSongNumber(library, n);
        state.PauseTiming();
        library.Manager.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddSongsShuffled)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);

// Each query is asked for ids spread over the whole library; the first call
// (which builds the index) is made before timing.
template <typename Ask> void RunQuery(benchmark::State& state, Ask ask) {
    Library& library = BuiltLibrary(static_cast<int>(state.range(0)));
    std::vector<int32_t> ids;
    ask(*library.Manager, 1, ids);
    std::mt19937 random(7);
    for (auto _ : state) {
        ids.clear();
        ask(*library.Manager, static_cast<int>(random() % static_cast<unsigned>(library.Songs)), ids);
        benchmark::DoNotOptimize(ids.data());
    }
}

void BM_GetSongIdsOfFile(benchmark::State& state) {
    RunQuery(state, [](TCvnLocalManager& manager, int n, std::vector<int32_t>& ids) {
        manager.GetSongIdsOfFile(n + 1, ids);
    });
}
BENCHMARK(BM_GetSongIdsOfFile)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

void BM_GetAlbumIdsOfArtist(benchmark::State& state) {
    RunQuery(state, [](TCvnLocalManager& manager, int n, std::vector<int32_t>& ids) {
        manager.GetAlbumIdsOfArtist(n / SongsPerArtist + 1, ids);
    });
}
BENCHMARK(BM_GetAlbumIdsOfArtist)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// Artist and album ids follow the shuffled order of the adds, so an album is
// asked with the artist the catalogue gave it.
void BM_GetSongIdsOfAlbum(benchmark::State& state) {
    RunQuery(state, [](TCvnLocalManager& manager, int n, std::vector<int32_t>& ids) {
        TCvnAlbumDetail album;
        const int32_t albumId = n / SongsPerAlbum + 1;
        manager.GetAlbumDetail(albumId, album);
        manager.GetSongIdsOfAlbum(album.ArtistId(), albumId, ids);
    });
}
BENCHMARK(BM_GetSongIdsOfAlbum)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// The list positions of a folder's files, which every folder delete asks first.
void BM_GetFolderFilesIndexes(benchmark::State& state) {
    RunQuery(state, [](TCvnLocalManager& manager, int n, std::vector<int32_t>& ids) {
        std::vector<int> indexes;
        manager.GetFolderFilesIndexes(n / FilesPerFolder + 1, indexes);
        ids.assign(indexes.begin(), indexes.end());
    });
}
BENCHMARK(BM_GetFolderFilesIndexes)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// A fresh open of the saved library, as the next start of the program makes.
std::unique_ptr<TCvnLocalManager> Reopened(const Library& library) {
    auto reopened = std::make_unique<TCvnLocalManager>();
    reopened->SetWorkPath(TempWorkPath(library.Songs));
    reopened->OpenLibrary();
    return reopened;
}

// Deleting 1,000 folders one after another as the folder view does: the
// positions of each folder's files, their ids, then the delete.
void BM_Delete1000Folders(benchmark::State& state) {
    Library& library = BuiltLibrary(static_cast<int>(state.range(0)));
    library.Manager->SaveLibrary();
    std::unique_ptr<TCvnLocalManager> reopened;
    for (auto _ : state) {
        state.PauseTiming();
        reopened = Reopened(library);
        state.ResumeTiming();
        for (int32_t dirId = 1; dirId <= 1000; ++dirId) {
            std::vector<int> indexes;
            reopened->GetFolderFilesIndexes(dirId, indexes);
            std::vector<int32_t> fileIds;
            for (int i : indexes)
                fileIds.push_back(reopened->FolderFilesListItem(i)->FileId());
            reopened->DeleteDirectory(dirId, fileIds);
        }
    }
}
BENCHMARK(BM_Delete1000Folders)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1);

// The first question after an open, as the first click after start asks it:
// whatever the open left for it to build is paid here.
void BM_FirstQueryAfterOpen(benchmark::State& state) {
    Library& library = BuiltLibrary(static_cast<int>(state.range(0)));
    library.Manager->SaveLibrary();
    std::mt19937 random(11);
    std::unique_ptr<TCvnLocalManager> reopened;
    for (auto _ : state) {
        state.PauseTiming();
        reopened = Reopened(library);
        std::vector<int32_t> ids;
        const int n = static_cast<int>(random() % static_cast<unsigned>(library.Songs));
        state.ResumeTiming();
        reopened->GetAlbumIdsOfArtist(n / SongsPerArtist + 1, ids);
        benchmark::DoNotOptimize(ids.data());
    }
}
BENCHMARK(BM_FirstQueryAfterOpen)->Apply(Sizes)->Unit(benchmark::kMicrosecond)->Iterations(3);

void BM_WalkEveryList(benchmark::State& state) {
    Library& library = BuiltLibrary(static_cast<int>(state.range(0)));
    TCvnLocalManager& manager = *library.Manager;
    int64_t length = 0;
    for (auto _ : state) {
        for (int i = 0; i < manager.ArtistSongsListCount(); ++i)
            length += manager.ArtistSongsListItem(i)->SongLength();
        for (int i = 0; i < manager.FolderFilesListCount(); ++i)
            length += manager.FolderFilesListItem(i)->SongLength();
    }
    benchmark::DoNotOptimize(length);
}
BENCHMARK(BM_WalkEveryList)->Apply(Sizes)->Unit(benchmark::kMillisecond);

} // namespace
