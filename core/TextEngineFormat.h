#pragma once

#include "core/TextEngine.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class ByteStream;
}

// The two file forms of TTextEngine: the binary store and the text lines.
namespace text_engine_format {

inline constexpr int32_t Magic = 20030523;
inline constexpr int32_t HeaderSize = 28;
inline constexpr int32_t EntrySize = 8;
// 256 one-byte buckets and the closing count; larger stores written elsewhere
// may carry 65536 two-byte buckets and the closing count.
inline constexpr int32_t OneByteBucketCount = 257;
inline constexpr int32_t TwoByteBucketCount = 65537;
// The fixed byte mixed into every scrambled area byte with its position.
inline constexpr uint8_t ScrambleKey = 0x5A;
// A text line (without its line end) of this many bytes or more is skipped on load.
inline constexpr size_t MaxTextLine = 256;

// A binary store read entry by entry. The header, the bucket index and the
// entry index are read and checked when it opens; the data area then passes
// through a window of a few hundred kilobytes while the entries are read in
// order, so that the plain bytes of a large store are never all in memory at
// once. A file whose entries do not start in rising order in the data area
// (written elsewhere) has its data area read whole instead.
class BinaryReader {
public:
    // Nothing when the header, the bucket index or an entry does not fit the
    // bytes. Key order is left to the caller. The stream must outlive the reader.
    static std::optional<BinaryReader> Open(platform::ByteStream& stream);

    int32_t Magic() const { return FMagic; }
    size_t Count() const { return FEntries.size(); }
    // Bytes of the data area, as the header gives them.
    size_t DataSize() const { return static_cast<size_t>(FDataSize); }
    // The unscrambled key and value of entry index, valid until the next
    // call; false when their bytes cannot be read.
    bool Read(size_t index, std::string_view& key, std::string_view& value);

private:
    BinaryReader(platform::ByteStream& stream, int32_t magic, std::vector<TTextEngineEntry> entries,
                 int32_t dataOffset, int32_t dataSize);
    bool Reach(size_t start, size_t end);

    platform::ByteStream* FStream;
    int32_t FMagic;
    std::vector<TTextEngineEntry> FEntries;
    int32_t FDataOffset;
    int32_t FDataSize;
    // Bytes [FWindowStart, FWindowStart + FHeld) of the data area,
    // unscrambled, in a buffer of FCapacity bytes that is never cleared
    // before it is read into.
    std::unique_ptr<char[]> FWindow;
    size_t FCapacity = 0;
    size_t FHeld = 0;
    size_t FWindowStart = 0;
};

// Where the data area of a binary file with these many index entries starts.
size_t BinaryDataOffset(size_t fastIndexCount, size_t entryCount);
// The binary file (scrambled when magic is negative) made of file, which
// holds the data area behind BinaryDataOffset bytes of room for the areas
// before it; nothing when its offsets would not fit 32 bits. The data is
// not copied: a large store's is tens of megabytes.
std::optional<std::string> EncodeBinary(int32_t magic, std::span<const int32_t> fastIndex,
                                        const std::vector<TTextEngineEntry>& entries, std::string file);

// Calls onLine with the key and value of every line shorter than MaxTextLine;
// lines end with LF or CR LF, and split at their first field separator.
void ReadTextLines(platform::ByteStream& stream,
                   const std::function<void(std::string_view key, std::string_view value)>& onLine);

// One line per entry, or nothing when a line would not read back as the same
// key and value (a separator inside the key, CR or LF, a line too long).
std::optional<std::string> EncodeText(const std::vector<TTextEngineEntry>& entries, std::string_view data);

// Text lines are chosen by the ".txt" extension of the file name, in any case.
bool IsTextFileName(std::string_view fileName);

} // namespace text_engine_format
