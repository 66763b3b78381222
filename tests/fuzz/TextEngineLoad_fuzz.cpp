// Feeds arbitrary bytes to the key/value store loader, as binary and as text.
// An accepted store must answer lookups for every key it holds and take edits.

#include "core/TextEngine.h"

#include "platform/ByteStream.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Exercise(TTextEngine& store) {
    std::string key;
    std::string value;
    for (int i = 0; i < store.GetCount(); ++i) {
        store.GetKeyValue(i, key, value);
        if (store.Find(key) != i)
            __builtin_trap();
    }
    store.Put("00000001", "value");
    store.Sort();
    if (store.Find("00000001") < 0)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"fuzz.dat", "fuzz.txt"}) {
        for (const auto keyCase : {TTextEngine::KeyCase::FoldAsciiLetters, TTextEngine::KeyCase::Exact}) {
            TTextEngine store(keyCase);
            platform::MemoryByteStream stream(bytes);
            if (store.LoadFromStream(stream, name))
                Exercise(store);
        }
    }
    return 0;
}
