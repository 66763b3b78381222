// The process that scripts/crash-trials kills while it saves, and the one that
// looks at what was left:
//   crash-trial prepare DIR SONGS  a work path with a library, playlists, habits and settings
//   crash-trial save DIR [KILL]    one session's edits, then the library, habit and settings saves;
//                                  it prints "saving" as the saves begin and, at the end, "saved",
//                                  the file steps they made ("steps N") and their time ("took NS").
//                                  KILL aims a SIGKILL of its own inside the saves: "step N" right
//                                  after its Nth file step, "after NS" that many nanoseconds in
//   crash-trial seen DIR           starts as the program does and prints one line per saved unit
//                                  (its name and a digest of its content); exit code 3 when a
//                                  temporary file or a journal is left after the start

#include "core/CvnMainSetting.h"
#include "core/TextEngine.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/lists/CvnMyHabitsManager.h"
#include "platform/AtomicFile.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

namespace {

void AddSongs(TCvnLocalManager& library, int first, int count) {
    for (int i = first; i < first + count; ++i) {
        const std::string artist = "Artist " + std::to_string(i % 97);
        const int32_t fileId =
            library.AddFileByPath("/music/" + artist + "/song " + std::to_string(i) + ".mp3", 180000);
        TCvnSongData data;
        data.SetArtistName(artist);
        data.SetAlbumName("Album " + std::to_string(i % 211));
        data.SetSongName("Song " + std::to_string(i));
        data.SetSongType(TCvnSongType::mafMP3);
        const int32_t artistId = library.FindArtistId(artist);
        data.SetArtistId(artistId > 0 ? artistId : library.AddArtist(data));
        const int32_t albumId = library.FindAlbumId(data.ArtistId(), data.AlbumName());
        data.SetAlbumId(albumId > 0 ? albumId : library.AddAlbum(data));
        library.AddSong(fileId, data);
    }
}

// A play as the songs manager records it: in every played list.
void Play(TCvnMyHabitsManager& habits, int id) {
    const std::string title = "Song " + std::to_string(id);
    habits.AddRecentlyPlayed(id, id)->SetTitle(title);
    habits.AddSongHit(id, id)->SetTitle(title);
    habits.AddArtistHit(id % 97)->SetTitle("Artist " + std::to_string(id % 97));
}

void Prepare(const std::string& work, int songs) {
    TCvnLocalManager library;
    library.SetWorkPath(work);
    library.OpenLibrary();
    AddSongs(library, 1, songs);
    library.CloseLibrary();
    TCvnMyHabitsManager& habits = *library.MyHabits();
    for (int p = 0; p < 5; ++p) {
        TCvnPlaylistManager* playlist = habits.AddPlaylist();
        playlist->SetTitle("Playlist " + std::to_string(p));
        for (int i = 0; i < 100; ++i)
            playlist->AddItem()->SetFileId(1 + (p * 100 + i) % songs);
    }
    for (int i = 1; i <= 60; ++i)
        Play(habits, i);
    for (int i = 1; i <= 20; ++i)
        habits.AddFavoriteSong()->SetFileId(i);
    std::ofstream(work + "MyFavorites.dat") << "[MaxCount]\nMaxRecentlyPlayedSongCount=50\n";
    habits.SaveHabits();
    TCvnMainSetting settings;
    settings.SetOptionsFileName(work + "CorvaneJukebox.ini");
    settings.Load();
    settings.Save();
}

// Kills the process right after the saves' file step number step.
void KillAtStep(int step) {
    platform::SetFileStepHook([step, steps = 0](platform::FileStep, const std::string&) mutable {
        if (++steps == step)
            std::raise(SIGKILL);
    });
}

void KillAfter(std::chrono::nanoseconds delay) {
    std::thread([delay]() {
        std::this_thread::sleep_for(delay);
        std::raise(SIGKILL);
    }).detach();
}

void Save(const std::string& work, const std::string& kill, long long killAt) {
    TCvnLocalManager library;
    library.SetWorkPath(work);
    library.OpenLibrary();
    TCvnMyHabitsManager& habits = *library.MyHabits();
    habits.LoadHabits();
    AddSongs(library, 100000, 200);
    library.SetGeneralMusicPaths({"Music/", "Downloads/"});
    // The killer aims at the saves, not at the edits before them.
    std::puts("saving");
    std::fflush(stdout);
    int steps = 0;
    platform::SetFileStepHook([&steps](platform::FileStep, const std::string&) { ++steps; });
    if (kill == "step")
        KillAtStep(static_cast<int>(killAt));
    else if (kill == "after")
        KillAfter(std::chrono::nanoseconds(killAt));
    const auto start = std::chrono::steady_clock::now();
    library.SaveLibrary();
    habits.DeletePlaylist(1);
    habits.GetPlaylist(0)->SetTitle("Renamed");
    habits.GetPlaylist(2)->DeleteItem(0);
    Play(habits, 7);
    Play(habits, 61);
    habits.DeleteFavoriteSong(3);
    habits.AddFavoriteSong()->SetFileId(99);
    habits.SetMaxRecentlyPlayedSongCount(40);
    habits.SaveHabits();
    TCvnMainSetting settings;
    settings.SetOptionsFileName(work + "CorvaneJukebox.ini");
    settings.Load();
    settings.LocalSet().SetLastPath("/media/stick/");
    settings.Save();
    const auto took = std::chrono::steady_clock::now() - start;
    std::cout << "saved\nsteps " << steps << "\ntook "
              << std::chrono::duration_cast<std::chrono::nanoseconds>(took).count() << std::endl;
}

std::string Digest(const std::string& text) {
    return std::to_string(std::hash<std::string>{}(text)) + ":" + std::to_string(text.size());
}

std::string FileBytes(const std::string& path) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, got);
        std::fclose(file);
    }
    return bytes;
}

