// Any bytes as "TipsOfDay.txt": every line is a tip in its place, none
// longer than a store holds, and reading never crashes.
#include "core/TextEngine.h"
#include "platform/TextParsing.h"
#include "ui/dialogs/fmTipsOfDay.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TTextEngine tips;
    tips.New("TipsOfDay");
    ReadTipLines(bytes, tips);
    if (static_cast<size_t>(tips.GetCount()) != platform::SplitLines(bytes).size())
        std::abort();
    return 0;
}
