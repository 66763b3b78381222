/*
 * Classifies a file by its extension, gives it the format object that reads its tags and length,
 * and builds the extension lists and dialog filters. Setting a file name runs a temporary
 * TCvnFormat over the extension, has CreateFormatGroup make the matching object and keeps it as
 * the one item that the instance methods forward to. Tags and length can therefore be read only
 * after SetFileName. The static lists need no item: Filter joins AllExts with the groups' own
 * filters, and QtOpenDialogFilter turns such a string into Qt's form.
 */
#include "audio/CvnFormats.h"

#include "audio/CvnWinampFormat.h"
#include "audio/playlist/CvnPlaylistFormat.h"
#include "platform/TextParsing.h"

#include <algorithm>
#include <vector>

namespace {

// Must hold no '|' and no '(' because QtOpenDialogFilter cuts the filter at both.
constexpr std::string_view AllTypesDescription = "All Suported Audio File Types";

std::vector<std::unique_ptr<TCvnFormatObject>> DialogGroups() {
    std::vector<std::unique_ptr<TCvnFormatObject>> groups;
    groups.push_back(std::make_unique<TCvnWinampFormat>());
    groups.push_back(std::make_unique<TCvnMediaPlayerFormat>());
    groups.push_back(std::make_unique<TCvnRealPlayerFormat>());
    groups.push_back(std::make_unique<TCvnFlashFormat>());
    groups.push_back(std::make_unique<TCvnOggFormat>());
    groups.push_back(std::make_unique<TCvnPlaylistFormat>());
    return groups;
}

// Empty parts are kept: "*.mp3;*.ogg;" gives "*.mp3", "*.ogg" and "". The parts are views into
// text, so its characters must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

} // namespace

// Playlist types are caught before the engine switch. The result is never null, and SetFileName
// uses it unchecked.
std::unique_ptr<TCvnFormatObject> CreateFormatGroup(TCvnSongType songType) {
    if (TCvnFormat::IsPlaylistType(songType))
        return std::make_unique<TCvnPlaylistFormat>();
    switch (TCvnFormat::GetEngineKind(static_cast<int>(songType))) {
    case EngineDecoderKit:
        return std::make_unique<TCvnWinampFormat>();
    case EngineDirectShow:
        return std::make_unique<TCvnMediaPlayerFormat>();
    case EngineRealAudio:
        return std::make_unique<TCvnRealPlayerFormat>();
    case EngineFlash:
        return std::make_unique<TCvnFlashFormat>();
    case EngineOggPlayer:
        return std::make_unique<TCvnOggFormat>();
    default:
        return std::make_unique<TCvnFormatObject>();
    }
}

TCvnFormats::TCvnFormats() = default;

TCvnFormats::~TCvnFormats() = default;

std::string TCvnFormats::FileName() const {
    return FItem ? FItem->FileName() : std::string();
}

void TCvnFormats::SetFileName(const std::string& fileName) {
    // A file that does not exist reads back as an empty name, so setting its name again builds a
    // new item.
    if (FItem && FItem->FileName() == fileName)
        return;
    FItem.reset();
    TCvnFormat format;
    format.SetExtension(FileExtension(fileName));
    FItem = CreateFormatGroup(format.SongType());
    FItem->SetSongType(format.SongType());
    FItem->SetIsPlaylist(format.IsPlaylist());
    FItem->SetFileName(fileName);
}

TCvnSongData* TCvnFormats::Detail() const {
    return FItem ? &FItem->Detail() : nullptr;
}

TCvnPlaylistFormat* TCvnFormats::Playlist() const {
    return dynamic_cast<TCvnPlaylistFormat*>(FItem.get());
}

void TCvnFormats::ReadTags() {
    if (FItem)
        FItem->ReadTags();
}

void TCvnFormats::ReadLength() {
    if (FItem)
        FItem->ReadLength();
}

std::string TCvnFormats::AllExts() {
    std::string exts;
    // mafNone ends the loop, so it must stay behind every real type, and FormatItems must follow
    // the order of the enum.
    for (int type = 0; type < static_cast<int>(TCvnSongType::mafNone); ++type)
        exts += "*" + std::string(FormatItems[static_cast<size_t>(type)].Extension) + ";";
    return exts;
}

std::string TCvnFormats::ScanFileExts() {
    // The lists are joined without a separator, so each group's list has to bring its own. Flash
    // files and playlists are left out.
    return TCvnWinampFormat().Ext() + TCvnMediaPlayerFormat().Ext() + TCvnRealPlayerFormat().Ext() +
           TCvnOggFormat().Ext();
}

std::string TCvnFormats::Filter() {
    const std::string all = AllExts();
    std::string filter = std::string(AllTypesDescription) + " ( " + all + " ) " + "|" + all;
    for (const auto& group : DialogGroups())
        filter += "|" + group->Filter();
    return filter;
}

std::string QtOpenDialogFilter(std::string_view filter) {
    const std::vector<std::string_view> parts = Split(filter, '|');
    std::string result;
    // Takes description and patterns in pairs; a last description without patterns is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        // The description already lists its patterns in brackets; Qt reads the
        // patterns from the brackets that end the entry, so they are rebuilt.
        std::string_view description = parts[i];
        description = platform::TrimBlanks(description.substr(0, description.find('(')));
        std::string patterns;
        for (const std::string_view pattern : Split(parts[i + 1], ';')) {
            const std::string_view trimmed = platform::TrimBlanks(pattern);
            // The ';' that ends a pattern list leaves an empty last part, which must not become a
            // pattern.
            if (trimmed.empty())
                continue;
            for (const auto& each : {platform::LowerCaseAscii(trimmed), platform::UpperCaseAscii(trimmed)}) {
                if (!patterns.empty())
                    patterns += ' ';
                patterns += each;
            }
        }
        if (!result.empty())
            result += ";;";
        result += std::string(description) + " (" + patterns + ")";
    }
    return result;
}
