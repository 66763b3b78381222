#include "core/TextEngineFormat.h"

#include "core/CvnUtils.h"
#include "platform/ByteStream.h"
#include "platform/TextParsing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace text_engine_format {

namespace {

int32_t ReadInt32(const unsigned char* bytes) {
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 |
                                static_cast<uint32_t>(bytes[3]) << 24);
}

uint16_t ReadUInt16(const unsigned char* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// Writes value at out, little-endian; where the next value goes.
char* PutInt32(char* out, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    const std::array<char, 4> bytes{static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
                                    static_cast<char>((bits >> 16) & 0xFF), static_cast<char>(bits >> 24)};
    std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
}

char* PutUInt16(char* out, uint16_t value) {
    out[0] = static_cast<char>(value & 0xFF);
    out[1] = static_cast<char>(value >> 8);
    return out + 2;
}

// Each area is scrambled by itself: the byte at position p of the area is
// XORed with (p mod 256) XOR ScrambleKey. Applying it twice gives the bytes
// back. bytes holds the area's bytes from position first on.
// Eight bytes at a time, from a table of the 256 mask bytes and the first
// seven again, so that a word may start at any position of the table.
void ScrambleArea(char* bytes, size_t size, size_t first = 0) {
    static const std::array<uint8_t, 256 + 7> masks = [] {
        std::array<uint8_t, 256 + 7> table{};
        for (size_t p = 0; p < table.size(); ++p)
            table[p] = static_cast<uint8_t>((p & 0xFF) ^ ScrambleKey);
        return table;
    }();
    size_t p = 0;
    for (; p + 8 <= size; p += 8) {
        uint64_t word = 0;
        uint64_t mask = 0;
        std::memcpy(&word, bytes + p, 8);
        std::memcpy(&mask, masks.data() + ((first + p) & 0xFF), 8);
        word ^= mask;
        std::memcpy(bytes + p, &word, 8);
    }
    for (; p < size; ++p)
        bytes[p] = static_cast<char>(static_cast<uint8_t>(bytes[p]) ^ masks[(first + p) & 0xFF]);
}

// Moves to the area of size bytes at offset; false when it lies outside the stream.
bool SeekToArea(platform::ByteStream& stream, int64_t offset, int64_t size) {
    return offset >= 0 && size >= 0 && static_cast<uint64_t>(offset) <= stream.Size() &&
           static_cast<uint64_t>(size) <= stream.Size() - static_cast<uint64_t>(offset) &&
           stream.Seek(static_cast<uint64_t>(offset));
}

// Reads size bytes at offset, unscrambling them when asked; nothing when they
// lie outside the stream. The bytes pass through a buffer that stays in the
// cache, so that a large area is written once.
std::optional<std::string> ReadArea(platform::ByteStream& stream, int64_t offset, int64_t size,
                                    bool scrambled) {
    if (!SeekToArea(stream, offset, size))
        return std::nullopt;
    // A whole number of 256-byte runs, so that each piece scrambles from position 0.
    constexpr size_t PieceSize = size_t{256} << 10;
    const auto wanted = static_cast<size_t>(size);
    std::string area;
    // An area of one piece or less (the bucket index, a small store's
    // entries) is read straight into its place, with no buffer besides.
    if (wanted <= PieceSize) {
        area.resize(wanted);
        if (!stream.ReadExact(area.data(), wanted))
            return std::nullopt;
        if (scrambled)
            ScrambleArea(area.data(), wanted);
        return area;
    }
    std::vector<char> piece(PieceSize);
    area.reserve(wanted);
    while (area.size() < wanted) {
        const size_t count = std::min(piece.size(), wanted - area.size());
        if (!stream.ReadExact(piece.data(), count))
            return std::nullopt;
        if (scrambled)
            ScrambleArea(piece.data(), count);
        area.append(piece.data(), count);
    }
    return area;
}

std::optional<TTextEngineHeader> ReadHeader(platform::ByteStream& stream) {
    unsigned char bytes[HeaderSize];
    if (!stream.Seek(0) || !stream.ReadExact(bytes, HeaderSize))
        return std::nullopt;
    TTextEngineHeader header;
    header.Magic = ReadInt32(bytes);
    header.FastIndexOffset = ReadInt32(bytes + 4);
    header.FastIndexCount = ReadInt32(bytes + 8);
    header.DetailIndexOffset = ReadInt32(bytes + 12);
    header.Count = ReadInt32(bytes + 16);
    header.DataOffset = ReadInt32(bytes + 20);
    header.DataSize = ReadInt32(bytes + 24);
    const bool knownMagic = header.Magic == Magic || header.Magic == -Magic;
    const bool knownBuckets =
        header.FastIndexCount == OneByteBucketCount || header.FastIndexCount == TwoByteBucketCount;
    if (!knownMagic || !knownBuckets || header.Count < 0 || header.DataSize < 0)
        return std::nullopt;
    return header;
}

// The bucket index must rise from 0 to the entry count, so that every bucket
// names a range of entries that exists. The store builds its own index from
// the keys, so this one is only checked, read through a buffer on the stack.
bool FastIndexFits(platform::ByteStream& stream, const TTextEngineHeader& header) {
    const int64_t size = int64_t{header.FastIndexCount} * 4;
    if (!SeekToArea(stream, header.FastIndexOffset, size))
        return false;
    // A whole number of 256-byte runs, so that each piece scrambles from position 0.
    std::array<char, 1024> piece{};
    const auto count = static_cast<uint32_t>(header.Count);
    uint32_t previous = 0;
    uint32_t highest = 0; // the first bucket starts at entry 0
    for (size_t done = 0; done < static_cast<size_t>(size); done += piece.size()) {
        const size_t length = std::min(piece.size(), static_cast<size_t>(size) - done);
        if (!stream.ReadExact(piece.data(), length))
            return false;
        if (header.Magic < 0)
            ScrambleArea(piece.data(), length);
        // Without a branch per bucket: a value outside [previous, highest]
        // lies further from previous (a value below it wraps around) than
        // highest does, which leaves a negative difference whose sign the
        // OR keeps.
        int64_t outside = 0;
        for (size_t offset = 0; offset < length; offset += 4) {
            const auto value =
                static_cast<uint32_t>(ReadInt32(reinterpret_cast<unsigned char*>(&piece[offset])));
            outside |= int64_t{highest - previous} - int64_t{value - previous};
            previous = value;
            highest = count;
        }
        if (outside < 0)
            return false;
    }
    return previous == count;
}

std::optional<std::vector<TTextEngineEntry>> ParseEntries(const std::string& area, int32_t dataSize) {
    std::vector<TTextEngineEntry> entries(area.size() / EntrySize);
    const auto* bytes = reinterpret_cast<const unsigned char*>(area.data());
    for (auto& entry : entries) {
        entry.DataOffset = ReadInt32(bytes);
        entry.KeyLength = ReadUInt16(bytes + 4);
        entry.ValueLength = ReadUInt16(bytes + 6);
        bytes += EntrySize;
        const int64_t end = int64_t{entry.DataOffset} + entry.KeyLength + entry.ValueLength;
        if (entry.DataOffset < 0 || entry.KeyLength == 0 || end > dataSize)
            return std::nullopt;
    }
    return entries;
}

// Entries read in order then go through the data area once.
bool StartInRisingOrder(const std::vector<TTextEngineEntry>& entries) {
    for (size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].DataOffset < entries[i - 1].DataOffset)
            return false;
    }
    return true;
}

} // namespace

