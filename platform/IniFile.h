#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// An ini file ("[Section]" lines opening sections of "key=value" lines) with
// the profile-file semantics the program's option and list files rely on:
// - the whole file is read when the object is created; a missing file is empty;
// - section and key names compare case-insensitively (ASCII);
// - values read have surrounding blanks and one pair of surrounding quotes removed;
// - a write replaces the first matching key in place or appends the key to its
//   section (the section to the file); everything else, comments, unknown
//   sections and keys, and their order, is kept byte for byte;
// - CR LF and LF are read, LF is written; a CR or LF inside a written name or
//   value becomes a blank, and a lone CR inside a value read reads as one;
// - a value written with blanks or quotes around it is quoted, so it reads back;
// - changes are written by Close, whole, through a temporary file in the same
//   folder and a rename, so a failed write leaves the old file as it was.
// Names and values are byte strings: nothing is decoded. One thread at a time.
class IniFile {
public:
    explicit IniFile(std::string path);
    // The ini that bytes hold, in memory only: Close never writes it.
    static IniFile FromBytes(std::string_view bytes);
    // Closes the file; callers that need to know whether the write succeeded call Close first.
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;
    IniFile(IniFile&&) = delete;
    IniFile& operator=(IniFile&&) = delete;

    const std::string& Path() const { return FPath; }
    // The file's content as Close writes it.
    std::string Bytes() const;

    std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           const std::string& defaultValue) const;
    // A value that is not a decimal 32-bit integer reads as the default.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
    // True for any non-zero number, the default for anything else.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // Always inside quotes, for a file whose other readers expect them.
    void WriteQuoted(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);
    // Written as 1 or 0.
    void WriteBool(std::string_view section, std::string_view key, bool value);

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;
    // Every key of the section with its value as ReadValue gives it, in file
    // order: one pass for readers of many keys, where a lookup per key would
    // take time quadratic in the section's length.
    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;
    void DeleteKey(std::string_view section, std::string_view key);
    void EraseSection(std::string_view section);

    // True when the file was there but could not be read whole at creation.
    bool Unreadable() const { return FUnreadable; }
    // True when there are changes that Close has not written yet.
    bool Modified() const { return FModified; }
    // Writes the changes, if any. True when nothing needed writing or the file
    // was written; false when it could not be, or when an existing file could
    // not be read at creation (it is never overwritten then).
    bool Close();

private:
    enum class LineKind : uint8_t { Other, Entry, Header };
    // One line of the file. A line as read views the bytes the file was
    // parsed from and a line written since views a text of FWrittenTexts, so
    // lines are plain values: reading allocates nothing per line, and moving
    // lines copies no strings.
    struct Line {
        std::string_view Text;
        // The key of an entry or the name of a header, within the text.
        size_t NameStart = 0;
        size_t NameLength = 0;
        int32_t WrittenText = -1; // its place in FWrittenTexts, if written
        LineKind Kind = LineKind::Other;

        std::string_view Name() const { return Text.substr(NameStart, NameLength); }
    };
    // The lines of one section: after its header up to the next header.
    struct LineRange {
        size_t Begin = 0;
        size_t End = 0;
    };

    IniFile(std::string_view bytes, bool inMemory);
    static std::string EntryValue(const Line& line);
    void WriteEntry(std::string_view section, std::string_view key, const std::string& cleanValue);
    void Load();
    static Line ParsedLine(std::string_view text);
    void Parse(std::string bytes);
    void IndexSections();
    bool EndsWithBlankLine() const;
    // The position in FHeaders of the first section of that name, if any.
    std::optional<size_t> FindSection(std::string_view name) const;
    LineRange LinesOf(size_t section) const;
    std::optional<LineRange> LinesOf(std::string_view section) const;
    size_t SectionForWrite(std::string_view name);
    void InsertLine(size_t section, size_t at, const Line& line);
    void SetText(Line& line, std::string text, size_t nameStart, size_t nameLength);
    void ReleaseText(const Line& line);
    void DropLines(LineRange range, const std::function<bool(const Line&)>& drop);

    std::string FPath;
    // The bytes parsed; the lines read view them, so the object never moves.
    std::string FParsedBytes;
    std::vector<Line> FLines;
    // The positions in FLines of the section headers, in file order.
    std::vector<size_t> FHeaders;
    // The texts of lines written; a deque, so that a text never moves while
    // its line views it. The places of removed lines are used again.
    std::deque<std::string> FWrittenTexts;
    std::vector<int32_t> FFreeWrittenTexts;
    std::string FByteOrderMark;
    bool FUnreadable = false;
    bool FModified = false;
    bool FInMemory = false;
};

} // namespace platform
