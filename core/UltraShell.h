#pragma once

#include "core/CvnComponent.h"

#include <cstdint>
#include <string>

// Deletes files and folders and shows folders on the desktop. No shell
// command is ever built: deleting works on the path itself and opening goes
// through the platform opener.
class TUltraShell : public TCvnComponent {
public:
    // Option bits of DeletePath.
    static constexpr uint32_t kDeleteSilently = 1; // kept for callers; nothing asks the user anyway
    static constexpr uint32_t kDeleteToTrash = 2;
    static constexpr uint32_t kDeleteFilesOnly = 4; // only matters for wildcards, which are not expanded

    // Moves the file or folder at an absolute path to the trash when
    // kDeleteToTrash is set, else removes it (a folder with everything in
    // it). False for an empty or relative path, a path that does not exist,
    // or a failure.
    static bool DeletePath(const std::string& path, uint32_t options);

    // Shows an existing folder in the file manager; false for anything else.
    static bool OpenFolder(const std::string& path);

    // The path exists and is a folder.
    static bool IsDirectory(const std::string& path);
};
