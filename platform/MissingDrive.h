#pragma once

#include <string>
#include <string_view>

namespace platform {

// Whether folder is one where the system makes the mount points of removable
// drives, one per drive, and removes them with the drive: /media, /mnt, a
// folder directly in /media (per user) or in /run/media.
bool IsRemovableMountParent(std::string_view folder);

// Whether a folder that is not there lies on a drive that is not mounted now,
// rather than having been removed from a drive that is: the deepest folder of
// its path that is there is empty (the mount point an unmount leaves) or is
// where removable drives are mounted (whose mount point went with the drive).
// False for a folder that is there and for a relative path.
bool IsOnMissingDrive(const std::string& folder);

} // namespace platform
