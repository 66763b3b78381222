/*
 * Holds the files waiting to have their tags read as text entries in a deque, with a second list
 * for entries set aside, and mirrors both to one file on disk. An entry is added at the front,
 * read through PickQueueHead and later taken out by its text, so it stays queued while a worker is
 * busy with it. Adding and loading end with OnQueued, fired after the lock is released.
 * ParsePickEntry decides which lines of the file are accepted.
 */
#include "ui/songsmanager/CvnPickQueue.h"

#include "core/CvnUtils.h"
#include "platform/AtomicFile.h"
#include "platform/ByteStream.h"
#include "platform/TextParsing.h"
#include "platform/UserNotices.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace {

const char* const PickSongsFileName = "PickSongs.dat";
// A queue file is one line per queued file; anything near this size is not ours.
constexpr uint64_t MaxPickQueueBytes = 256ULL * 1024 * 1024;

bool HoldsLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool FileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

void TCvnPickQueue::SetWorkPath(const std::string& path) {
    FWorkPath = path;
}

// The two parts are joined as they stand, so the work path has to bring its own slash: "/data/"
// gives "/data/PickSongs.dat".
std::string TCvnPickQueue::QueueFilePath() const {
    return FWorkPath + PickSongsFileName;
}

void TCvnPickQueue::NotifyQueued() const {
    if (OnQueued)
        OnQueued();
}

std::vector<std::string> TCvnPickQueue::PickFiles() const {
    std::lock_guard lock(FPickFilesLock);
    std::vector<std::string> files(FPickFiles.begin(), FPickFiles.end());
    files.insert(files.end(), FSetAside.begin(), FSetAside.end());
    return files;
}

void TCvnPickQueue::AddToPickQueue(int32_t fileId, const std::string& path) {
    if (HoldsLineBreak(path))
        return;
    {
        std::lock_guard lock(FPickFilesLock);
        FPickFiles.push_front(FormatIdKey(fileId) + std::string(FieldSeparator) + path);
    }
    // Called after the block has released FPickFilesLock: the mutex is not recursive, so a handler
    // that reads the queue would otherwise lock it twice on one thread.
    NotifyQueued();
}

void TCvnPickQueue::LoadPickQueue() {
    const std::string path = QueueFilePath();
    if (!FileExists(path))
        return;
    const std::optional<std::string> text = platform::ReadWholeFile(path, MaxPickQueueBytes);
    if (!text)
        return;
    std::vector<std::string> lines;
    for (std::string_view line : platform::SplitLines(*text))
        if (ParsePickEntry(line))
            lines.emplace_back(line);
    {
        std::lock_guard lock(FPickFilesLock);
        FPickFiles.assign(std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
        // Entries set aside were saved as ordinary lines, so those in the file come back through
        // FPickFiles and are tried again at once.
        FSetAside.clear();
    }
    NotifyQueued();
}

bool TCvnPickQueue::SavePickQueue() const {
    // The worker and the user-interface thread both save: the copy taken last is written last.
    const std::lock_guard saving(FPickSaveLock);
    std::string text;
    // PickFiles locks for the copy and lets go before the disk write, so queueing is not held up
    // by a slow disk.
    for (const std::string& line : PickFiles())
        text += line + "\r\n";
    return platform::Notices().NoteSave(platform::SaveKind::PickQueue,
                                        platform::WriteFileAtomically(QueueFilePath(), text));
}

void TCvnPickQueue::DeletePickQueueFile() const {
    std::error_code error;
    std::filesystem::remove(QueueFilePath(), error);
}

void TCvnPickQueue::Clear() {
    std::lock_guard lock(FPickFilesLock);
    FPickFiles.clear();
    FSetAside.clear();
}

std::optional<std::string> TCvnPickQueue::PickQueueHead() const {
    std::lock_guard lock(FPickFilesLock);
    if (FPickFiles.empty())
        return std::nullopt;
    return FPickFiles.front();
}

void TCvnPickQueue::RemovePickEntry(const std::string& entry) {
    std::lock_guard lock(FPickFilesLock);
    // The first equal text goes; a file queued twice keeps its other entry, and an entry already
    // gone changes nothing.
    const auto found = std::find(FPickFiles.begin(), FPickFiles.end(), entry);
    if (found != FPickFiles.end())
        FPickFiles.erase(found);
}

void TCvnPickQueue::SetAsideEntry(const std::string& entry) {
    std::lock_guard lock(FPickFilesLock);
    const auto found = std::find(FPickFiles.begin(), FPickFiles.end(), entry);
    if (found == FPickFiles.end())
        return;
    FPickFiles.erase(found);
    // The first entry set aside starts the interval and later ones join it: entries set aside at 0
    // ms and 1500 ms are both due at 2000 ms.
    if (FSetAside.empty())
        FLastSetAsideReturn = std::chrono::steady_clock::now();
    FSetAside.push_back(entry);
}

bool TCvnPickQueue::HasSetAsideEntries() const {
    std::lock_guard lock(FPickFilesLock);
    return !FSetAside.empty();
}

void TCvnPickQueue::ReturnSetAsideEntriesWhenDue() {
    std::lock_guard lock(FPickFilesLock);
    const auto now = std::chrono::steady_clock::now();
    if (FSetAside.empty() || now - FLastSetAsideReturn < SetAsideRetryInterval)
        return;
    FPickFiles.insert(FPickFiles.end(), std::make_move_iterator(FSetAside.begin()),
                      std::make_move_iterator(FSetAside.end()));
    FSetAside.clear();
    FLastSetAsideReturn = now;
}

std::optional<TCvnPickEntry> ParsePickEntry(std::string_view entry) {
    const size_t separator = entry.find(FieldSeparator);
    if (separator == std::string_view::npos)
        return std::nullopt;
    const std::string_view idText = entry.substr(0, separator);
    TCvnPickEntry parsed;
    const auto [end, error] = std::from_chars(idText.data(), idText.data() + idText.size(), parsed.FileId);
    // from_chars stops at the first character that is no digit without reporting an error, so
    // "12x" is caught by comparing end. An empty id or one too large for int32_t sets error.
    if (error != std::errc() || end != idText.data() + idText.size() || parsed.FileId <= 0)
        return std::nullopt;
    std::string_view rest = entry.substr(separator + FieldSeparator.size());
    // Text after a second separator is dropped; without one, find returns npos and substr keeps
    // the whole rest.
    rest = rest.substr(0, rest.find(FieldSeparator));
    if (rest.empty())
        return std::nullopt;
    parsed.Path = std::string(rest);
    return parsed;
}
