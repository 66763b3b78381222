// The process that scripts/crash-trials kills while it saves, and the one that
// looks at what was left:
//   crash-trial prepare DIR SONGS  a work path with a library, playlists, habits and settings
//   crash-trial save DIR           one session's edits, then the library, habit and settings saves
//                                  (it prints "saving" as the saves begin and "saved" at the end)
//   crash-trial seen DIR           starts as the program does and prints one line per saved unit
//                                  (its name and a digest of its content); exit code 3 when a
//                                  temporary file or a journal is left after the start

#include "core/CvnMainSetting.h"
#include "core/TextEngine.h"
#include "library/CvnLocalManager.h"
#include "library/CvnMyHabitsManager.h"
#include "platform/AtomicFile.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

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
        habits.AddRecentlyPlayed(i, i)->SetTitle("Song " + std::to_string(i));
    habits.SaveHabits();
    TCvnMainSetting settings;
    settings.SetOptionsFileName(work + "CorvaneJukebox.ini");
    settings.Load();
    settings.Save();
}

void Save(const std::string& work) {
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
    library.SaveLibrary();
    habits.DeletePlaylist(1);
    habits.GetPlaylist(0)->SetTitle("Renamed");
    habits.GetPlaylist(2)->DeleteItem(0);
    habits.AddRecentlyPlayed(7, 7);
    habits.SaveHabits();
    TCvnMainSetting settings;
    settings.SetOptionsFileName(work + "CorvaneJukebox.ini");
    settings.Load();
    settings.LocalSet().SetLastPath("/media/stick/");
    settings.Save();
    std::puts("saved");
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
    std::string playlists;
    for (int32_t i = 0; i < habits.GetPlaylistCount(); ++i) {
        playlists += habits.GetPlaylist(i)->Title() + ":";
        for (const std::string& text : habits.GetPlaylist(i)->ItemTexts())
            playlists += text + ";";
    }
    std::cout << "library " << Digest(stores) << "\nplaylists " << Digest(playlists) << "\nsettings "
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
        Save(work);
        return 0;
    }
    if (mode == "seen")
        return Seen(work);
    std::cerr << "usage: crash-trial prepare DIR SONGS | save DIR | seen DIR\n";
    return 2;
}
