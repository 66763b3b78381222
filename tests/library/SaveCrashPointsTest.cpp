// A save stopped dead after any one of its file steps (as a kill would stop
// it) leaves the next start with exactly the previous or the new content, and
// no temporary file once that start has run.

#include "core/CvnMainSetting.h"
#include "core/TextEngine.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/lists/CvnMyHabitsManager.h"
#include "support/CrashPoints.h"
#include "support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>

using corvane_test::CrashRun;
using corvane_test::MakeTempFolder;
using corvane_test::ReadFile;
using corvane_test::RunSaveStoppingAtStep;
using corvane_test::TemporaryFilesIn;
using testing::IsEmpty;

namespace {

// One generation of saved state: how to make it from the previous one, and
// what the next start sees of it.
struct Generation {
    std::function<void(const std::string& work)> Prepare;
    std::function<void(const std::string& work)> SaveNext;
    std::function<std::string(const std::string& work)> Seen;
};

void AddSongFile(TCvnLocalManager& library, const std::string& path, const std::string& artist,
                 const std::string& album, const std::string& song) {
    const int32_t fileId = library.AddFileByPath(path);
    TCvnSongData data;
    data.SetArtistName(artist);
    data.SetAlbumName(album);
    data.SetSongName(song);
    data.SetSongType(TCvnSongType::mafMP3);
    data.SetArtistId(library.AddArtist(data));
    data.SetAlbumId(library.AddAlbum(data));
    library.AddSong(fileId, data);
}

// Every entry of every store file and the scan option lists, after the start.
std::string LibraryAsStarted(const std::string& work) {
    TCvnLocalManager library;
    library.SetWorkPath(work);
    library.OpenLibrary();
    std::string seen;
    for (const std::string& name : library.CacheNames()) {
        TTextEngine store;
        const std::string path = work + "Librarys/" + TCvnLocalManager::CacheFileName(name);
        seen += name + (store.LoadFromFile(path) ? ":" : " (none):");
        std::string key;
        std::string value;
        for (int i = 0; i < store.GetCount(); ++i) {
            store.GetKeyValue(i, key, value);
            seen += key + "=" + value + ";";
        }
        seen += "\n";
    }
    for (const std::string& line : library.GeneralMusicPaths())
        seen += line + "|";
    return seen;
}

template <class TSave> void AddSecondSongAndSave(const std::string& work, TSave save) {
    TCvnLocalManager library;
    library.SetWorkPath(work);
    library.OpenLibrary();
    AddSongFile(library, "/music/b/two.mp3", "Artist B", "Album B", "Two");
    library.SetGeneralMusicPaths({"MP3/", "Music/"});
    (library.*save)();
}

Generation LibraryGenerations() {
    return {[](const std::string& work) {
                TCvnLocalManager library;
                library.SetWorkPath(work);
                library.OpenLibrary();
                AddSongFile(library, "/music/a/one.mp3", "Artist A", "Album A", "One");
                library.SetGeneralMusicPaths({"MP3/"});
                ASSERT_TRUE(library.CloseLibrary());
            },
            [](const std::string& work) { AddSecondSongAndSave(work, &TCvnLocalManager::SaveLibrary); },
            LibraryAsStarted};
}

// The scan's saves: packed on the caller's thread, written by the library's
// writer, which a library that goes lets finish.
Generation LibraryAsideGenerations() {
    Generation generation = LibraryGenerations();
    generation.SaveNext = [](const std::string& work) {
        AddSecondSongAndSave(work, &TCvnLocalManager::SaveLibraryAside);
    };
    return generation;
}

void AddPlaylist(TCvnMyHabitsManager& habits, const std::string& title, int items) {
    TCvnPlaylistManager* playlist = habits.AddPlaylist();
    playlist->SetTitle(title);
    for (int i = 0; i < items; ++i) {
        TCvnPlaylistItem* item = playlist->AddItem();
        item->SetFileId(i + 1);
        item->SetTitle(title + " item " + std::to_string(i));
    }
}

// Every list of the habits, the playlists and the limits: one unit.
std::string HabitsAsStarted(const std::string& work) {
    TCvnLocalManager library;
    library.SetWorkPath(work);
    library.OpenLibrary();
    TCvnMyHabitsManager habits;
    habits.SetWorkPath(work);
    habits.LoadHabits();
    std::string seen;
    for (int32_t i = 0; i < habits.GetRecentlyPlayedCount(); ++i)
        seen += "recent " + habits.GetRecentlyPlayed(i)->Title() + "\n";
    for (int32_t i = 0; i < habits.GetTopHitsSongCount(); ++i)
        seen += "hit " + habits.GetTopHitsSong(i)->Title() + " " +
                std::to_string(habits.GetTopHitsSong(i)->HitCount()) + "\n";
    for (int32_t i = 0; i < habits.GetTopHitsArtistCount(); ++i)
        seen += "artist " + habits.GetTopHitsArtist(i)->Title() + "\n";
    for (int32_t i = 0; i < habits.GetFavoriteSongCount(); ++i)
        seen += "favourite " + habits.GetFavoriteSong(i)->Title() + "\n";
    for (int32_t i = 0; i < habits.GetPlaylistCount(); ++i) {
        seen += habits.GetPlaylist(i)->Title() + ":";
        for (const std::string& text : habits.GetPlaylist(i)->ItemTexts())
            seen += text + ";";
        seen += "\n";
    }
    seen += "limit " + std::to_string(habits.MaxRecentlyPlayedSongCount()) + "\n";
    return seen;
}

// Plays a song into every played list, titled after it.
void Play(TCvnMyHabitsManager& habits, int32_t id, const std::string& title) {
    habits.AddRecentlyPlayed(id, id)->SetTitle(title);
    habits.AddSongHit(id, id)->SetTitle(title);
    habits.AddArtistHit(id)->SetTitle("Artist of " + title);
}

Generation HabitsGenerations() {
    const auto habitsIn = [](const std::string& work) {
        auto habits = std::make_unique<TCvnMyHabitsManager>();
        habits->SetWorkPath(work);
        habits->LoadHabits();
        return habits;
    };
    return {[habitsIn](const std::string& work) {
                corvane_test::WriteFile(work + "MyFavorites.dat",
                                        "[MaxCount]\nMaxRecentlyPlayedSongCount=30\n");
                auto habits = habitsIn(work);
                Play(*habits, 1, "One");
                Play(*habits, 2, "Two");
                habits->AddFavoriteSong()->SetTitle("Loved");
                AddPlaylist(*habits, "First", 3);
                AddPlaylist(*habits, "Second", 2);
                AddPlaylist(*habits, "Third", 4);
                ASSERT_TRUE(habits->SaveHabits());
            },
            [habitsIn](const std::string& work) {
                auto habits = habitsIn(work);
                Play(*habits, 3, "Three");
                habits->AddFavoriteSong()->SetTitle("Loved too");
                habits->SetMaxRecentlyPlayedSongCount(40);
                habits->DeletePlaylist(1);
                habits->GetPlaylist(0)->SetTitle("First renamed");
                habits->GetPlaylist(0)->AddItem()->SetFileId(9);
                habits->GetPlaylist(1)->DeleteItem(0);
                habits->SaveHabits();
            },
            HabitsAsStarted};
}

Generation SettingsGenerations() {
    const auto settingsIn = [](const std::string& work) {
        auto settings = std::make_unique<TCvnMainSetting>();
        settings->SetOptionsFileName(work + "CorvaneJukebox.ini");
        settings->Load();
        return settings;
    };
    return {[settingsIn](const std::string& work) {
                auto settings = settingsIn(work);
                settings->MyHabitsSet().SetMaxTopHitsArtistCount(7);
                ASSERT_TRUE(settings->Save());
            },
            [settingsIn](const std::string& work) {
                auto settings = settingsIn(work);
                settings->MyHabitsSet().SetMaxTopHitsArtistCount(9);
                settings->LocalSet().SetLastPath("/media/stick/");
                settings->Save();
            },
            [](const std::string& work) {
                TCvnLocalManager library;
                library.SetWorkPath(work);
                library.OpenLibrary();
                return ReadFile(work + "CorvaneJukebox.ini");
            }};
}

struct SaveCase {
    const char* Name;
    Generation (*Make)();
};

void PrintTo(const SaveCase& saveCase, std::ostream* out) {
    *out << saveCase.Name;
}

class SaveCrashPoints : public testing::TestWithParam<SaveCase> {};

TEST_P(SaveCrashPoints, EveryStopLeavesThePreviousOrTheNewContentAndNoTemporaryFile) {
    const Generation generation = GetParam().Make();
    const std::string original = MakeTempFolder();
    generation.Prepare(original);
    // A copy per run: preparing afresh would sync every file again.
    const auto prepared = [&original]() {
        const std::string work = MakeTempFolder();
        std::filesystem::copy(original, work, std::filesystem::copy_options::recursive);
        return work;
    };
    const std::string previous = generation.Seen(prepared());
    const std::string finished = prepared();
    ASSERT_EQ(RunSaveStoppingAtStep(INT_MAX, [&]() { generation.SaveNext(finished); }), CrashRun::Finished);
    const std::string next = generation.Seen(finished);
    ASSERT_NE(previous, next);

    bool sawPrevious = false;
    bool sawNext = false;
    for (int step = 1;; ++step) {
        const std::string work = prepared();
        const CrashRun run = RunSaveStoppingAtStep(step, [&]() { generation.SaveNext(work); });
        ASSERT_NE(run, CrashRun::Failed) << "step " << step;
        const std::string seen = generation.Seen(work);
        EXPECT_TRUE(seen == previous || seen == next) << "stopped after step " << step << ", seen:\n" << seen;
        sawPrevious = sawPrevious || seen == previous;
        sawNext = sawNext || seen == next;
        EXPECT_THAT(TemporaryFilesIn({work, work + "Librarys/", work + "Playlists/"}), IsEmpty())
            << "stopped after step " << step;
        if (run == CrashRun::Finished)
            break;
    }
    EXPECT_TRUE(sawPrevious);
    EXPECT_TRUE(sawNext);
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveCrashPoints,
                         testing::Values(SaveCase{"LibrarySave", LibraryGenerations},
                                         SaveCase{"LibrarySaveAside", LibraryAsideGenerations},
                                         SaveCase{"HabitsSave", HabitsGenerations},
                                         SaveCase{"SettingsSave", SettingsGenerations}),
                         [](const testing::TestParamInfo<SaveCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST(PlaylistSave, FilesOfDeletedPositionsAndTheirTitlesGo) {
    const std::string work = MakeTempFolder();
    HabitsGenerations().Prepare(work);
    HabitsGenerations().SaveNext(work);
    EXPECT_FALSE(std::filesystem::exists(work + "Playlists/Playlist00000002.dat"));
    EXPECT_EQ(ReadFile(work + "Playlists/Playlist.ini").find("Title2"), std::string::npos);
}

} // namespace
