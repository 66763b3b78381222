#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since this process was started (by the kernel's record of its
// start, so the time before main() counts too); -1 when it cannot be read.
// Resolution: one clock tick (usually 10 ms).
int64_t MillisecondsSinceProcessStart();

} // namespace platform
