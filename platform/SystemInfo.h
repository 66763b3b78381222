#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// What the About box tells of the system it runs on.

// The PRETTY_NAME of an os-release text (its quotes and backslash escapes
// removed), or empty when the text has none.
std::string OsReleasePrettyName(std::string_view osRelease);

// PRETTY_NAME of /etc/os-release (else /usr/lib/os-release), or "Linux" when
// neither names the system.
std::string OperatingSystemName();

// The running kernel's release (uname), such as "6.1.0-18-amd64".
std::string KernelRelease();

// Total physical memory in bytes (sysinfo), 0 when it cannot be read.
uint64_t PhysicalMemoryBytes();

} // namespace platform
