#pragma once

#include <string>
#include <string_view>

namespace platform {

// Why a rename did not happen.
enum class RenameResult { Renamed, TargetExists, SourceMissing, Failed };

// Renames a file without ever replacing another: Linux rename() silently
// overwrites an existing target, which would destroy a sibling file. Uses
// renameat2(RENAME_NOREPLACE); where the file system refuses that flag, a
// hard link to the new name and an unlink of the old one.
RenameResult RenameNoReplace(const std::string& from, const std::string& to);

// The fallback on its own (link, then unlink): the link fails when the
// target exists, so nothing is replaced either.
RenameResult LinkThenUnlink(const std::string& from, const std::string& to);

// A name the user may give a file inside its folder: not empty, not "." or
// "..", and without "/" or NUL, which would move it elsewhere or cut it short.
bool IsPlainFileName(std::string_view name);

} // namespace platform
