// Any bytes as "CorvaneJukebox.ini" read through the settings object: loading
// and saving must not crash, and a second load reads what the first saved.
// Loading and saving go through the ini in memory: no file, no sync.
#include "core/CvnMainSetting.h"
#include "platform/IniFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::IniFile file =
        platform::IniFile::FromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    TCvnMainSetting settings;
    settings.LoadFrom(&file);
    settings.SaveTo(file);
    const platform::IniFile saved = platform::IniFile::FromBytes(file.Bytes());
    TCvnMainSetting reloaded;
    reloaded.LoadFrom(&saved);
    if (reloaded.LocalSet().LastPath() != settings.LocalSet().LastPath() ||
        reloaded.MyHabitsSet().MaxTopHitsSongCount() != settings.MyHabitsSet().MaxTopHitsSongCount())
        std::abort();
    return 0;
}
