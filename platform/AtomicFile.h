#pragma once

#include <string>
#include <string_view>

namespace platform {

// Replaces the file at path with bytes: written to a temporary file in the
// same folder, flushed to disk, then renamed over the old file, so readers see
// either the old or the new content and a failed write leaves the old file
// as it was (and no stray temporary file). The folder is synced after the
// rename so the new name survives a crash. An existing file keeps its permissions; a new one is private
// (0600). The folder is not created. True on success.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

} // namespace platform
