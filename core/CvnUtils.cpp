#include "core/CvnUtils.h"

#include "platform/MountTable.h"
#include "platform/ProgramPaths.h"
#include "platform/TextParsing.h"

#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kIdKeyWidth = 8;

// Pinyin initials by GB2312 code range (first byte * 256 + second byte), in
// code order. The level-1 characters are sorted by pinyin, so each letter is
// one contiguous range; I, U and V begin no syllable.
struct PinyinRange {
    uint16_t First;
    uint16_t Last;
    char Initial;
};
constexpr std::array<PinyinRange, 23> kPinyinRanges{{
    {0xB0A1, 0xB0C4, 'A'}, {0xB0C5, 0xB2C0, 'B'}, {0xB2C1, 0xB4ED, 'C'}, {0xB4EE, 0xB6E9, 'D'},
    {0xB6EA, 0xB7A1, 'E'}, {0xB7A2, 0xB8C0, 'F'}, {0xB8C1, 0xB9FD, 'G'}, {0xB9FE, 0xBBF6, 'H'},
    {0xBBF7, 0xBFA5, 'J'}, {0xBFA6, 0xC0AB, 'K'}, {0xC0AC, 0xC2E7, 'L'}, {0xC2E8, 0xC4C2, 'M'},
    {0xC4C3, 0xC5B5, 'N'}, {0xC5B6, 0xC5BD, 'O'}, {0xC5BE, 0xC6D9, 'P'}, {0xC6DA, 0xC8BA, 'Q'},
    {0xC8BB, 0xC8F5, 'R'}, {0xC8F6, 0xCBF9, 'S'}, {0xCBFA, 0xCDD9, 'T'}, {0xCDDA, 0xCEF3, 'W'},
    {0xCEF4, 0xD1B8, 'X'}, {0xD1B9, 0xD4D0, 'Y'}, {0xD4D1, 0xD7F9, 'Z'},
}};

bool IsGb2312TrailByte(uint8_t byte) {
    return byte >= 0xA1 && byte <= 0xFE;
}

} // namespace

bool IsExistingFile(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Non-blocking, so a FIFO swapped in after the test cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular;
}

bool IsEmptyText(std::string_view s) {
    return s.empty() || s.front() == '\0';
}

std::string AddTrailingBackslash(const std::string& path) {
    return platform::WithTrailingSlash(path);
}

std::string GetRootFolderName(const std::string& path, const platform::MountTable& mounts) {
    const platform::MountEntry* mount = mounts.MountOf(path);
    if (mount == nullptr)
        return {};
    std::string_view rest = std::string_view(path).substr(mount->MountPoint.size());
    if (rest.starts_with("/"))
        rest.remove_prefix(1);
    return std::string(rest.substr(0, rest.find('/')));
}

std::string GetRootFolderName(const std::string& path) {
    return GetRootFolderName(path, *platform::CurrentMounts());
}

void SplitFirstField(std::string_view delimiter, std::string& source, std::string& head) {
    const auto at = delimiter.empty() ? std::string::npos : source.find(delimiter);
    if (at == std::string::npos) {
        head = std::move(source);
        source.clear();
        return;
    }
    head = source.substr(0, at);
    source.erase(0, at + delimiter.size());
}

// Every record and key of the library carries ids, so a database load
// formats hundreds of thousands of them: the usual id, not negative and of
// at most eight digits, is written in place without a buffer of its own.
void AppendIdKey(std::string& text, int32_t id) {
    constexpr int32_t HighestEightDigits = 99999999;
    if (id >= 0 && id <= HighestEightDigits) {
        const size_t at = text.size();
        text.resize(at + static_cast<size_t>(kIdKeyWidth));
        auto value = static_cast<uint32_t>(id);
        for (size_t digit = text.size(); digit > at; value /= 10)
            text[--digit] = static_cast<char>('0' + value % 10);
        return;
    }
    // Widened first: the magnitude of the smallest int32 does not fit an int32.
    uint64_t magnitude = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(id)));
    std::array<char, 16> digits{};
    size_t start = digits.size();
    do {
        digits[--start] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    while (digits.size() - start < static_cast<size_t>(kIdKeyWidth))
        digits[--start] = '0';
    if (id < 0)
        digits[--start] = '-';
    text.append(digits.data() + start, digits.size() - start);
}

std::string FormatIdKey(int32_t id) {
    std::string text;
    AppendIdKey(text, id);
    return text;
}

std::string MillisecondsToTimeText(int32_t milliseconds) {
    if (milliseconds <= 0)
        return {};
    const int seconds = milliseconds / 1000;
    const int hours = seconds / 3600;
    const int rest = seconds % 3600;
    std::string text = hours > 0 ? platform::TwoDigits(hours) + ":" : "";
    return text + platform::TwoDigits(rest / 60) + ":" + platform::TwoDigits(rest % 60);
}

bool IsGB2312Hanzi(std::string_view s) {
    if (s.size() < 2)
        return false;
    const auto lead = static_cast<uint8_t>(s[0]);
    const auto trail = static_cast<uint8_t>(s[1]);
    return lead >= 0xB0 && lead <= 0xFE && IsGb2312TrailByte(trail);
}

char GetPinyinInitial(std::string_view s) {
    if (s.size() < 2 || !IsGb2312TrailByte(static_cast<uint8_t>(s[1])))
        return '\0';
    const auto code = static_cast<uint16_t>(static_cast<uint8_t>(s[0]) << 8 | static_cast<uint8_t>(s[1]));
    for (const PinyinRange& range : kPinyinRanges) {
        if (code >= range.First && code <= range.Last)
            return range.Initial;
    }
    return '\0';
}

void WriteDebugLog(uint8_t /*level*/, std::string_view /*text*/) {
    // Switched off: the trace only ever wrote while a debugging window was
    // present, and nothing in the program looks for one.
}
