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
//   crash-trial collection MUSIC N N small audio files below MUSIC, ten a folder
//   crash-trial firststart DIR MUSIC [KILL]
//                                  a first start in an empty work path: the scan of MUSIC adds its
//                                  files while the window's side queues them for tag reading,
//                                  identifies them, saves the queue file on its own cadence and
//                                  the library coalesced, without waiting for the disk; then the
//                                  last save. Prints what save does; KILL as for save
//   crash-trial firstseen DIR      starts as the program does and prints "library consistent" or
//                                  "library mixed", and how many queue entries name their file,
//                                  another file ("stale", refused when applied) or none
//                                  ("missing"); exit code 3 as for seen, 4 when a stale entry
//                                  would be applied to another file

#include "core/CvnMainSetting.h"
#include "core/TextEngine.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/lists/CvnMyHabitsManager.h"
#include "library/scan/UltraScanFrame.h"
#include "platform/AtomicFile.h"
#include "ui/songsmanager/CvnPickQueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

namespace {

// The library in work, opened as a start opens it.
std::unique_ptr<TCvnLocalManager> StartedLibrary(const std::string& work) {
    auto library = std::make_unique<TCvnLocalManager>();
    library->SetWorkPath(work);
    library->OpenLibrary();
    return library;
}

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
    const std::unique_ptr<TCvnLocalManager> started = StartedLibrary(work);
    TCvnLocalManager& library = *started;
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

// Counts the file steps from here on, and kills the process as kill says.
void AimKill(int& steps, const std::string& kill, long long killAt) {
    platform::SetFileStepHook([&steps](platform::FileStep, const std::string&) { ++steps; });
    if (kill == "step")
        KillAtStep(static_cast<int>(killAt));
    else if (kill == "after")
        KillAfter(std::chrono::nanoseconds(killAt));
}

void Save(const std::string& work, const std::string& kill, long long killAt) {
    const std::unique_ptr<TCvnLocalManager> started = StartedLibrary(work);
    TCvnLocalManager& library = *started;
    TCvnMyHabitsManager& habits = *library.MyHabits();
    habits.LoadHabits();
    AddSongs(library, 100000, 200);
    library.SetGeneralMusicPaths({"Music/", "Downloads/"});
    // The killer aims at the saves, not at the edits before them.
    std::puts("saving");
    std::fflush(stdout);
    int steps = 0;
    AimKill(steps, kill, killAt);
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

// A temporary file or a journal that a start left behind.
bool LeftoversIn(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders)
        for (const auto& item : std::filesystem::directory_iterator(folder))
            if (platform::IsTemporaryFileName(item.path().filename().string()) ||
                item.path().extension() == ".journal")
                return true;
    return false;
}

int Seen(const std::string& work) {
    const std::unique_ptr<TCvnLocalManager> started = StartedLibrary(work);
    TCvnLocalManager& library = *started;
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
    return LeftoversIn({work, work + "Librarys/", work + "Playlists/"}) ? 3 : 0;
}

// ---- A first start ---------------------------------------------------------------

void WriteCollection(const std::string& music, int files) {
    for (int i = 0; i < files; ++i) {
        const std::string folder =
            music + "Artist " + std::to_string(i / 30) + "/Album " + std::to_string(i / 10) + "/";
        if (i % 10 == 0)
            std::filesystem::create_directories(folder);
        std::ofstream(folder + "Song " + std::to_string(i) + ".mp3") << "not really audio";
    }
}

// The scanner's batches, handed from its thread to the window's side.
class Batches {
public:
    void Put(std::vector<std::string> paths) {
        std::lock_guard lock(FLock);
        FBatches.push_back(std::move(paths));
        FChanged.notify_all();
    }
    void End() {
        std::lock_guard lock(FLock);
        FEnded = true;
        FChanged.notify_all();
    }
    // Empty once the scan has ended and every batch was taken.
    std::optional<std::vector<std::string>> Take(std::chrono::milliseconds wait) {
        std::unique_lock lock(FLock);
        FChanged.wait_for(lock, wait, [this] { return !FBatches.empty() || FEnded; });
        if (FBatches.empty())
            return FEnded ? std::nullopt
                          : std::optional<std::vector<std::string>>(std::vector<std::string>());
        std::vector<std::string> batch = std::move(FBatches.front());
        FBatches.pop_front();
        return batch;
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<std::vector<std::string>> FBatches;
    bool FEnded = false;
};

// The window's side of identification: the tag reader's result for a file
// with no tags is its name; the song goes to the file the entry's path names.
void IdentifyHead(TCvnLocalManager& library, TCvnPickQueue& queue) {
    const std::optional<std::string> entry = queue.PickQueueHead();
    if (!entry)
        return;
    queue.RemovePickEntry(*entry);
    const std::optional<TCvnPickEntry> parsed = ParsePickEntry(*entry);
    const int32_t fileId = parsed ? library.FileIdOfPath(parsed->FileId, parsed->Path) : 0;
    if (fileId <= 0)
        return;
    const std::string name = std::filesystem::path(parsed->Path).stem().string();
    TCvnSongData data;
    data.SetArtistName(std::filesystem::path(parsed->Path).parent_path().parent_path().filename().string());
    data.SetAlbumName(std::filesystem::path(parsed->Path).parent_path().filename().string());
    data.SetSongName(name);
    data.SetSongType(TCvnSongType::mafMP3);
    const int32_t artistId = library.FindArtistId(data.ArtistName());
    data.SetArtistId(artistId > 0 ? artistId : library.AddArtist(data));
    const int32_t albumId = library.FindAlbumId(data.ArtistId(), data.AlbumName());
    data.SetAlbumId(albumId > 0 ? albumId : library.AddAlbum(data));
    if (library.FindSongId(name, data.ArtistId(), data.AlbumId()) <= 0)
        library.AddSong(fileId, data);
}

void FirstStart(const std::string& work, const std::string& music, const std::string& kill,
                long long killAt) {
    // The program's cadences, a hundred times faster, so that a trial takes a moment.
    constexpr auto SaveGap = std::chrono::milliseconds(30);
    constexpr int QueueSaveEvery = 8;
    const std::unique_ptr<TCvnLocalManager> started = StartedLibrary(work);
    TCvnLocalManager& library = *started;
    TCvnPickQueue queue;
    queue.SetWorkPath(work);
    queue.LoadPickQueue();
    Batches batches;
    TUltraScanFrame& scan = library.Scan();
    scan.SetSleeped(false);
    scan.SetOptions(
        {TUltraScanOption::sfoUseExt, TUltraScanOption::sfoSpecialPath, TUltraScanOption::sfoSubDir});
    scan.SetExts("*.MP3;");
    scan.Paths() = {music};
    scan.SetScanMode(TUltraScanMode::fsmDynamic);
    scan.OnRefresh = [&batches](TUltraScanFrame* sender) {
        std::vector<std::string> paths;
        for (const std::string& name : sender->Files())
            paths.push_back(sender->CurrPath() + name);
        batches.Put(std::move(paths));
    };
    std::puts("saving");
    std::fflush(stdout);
    int steps = 0;
    AimKill(steps, kill, killAt);
    const auto start = std::chrono::steady_clock::now();
    std::thread walker([&] {
        scan.ScanNow();
        batches.End();
    });
    auto lastSave = start;
    int identified = 0;
    while (auto batch = batches.Take(std::chrono::milliseconds(5))) {
        for (const std::string& path : *batch) {
            const size_t slash = path.rfind('/');
            const int32_t dirId = library.FindDirId(path.substr(0, slash + 1));
            const int32_t fileId = dirId > 0 ? library.FindFileId(path.substr(slash + 1), dirId) : 0;
            if (fileId > 0)
                queue.AddToPickQueue(fileId, path);
        }
        // The tag reader takes about one file for each the scan finds.
        for (size_t i = 0; i < batch->size(); ++i) {
            IdentifyHead(library, queue);
            if (++identified % QueueSaveEvery == 0)
                queue.SavePickQueue();
        }
        if (std::chrono::steady_clock::now() - lastSave >= SaveGap) {
            library.SaveLibraryAside();
            lastSave = std::chrono::steady_clock::now();
        }
    }
    walker.join();
    while (queue.PickQueueHead())
        IdentifyHead(library, queue);
    queue.DeletePickQueueFile();
    library.SaveLibrary();
    const auto took = std::chrono::steady_clock::now() - start;
    std::cout << "saved\nsteps " << steps << "\ntook "
              << std::chrono::duration_cast<std::chrono::nanoseconds>(took).count() << std::endl;
}

// A unit mixed from two saves shows as stores that disagree with each other.
bool LibraryConsistent(TCvnLocalManager& library) {
    if (library.GetFileCount() != library.FolderFilesListCount() ||
        library.GetSongCount() != library.ArtistSongsListCount())
        return false;
    for (int i = 0; i < library.FolderFilesListCount(); ++i) {
        const TCvnFolderFilesListDetail* item = library.FolderFilesListItem(i);
        if (item == nullptr ||
            library.FileIdOfPath(item->FileId(), item->Directory() + item->FileName()) != item->FileId())
            return false;
    }
    for (int i = 0; i < library.ArtistSongsListCount(); ++i) {
        const TCvnArtistSongsListDetail* item = library.ArtistSongsListItem(i);
        TCvnSongFileDetail file;
        if (item == nullptr || !library.GetFileDetail(item->FileId(), file))
            return false;
    }
    return true;
}

int FirstSeen(const std::string& work) {
    const std::unique_ptr<TCvnLocalManager> started = StartedLibrary(work);
    TCvnLocalManager& library = *started;
    TCvnPickQueue queue;
    queue.SetWorkPath(work);
    queue.LoadPickQueue();
    int named = 0;
    int stale = 0;
    int missing = 0;
    int misapplied = 0;
    for (const std::string& entry : queue.PickFiles()) {
        const std::optional<TCvnPickEntry> parsed = ParsePickEntry(entry);
        const int32_t applied = parsed ? library.FileIdOfPath(parsed->FileId, parsed->Path) : 0;
        TCvnSongFileDetail file;
        const bool idHeld = parsed && library.GetFileDetail(parsed->FileId, file);
        if (parsed && applied == parsed->FileId)
            ++named;
        else if (idHeld)
            ++stale;
        else
            ++missing;
        TCvnDirectoryDetail dir;
        if (applied > 0 &&
            (!library.GetFileDetail(applied, file) || !library.GetDirDetail(file.DirId(), dir) ||
             dir.Directory() + file.FileName() != parsed->Path))
            ++misapplied;
    }
    std::cout << "library " << (LibraryConsistent(library) ? "consistent" : "mixed") << "\nqueue " << named
              << " " << stale << " " << missing << "\n";
    if (LeftoversIn({work, work + "Librarys/"}))
        return 3;
    return misapplied > 0 ? 4 : 0;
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
    if (mode == "collection" && argc > 3) {
        WriteCollection(work, std::stoi(argv[3]));
        return 0;
    }
    if (mode == "firststart" && argc > 3) {
        FirstStart(work, std::string(argv[3]) + "/", argc > 5 ? argv[4] : "",
                   argc > 5 ? std::stoll(argv[5]) : 0);
        return 0;
    }
    if (mode == "firstseen")
        return FirstSeen(work);
    std::cerr << "usage: crash-trial prepare DIR SONGS | save DIR [step N | after NS] | seen DIR | "
                 "collection MUSIC N"
                 " | firststart DIR MUSIC [step N | after NS] | firstseen DIR\n";
    return 2;
}
