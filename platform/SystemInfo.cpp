#include "platform/SystemInfo.h"

#include "platform/ByteStream.h"
#include "platform/TextParsing.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace platform {

namespace {

// os-release values follow shell quoting: one pair of quotes around the value,
// and a backslash takes the next character as it is.
std::string UnquotedValue(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        text += value[i];
    }
    return text;
}

// The file is small; a larger one is not an os-release file.
constexpr uint64_t MaxOsReleaseBytes = 64 * 1024;

} // namespace

std::string OsReleasePrettyName(std::string_view osRelease) {
    constexpr std::string_view key = "PRETTY_NAME=";
    for (std::string_view line : SplitLines(osRelease)) {
        line = TrimBlanks(line);
        if (line.starts_with(key))
            return UnquotedValue(TrimBlanks(line.substr(key.size())));
    }
    return {};
}

std::string OperatingSystemName() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::string name = OsReleasePrettyName(ReadWholeFile(path, MaxOsReleaseBytes).value_or(""));
        if (!name.empty())
            return name;
    }
    return "Linux";
}

std::string KernelRelease() {
    utsname names{};
    if (::uname(&names) != 0)
        return {};
    return names.release;
}

uint64_t PhysicalMemoryBytes() {
    struct sysinfo info {};
    if (::sysinfo(&info) != 0)
        return 0;
    return static_cast<uint64_t>(info.totalram) * info.mem_unit;
}

} // namespace platform
