#pragma once

#include "library/center/CvnSongGetter.h"

#include <string>

namespace corvane_test {

// The tag-reading worker's round for one file: identify it, then complete it
// as the songs manager does. True when the song was added.
inline bool IdentifyIntoLibrary(TCvnSongGetter& getter, const std::string& path, int32_t fileId) {
    getter.SetFileName(path);
    return getter.AddIdentifiedSong(fileId) > 0;
}

} // namespace corvane_test