BinaryReader::BinaryReader(platform::ByteStream& stream, int32_t magic, std::vector<TTextEngineEntry> entries,
                           int32_t dataOffset, int32_t dataSize)
    : FStream(&stream), FMagic(magic), FEntries(std::move(entries)), FDataOffset(dataOffset),
      FDataSize(dataSize) {}

std::optional<BinaryReader> BinaryReader::Open(platform::ByteStream& stream) {
    const auto header = ReadHeader(stream);
    if (!header)
        return std::nullopt;
    const bool scrambled = header->Magic < 0;
    if (!FastIndexFits(stream, *header))
        return std::nullopt;
    const auto entryArea =
        ReadArea(stream, header->DetailIndexOffset, int64_t{header->Count} * EntrySize, scrambled);
    if (!entryArea)
        return std::nullopt;
    auto entries = ParseEntries(*entryArea, header->DataSize);
    if (!entries)
        return std::nullopt;
    const uint64_t dataEnd =
        static_cast<uint64_t>(header->DataOffset) + static_cast<uint64_t>(header->DataSize);
    if (header->DataOffset < 0 || dataEnd > stream.Size())
        return std::nullopt;
    const bool rising = StartInRisingOrder(*entries);
    BinaryReader reader(stream, header->Magic, std::move(*entries), header->DataOffset, header->DataSize);
    if (!rising && !reader.Reach(0, static_cast<size_t>(header->DataSize)))
        return std::nullopt;
    return reader;
}

