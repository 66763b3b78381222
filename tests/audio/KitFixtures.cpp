/*
 * Serves the player's by-name loading of the decoder kit from the statically linked symbols, and
 * packs made-up notifications into the form the player unpacks.
 */
#include "KitFixtures.h"

namespace fixtures {

StaticKitScope::StaticKitScope() {
    SetXAKitLoader(this);
}

StaticKitScope::~StaticKitScope() {
    SetXAKitLoader(nullptr);
}

void* StaticKitScope::Load(const std::string& path) {
    loadedPaths.push_back(path);
    return this;
}

void* StaticKitScope::Symbol(void*, const char* name) {
    // Replacements go first. A hidden name is held with a null address, so it is found here and
    // reported as absent.
    if (const auto it = FReplaced.find(name); it != FReplaced.end())
        return it->second;
    size_t count = 0;
    const platform::DecoderKitSymbol* symbols = platform::DecoderKitStaticSymbols(&count);
    for (size_t i = 0; i < count; ++i) {
        if (std::string(symbols[i].name) == name)
            return symbols[i].address;
    }
    return nullptr;
}

void Notify(TXAPlayer& player, int code, uint32_t a, uint32_t b, uint32_t c, uint32_t inputSerial) {
    // Two 32-bit values share each parameter: a and c take the low halves, b and inputSerial the
    // high ones.
    player.DispatchMessage(XA_NOTIFICATION_BASE + static_cast<uint32_t>(code),
                           uintptr_t(a) | uintptr_t(b) << 32,
                           static_cast<intptr_t>(uint64_t(c) | uint64_t(inputSerial) << 32));
}

} // namespace fixtures
