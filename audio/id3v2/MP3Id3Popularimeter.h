#pragma once

#include <cstdint>
#include <string>

// The popularimeter frame ("POPM"): one listener's rating and play count.
class TMP3Id3Popularimeter {
public:
    void Clear() { *this = TMP3Id3Popularimeter{}; }

    uint8_t Rating() const { return FRating; }
    int32_t Counter() const { return FCounter; }
    const std::string& UserEmail() const { return FUserEmail; }

private:
    friend class TMP3Id3v2;

    uint8_t FRating = 0;
    int32_t FCounter = 0;
    std::string FUserEmail;
};
