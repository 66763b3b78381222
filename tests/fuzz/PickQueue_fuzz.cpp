// Any bytes as the tag-reading queue file ("PickSongs.dat"): its lines parse
// without a crash, and the entries kept, written as the queue writes them,
// parse back the same.
#include "platform/TextParsing.h"
#include "ui/songsmanager/CvnPickQueue.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The entries the queue keeps from text, as its load keeps them.
std::vector<std::string> KeptEntries(std::string_view text) {
    std::vector<std::string> kept;
    for (const std::string_view line : platform::SplitLines(text))
        if (ParsePickEntry(line))
            kept.emplace_back(line);
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> kept =
        KeptEntries(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string saved;
    for (const std::string& entry : kept)
        saved += entry + "\r\n";
    if (KeptEntries(saved) != kept)
        std::abort();
    return 0;
}
