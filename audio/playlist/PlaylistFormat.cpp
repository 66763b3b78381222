/*
 * Reads M3U and PLS playlists into FItems and writes PLS, with a small ini parser of its own.
 * PlaylistLines turns the stream into UTF-8 lines, ParseIni groups them by section, and
 * SectionValues builds the list in which ReadPLS looks up its entries. WritePLS parses the present
 * file the same way, swaps the entry lines of the playlist section for ones made from FItems, and
 * replaces the file through a temporary one. M3U needs only the line step. Both readers append to
 * FItems, so a fresh read needs ClearItems first.
 */
#include "audio/playlist/PlaylistFormat.h"

#include "audio/TagText.h"
#include "platform/LegacyText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <unistd.h>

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
    // An empty result stands alike for an oversized playlist, a failed read and a file without
    // usable lines.
    std::vector<std::string> lines;
    if (stream.Remaining() > MaxPlaylistBytes)
        return lines;
    const auto bytes = stream.ReadBytes(static_cast<size_t>(stream.Remaining()));
    if (!bytes)
        return lines;
    std::string_view text = *bytes;
    if (text.starts_with(Utf8Bom))
        text.remove_prefix(Utf8Bom.size());
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // A last line without "\n" has end equal to the size, and removing one more byte than the
        // view holds would be undefined. For "a\nb" the first round removes 2 bytes and the second
        // removes 1, which ends the loop.
        text.remove_prefix(std::min(end + 1, text.size()));
        // Accepts CRLF files. A line holding just "\r" becomes empty here and is dropped below.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!line.empty() && line.front() != '\0')
            lines.push_back(platform::LegacyToUtf8(line));
    }
    return lines;
}

// A decimal number, or 0 when the text is not one.
int32_t NumberOrZero(std::string_view text) {
    text = TrimTagText(text);
    int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character that does not fit, so the end test demands that the
    // whole text was used: "215" gives 215 and "-1" gives -1, but "215s", an empty text and a
    // value beyond 32 bits give 0.
    return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

bool IsAbsoluteOrUrl(std::string_view entry) {
    return entry.starts_with('/') || entry.find("://") != std::string_view::npos;
}

std::string ResolveEntry(const std::string& folder, const std::string& entry) {
    // Joins without adding a separator, so folder has to bring its own trailing "/" or be empty.
    return IsAbsoluteOrUrl(entry) ? entry : folder + entry;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The lambda takes unsigned char because tolower is undefined for negative values, which UTF-8
    // bytes above 127 would be where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// One "key=value" line of an ini section.
struct IniLine {
    std::string Key; // trimmed; empty for a line that holds no key
    // The whole line as read, key included, not just the value. This lets WritePLS put back lines
    // it does not own unchanged.
    std::string Text;
};

// The lines of an ini file grouped by section; the lines before the first
// section header form a section without a name.
struct IniSection {
    std::string Header; // the header line as written; empty for the leading lines
    std::string Name;
    std::vector<IniLine> Lines;
};

std::vector<IniSection> ParseIni(const std::vector<std::string>& lines) {
    // Starting with one unnamed section means sections.back() is valid even when lines come before
    // the first header.
    std::vector<IniSection> sections(1);
    for (const auto& line : lines) {
        const std::string_view trimmed = TrimTagText(line);
        // For "[playlist]" the bracket is found at 9, so 8 characters from position 1 form the
        // name. A line with "[" but no "]" is handled as an ordinary line.
        if (trimmed.starts_with('[') && trimmed.find(']') != std::string_view::npos) {
            sections.push_back(
                {line, std::string(TrimTagText(trimmed.substr(1, trimmed.find(']') - 1))), {}});
            continue;
        }
        // The first "=" splits the line, so "Title1=a=b" has the key "Title1" and the value "a=b".
        // Lines without one get an empty key: look-ups pass over them, but they are still written
        // back.
        const size_t equals = line.find('=');
        const std::string key =
            equals == std::string::npos ? "" : std::string(TrimTagText(line.substr(0, equals)));
        sections.back().Lines.push_back({key, line});
    }
    return sections;
}

bool IsPlaylistSection(const IniSection& section) {
    // Only the name needs lowering, since PlsSection is already in lower case; "[PlayList]"
    // matches too.
    return Lower(section.Name) == PlsSection;
}

// The section's values by lower-cased key; the first of a repeated key counts.
std::vector<std::pair<std::string, std::string>> SectionValues(const IniSection& section) {
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto& line : section.Lines) {
        if (line.Key.empty())
            continue;
        const std::string key = Lower(line.Key);
        // A non-empty key implies that the line has an "=", so the find below succeeds.
        if (std::none_of(values.begin(), values.end(), [&](const auto& value) { return value.first == key; }))
            values.emplace_back(key, std::string(TrimTagText(line.Text.substr(line.Text.find('=') + 1))));
    }
    return values;
}

std::optional<std::string> ValueOf(const std::vector<std::pair<std::string, std::string>>& values,
                                   std::string_view key) {
    // SectionValues stores lower-cased names, so the wanted key must be lowered before comparing.
    const std::string wanted = Lower(key);
    for (const auto& [name, value] : values) {
        if (name == wanted)
            return value;
    }
    return std::nullopt;
}

// The keys this group writes: the count and every numbered entry key.
bool IsEntryKey(std::string_view key) {
    const std::string lower = Lower(key);
    // The count belongs here because WritePLS erases all matching lines and then appends new ones;
    // an old count left in place would come first and win on the next read.
    if (lower == Lower(PlsCountKey))
        return true;
    for (const std::string_view prefix : {PlsFileKey, PlsTitleKey, PlsLengthKey}) {
        const std::string name = Lower(prefix);
        // Requires at least one digit after the prefix, as all_of accepts an empty range:
        // "length3" matches, "length" and "titles" do not.
        if (lower.starts_with(name) && lower.size() > name.size() &&
            std::all_of(lower.begin() + static_cast<long>(name.size()), lower.end(),
                        [](unsigned char c) { return std::isdigit(c); }))
            return true;
    }
    return false;
}

// Writes beside the target and then renames, so both paths share a folder and a failed write
// leaves the former file untouched.
bool WriteFileReplacing(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered bytes, so a full disk may only show here. It runs even after a
    // short write, which releases the handle.
    const bool closed = std::fclose(file) == 0;
    if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
}

} // namespace

