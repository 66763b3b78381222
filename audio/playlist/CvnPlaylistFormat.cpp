/*
 * Reads extended M3U and PLS playlists into FItems and writes FItems back as PLS. The readers
 * without parameters rewind the object's stream and hand it, with the playlist's folder, to the
 * overloads that do the parsing. Those append and never clear, so ClearItems has to come first
 * when a fresh list is wanted. Reading joins relative entries to the folder, and WritePLS strips
 * that folder again from files lying directly in it. PLS goes through IniFile both ways, while M3U
 * is taken line by line.
 */
#include "audio/playlist/CvnPlaylistFormat.h"

#include "audio/TagText.h"
#include "platform/IniFile.h"
#include "platform/LegacyText.h"
#include "platform/TextParsing.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace {

constexpr std::string_view M3UHeader = "#EXTM3U";
constexpr std::string_view M3UInfo = "#EXTINF:";
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view PlsSection = "playlist";
constexpr std::string_view PlsCountKey = "NumberOfEntries";
constexpr std::string_view PlsFileKey = "File";
constexpr std::string_view PlsTitleKey = "Title";
constexpr std::string_view PlsLengthKey = "Length";
// Playlists larger than this are not read at all.
constexpr uint64_t MaxPlaylistBytes = 16 << 20;

// The non-empty lines of a playlist, without line ends, as UTF-8.
std::vector<std::string> PlaylistLines(platform::ByteStream& stream) {
    std::vector<std::string> lines;
    if (stream.Remaining() > MaxPlaylistBytes)
        return lines;
    // Reads from the current position to the end. The size check has to come first, because it
    // bounds this allocation to 16 MiB.
    const auto bytes = stream.ReadBytes(static_cast<size_t>(stream.Remaining()));
    if (!bytes)
        return lines;
    std::string_view text = *bytes;
    // A byte order mark left in place would sit before "#EXTM3U" and make the header test in
    // ReadM3U fail.
    if (text.starts_with(Utf8Bom))
        text.remove_prefix(Utf8Bom.size());
    for (const std::string_view line : platform::SplitLines(text)) {
        if (!line.empty() && line.front() != '\0')
            lines.push_back(platform::LegacyToUtf8(line));
    }
    return lines;
}

bool IsAbsoluteOrUrl(std::string_view entry) {
    return entry.starts_with('/') || entry.find("://") != std::string_view::npos;
}

std::string ResolveEntry(const std::string& folder, const std::string& entry) {
    // Plain concatenation: folder must be empty or end in "/", as FolderOf returns it. "/music/"
    // and "a.mp3" give "/music/a.mp3".
    return IsAbsoluteOrUrl(entry) ? entry : folder + entry;
}

// The numbered keys of the entries ("File1", "title12", ...).
bool IsEntryKey(std::string_view key) {
    const std::string lower = platform::LowerCaseAscii(key);
    for (const std::string_view prefix : {PlsFileKey, PlsTitleKey, PlsLengthKey}) {
        const std::string name = platform::LowerCaseAscii(prefix);
        // The size test is needed because all_of is true for an empty range, so a bare "File"
        // would pass. "file12" matches, "filename" does not.
        if (lower.starts_with(name) && lower.size() > name.size() &&
            std::all_of(lower.begin() + static_cast<long>(name.size()), lower.end(),
                        [](unsigned char c) { return std::isdigit(c); }))
            return true;
    }
    return false;
}

std::string EntryKey(std::string_view prefix, size_t number) {
    return std::string(prefix) + std::to_string(number);
}

} // namespace

