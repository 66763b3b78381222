#pragma once

#include "audio/SongType.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The engines a song type plays through, as the play core numbers them.
inline constexpr uint8_t EngineDecoderKit = 0;
inline constexpr uint8_t EngineDirectShow = 1;
inline constexpr uint8_t EngineRealAudio = 2;
inline constexpr uint8_t EngineFlash = 3;
inline constexpr uint8_t EngineOggPlayer = 4;
inline constexpr uint8_t EngineNone = 5;

// One entry of the extension table, indexed by song type.
struct TCvnFormatItem {
    std::string_view Name;
    std::string_view Extension; // upper case, with its "."
};

extern const std::array<TCvnFormatItem, SongTypeCount> FormatItems;

// One song type with its extension and engine kind.
class TCvnFormat {
public:
    explicit TCvnFormat(TCvnSongType songType = TCvnSongType::mafNone);

    uint8_t EngineKind() const { return FEngineKind; }
    TCvnSongType SongType() const { return FSongType; }
    const std::string& Extension() const { return FExtension; }

    // Classifies an extension such as "mp3", ".Mp3" or ".MP3" (case-insensitive);
    // anything outside the table, or nothing, gives mafNone.
    void SetExtension(std::string_view extension);
    void SetSongType(TCvnSongType songType);
    bool IsPlaylist() const { return IsPlaylistType(FSongType); }

    // The table's engine kind; EngineNone for every value past the table.
    static uint8_t GetEngineKind(int songType);
    // M3U, PLS and WPL are playlists.
    static bool IsPlaylistType(TCvnSongType songType);

private:
    uint8_t FEngineKind = EngineNone;
    TCvnSongType FSongType = TCvnSongType::mafNone;
    std::string FExtension;
};

// The extension of a path's file name, from its last "." on; empty without one.
std::string_view FileExtension(std::string_view path);
