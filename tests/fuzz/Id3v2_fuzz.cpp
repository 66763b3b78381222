// Feeds arbitrary bytes to the ID3v2 reader in both modes.

#include "audio/id3v2/MP3Id3v2.h"
#include "platform/ByteStream.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Broken pictures make the image decoders complain on every run.
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)quiet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const bool simpleInfoOnly : {true, false}) {
        platform::MemoryByteStream stream(bytes);
        TMP3Id3v2 reader;
        reader.SetSimpleInfoOnly(simpleInfoOnly);
        reader.LoadFromStream(stream);
        reader.CheckEvent(1000);
    }
    return 0;
}