std::string FolderOf(std::string_view path) {
    // The slash is kept so that an entry can be appended directly: "/music/list.pls" gives
    // "/music/".
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

TCvnPlaylistFormat::TCvnPlaylistFormat()
    : TCvnFormatObject(
          {TCvnSongType::mafM3U, TCvnSongType::mafPLS, TCvnSongType::mafWPL, TCvnSongType::mafRMP}) {
    SetIsPlaylist(true);
}

std::string TCvnPlaylistFormat::GetGroupDescription() const {
    return "Playlist File Types";
}

void TCvnPlaylistFormat::ReadM3U() {
    // Without a stream, or when the rewind fails, FItems stays as it was.
    if (platform::ByteStream* stream = Stream(); stream && stream->Seek(0))
        ReadM3U(*stream, FolderOf(FileName()));
}

void TCvnPlaylistFormat::ReadPLS() {
    if (platform::ByteStream* stream = Stream(); !FileName().empty() && stream && stream->Seek(0))
        ReadPLS(*stream, FolderOf(FileName()));
}

void TCvnPlaylistFormat::ReadPLS(platform::ByteStream& stream, const std::string& folder) {
    if (stream.Size() > MaxPlaylistBytes)
        return;
    const auto bytes = stream.ReadBytes(static_cast<size_t>(stream.Size()));
    if (!bytes)
        return;
    // The section is read once into a table: a look-up in the file per key
    // would make a long list take quadratic time. Keys compare in any case,
    // and the first of a repeated key counts.
    std::unordered_map<std::string, std::string> values;
    for (auto& [key, value] : platform::IniFile::FromBytes(*bytes).Entries(PlsSection))
        values.emplace(platform::LowerCaseAscii(key), std::move(value));
    const auto valueOf = [&](std::string_view key) {
        const auto found = values.find(platform::LowerCaseAscii(key));
        return found == values.end() ? std::string() : found->second;
    };
    // Every entry needs a key of its own, so the count is bounded by the keys.
    const int32_t count =
        std::min(platform::ParseInt32(valueOf(PlsCountKey)).value_or(0), static_cast<int32_t>(values.size()));
    // A section of 7 keys that claims 1000000 entries gets 7 rounds at most. A missing, unreadable
    // or negative count gives none.
    for (int32_t n = 1; n <= count; ++n) {
        const auto key = [n](std::string_view prefix) { return EntryKey(prefix, static_cast<size_t>(n)); };
        const std::string file = platform::LegacyToUtf8(valueOf(key(PlsFileKey)));
        // A number without a file key still adds an item, which keeps later entries at their
        // positions. Its empty name bypasses ResolveEntry, which would turn it into the bare
        // folder.
        FItems.emplace_back(file.empty() ? file : ResolveEntry(folder, file),
                            platform::LegacyToUtf8(valueOf(key(PlsTitleKey))),
                            platform::ParseInt32(valueOf(key(PlsLengthKey))).value_or(0));
    }
}

void TCvnPlaylistFormat::ReadM3U(platform::ByteStream& stream, const std::string& folder) {
    const auto lines = PlaylistLines(stream);
    // Only extended M3U is accepted: without the header on the first non-empty line nothing is
    // added.
    if (lines.empty() || !lines.front().starts_with(M3UHeader))
        return;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (!line.starts_with(M3UInfo)) {
            // Other directives and comments name no file.
            if (!line.starts_with('#'))
                FItems.emplace_back(ResolveEntry(folder, line), "", 0);
            continue;
        }
        // "#EXTINF:<seconds>,<title>" describes the file on the next line.
        if (i + 1 >= lines.size())
            break;
        const std::string_view info = std::string_view(line).substr(M3UInfo.size());
        const size_t comma = info.find(',');
        const std::string title = comma == std::string_view::npos ? "" : std::string(info.substr(comma + 1));
        // The increment consumes the file line, so the loop does not add it a second time. In
        // "/music/", "#EXTINF:215,Song" followed by "a.mp3" gives "/music/a.mp3", "Song" and 215.
        // Without a comma the whole text is taken as the seconds and the title stays empty.
        FItems.emplace_back(ResolveEntry(folder, lines[++i]), title, NumberOrZero(info.substr(0, comma)));
    }
}

bool TCvnPlaylistFormat::WritePLS() {
    if (FileName().empty())
        return false;
    const std::string folder = FolderOf(FileName());
    platform::IniFile ini(FileName());
    // Keys of an earlier, longer list must not survive beyond the new count.
    for (const std::string& key : ini.KeyNames(PlsSection)) {
        // The count key does not match here; it is overwritten below instead of deleted.
        if (IsEntryKey(key))
            ini.DeleteKey(PlsSection, key);
    }
    ini.WriteInteger(PlsSection, PlsCountKey, static_cast<int32_t>(FItems.size()));
    for (size_t i = 0; i < FItems.size(); ++i) {
        const auto& item = FItems[i];
        // For a playlist in "/music/", "/music/a.mp3" is stored as "a.mp3", but "/music/sub/b.mp3"
        // keeps its full path because its folder differs.
        const bool sameFolder = FolderOf(item.FileName()) == folder;
        // Keys are numbered from 1, as ReadPLS expects, while FItems is indexed from 0.
        ini.WriteString(PlsSection, EntryKey(PlsFileKey, i + 1),
                        sameFolder ? item.FileName().substr(folder.size()) : item.FileName());
        ini.WriteString(PlsSection, EntryKey(PlsTitleKey, i + 1), item.Title());
        ini.WriteInteger(PlsSection, EntryKey(PlsLengthKey, i + 1), item.Length());
    }
    if (!ini.Close())
        return false;
    // The file was replaced: read on from the new one.
    TCvnFormatObject::SetFileName(FileName());
    return true;
}

void TCvnPlaylistFormat::ClearItems() {
    FItems.clear();
}