bool BinaryReader::Read(size_t index, std::string_view& key, std::string_view& value) {
    if (index >= FEntries.size())
        return false;
    const TTextEngineEntry& entry = FEntries[index];
    const auto start = static_cast<size_t>(entry.DataOffset);
    const size_t end = start + entry.KeyLength + entry.ValueLength;
    if (!Reach(start, end))
        return false;
    const std::string_view bytes(FWindow.get() + (start - FWindowStart), end - start);
    key = bytes.substr(0, entry.KeyLength);
    value = bytes.substr(entry.KeyLength, entry.ValueLength);
    return true;
}

// Moves the window on until it holds bytes [start, end) of the data area:
// the bytes before start are dropped (the entries that follow start no
// earlier) and the next piece of the file is read after the rest.
bool BinaryReader::Reach(size_t start, size_t end) {
    if (start >= FWindowStart && end <= FWindowStart + FHeld)
        return true;
    if (start < FWindowStart)
        return false;
    constexpr size_t PieceSize = size_t{256} << 10;
    const size_t dropped = std::min(start - FWindowStart, FHeld);
    FHeld -= dropped;
    FWindowStart += dropped;
    const size_t from = FWindowStart + FHeld;
    const size_t until = std::min(std::max(end, from + PieceSize), static_cast<size_t>(FDataSize));
    if (until < end || !FStream->Seek(static_cast<uint64_t>(FDataOffset) + from))
        return false;
    const size_t wanted = FHeld + (until - from);
    if (wanted > FCapacity) {
        // Room for the rest of an entry and a whole piece, so that a window is
        // allocated once; never more than the data area, so that a small store
        // does not take (and, for a new allocation, map and clear) half a megabyte.
        const size_t capacity = std::max(wanted, std::min(2 * PieceSize, static_cast<size_t>(FDataSize)));
        auto window = std::make_unique_for_overwrite<char[]>(capacity);
        if (FHeld > 0)
            std::memcpy(window.get(), FWindow.get() + dropped, FHeld);
        FWindow = std::move(window);
        FCapacity = capacity;
    } else if (dropped > 0 && FHeld > 0) {
        std::memmove(FWindow.get(), FWindow.get() + dropped, FHeld);
    }
    if (!FStream->ReadExact(FWindow.get() + FHeld, until - from))
        return false;
    if (FMagic < 0)
        ScrambleArea(FWindow.get() + FHeld, until - from, from);
    FHeld = wanted;
    return true;
}

size_t BinaryDataOffset(size_t fastIndexCount, size_t entryCount) {
    return HeaderSize + 4 * fastIndexCount + EntrySize * entryCount;
}

