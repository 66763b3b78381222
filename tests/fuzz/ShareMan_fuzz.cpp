// Any bytes as "ShareMan.dat": the share list loads without a crash or a
// walk to a crafted count, and what it saves loads back the same. Folders
// named in the input are looked up on the disk; nothing is written.
#include "library/handoffs/CvnShareKazaa.h"
#include "platform/IniFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string Fingerprint(const TCvnShareKazaa& share) {
    std::string seen;
    for (int32_t i = 0; i < share.Dirs()->Count(); ++i)
        seen +=
            std::to_string(share.Dirs()->Item(i)->DirId()) + ":" + share.Dirs()->Item(i)->Directory() + "|";
    return seen;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::IniFile file =
        platform::IniFile::FromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    TCvnShareKazaa share;
    share.LoadFrom(file);
    share.SaveTo(file);
    TCvnShareKazaa reloaded;
    reloaded.LoadFrom(platform::IniFile::FromBytes(file.Bytes()));
    if (Fingerprint(reloaded) != Fingerprint(share))
        std::abort();
    return 0;
}
