// Any bytes as an ini file (playlists from outside are ini files): reading
// must not crash, and a value written must read back after a rewrite.
// The ini is held in memory: no file, no sync.
#include "platform/IniFile.h"
#include "platform/MountTable.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    platform::IniFile ini = platform::IniFile::FromBytes(bytes);
    for (const std::string& section : ini.SectionNames())
        for (const std::string& key : ini.KeyNames(section))
            (void)ini.ReadInteger(section, key, 0);
    ini.WriteString("Fuzz", "Key", "value");
    if (platform::IniFile::FromBytes(ini.Bytes()).ReadString("Fuzz", "Key", "") != "value")
        std::abort();
    // The same bytes as a mount table: parsing is total.
    const platform::MountTable mounts = platform::MountTable::Parse(bytes);
    (void)mounts.MountOf("/home/u/a.mp3");
    return 0;
}