std::optional<std::string> EncodeBinary(int32_t magic, std::span<const int32_t> fastIndex,
                                        const std::vector<TTextEngineEntry>& entries, std::string file) {
    const int64_t fastIndexSize = int64_t{4} * static_cast<int64_t>(fastIndex.size());
    const int64_t entrySize = int64_t{EntrySize} * static_cast<int64_t>(entries.size());
    const int64_t dataOffset = HeaderSize + fastIndexSize + entrySize;
    const int64_t dataSize = static_cast<int64_t>(file.size()) - dataOffset;
    if (dataOffset > std::numeric_limits<int32_t>::max() || dataSize > std::numeric_limits<int32_t>::max())
        return std::nullopt;

    // The areas before the data are written in place: a store's fast index
    // alone is a thousand bytes, and an append each would cost a call each.
    char* at = file.data();
    for (const int32_t value :
         {magic, HeaderSize, static_cast<int32_t>(fastIndex.size()),
          static_cast<int32_t>(HeaderSize + fastIndexSize), static_cast<int32_t>(entries.size()),
          static_cast<int32_t>(dataOffset), static_cast<int32_t>(dataSize)})
        at = PutInt32(at, value);
    // The file is little-endian, as the index is in memory on most hosts.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, fastIndex.data(), fastIndex.size_bytes());
        at += fastIndex.size_bytes();
    } else {
        for (const int32_t value : fastIndex)
            at = PutInt32(at, value);
    }
    for (const auto& entry : entries) {
        at = PutInt32(at, entry.DataOffset);
        at = PutUInt16(at, entry.KeyLength);
        at = PutUInt16(at, entry.ValueLength);
    }
    if (magic < 0) {
        ScrambleArea(file.data() + HeaderSize, static_cast<size_t>(fastIndexSize));
        ScrambleArea(file.data() + HeaderSize + fastIndexSize, static_cast<size_t>(entrySize));
        ScrambleArea(file.data() + dataOffset, static_cast<size_t>(dataSize));
    }
    return file;
}

namespace {

// Collects one line across reads, keeping no more of it than decides whether
// it is short enough to load.
class LineCollector {
public:
    void Add(std::string_view piece) {
        const size_t room = Limit - FLine.size();
        FLine.append(piece.substr(0, room));
    }

    // The line without its CR, or nothing when it is too long to load.
    std::optional<std::string_view> Finish() {
        std::string_view line = FLine;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() >= MaxTextLine)
            return std::nullopt;
        return line;
    }

    void Clear() { FLine.clear(); }

private:
    // MaxTextLine bytes and a CR are enough to tell a long line from a short one.
    static constexpr size_t Limit = MaxTextLine + 1;
    std::string FLine;
};

void SplitLine(std::string_view line,
               const std::function<void(std::string_view key, std::string_view value)>& onLine) {
    const size_t separator = line.find(FieldSeparator);
    if (separator == std::string_view::npos)
        onLine(line, {});
    else
        onLine(line.substr(0, separator), line.substr(separator + FieldSeparator.size()));
}

} // namespace

void ReadTextLines(platform::ByteStream& stream,
                   const std::function<void(std::string_view key, std::string_view value)>& onLine) {
    LineCollector collector;
    char buffer[16 * 1024];
    while (true) {
        const size_t got = stream.Read(buffer, sizeof buffer);
        if (got == 0)
            break;
        std::string_view chunk(buffer, got);
        for (size_t end = chunk.find('\n'); end != std::string_view::npos; end = chunk.find('\n')) {
            collector.Add(chunk.substr(0, end));
            if (const auto line = collector.Finish())
                SplitLine(*line, onLine);
            collector.Clear();
            chunk.remove_prefix(end + 1);
        }
        collector.Add(chunk);
    }
    // A last line without a line end still counts.
    if (const auto line = collector.Finish(); line && !line->empty())
        SplitLine(*line, onLine);
}

std::optional<std::string> EncodeText(const std::vector<TTextEngineEntry>& entries, std::string_view data) {
    std::string out;
    for (const auto& entry : entries) {
        const std::string_view key = data.substr(static_cast<size_t>(entry.DataOffset), entry.KeyLength);
        const std::string_view value =
            data.substr(static_cast<size_t>(entry.DataOffset) + entry.KeyLength, entry.ValueLength);
        const size_t lineStart = out.size();
        out.append(key).append(FieldSeparator).append(value);
        const std::string_view line = std::string_view(out).substr(lineStart);
        const bool splitsAtKey = line.find(FieldSeparator) == key.size();
        if (!splitsAtKey || line.find_first_of("\r\n") != std::string_view::npos ||
            line.size() >= MaxTextLine)
            return std::nullopt;
        out.append("\r\n");
    }
    return out;
}

bool IsTextFileName(std::string_view fileName) {
    const size_t slash = fileName.rfind('/');
    const std::string_view baseName = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = baseName.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    return platform::EqualsIgnoringAsciiCase(baseName.substr(dot + 1), "txt");
}

} // namespace text_engine_format
