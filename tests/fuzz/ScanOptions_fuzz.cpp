// Any bytes as the three scan option line files: the lists load, save and
// load back unchanged. Loading and saving go through the files' bytes: no
// file, no sync.
#include "FuzzFiles.h"
#include "library/catalogue/CvnLocalManager.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzz_files::SplitParts(data, size, 3);
    TCvnLocalManager::TScanOptionTexts texts;
    // An empty part stands for a missing file.
    const char* const names[] = {"GeneralMusicPaths.dat", "ExcludeRootPaths.dat", "ScanFileExts.dat"};
    for (size_t i = 0; i < parts.size(); ++i)
        if (!parts[i].empty())
            texts.emplace(names[i], parts[i]);
    static TCvnLocalManager library;
    library.LoadScanOptionTexts(texts);
    const auto general = library.GeneralMusicPaths();
    const auto excluded = library.ExcludeRootPaths();
    library.LoadScanOptionTexts(library.ScanOptionTexts());
    if (library.GeneralMusicPaths() != general || library.ExcludeRootPaths() != excluded)
        std::abort();
    return 0;
}
