#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A seekable source of outside bytes. Every reader of files, tags and stores
// reads through it, so tests and fuzz targets can feed memory instead of files.
// Readers check Remaining() before they allocate or index anything.
class ByteStream {
public:
    virtual ~ByteStream() = default;

    virtual uint64_t Size() const = 0;
    virtual uint64_t Position() const = 0;
    // Moves to pos; false (and the position unchanged) when pos is past the end.
    virtual bool Seek(uint64_t pos) = 0;
    // Reads up to count bytes at the position and advances past them; returns
    // how many were read (fewer at the end of the data, or on a read error).
    virtual size_t Read(void* buffer, size_t count) = 0;

    uint64_t Remaining() const;
    // Reads exactly count bytes or nothing: on a short read the position is
    // restored and false is returned.
    bool ReadExact(void* buffer, size_t count);
    // count bytes as a string, or nothing when fewer remain (nothing is allocated then).
    std::optional<std::string> ReadBytes(size_t count);
    bool Skip(uint64_t count);
};

// Bytes held in memory: either a view of the caller's bytes, which must outlive
// the stream, or a copy the stream owns.
class MemoryByteStream : public ByteStream {
public:
    explicit MemoryByteStream(std::string_view bytes);
    static std::unique_ptr<MemoryByteStream> Owning(std::string bytes);
    // An owning stream views its own bytes, so a copy views the copy's bytes.
    MemoryByteStream(const MemoryByteStream& other);
    MemoryByteStream& operator=(const MemoryByteStream& other);

    uint64_t Size() const override;
    uint64_t Position() const override;
    bool Seek(uint64_t pos) override;
    size_t Read(void* buffer, size_t count) override;

private:
    bool Owns() const { return FBytes.data() == FOwned.data(); }

    std::string FOwned;
    std::string_view FBytes;
    uint64_t FPosition = 0;
};

// A regular file opened for reading. Open refuses folders, FIFOs, devices and
// sockets without blocking on them, so a scan never hangs on a named pipe.
class FileByteStream : public ByteStream {
public:
    static std::unique_ptr<FileByteStream> Open(const std::string& path);
    ~FileByteStream() override;
    FileByteStream(const FileByteStream&) = delete;
    FileByteStream& operator=(const FileByteStream&) = delete;

    uint64_t Size() const override;
    uint64_t Position() const override;
    bool Seek(uint64_t pos) override;
    size_t Read(void* buffer, size_t count) override;

private:
    FileByteStream(int fd, uint64_t size);

    int FFd;
    uint64_t FSize;
    uint64_t FPosition = 0;
};

// Reads a whole regular file into memory when it is at most maxBytes long.
std::optional<std::string> ReadWholeFile(const std::string& path, uint64_t maxBytes);

} // namespace platform
