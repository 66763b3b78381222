// Any bytes as "CorvaneJukebox.ini" read through the settings object: loading
// and saving must not crash, and a second load reads what the first saved.
#include "FuzzFiles.h"
#include "core/CvnMainSetting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string work = fuzz_files::FreshWorkPath();
    const std::string path = work + "CorvaneJukebox.ini";
    fuzz_files::Put(path, std::string(reinterpret_cast<const char*>(data), size));
    TCvnMainSetting settings;
    settings.SetOptionsFileName(path);
    settings.Load();
    if (!settings.Save())
        return 0;
    TCvnMainSetting reloaded;
    reloaded.SetOptionsFileName(path);
    reloaded.Load();
    if (reloaded.LocalSet().LastPath() != settings.LocalSet().LastPath() ||
        reloaded.MyHabitsSet().MaxTopHitsSongCount() != settings.MyHabitsSet().MaxTopHitsSongCount())
        std::abort();
    return 0;
}
