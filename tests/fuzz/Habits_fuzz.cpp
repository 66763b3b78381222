// Any bytes as "Playlist.ini", a playlist file and the habit list files:
// loading and saving again must not crash, and what is saved loads back the same.
#include "FuzzFiles.h"
#include "library/CvnMyHabitsManager.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzz_files::SplitParts(data, size, 6);
    const std::string work = fuzz_files::FreshWorkPath();
    fuzz_files::Put(work + "Playlists/Playlist.ini", parts[0]);
    fuzz_files::Put(work + "Playlists/Playlist00000000.dat", parts[1]);
    fuzz_files::Put(work + "RecentlyPlayed.dat", parts[2]);
    fuzz_files::Put(work + "TopHitsSongs.dat", parts[3]);
    fuzz_files::Put(work + "MyFavoriteSongs.dat", parts[4]);
    fuzz_files::Put(work + "MyFavorites.dat", parts[5]);
    TCvnMyHabitsManager habits;
    habits.SetWorkPath(work);
    habits.LoadHabits();
    if (!habits.SaveHabits())
        return 0;
    TCvnMyHabitsManager reloaded;
    reloaded.SetWorkPath(work);
    reloaded.LoadHabits();
    if (Fingerprint(reloaded) != Fingerprint(habits))
        std::abort();
    return 0;
}
