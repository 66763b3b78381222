#pragma once

#include <cstdint>

// The file type of a song. The library stores the ordinal with every file and
// song, so the order is fixed: never reorder or insert values.
enum class TCvnSongType : uint8_t {
    mafMP3,
    mafWMA,
    mafRA,
    mafRM,
    mafRAM,
    mafMNS,
    mafSWF,
    mafM3U,
    mafPLS,
    mafWPL,
    mafRMP,
    mafOgg,
    mafNone,
};

inline constexpr int SongTypeCount = static_cast<int>(TCvnSongType::mafNone) + 1;
