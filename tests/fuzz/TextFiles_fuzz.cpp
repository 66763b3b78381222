// Any bytes as the small text files the program reads from outside its
// stores: "ArtistsEx.txt" through song identification, a RealAudio ".RAM"
// metafile and "user-dirs.dirs". None may crash or hang. Each is read from
// its bytes: no file is written.
#include "audio/RealAudio.h"
#include "library/center/CvnSongGetter.h"
#include "platform/ShellFolders.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    {
        TCvnSongGetter getter;
        getter.LoadArtistAliasesFrom(bytes);
    }
    (void)TRealAudio::LocalClipOfMetafileText(bytes, "/fuzz-clips");
    for (const char* key : {"XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR", "XDG_TEMPLATES_DIR"})
        (void)platform::UserDirFromText(bytes, key, "/home/fuzz");
    return 0;
}
