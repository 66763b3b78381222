// Any bytes as the library's twelve store files (and a save journal): opening
// the library, reading every record and saving again must not crash, and a
// reopened library must read what was saved.
#include "FuzzFiles.h"
#include "library/CvnLocalManager.h"

namespace {

void ReadEverything(TCvnLocalManager& library) {
    for (int i = 0; i < library.FolderFilesListCount(); ++i)
        if (TCvnFolderFilesListDetail* entry = library.FolderFilesListItem(i)) {
            TCvnSongFileDetail file;
            library.GetFileDetail(entry->FileId(), file);
            TCvnDirectoryDetail dir;
            library.GetDirDetail(entry->DirId(), dir);
        }
    for (int i = 0; i < library.ArtistSongsListCount(); ++i)
        if (TCvnArtistSongsListDetail* entry = library.ArtistSongsListItem(i)) {
            TCvnSongDetail song;
            library.GetSongDetail(entry->SongId(), song);
            TCvnAlbumDetail album;
            library.GetAlbumDetail(entry->AlbumId(), album);
            (void)library.GetArtistName(entry->ArtistId());
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzz_files::SplitParts(data, size, 13);
    const std::string work = fuzz_files::FreshWorkPath();
    TCvnLocalManager names;
    names.FillCacheNames();
    for (size_t i = 0; i < 12; ++i)
        fuzz_files::Put(work + "Librarys/" + TCvnLocalManager::CacheFileName(names.CacheNames()[i]),
                        parts[i]);
    fuzz_files::Put(work + "LibrarySave.journal", parts[12]);
    int32_t added = 0;
    {
        TCvnLocalManager library;
        library.SetWorkPath(work);
        library.OpenLibrary();
        ReadEverything(library);
        added = library.AddFileByPath("/music/fuzz.mp3");
        library.CloseLibrary();
    }
    TCvnLocalManager reopened;
    reopened.SetWorkPath(work);
    reopened.OpenLibrary();
    if (added > 0 && !reopened.ReadOnly() && reopened.AddFileByPath("/music/fuzz.mp3") != added)
        std::abort();
    return 0;
}
