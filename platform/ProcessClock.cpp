#include "platform/ProcessClock.h"

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace platform {

namespace {

// Field 22 of /proc/self/stat: the start time in clock ticks after boot. The
// command name (field 2) may hold blanks and parentheses, so the fields are
// counted from its closing parenthesis.
int64_t StartTicksAfterBoot() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    constexpr int FieldsAfterName = 20; // fields 3 .. 22
    for (int i = 0; i < FieldsAfterName; ++i)
        if (!(fields >> field))
            return -1;
    try {
        return std::stoll(field);
    } catch (...) {
        return -1;
    }
}

} // namespace

int64_t MillisecondsSinceProcessStart() {
    const int64_t ticks = StartTicksAfterBoot();
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    timespec now{};
    // The kernel counts the start time on the boot clock.
    if (ticks < 0 || ticksPerSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const int64_t nowMs = int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    return nowMs - ticks * 1000 / ticksPerSecond;
}

} // namespace platform
