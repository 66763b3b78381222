/*
 * Ties file extensions, song types and playing engines together. Two tables indexed by song type
 * hold the data, and each change of type goes through SetSongType, so that type, extension and
 * engine kind stay in step. SetExtension searches the extension table and ends in that same
 * setter.
 */
#include "audio/CvnFormat.h"

#include "platform/TextParsing.h"

#include <algorithm>

namespace {

// Each row belongs to the same song type as the row at that place in FormatItems: row 6 is
// EngineFlash here and .SWF there. A type added to one table needs its row at the same index in
// the other.
constexpr std::array<uint8_t, SongTypeCount> EngineKinds = {
    EngineDecoderKit, EngineDirectShow, EngineRealAudio,  EngineRealAudio,  EngineRealAudio,
    EngineRealAudio,  EngineFlash,      EngineDecoderKit, EngineDecoderKit, EngineNone,
    EngineRealAudio,  EngineOggPlayer,  EngineNone};

} // namespace

const std::array<TCvnFormatItem, SongTypeCount> FormatItems = {{
    {"", ".MP3"},
    {"", ".WMA"},
    {"", ".RA"},
    {"", ".RM"},
    {"", ".RAM"},
    {"", ".MNS"},
    {"", ".SWF"},
    {"", ".M3U"},
    {"", ".PLS"},
    {"", ".WPL"},
    {"", ".RMP"},
    {"", ".OGG"},
    {"", ".NONE"},
}};

TCvnFormat::TCvnFormat(TCvnSongType songType) {
    SetSongType(songType);
}

void TCvnFormat::SetSongType(TCvnSongType songType) {
    FSongType = songType;
    FExtension = FormatItems[static_cast<size_t>(songType)].Extension;
    FEngineKind = GetEngineKind(static_cast<int>(songType));
}

void TCvnFormat::SetExtension(std::string_view extension) {
    TCvnSongType found = TCvnSongType::mafNone;
    if (!extension.empty()) {
        const std::string dotted =
            extension.front() == '.' ? std::string(extension) : "." + std::string(extension);
        // ".NONE" names no type of its own.
        for (int type = 0; type < static_cast<int>(TCvnSongType::mafNone); ++type) {
            if (platform::EqualsIgnoringAsciiCase(dotted, FormatItems[static_cast<size_t>(type)].Extension)) {
                found = static_cast<TCvnSongType>(type);
                break;
            }
        }
    }
    // An unknown extension is not kept: after "xyz", Extension() returns ".NONE".
    SetSongType(found);
}

uint8_t TCvnFormat::GetEngineKind(int songType) {
    return songType >= 0 && songType < SongTypeCount ? EngineKinds[static_cast<size_t>(songType)]
                                                     : EngineNone;
}

bool TCvnFormat::IsPlaylistType(TCvnSongType songType) {
    return songType == TCvnSongType::mafM3U || songType == TCvnSongType::mafPLS ||
           songType == TCvnSongType::mafWPL;
}

std::string_view FileExtension(std::string_view path) {
    const size_t nameStart = path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1;
    // A dot in a folder name does not count: in "/a.b/song" the dot is at 2 but the name starts at
    // 5, so the result is empty.
    const size_t dot = path.rfind('.');
    return dot == std::string_view::npos || dot < nameStart ? std::string_view() : path.substr(dot);
}
