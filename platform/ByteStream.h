#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// Why a file gave no bytes: it is not there, or it is there but cannot be
// read (no permission, an I/O error, not a regular file). Stores and lists
// treat the two differently: a missing file starts empty, an unreadable one
// must never be replaced.
enum class FileReadState { Read, Missing, Unreadable };

// A regular file opened for reading. Open refuses folders, FIFOs, devices and
// sockets without blocking on them, so a scan never hangs on a named pipe.
class FileByteStream : public ByteStream {
public:
    static std::unique_ptr<FileByteStream> Open(const std::string& path, FileReadState* state = nullptr);
    ~FileByteStream() override;
    FileByteStream(const FileByteStream&) = delete;
    FileByteStream& operator=(const FileByteStream&) = delete;

    uint64_t Size() const override;
    uint64_t Position() const override;
    bool Seek(uint64_t pos) override;
    size_t Read(void* buffer, size_t count) override;
    // True once a read failed for another reason than the end of the file.
    bool ReadFailed() const { return FReadFailed; }

private:
    FileByteStream(int fd, uint64_t size, std::string path);

    int FFd;
    uint64_t FSize;
    uint64_t FPosition = 0;
    std::string FPath;
    bool FReadFailed = false;
};

// Reads a whole regular file into memory when it is at most maxBytes long.
std::optional<std::string> ReadWholeFile(const std::string& path, uint64_t maxBytes);

// Test hook: makes chosen files fail to open, or fail on every read, as a
// missing permission or a disk error would (tests may run as root, which
// reads any file). Empty (the default) in the program.
enum class ReadFault { None, Open, Read };
void SetReadFaultHook(std::function<ReadFault(const std::string& path)> hook);

} // namespace platform
