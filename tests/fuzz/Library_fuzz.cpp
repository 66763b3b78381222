// Any bytes as the library's twelve store files and a save journal: opening
// the stores, reading every record and saving again must not crash, and
// stores opened again from what was saved must read it. Loading and saving go
// through the files' bytes: no file, no sync.
#include "FuzzFiles.h"
#include "library/catalogue/CvnLocalManager.h"
#include "platform/AtomicFile.h"

namespace {

void ReadEverything(TCvnLocalManager& library) {
    TCvnSongFileDetail file;
    TCvnDirectoryDetail dir;
    for (int i = 0; i < library.FolderFilesListCount(); ++i)
        if (TCvnFolderFilesListDetail* entry = library.FolderFilesListItem(i)) {
            library.GetFileDetail(entry->FileId(), file);
            library.GetDirDetail(entry->DirId(), dir);
        }
    TCvnSongDetail song;
    TCvnAlbumDetail album;
    for (int i = 0; i < library.ArtistSongsListCount(); ++i)
        if (TCvnArtistSongsListDetail* entry = library.ArtistSongsListItem(i)) {
            library.GetSongDetail(entry->SongId(), song);
            library.GetAlbumDetail(entry->AlbumId(), album);
            (void)library.GetArtistName(entry->ArtistId());
        }
}

// The work path holds no journal, so opening the stores finishes no save.
const std::string& EmptyWorkPath() {
    static const std::string path = fuzz_files::FreshWorkPath();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parts = fuzz_files::SplitParts(data, size, 13);
    (void)platform::IsFinishableJournal(parts[12]);
    static const std::vector<std::string> storeFileNames = [] {
        TCvnLocalManager names;
        names.FillCacheNames();
        std::vector<std::string> fileNames;
        for (const std::string& name : names.CacheNames())
            fileNames.push_back(TCvnLocalManager::CacheFileName(name));
        return fileNames;
    }();
    TCvnLocalManager::TStoreFiles files;
    // An empty part stands for a missing file.
    for (size_t i = 0; i < 12; ++i)
        if (!parts[i].empty())
            files.emplace(storeFileNames[i], std::move(parts[i]));
    int32_t added = 0;
    {
        TCvnLocalManager library(EmptyWorkPath());
        library.LoadCachesFrom(files, {});
        ReadEverything(library);
        added = library.AddFileByPath("/music/fuzz.mp3");
        for (const std::string& damaged : library.DamagedStoreFiles())
            files.erase(damaged);
        if (!library.SaveCachesTo(files))
            return 0;
    }
    TCvnLocalManager reopened(EmptyWorkPath());
    reopened.LoadCachesFrom(files, {});
    if (added > 0 && reopened.AddFileByPath("/music/fuzz.mp3") != added)
        std::abort();
    return 0;
}
