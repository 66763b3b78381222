/*
 * Resets by assigning a fresh object, which restores every field's default.
 */
#include "audio/id3v2/MP3Id3Text.h"

void TMP3Id3Text::Clear() {
    *this = TMP3Id3Text{};
}