// Every visible habit list, the playlists and the limits. Hit times are left
// out: each save run counts its plays at its own time.
std::string HabitsText(const TCvnMyHabitsManager& habits) {
    std::string text = "recent:";
    for (int32_t i = 0; i < habits.GetRecentlyPlayedCount(); ++i)
        text += habits.GetRecentlyPlayed(i)->ToText() + ";";
    text += "\nhits:";
    for (int32_t i = 0; i < habits.GetTopHitsSongCount(); ++i)
        text += habits.GetTopHitsSong(i)->Title() + "=" +
                std::to_string(habits.GetTopHitsSong(i)->HitCount()) + ";";
    text += "\nartists:";
    for (int32_t i = 0; i < habits.GetTopHitsArtistCount(); ++i)
        text += habits.GetTopHitsArtist(i)->Title() + "=" +
                std::to_string(habits.GetTopHitsArtist(i)->HitCount()) + ";";
    text += "\nfavourites:";
    for (int32_t i = 0; i < habits.GetFavoriteSongCount(); ++i)
        text += habits.GetFavoriteSong(i)->ToText() + ";";
    for (int32_t i = 0; i < habits.GetPlaylistCount(); ++i) {
        text += "\n" + habits.GetPlaylist(i)->Title() + ":";
        for (const std::string& item : habits.GetPlaylist(i)->ItemTexts())
            text += item + ";";
    }
    return text + "\nlimit " + std::to_string(habits.MaxRecentlyPlayedSongCount());
}

int Seen(const std::string& work) {
    TCvnLocalManager library;
    library.SetWorkPath(work);
    library.OpenLibrary();
    TCvnMyHabitsManager& habits = *library.MyHabits();
    habits.LoadHabits();
    std::string stores;
    for (const std::string& name : library.CacheNames()) {
        TTextEngine store;
        stores += name;
        if (store.LoadFromFile(work + "Librarys/" + TCvnLocalManager::CacheFileName(name))) {
            std::string key;
            std::string value;
            for (int i = 0; i < store.GetCount(); ++i) {
                store.GetKeyValue(i, key, value);
                stores += key + "=" + value + ";";
            }
        }
    }
    for (const std::string& line : library.GeneralMusicPaths())
        stores += line + "|";
    std::cout << "library " << Digest(stores) << "\nhabits " << Digest(HabitsText(habits)) << "\nsettings "
              << Digest(FileBytes(work + "CorvaneJukebox.ini")) << "\n";
    for (const std::string& folder : {work, work + "Librarys/", work + "Playlists/"})
        for (const auto& item : std::filesystem::directory_iterator(folder))
            if (platform::IsTemporaryFileName(item.path().filename().string()) ||
                item.path().extension() == ".journal")
                return 3;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    const std::string work = argc > 2 ? std::string(argv[2]) + "/" : "";
    if (mode == "prepare" && argc > 3) {
        Prepare(work, std::stoi(argv[3]));
        return 0;
    }
    if (mode == "save") {
        Save(work, argc > 4 ? argv[3] : "", argc > 4 ? std::stoll(argv[4]) : 0);
        return 0;
    }
    if (mode == "seen")
        return Seen(work);
    std::cerr << "usage: crash-trial prepare DIR SONGS | save DIR [step N | after NS] | seen DIR\n";
    return 2;
}
