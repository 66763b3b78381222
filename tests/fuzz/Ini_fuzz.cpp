// Any bytes as an ini file (playlists from outside are ini files): reading
// must not crash, and a value written must read back after a rewrite.
#include "platform/IniFile.h"
#include "platform/MountTable.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const char* home = std::getenv("CORVANE_HOME");
    const std::string path = std::string(home != nullptr ? home : "/tmp") + "/fuzz.ini";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    {
        platform::IniFile ini(path);
        for (const std::string& section : ini.SectionNames())
            for (const std::string& key : ini.KeyNames(section))
                (void)ini.ReadInteger(section, key, 0);
        ini.WriteString("Fuzz", "Key", "value");
        if (!ini.Close())
            std::abort();
    }
    if (platform::IniFile(path).ReadString("Fuzz", "Key", "") != "value")
        std::abort();
    // The same bytes as a mount table: parsing is total.
    const platform::MountTable mounts = platform::MountTable::Parse(bytes);
    (void)mounts.MountOf("/home/u/a.mp3");
    return 0;
}
