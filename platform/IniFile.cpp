/*
 * Keeps an INI file as a list of lines, so that comments, blank lines and unknown text survive a
 * change to one value. Parse stores the bytes once and each line views its part of them; a line
 * that is written gets a string of its own in FWrittenTexts and views that instead. FHeaders holds
 * the line numbers of the section headers in file order, and lookups go through it, so each
 * insertion or removal of lines must bring it up to date. Edits only set FModified; Close, also
 * run by the destructor, joins the lines and replaces the file.
 */
#include "platform/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/ByteStream.h"
#include "platform/TextParsing.h"

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <utility>

namespace platform {

namespace {

// Option and list files are small; anything larger is not one of ours and is
// left alone rather than read into memory.
constexpr uint64_t kMaxFileSize = 16 * 1024 * 1024;
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

std::string_view Unquote(std::string_view value) {
    // Two characters are the least that can be a pair, so a lone quote is not taken as both
    // opening and closing. Mixed quotes, as in "abc', stay as they are.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// A line end inside a written name or value would split it into two lines.
std::string OneLine(std::string_view text) {
    std::string out(text);
    // Each character is replaced by one blank, so the length stays the same and a CR LF pair
    // becomes two blanks.
    std::replace(out.begin(), out.end(), '\r', ' ');
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

// A value that reading would change (blanks around it are trimmed, one pair
// of quotes around it removed) is written inside quotes, so it reads back whole.
std::string ReadableValue(std::string_view text) {
    std::string value = OneLine(text);
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    // Unquote shortens the text only if it would strip a pair. The value 'a' is therefore written
    // as "'a'", and reading removes just the outer quotes.
    const bool quotedAlready = Unquote(value).size() != value.size();
    if (!value.empty() && (isBlank(value.front()) || isBlank(value.back()) || quotedAlready))
        return '"' + value + '"';
    return value;
}

bool IsComment(std::string_view trimmed) {
    // Only a whole line can be a comment. In "a=1 ; x" the value is "1 ; x".
    return trimmed.starts_with(";") || trimmed.starts_with("#");
}

std::optional<std::string_view> SectionNameOf(std::string_view trimmed) {
    const auto close = trimmed.find(']');
    // Since the text must start with a bracket, close is at least 1 and close - 1 cannot wrap.
    // Whatever follows the first closing bracket is ignored for the name: "[ Main ] x" names Main.
    if (!trimmed.starts_with("[") || close == std::string_view::npos)
        return std::nullopt;
    return TrimBlanks(trimmed.substr(1, close - 1));
}

// Where part, a view into text, starts in it; an empty part may view nothing.
size_t OffsetIn(std::string_view text, std::string_view part) {
    return part.empty() ? 0 : static_cast<size_t>(part.data() - text.data());
}

// The file's bytes; none when it exists but cannot be read whole.
std::optional<std::string> ReadExisting(const std::string& path) {
    struct stat info {};
    // The empty string returned here lets a new file start without lines and be written later,
    // whereas nullopt makes Load mark the file unreadable.
    if (::stat(path.c_str(), &info) != 0)
        return std::string();
    return ReadWholeFile(path, kMaxFileSize);
}

} // namespace

IniFile::IniFile(std::string path) : FPath(std::move(path)) {
    Load();
}

IniFile::IniFile(std::string_view bytes, bool inMemory) : FInMemory(inMemory) {
    // The bytes are copied, so the caller's need not outlive the object.
    Parse(std::string(bytes));
}

IniFile IniFile::FromBytes(std::string_view bytes) {
    // The object is built directly in the caller's variable, without a copy or move that could
    // leave the lines viewing another object's strings.
    return IniFile(bytes, true);
}

IniFile::~IniFile() {
    // The result is dropped here, so a caller who must know whether saving worked calls Close
    // itself first.
    Close();
}

void IniFile::SetText(Line& line, std::string text, size_t nameStart, size_t nameLength) {
    // A negative WrittenText means the line still views the parsed bytes. Such a line takes a
    // freed slot if there is one, or a new one; a line written before keeps its slot.
    if (line.WrittenText < 0) {
        if (FFreeWrittenTexts.empty()) {
            line.WrittenText = static_cast<int32_t>(FWrittenTexts.size());
            FWrittenTexts.emplace_back();
        } else {
            line.WrittenText = FFreeWrittenTexts.back();
            FFreeWrittenTexts.pop_back();
        }
    }
    std::string& stored = FWrittenTexts[static_cast<size_t>(line.WrittenText)];
    stored = std::move(text);
    // The line views the stored string, so FWrittenTexts must not move its strings when it grows.
    line.Text = stored;
    line.NameStart = nameStart;
    line.NameLength = nameLength;
}

void IniFile::ReleaseText(const Line& line) {
    if (line.WrittenText < 0)
        return;
    // Swapping with an empty string gives the memory back, which clear() need not do. The line's
    // Text is invalid from here on, so the line must be dropped, and released only once, or its
    // slot would be handed out twice.
    std::string().swap(FWrittenTexts[static_cast<size_t>(line.WrittenText)]);
    FFreeWrittenTexts.push_back(line.WrittenText);
}

void IniFile::Load() {
    std::optional<std::string> bytes = ReadExisting(FPath);
    if (!bytes) {
        // Without this mark, a later write would replace a file whose content was never seen.
        // Files above kMaxFileSize end up here as well.
        FUnreadable = true;
        return;
    }
    Parse(std::move(*bytes));
}

IniFile::Line IniFile::ParsedLine(std::string_view text) {
    Line line;
    line.Text = text;
    const std::string_view trimmed = TrimBlanks(text);
    // The header test comes before the search for an equals sign, so "[a=b]" is a section.
    // Comments and lines without an equals sign keep the default kind and are merely carried
    // along.
    std::optional<std::string_view> name = SectionNameOf(trimmed);
    if (name) {
        line.Kind = LineKind::Header;
    } else {
        const auto equals = trimmed.find('=');
        if (equals == std::string_view::npos || IsComment(trimmed))
            return line;
        line.Kind = LineKind::Entry;
        name = TrimBlanks(trimmed.substr(0, equals));
    }
    // The name is kept as an offset and a length within the line. For "  Volume = 5" these are 2
    // and 6.
    line.NameStart = OffsetIn(text, *name);
    line.NameLength = name->size();
    return line;
}

void IniFile::Parse(std::string bytes) {
    if (std::string_view(bytes).starts_with(kUtf8ByteOrderMark)) {
        // The mark is set aside so that it does not hide a header or key on the first line; Bytes
        // puts it back.
        FByteOrderMark = kUtf8ByteOrderMark;
        bytes.erase(0, kUtf8ByteOrderMark.size());
    }
    // The bytes go into the member before any line views them, and must not change afterwards.
    FParsedBytes = std::move(bytes);
    const std::string_view text = FParsedBytes;
    FLines.reserve(CountLines(text));
    ForEachLine(text, [this](std::string_view line) { FLines.push_back(ParsedLine(line)); });
    IndexSections();
}

void IniFile::IndexSections() {
    FHeaders.clear();
    for (size_t i = 0; i < FLines.size(); ++i)
        if (FLines[i].Kind == LineKind::Header)
            FHeaders.push_back(i);
}

std::string IniFile::Bytes() const {
    size_t size = FByteOrderMark.size();
    for (const Line& line : FLines)
        size += line.Text.size() + 1;
    // Each line gets a line feed, the last one too, even if the file read had none there.
    std::string out;
    out.reserve(size);
    out.append(FByteOrderMark);
    for (const Line& line : FLines)
        out.append(line.Text).push_back('\n');
    return out;
}

std::optional<size_t> IniFile::FindSection(std::string_view name) const {
    // The result is an index into FHeaders, not a line number. Where a name occurs twice the first
    // section wins, for reading and writing alike.
    for (size_t section = 0; section < FHeaders.size(); ++section)
        if (EqualsIgnoringAsciiCase(FLines[FHeaders[section]].Name(), name))
            return section;
    return std::nullopt;
}

IniFile::LineRange IniFile::LinesOf(size_t section) const {
    const size_t next = section + 1;
    return {FHeaders[section] + 1, next < FHeaders.size() ? FHeaders[next] : FLines.size()};
}

std::optional<IniFile::LineRange> IniFile::LinesOf(std::string_view section) const {
    const std::optional<size_t> found = FindSection(section);
    if (!found)
        return std::nullopt;
    return LinesOf(*found);
}

bool IniFile::EndsWithBlankLine() const {
    if (FLines.empty())
        return true; // nothing at all yet
    const Line& last = FLines.back();
    return last.Kind != LineKind::Header && TrimBlanks(last.Text).empty();
}

size_t IniFile::SectionForWrite(std::string_view name) {
    if (const std::optional<size_t> found = FindSection(name))
        return *found;
    if (!EndsWithBlankLine())
        FLines.emplace_back(); // a blank line between sections
    const std::string clean = OneLine(name);
    Line header;
    header.Kind = LineKind::Header;
    SetText(header, "[" + clean + "]", 1, clean.size());
    // The header's line number is noted just before the line is appended, while FLines.size()
    // still equals it.
    FHeaders.push_back(FLines.size());
    FLines.push_back(header);
    return FHeaders.size() - 1;
}

void IniFile::InsertLine(size_t section, size_t at, const Line& line) {
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(at), line);
    // The section's own header lies above the new line and stays put; later ones move down by one.
    // With headers at 0 and 4, inserting at 3 in the first section makes them 0 and 5.
    for (size_t later = section + 1; later < FHeaders.size(); ++later)
        ++FHeaders[later];
}

std::optional<std::string> IniFile::ReadValue(std::string_view section, std::string_view key) const {
    const std::optional<LineRange> lines = LinesOf(section);
    if (!lines)
        return std::nullopt;
    for (size_t i = lines->Begin; i < lines->End; ++i) {
        const Line& line = FLines[i];
        // The first of several equal keys counts, the same one that WriteEntry changes.
        if (line.Kind == LineKind::Entry && EqualsIgnoringAsciiCase(line.Name(), key))
            return EntryValue(line);
    }
    return std::nullopt;
}

// A lone CR inside a value reads as the blank that a write makes of it, so
// that a value read, written and read again is the value first read.
std::string IniFile::EntryValue(const Line& line) {
    const std::string_view text = line.Text;
    // The value starts after the first equals sign, so it may contain more of them. Blanks go
    // before quotes are looked for, which lets quoted blanks survive. The line must be an entry,
    // as its equals sign is taken for granted.
    std::string value(Unquote(TrimBlanks(text.substr(text.find('=') + 1))));
    std::replace(value.begin(), value.end(), '\r', ' ');
    return value;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                const std::string& defaultValue) const {
    return ReadValue(section, key).value_or(defaultValue);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const {
    const auto value = ReadValue(section, key);
    // A missing key and a value that ParseInt32 refuses both give the default.
    return value ? ParseInt32(*value).value_or(defaultValue) : defaultValue;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    WriteEntry(section, key, ReadableValue(value));
}

void IniFile::WriteQuoted(std::string_view section, std::string_view key, std::string_view value) {
    // Quotes are added whatever the value holds; reading takes one pair off, so quotes within it
    // come back intact.
    WriteEntry(section, key, '"' + OneLine(value) + '"');
}

void IniFile::WriteEntry(std::string_view section, std::string_view key, const std::string& cleanValue) {
    // This may append a blank line and a header, so the range can only be taken afterwards.
    const size_t target = SectionForWrite(section);
    const LineRange lines = LinesOf(target);
    // After the section's last key, so blank lines and comments that lead
    // into the next section stay with it.
    size_t afterLastEntry = lines.Begin;
    for (size_t i = lines.Begin; i < lines.End; ++i) {
        Line& line = FLines[i];
        if (line.Kind != LineKind::Entry)
            continue;
        if (EqualsIgnoringAsciiCase(line.Name(), key)) {
            const size_t keyLength = line.NameLength;
            // The key keeps its spelling from the file but loses its indentation and the blanks
            // around the equals sign: "  Volume = 5" set to 7 becomes "Volume=7". The new text is
            // complete before SetText overwrites the string that Name() may view.
            SetText(line, std::string(line.Name()) + "=" + cleanValue, 0, keyLength);
            FModified = true;
            return;
        }
        afterLastEntry = i + 1;
    }
    const std::string cleanKey = OneLine(key);
    Line entry;
    entry.Kind = LineKind::Entry;
    SetText(entry, cleanKey + "=" + cleanValue, 0, cleanKey.size());
    // In a section without entries the new key comes directly below the header.
    InsertLine(target, afterLastEntry, entry);
    FModified = true;
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

bool IniFile::SectionExists(std::string_view section) const {
    return FindSection(section).has_value();
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    return ReadValue(section, key).has_value();
}

std::vector<std::string> IniFile::SectionNames() const {
    std::vector<std::string> names;
    names.reserve(FHeaders.size());
    // A section name that occurs twice in the file is listed twice.
    for (const size_t header : FHeaders)
        names.emplace_back(FLines[header].Name());
    return names;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    if (const std::optional<LineRange> lines = LinesOf(section))
        for (size_t i = lines->Begin; i < lines->End; ++i)
            if (FLines[i].Kind == LineKind::Entry)
                names.emplace_back(FLines[i].Name());
    return names;
}

std::vector<std::pair<std::string, std::string>> IniFile::Entries(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    if (const std::optional<LineRange> lines = LinesOf(section))
        for (size_t i = lines->Begin; i < lines->End; ++i)
            if (FLines[i].Kind == LineKind::Entry)
                entries.emplace_back(FLines[i].Name(), EntryValue(FLines[i]));
    return entries;
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    const std::optional<LineRange> lines = LinesOf(section);
    if (!lines)
        return;
    // All entries with this key in the section go, not just the first, so no duplicate surfaces on
    // the next read.
    DropLines(*lines, [&](const Line& line) {
        return line.Kind == LineKind::Entry && EqualsIgnoringAsciiCase(line.Name(), key);
    });
}

void IniFile::EraseSection(std::string_view section) {
    // Every section of that name goes, with its lines: a header starts or ends a run to drop.
    bool erasing = false;
    DropLines({0, FLines.size()}, [&](const Line& line) {
        if (line.Kind == LineKind::Header)
            erasing = EqualsIgnoringAsciiCase(line.Name(), section);
        return erasing;
    });
}

// The lines of range that drop, called on each in file order, picks go with
// their texts; the others close up.
void IniFile::DropLines(LineRange range, const std::function<bool(const Line&)>& drop) {
    size_t kept = range.Begin;
    for (size_t i = range.Begin; i < range.End; ++i) {
        if (drop(FLines[i])) {
            ReleaseText(FLines[i]);
            continue;
        }
        FLines[kept++] = FLines[i];
    }
    // Nothing was dropped, so FModified stays as it was and a deletion that finds no match causes
    // no save.
    if (kept == range.End)
        return;
    FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(kept),
                 FLines.begin() + static_cast<std::ptrdiff_t>(range.End));
    // Headers may have gone or moved up, so their line numbers are collected anew.
    IndexSections();
    FModified = true;
}

bool IniFile::Close() {
    if (!FModified)
        return true;
    if (FInMemory)
        return true;
    if (FUnreadable || !WriteFileAtomically(FPath, Bytes()))
        return false;
    // Cleared only on success, so that a failed save is tried again by the next Close or the
    // destructor. Inside an open FileGroup, success means the file is staged, not yet in place.
    FModified = false;
    return true;
}

} // namespace platform
