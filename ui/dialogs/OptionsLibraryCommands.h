#pragma once

#include <cstdint>

// What the Options dialog asks of the songs manager about the library as a
// whole: its size on disk, how many of its store files exist, and the two
// clean-ups. The songs manager answers them; tests put a fake in its place.
// User-interface thread only.
class OptionsLibraryCommands {
public:
    virtual ~OptionsLibraryCommands() = default;

    // The bytes of the files in the library folder, after saving what is unsaved.
    virtual int64_t LibrarySize() = 0;
    // How many of the library's store files exist.
    virtual int LibraryFileCount() const = 0;
    // Empties the whole library, the views and the lists built on it.
    virtual void ClearLibrarys() = 0;
    // Removes from the library the files of the view shown that are gone from the disk.
    virtual void ClearInvalidData() = 0;
};
