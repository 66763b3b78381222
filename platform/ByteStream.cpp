/*
 * Gives seekable byte access to memory or to a regular file, with the bounded helpers built once
 * on the virtual Size, Position, Seek and Read. Both kinds of stream keep their position between
 * zero and the size, and cut a request down to Remaining() before any byte moves. ReadWholeFile
 * chains the pieces: open, compare the size with the caller's limit, then read all or nothing. The
 * file stream also consults one global hook, which can make an open or a read fail by path.
 */
#include "platform/ByteStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

uint64_t ByteStream::Remaining() const {
    const uint64_t size = Size();
    const uint64_t pos = Position();
    // The comparison comes first because an unsigned subtraction would wrap to a huge count if the
    // position were past the end.
    return pos < size ? size - pos : 0;
}

bool ByteStream::ReadExact(void* buffer, size_t count) {
    const uint64_t start = Position();
    if (count > Remaining())
        return false;
    if (Read(buffer, count) == count)
        return true;
    // Reached only when Read came up short although enough bytes seemed to remain, as with a file
    // that shrank after it was opened. The buffer may hold part of the data by then.
    Seek(start);
    return false;
}

std::optional<std::string> ByteStream::ReadBytes(size_t count) {
    if (count > Remaining())
        return std::nullopt;
    std::string bytes(count, '\0');
    if (!ReadExact(bytes.data(), count))
        return std::nullopt;
    return bytes;
}

bool ByteStream::Skip(uint64_t count) {
    if (count > Remaining())
        return false;
    // Comparing count with Remaining() first also keeps this sum from overflowing. With size 10
    // and position 4, a skip of 6 lands on the end and a skip of 7 is refused.
    return Seek(Position() + count);
}

MemoryByteStream::MemoryByteStream(std::string_view bytes) : FBytes(bytes) {}

std::unique_ptr<MemoryByteStream> MemoryByteStream::Owning(std::string bytes) {
    auto stream = std::make_unique<MemoryByteStream>(std::string_view{});
    stream->FOwned = std::move(bytes);
    // The view is taken after the move, from the member: a short string keeps its characters
    // inside the object, so a view of the parameter would dangle.
    stream->FBytes = stream->FOwned;
    return stream;
}

MemoryByteStream::MemoryByteStream(const MemoryByteStream& other)
    : ByteStream(other), FOwned(other.FOwned), FBytes(other.Owns() ? std::string_view(FOwned) : other.FBytes),
      FPosition(other.FPosition) {}

MemoryByteStream& MemoryByteStream::operator=(const MemoryByteStream& other) {
    if (this != &other) {
        FOwned = other.FOwned;
        // FOwned is assigned before this line because the view must point into the new copy. A
        // stream that only views outside bytes passes that same view on, so both then depend on
        // the caller's bytes.
        FBytes = other.Owns() ? std::string_view(FOwned) : other.FBytes;
        FPosition = other.FPosition;
    }
    return *this;
}

uint64_t MemoryByteStream::Size() const {
    return FBytes.size();
}

uint64_t MemoryByteStream::Position() const {
    return FPosition;
}

bool MemoryByteStream::Seek(uint64_t pos) {
    // The position just past the last byte is allowed; Read then returns 0 there.
    if (pos > FBytes.size())
        return false;
    FPosition = pos;
    return true;
}

size_t MemoryByteStream::Read(void* buffer, size_t count) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, Remaining()));
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n > 0)
        std::memcpy(buffer, FBytes.data() + FPosition, n);
    FPosition += n;
    return n;
}

namespace {

std::function<ReadFault(const std::string&)> gReadFaultHook;

ReadFault FaultFor(const std::string& path) {
    return gReadFaultHook ? gReadFaultHook(path) : ReadFault::None;
}

} // namespace

void SetReadFaultHook(std::function<ReadFault(const std::string& path)> hook) {
    gReadFaultHook = std::move(hook);
}

std::unique_ptr<FileByteStream> FileByteStream::Open(const std::string& path, FileReadState* state) {
    FileReadState ignored{};
    // Callers that pass no state get a local one, so the branches below can set the result without
    // testing for null.
    FileReadState& result = state != nullptr ? *state : ignored;
    // O_NONBLOCK keeps open() from waiting for a writer on a FIFO; the type
    // check below then refuses it. Reads of the regular files that pass it
    // never block on that flag, so it stays set.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        result = errno == ENOENT || errno == ENOTDIR ? FileReadState::Missing : FileReadState::Unreadable;
        return nullptr;
    }
    struct stat info {};
    // The check asks the open descriptor, not the path, so it describes the very file that will be
    // read even if the path is renamed meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || FaultFor(path) == ReadFault::Open) {
        ::close(fd);
        result = FileReadState::Unreadable;
        return nullptr;
    }
    result = FileReadState::Read;
    return std::unique_ptr<FileByteStream>(new FileByteStream(fd, static_cast<uint64_t>(info.st_size), path));
}

FileByteStream::FileByteStream(int fd, uint64_t size, std::string path)
    : FFd(fd), FSize(size), FPath(std::move(path)) {}

FileByteStream::~FileByteStream() {
    ::close(FFd);
}

uint64_t FileByteStream::Size() const {
    return FSize;
}

uint64_t FileByteStream::Position() const {
    return FPosition;
}

bool FileByteStream::Seek(uint64_t pos) {
    if (pos > FSize)
        return false;
    FPosition = pos;
    return true;
}

size_t FileByteStream::Read(void* buffer, size_t count) {
    // The size is taken at open: a file that shrinks meanwhile gives short reads.
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(count, Remaining()));
    if (wanted > 0 && FaultFor(FPath) == ReadFault::Read) {
        FReadFailed = true;
        return 0;
    }
    size_t done = 0;
    while (done < wanted) {
        // pread leaves the descriptor's own offset alone, so FPosition is the only position, and
        // Seek needs no system call. One call may return less than asked, hence the loop; an
        // interrupted call is repeated.
        const ssize_t n = ::pread(FFd, static_cast<char*>(buffer) + done, wanted - done,
                                  static_cast<off_t>(FPosition + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            FReadFailed = true;
        // Zero means the file ended earlier than its size at open, which is not recorded as a
        // failure. Bytes read before an end or an error still count and advance the position.
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    FPosition += done;
    return done;
}

std::optional<std::string> ReadWholeFile(const std::string& path, uint64_t maxBytes) {
    auto stream = FileByteStream::Open(path);
    // A file of exactly maxBytes passes. An empty file yields an empty string, not nullopt.
    if (!stream || stream->Size() > maxBytes)
        return std::nullopt;
    return stream->ReadBytes(static_cast<size_t>(stream->Size()));
}

} // namespace platform
