// Any bytes as a hive of the emulated registry, with a key path and a value
// cut from the input: opening (and creating) the key must not crash, and a
// value written under one of the program's value names reads back exactly.
// The hive is held in memory.
#include "FuzzFiles.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzz_files::SplitParts(data, size, 3);
    const std::string& path = parts[1];
    const std::string& value = parts[2];
    const std::string name = "Dir0";
    // Not make_unique: the ini is built in place from FromBytes, as it cannot be moved.
    std::unique_ptr<platform::IniFile> hive(new platform::IniFile(platform::IniFile::FromBytes(parts[0])));
    auto key = platform::RegistryKey::OpenIn(std::move(hive), path, true);
    if (!key)
        return 0;
    (void)key->ReadValue(name);
    key->WriteString(name, value);
    if (key->ReadString(name) != value)
        std::abort();
    return 0;
}
