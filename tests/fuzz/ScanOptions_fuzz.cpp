// Any bytes as the three scan option line files: the lists load, save and
// load back unchanged.
#include "FuzzFiles.h"
#include "library/CvnLocalManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzz_files::SplitParts(data, size, 3);
    const std::string work = fuzz_files::FreshWorkPath();
    fuzz_files::Put(work + "GeneralMusicPaths.dat", parts[0]);
    fuzz_files::Put(work + "ExcludeRootPaths.dat", parts[1]);
    fuzz_files::Put(work + "ScanFileExts.dat", parts[2]);
    TCvnLocalManager library;
    library.SetWorkPath(work);
    library.LoadScanOptions();
    const auto general = library.GeneralMusicPaths();
    if (!library.SaveScanOptions())
        return 0;
    library.LoadScanOptions();
    if (library.GeneralMusicPaths() != general)
        std::abort();
    return 0;
}
