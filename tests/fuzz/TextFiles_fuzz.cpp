// Any bytes as the small text files the program reads from outside its
// stores: "ArtistsEx.txt" through song identification, a RealAudio ".RAM"
// metafile and "user-dirs.dirs". None may crash or hang.
#include "FuzzFiles.h"
#include "audio/RealAudio.h"
#include "library/CvnMediaCenter.h"
#include "library/CvnSongGetter.h"
#include "platform/ShellFolders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string work = fuzz_files::FreshWorkPath();
    fuzz_files::Put(work + "ArtistsEx.txt", bytes);
    {
        TCvnMediaCenter center;
        center.SetWorkPath(work);
        TCvnSongGetter getter;
        getter.SetMediaCenter(&center);
        getter.LoadArtistAliases();
    }
    fuzz_files::Put(work + "clip.ram", bytes);
    (void)TRealAudio::LocalClipOfMetafile(work + "clip.ram");
    for (const char* key : {"XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR", "XDG_TEMPLATES_DIR"})
        (void)platform::UserDirFromText(bytes, key, "/home/fuzz");
    return 0;
}
