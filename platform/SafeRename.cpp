/*
 * Gives a file a new name and refuses when that name is taken. The test for an existing target is
 * part of the system call itself, so no other process can slip in between check and rename.
 * RenameNoReplace turns to LinkThenUnlink only when the flag is refused.
 */
#include "platform/SafeRename.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

RenameResult ResultOfErrno(int error) {
    switch (error) {
    case EEXIST:
    case ENOTEMPTY:
        return RenameResult::TargetExists;
    case ENOENT:
        return RenameResult::SourceMissing;
    default:
        return RenameResult::Failed;
    }
}

// The file system (or the kernel) does not know RENAME_NOREPLACE.
bool FlagRefused(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

} // namespace

RenameResult RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return RenameResult::Renamed;
    // Saved at once, before another call can change errno.
    const int error = errno;
    if (FlagRefused(error))
        return LinkThenUnlink(from, to);
    return ResultOfErrno(error);
}

RenameResult LinkThenUnlink(const std::string& from, const std::string& to) {
    // Between link and unlink the file has both names, so an interruption leaves it twice rather
    // than not at all.
    if (::link(from.c_str(), to.c_str()) != 0)
        return ResultOfErrno(errno);
    if (::unlink(from.c_str()) != 0) {
        // Leave the file under its old name only, as if nothing happened.
        ::unlink(to.c_str());
        return RenameResult::Failed;
    }
    return RenameResult::Renamed;
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

} // namespace platform
