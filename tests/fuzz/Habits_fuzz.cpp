// Any bytes as "Playlist.ini", a playlist file and the habit list files:
// loading and saving again must not crash, and what is saved loads back the
// same. Loading and saving go through the files' bytes: no file, no sync.
#include "FuzzFiles.h"
#include "library/lists/CvnMyHabitsManager.h"

namespace {

std::string Fingerprint(const TCvnMyHabitsManager& habits) {
    std::string seen =
        std::to_string(habits.RecentlyPlayedTotal()) + "/" + std::to_string(habits.TopHitsSongsTotal());
    for (int32_t i = 0; i < habits.GetPlaylistCount(); ++i) {
        seen += "|" + habits.GetPlaylist(i)->Title();
        for (const std::string& text : habits.GetPlaylist(i)->ItemTexts())
            seen += ";" + text;
    }
    return seen;
}

// The files as the load leaves them (damaged ones moved aside) and the save then changes them.
THabitFiles FilesAfterSave(THabitFiles files, const TCvnMyHabitsManager& habits, const THabitsSave& save) {
    for (const TDamagedHabitFile& damaged : habits.DamagedFiles())
        if (!damaged.Copied)
            files.erase(damaged.Name);
    for (const THabitFileChange& change : save.Changes) {
        if (change.Bytes)
            files[change.Name] = *change.Bytes;
        else
            files.erase(change.Name);
    }
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzz_files::SplitParts(data, size, 6);
    const char* const names[] = {"Playlists/Playlist.ini", "Playlists/Playlist00000000.dat",
                                 "RecentlyPlayed.dat",     "TopHitsSongs.dat",
                                 "MyFavoriteSongs.dat",    "MyFavorites.dat"};
    // An empty part stands for a missing file.
    THabitFiles files;
    for (size_t i = 0; i < parts.size(); ++i)
        if (!parts[i].empty())
            files.emplace(names[i], parts[i]);
    TCvnMyHabitsManager habits;
    habits.LoadHabitsFrom(files, {});
    const THabitsSave save = habits.HabitsSave();
    if (!save.Complete)
        return 0;
    TCvnMyHabitsManager reloaded;
    reloaded.LoadHabitsFrom(FilesAfterSave(files, habits, save), {});
    if (Fingerprint(reloaded) != Fingerprint(habits))
        std::abort();
    return 0;
}