std::string FolderOf(std::string_view path) {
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
    if (platform::ByteStream* stream = Stream(); stream && stream->Seek(0))
        ReadM3U(*stream, FolderOf(FileName()));
}

void TCvnPlaylistFormat::ReadPLS() {
    if (platform::ByteStream* stream = Stream(); stream && stream->Seek(0))
        ReadPLS(*stream, FolderOf(FileName()));
}

void TCvnPlaylistFormat::ReadM3U(platform::ByteStream& stream, const std::string& folder) {
    const auto lines = PlaylistLines(stream);
    // A list that does not begin with the extended header adds nothing.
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
        // Stepping i past the file line keeps the loop from adding it again as an entry without a
        // title.
        FItems.emplace_back(ResolveEntry(folder, lines[++i]), title, NumberOrZero(info.substr(0, comma)));
    }
}

void TCvnPlaylistFormat::ReadPLS(platform::ByteStream& stream, const std::string& folder) {
    const auto sections = ParseIni(PlaylistLines(stream));
    const auto section = std::find_if(sections.begin(), sections.end(), IsPlaylistSection);
    if (section == sections.end())
        return;
    const auto values = SectionValues(*section);
    // Every entry needs a line of its own, so the count is bounded by the lines.
    const int32_t count = std::min(NumberOrZero(ValueOf(values, PlsCountKey).value_or("")),
                                   static_cast<int32_t>(values.size()));
    // With 4 values in the section and a stated count of 500 the loop runs 4 times; a count that
    // is negative or not a number runs it not at all.
    for (int32_t n = 1; n <= count; ++n) {
        const std::string number = std::to_string(n);
        const std::string file = ValueOf(values, std::string(PlsFileKey) + number).value_or("");
        // An entry lacking its file key keeps its place with an empty name. Resolving that name
        // would yield the folder itself.
        FItems.emplace_back(file.empty() ? file : ResolveEntry(folder, file),
                            ValueOf(values, std::string(PlsTitleKey) + number).value_or(""),
                            NumberOrZero(ValueOf(values, std::string(PlsLengthKey) + number).value_or("")));
    }
}

bool TCvnPlaylistFormat::WritePLS() {
    if (FileName().empty())
        return false;
    const std::string folder = FolderOf(FileName());
    std::vector<IniSection> sections;
    // Without a readable stream the list stays empty, and the playlist section is created below.
    if (platform::ByteStream* stream = Stream(); stream && stream->Seek(0))
        sections = ParseIni(PlaylistLines(*stream));
    auto section = std::find_if(sections.begin(), sections.end(), IsPlaylistSection);
    if (section == sections.end()) {
        sections.push_back(IniSection{"[" + std::string(PlsSection) + "]", std::string(PlsSection), {}});
        // push_back may move the elements and invalidate iterators, so section is taken anew; the
        // put lambda relies on it.
        section = sections.end() - 1;
    }
    // Keys of an earlier, longer list must not survive beyond the new count.
    std::erase_if(section->Lines, [](const IniLine& line) { return IsEntryKey(line.Key); });
    const auto put = [&](std::string key, const std::string& value) {
        section->Lines.push_back({key, key + "=" + value});
    };
    put(std::string(PlsCountKey), std::to_string(FItems.size()));
    for (size_t i = 0; i < FItems.size(); ++i) {
        const auto& item = FItems[i];
        const std::string number = std::to_string(i + 1);
        // Files directly in the playlist's folder are stored by bare name, so the list still works
        // when the folder is moved as a whole.
        const bool sameFolder = FolderOf(item.FileName()) == folder;
        put(std::string(PlsFileKey) + number,
            sameFolder ? item.FileName().substr(folder.size()) : item.FileName());
        put(std::string(PlsTitleKey) + number, item.Title());
        put(std::string(PlsLengthKey) + number, std::to_string(item.Length()));
    }
    std::string bytes;
    for (const auto& each : sections) {
        // The leading unnamed section has no header line to write, only its lines.
        if (!each.Header.empty())
            bytes += each.Header + "\n";
        for (const auto& line : each.Lines)
            bytes += line.Text + "\n";
    }
    return WriteFileReplacing(FileName(), bytes);
}

void TCvnPlaylistFormat::ClearItems() {
    FItems.clear();
}
