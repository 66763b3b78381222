#include "platform/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/ByteStream.h"
#include "platform/TextParsing.h"

#include <algorithm>
#include <sys/stat.h>
#include <utility>

namespace platform {

namespace {

// Option and list files are small; anything larger is not one of ours and is
// left alone rather than read into memory.
constexpr uint64_t kMaxFileSize = 16 * 1024 * 1024;
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// A line end inside a written name or value would split it into two lines.
std::string OneLine(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '\r', ' ');
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

// A value that reading would change (blanks around it are trimmed, one pair
// of quotes around it removed) is written inside quotes, so it reads back whole.
std::string ReadableValue(std::string_view text) {
    std::string value = OneLine(text);
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    const bool quotedAlready = Unquote(value).size() != value.size();
    if (!value.empty() && (isBlank(value.front()) || isBlank(value.back()) || quotedAlready))
        return '"' + value + '"';
    return value;
}

bool IsComment(std::string_view trimmed) {
    return trimmed.starts_with(";") || trimmed.starts_with("#");
}

std::optional<std::string> SectionNameOf(std::string_view trimmed) {
    const auto close = trimmed.find(']');
    if (!trimmed.starts_with("[") || close == std::string_view::npos)
        return std::nullopt;
    return std::string(TrimBlanks(trimmed.substr(1, close - 1)));
}

// The file's bytes; none when it exists but cannot be read whole.
std::optional<std::string> ReadExisting(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::string();
    return ReadWholeFile(path, kMaxFileSize);
}

} // namespace

IniFile::IniFile(std::string path) : FPath(std::move(path)) {
    Load();
}

IniFile::IniFile(std::string_view bytes, bool inMemory) : FInMemory(inMemory) {
    Parse(bytes);
}

IniFile IniFile::FromBytes(std::string_view bytes) {
    return IniFile(bytes, true);
}

IniFile::~IniFile() {
    Close();
}

void IniFile::Load() {
    std::optional<std::string> bytes = ReadExisting(FPath);
    if (!bytes) {
        FUnreadable = true;
        return;
    }
    Parse(*bytes);
}

void IniFile::Parse(std::string_view text) {
    if (text.starts_with(kUtf8ByteOrderMark)) {
        FByteOrderMark = kUtf8ByteOrderMark;
        text.remove_prefix(kUtf8ByteOrderMark.size());
    }
    FSections.emplace_back();
    for (const std::string_view line : SplitLines(text)) {
        std::string lineText(line);
        const std::string_view trimmed = TrimBlanks(lineText);
        if (auto name = SectionNameOf(trimmed)) {
            FSections.push_back(Section{std::move(*name), true, std::move(lineText), {}});
            continue;
        }
        const auto equals = trimmed.find('=');
        const bool isEntry = equals != std::string_view::npos && !IsComment(trimmed);
        std::string key = isEntry ? std::string(TrimBlanks(trimmed.substr(0, equals))) : std::string();
        FSections.back().Lines.push_back(Line{std::move(lineText), std::move(key), isEntry});
    }
}

std::string IniFile::Bytes() const {
    std::string out = FByteOrderMark;
    for (const Section& section : FSections) {
        if (section.HasHeader)
            out.append(section.Header).push_back('\n');
        for (const Line& line : section.Lines)
            out.append(line.Text).push_back('\n');
    }
    return out;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
    const auto found = std::find_if(FSections.begin(), FSections.end(), [&](const Section& s) {
        return s.HasHeader && EqualsIgnoringAsciiCase(s.Name, name);
    });
    return found == FSections.end() ? nullptr : &*found;
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

bool IniFile::EndsWithBlankLine() const {
    const Section& last = FSections.back();
    if (last.Lines.empty())
        return !last.HasHeader; // nothing at all yet
    return TrimBlanks(last.Lines.back().Text).empty();
}

IniFile::Section& IniFile::SectionForWrite(std::string_view name) {
    if (Section* section = FindSection(name))
        return *section;
    if (FSections.empty())
        FSections.emplace_back();
    if (!EndsWithBlankLine())
        FSections.back().Lines.push_back(Line{}); // a blank line between sections
    const std::string clean = OneLine(name);
    FSections.push_back(Section{clean, true, "[" + clean + "]", {}});
    return FSections.back();
}

std::optional<std::string> IniFile::ReadValue(std::string_view section, std::string_view key) const {
    const Section* found = FindSection(section);
    if (found == nullptr)
        return std::nullopt;
    for (const Line& line : found->Lines) {
        if (line.IsEntry && EqualsIgnoringAsciiCase(line.Key, key))
            return EntryValue(line);
    }
    return std::nullopt;
}

// A lone CR inside a value reads as the blank that a write makes of it, so
// that a value read, written and read again is the value first read.
std::string IniFile::EntryValue(const Line& line) {
    const std::string_view text = line.Text;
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
    return value ? ParseInt32(*value).value_or(defaultValue) : defaultValue;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    WriteEntry(section, key, ReadableValue(value));
}

void IniFile::WriteQuoted(std::string_view section, std::string_view key, std::string_view value) {
    WriteEntry(section, key, '"' + OneLine(value) + '"');
}

void IniFile::WriteEntry(std::string_view section, std::string_view key, const std::string& cleanValue) {
    Section& target = SectionForWrite(section);
    auto found = std::find_if(target.Lines.begin(), target.Lines.end(), [&](const Line& line) {
        return line.IsEntry && EqualsIgnoringAsciiCase(line.Key, key);
    });
    if (found != target.Lines.end()) {
        found->Text = found->Key + "=" + cleanValue;
    } else {
        // After the section's last key, so blank lines and comments that lead
        // into the next section stay with it.
        const auto lastEntry = std::find_if(target.Lines.rbegin(), target.Lines.rend(),
                                            [](const Line& line) { return line.IsEntry; });
        const std::string cleanKey = OneLine(key);
        target.Lines.insert(lastEntry.base(), Line{cleanKey + "=" + cleanValue, cleanKey, true});
    }
    FModified = true;
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

bool IniFile::SectionExists(std::string_view section) const {
    return FindSection(section) != nullptr;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    return ReadValue(section, key).has_value();
}

std::vector<std::string> IniFile::SectionNames() const {
    std::vector<std::string> names;
    for (const Section& section : FSections)
        if (section.HasHeader)
            names.push_back(section.Name);
    return names;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    if (const Section* found = FindSection(section))
        for (const Line& line : found->Lines)
            if (line.IsEntry)
                names.push_back(line.Key);
    return names;
}

std::vector<std::pair<std::string, std::string>> IniFile::Entries(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    if (const Section* found = FindSection(section))
        for (const Line& line : found->Lines)
            if (line.IsEntry)
                entries.emplace_back(line.Key, EntryValue(line));
    return entries;
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    Section* found = FindSection(section);
    if (found == nullptr)
        return;
    const auto removed = std::remove_if(found->Lines.begin(), found->Lines.end(), [&](const Line& line) {
        return line.IsEntry && EqualsIgnoringAsciiCase(line.Key, key);
    });
    if (removed != found->Lines.end()) {
        found->Lines.erase(removed, found->Lines.end());
        FModified = true;
    }
}

void IniFile::EraseSection(std::string_view section) {
    const auto removed = std::remove_if(FSections.begin(), FSections.end(), [&](const Section& s) {
        return s.HasHeader && EqualsIgnoringAsciiCase(s.Name, section);
    });
    if (removed != FSections.end()) {
        FSections.erase(removed, FSections.end());
        FModified = true;
    }
}

bool IniFile::Close() {
    if (!FModified)
        return true;
    if (FInMemory)
        return true;
    if (FUnreadable || !WriteFileAtomically(FPath, Bytes()))
        return false;
    FModified = false;
    return true;
}

} // namespace platform
