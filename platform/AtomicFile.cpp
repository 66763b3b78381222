/*
 * Replaces and removes files so that an interrupted save leaves either the old or the new
 * contents, for one file or for a whole set. A single write goes to a temporary file beside the
 * target, is synced and is then renamed over it. While a FileGroup is open on the thread, the same
 * calls only stage their work in it. Commit records the set in a journal, carries it out and
 * deletes the journal. RollForwardJournal finishes a journal left by an interruption, and it must
 * run before RemoveStrayTemporaries clears the temporaries that no journal to be kept names.
 */
#include "platform/AtomicFile.h"

#include "platform/ByteStream.h"
#include "platform/DebugLog.h"
#include "platform/UserNotices.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Temporary files are "." + the target's name + this + six random characters,
// a pattern no file of the program's own has, so strays can be told apart.
constexpr std::string_view TemporaryInfix = ".saving.";
// Must equal the number of X characters in the mkostemp pattern, because IsTemporaryFileName
// counts back from the end of the name with it.
constexpr size_t TemporaryRandomLength = 6;

// The journal: a header line, then one record per file, fields ended by NUL
// (no path holds one): "R" temporary target for a replacement, "D" target for
// a removal; paths relative to the journal's folder. "end" closes it.
constexpr std::string_view JournalHeader = "CorvaneFileGroup 1\n";
constexpr std::string_view JournalEnd = "end";
constexpr uint64_t MaxJournalBytes = 16 * 1024 * 1024;

// The outermost open group of this thread. Being per thread, it leaves writes on other threads
// direct, and a group has to be destroyed on the thread that made it.
thread_local FileGroup* tCurrentGroup = nullptr;
std::function<void(FileStep, const std::string&)> gFileStepHook;

// Called after a step has succeeded, so a hook sees the disk as it stands between two steps. The
// hook is shared by all threads and has no lock: install it while no other thread writes.
void Step(FileStep step, const std::string& path) {
    if (gFileStepHook)
        gFileStepHook(step, path);
}

// A bare name such as "a.txt" gives ".", since an empty folder name could not be opened for
// syncing; "/d/a.txt" gives "/d".
std::string FolderOf(const std::string& path) {
    const fs::path target(path);
    return target.has_parent_path() ? target.parent_path().string() : ".";
}

// One write call may take only part of the bytes, so the loop drops what was taken and goes on
// with the rest. A call broken off by a signal is repeated; a result of 0 counts as failure, or
// the loop might never end.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Makes renames and removals in folder survive a crash. Some file systems
// cannot sync a folder; the change is made by then, so that is not a failure.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
    Step(FileStep::Sync, folder);
}

// rename swaps the target in one step, so a reader finds the old file or the new one, never a
// half-written one. Both names must be on the same file system.
bool RenameFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        return false;
    Step(FileStep::Rename, to);
    return true;
}

// A file that is already gone counts as removed, which lets a journal be applied a second time. No
// step is reported then, as nothing changed.
bool UnlinkFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0)
        return errno == ENOENT;
    Step(FileStep::Remove, path);
    return true;
}

// An existing file keeps its mode, but a mode that would lock its owner out
// (000 from a damaged copy, say) is never carried over.
mode_t ModeFor(const std::string& path) {
    struct stat old {};
    if (::stat(path.c_str(), &old) != 0)
        return S_IRUSR | S_IWUSR;
    // Owner read and write are added to the old bits: 0444 becomes 0644 and 0000 becomes 0600. A
    // new file gets 0600.
    return (old.st_mode & 07777) | S_IRUSR | S_IWUSR;
}

// Writes and syncs bytes to a new temporary file beside path; its name, or
// nothing (and no file left) on failure.
std::optional<std::string> WriteTemporary(const std::string& path, std::string_view bytes) {
    const fs::path target(path);
    // The temporary sits in the target's own folder so that the later rename stays on one file
    // system. mkostemp overwrites the six X characters in this string, which then holds the real
    // name.
    std::string temporary = (fs::path(FolderOf(path)) /
                             ("." + target.filename().string() + std::string(TemporaryInfix) + "XXXXXX"))
                                .string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    bool ok = WriteAll(fd, bytes);
    if (ok)
        Step(FileStep::Write, temporary);
    ok = ok && ::fchmod(fd, ModeFor(path)) == 0;
    // The contents must be on disk before the rename; otherwise a crash could leave the target's
    // name on a file whose data was never written.
    ok = ok && ::fsync(fd) == 0;
    if (ok)
        Step(FileStep::Sync, temporary);
    // close stands first in the condition so that it runs even after an earlier failure. Its own
    // error also fails the write.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temporary.c_str());
        return std::nullopt;
    }
    return temporary;
}

bool ReplaceNow(const std::string& path, std::string_view bytes) {
    const auto temporary = WriteTemporary(path, bytes);
    if (!temporary)
        return false;
    if (!RenameFile(*temporary, path)) {
        ::unlink(temporary->c_str());
        return false;
    }
    SyncFolder(FolderOf(path));
    return true;
}

// path relative to folder, or nothing when it does not lie below it.
std::optional<std::string> RelativeTo(const std::string& folder, const std::string& path) {
    // Works on the text of the paths alone, so the file need not exist. With folder "/data",
    // "/data/lists/a.txt" gives "lists/a.txt", while "/other/a.txt" gives "../other/a.txt" and is
    // refused, as is "/data" itself.
    const fs::path relative =
        fs::path(path).lexically_normal().lexically_relative(fs::path(folder).lexically_normal());
    const std::string text = relative.string();
    if (text.empty() || text == "." || relative.is_absolute() || *relative.begin() == "..")
        return std::nullopt;
    return text;
}

std::string Below(const std::string& base, const std::string& relative) {
    return (fs::path(base) / relative).string();
}

// A relative path from a journal: no way out of the journal's folder.
bool SafeRelative(const std::string& relative) {
    if (relative.empty() || relative.front() == '/')
        return false;
    // Any "." or ".." part is refused, even where the path would end up inside: "lists/../a.txt"
    // fails and "lists/a.txt" passes.
    const fs::path path(relative);
    return std::none_of(path.begin(), path.end(),
                        [](const fs::path& part) { return part == ".." || part == "."; });
}

struct Journal {
    std::vector<std::pair<std::string, std::string>> Replacements; // temporary, target
    std::vector<std::string> Removals;
};

// One replacement and one removal are written as the header, then R, temporary, target, D, target,
// end, each of these six fields followed by a NUL. DecodeJournal must accept exactly this form, so
// change the two together.
std::string EncodeJournal(const Journal& journal) {
    std::string out(JournalHeader);
    const auto field = [&out](std::string_view text) { out.append(text).push_back('\0'); };
    for (const auto& [temporary, target] : journal.Replacements) {
        field("R");
        field(temporary);
        field(target);
    }
    for (const std::string& target : journal.Removals) {
        field("D");
        field(target);
    }
    field(JournalEnd);
    return out;
}

// Gives a journal only when all of it is sound; one bad record rejects the whole, so a set is not
// applied in part from damaged data.
std::optional<Journal> DecodeJournal(std::string_view bytes) {
    if (!bytes.starts_with(JournalHeader))
        return std::nullopt;
    bytes.remove_prefix(JournalHeader.size());
    const auto next = [&bytes]() -> std::optional<std::string> {
        const size_t end = bytes.find('\0');
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string field(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
        return field;
    };
    Journal journal;
    while (const auto kind = next()) {
        // The end mark must be the last field. A journal cut short runs out of fields before it
        // and falls through to the refusal below; bytes after the mark are refused as well.
        if (*kind == JournalEnd)
            return bytes.empty() ? std::optional<Journal>(std::move(journal)) : std::nullopt;
        if (*kind == "R") {
            auto temporary = next();
            auto target = next();
            // Temporary and target must share a folder and the source must bear a temporary's
            // name, so a damaged record cannot move an ordinary file over another.
            if (!temporary || !target || !SafeRelative(*temporary) || !SafeRelative(*target) ||
                fs::path(*temporary).parent_path() != fs::path(*target).parent_path() ||
                !IsTemporaryFileName(fs::path(*temporary).filename().string()))
                return std::nullopt;
            journal.Replacements.emplace_back(std::move(*temporary), std::move(*target));
        } else if (*kind == "D") {
            auto target = next();
            if (!target || !SafeRelative(*target))
                return std::nullopt;
            journal.Removals.push_back(std::move(*target));
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Puts the journal's files in place: renames first, then removals, then the
// folders are synced. Safe to repeat: a temporary already renamed is gone.
bool ApplyJournal(const std::string& base, const Journal& journal) {
    std::set<std::string> folders;
    for (const auto& [temporary, target] : journal.Replacements) {
        const std::string from = Below(base, temporary);
        const std::string to = Below(base, target);
        struct stat info {};
        // If a run stopped after the first of two renames, the next run finds the first temporary
        // missing, skips it and renames only the second.
        if (::lstat(from.c_str(), &info) != 0)
            continue; // put in place before the interruption
        if (!RenameFile(from, to))
            return false;
        folders.insert(FolderOf(to));
    }
    for (const std::string& target : journal.Removals) {
        const std::string path = Below(base, target);
        if (!UnlinkFile(path))
            return false;
        folders.insert(FolderOf(path));
    }
    // The set holds each folder once, so many files in one folder cost a single sync.
    for (const std::string& folder : folders)
        SyncFolder(folder);
    return true;
}

std::optional<Journal> ReadJournal(const std::string& journalPath) {
    const auto bytes = ReadWholeFile(journalPath, MaxJournalBytes);
    if (!bytes)
        return std::nullopt;
    return DecodeJournal(*bytes);
}

} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
    if (tCurrentGroup != nullptr)
        return tCurrentGroup->Stage(path, bytes);
    return ReplaceNow(path, bytes);
}

// Inside a group the result is true even for a path the group cannot take; that failure shows up
// only in Commit.
bool RemoveFileAtomically(const std::string& path) {
    if (tCurrentGroup != nullptr) {
        tCurrentGroup->StageRemoval(path);
        return true;
    }
    if (!UnlinkFile(path))
        return false;
    SyncFolder(FolderOf(path));
    return true;
}

// A group opened inside another passes everything to the outer one, and its own journal path goes
// unused. FOuter is the outermost group, because an inner one does not become current.
FileGroup::FileGroup(std::string journalPath) : FJournalPath(std::move(journalPath)), FOuter(tCurrentGroup) {
    if (FOuter == nullptr)
        tCurrentGroup = this;
}

FileGroup::~FileGroup() {
    if (FOuter == nullptr) {
        tCurrentGroup = nullptr;
        // Leaving without Commit abandons the set: targets are untouched so far, and only the
        // temporaries have to go.
        if (!FDone)
            DropTemporaries();
    }
}

// Writes the new contents to a temporary at once but leaves the target as it is, so reading the
// target before Commit still gives the old contents. A path outside the journal's folder is
// refused, since the journal holds relative paths. One failure marks the whole group as failed.
bool FileGroup::Stage(const std::string& path, std::string_view bytes) {
    if (FOuter != nullptr)
        return FOuter->Stage(path, bytes);
    const auto temporary =
        RelativeTo(FolderOf(FJournalPath), path) ? WriteTemporary(path, bytes) : std::nullopt;
    if (!temporary) {
        FFailed = true;
        return false;
    }
    FReplacements.push_back({*temporary, path});
    return true;
}

void FileGroup::StageRemoval(const std::string& path) {
    if (FOuter != nullptr)
        return FOuter->StageRemoval(path);
    if (!RelativeTo(FolderOf(FJournalPath), path))
        FFailed = true;
    else
        FRemovals.push_back(path);
}

void FileGroup::DropTemporaries() {
    for (const Replacement& replacement : FReplacements)
        ::unlink(replacement.Temporary.c_str());
    FReplacements.clear();
}

bool FileGroup::Commit() {
    // An inner group decides nothing: true here does not mean the files are in place, which only
    // the outer Commit can tell.
    if (FOuter != nullptr)
        return true;
    // From here on, writes of this thread go straight to disk instead of into a closed group.
    // FDone keeps the destructor from deleting temporaries that a journal on disk may still need.
    tCurrentGroup = nullptr;
    FDone = true;
    if (FFailed) {
        DropTemporaries();
        return false;
    }
    if (FReplacements.empty() && FRemovals.empty())
        return true;
    // An earlier set that could not be finished goes first, or its journal
    // would be replaced and its files lost.
    if (!RollForwardJournal(FJournalPath)) {
        DropTemporaries();
        return false;
    }
    const std::string base = FolderOf(FJournalPath);
    Journal journal;
    // RelativeTo cannot come back empty here: Stage and StageRemoval took only paths below base,
    // and a temporary lies beside its target. Staging order is kept, so of two writes to one
    // target the later wins.
    for (const Replacement& replacement : FReplacements)
        journal.Replacements.emplace_back(*RelativeTo(base, replacement.Temporary),
                                          *RelativeTo(base, replacement.Target));
    for (const std::string& removal : FRemovals)
        journal.Removals.push_back(*RelativeTo(base, removal));
    if (!ReplaceNow(FJournalPath, EncodeJournal(journal))) {
        DropTemporaries();
        return false;
    }
    // From here the set is decided: what is not finished now is at the next start.
    if (!ApplyJournal(base, journal))
        return false;
    // The journal goes last, because until then an interruption can be made good by applying it
    // again.
    return UnlinkFile(FJournalPath);
}

// True means the journal path is free for a new set: there was no journal, it was finished, or it
// was set aside. False leaves it in place, and Commit then refuses to write over it.
bool RollForwardJournal(const std::string& journalPath) {
    struct stat info {};
    if (::lstat(journalPath.c_str(), &info) != 0)
        return errno == ENOENT;
    const auto journal = ReadJournal(journalPath);
    if (!journal) {
        DebugLog("save journal " + journalPath +
                 " could not be read; set aside, the files it names stay old");
        std::error_code error;
        fs::rename(journalPath, journalPath + ".damaged", error);
        if (!error)
            Notices().NoteSetAside(journalPath, journalPath + ".damaged");
        return !error;
    }
    if (!ApplyJournal(FolderOf(journalPath), *journal)) {
        DebugLog("save journal " + journalPath + " could not be finished");
        return false;
    }
    DebugLog("an interrupted save was finished from " + journalPath);
    return UnlinkFile(journalPath);
}

bool IsFinishableJournal(std::string_view bytes) {
    return DecodeJournal(bytes).has_value();
}

// The shortest match has 16 characters: in ".a.saving.Ab12Cd" the infix starts at 16 - 6 - 8 = 2.
// Reading from the end lets the target's own name contain the infix.
bool IsTemporaryFileName(std::string_view name) {
    if (!name.starts_with('.') || name.size() < TemporaryInfix.size() + TemporaryRandomLength + 2)
        return false;
    const size_t infix = name.size() - TemporaryRandomLength - TemporaryInfix.size();
    return name.substr(infix, TemporaryInfix.size()) == TemporaryInfix;
}

// Looks at folder itself, not at its sub-folders. Call it only while no save is under way there:
// the temporaries of an open group are in no journal yet and look like strays. Paths are compared
// as text, so folder and the journal paths must both be absolute or both relative.
void RemoveStrayTemporaries(const std::string& folder, const std::vector<std::string>& keepJournals) {
    std::set<std::string> kept;
    for (const std::string& journalPath : keepJournals) {
        if (const auto journal = ReadJournal(journalPath))
            for (const auto& [temporary, target] : journal->Replacements)
                kept.insert(fs::path(Below(FolderOf(journalPath), temporary)).lexically_normal().string());
    }
    std::error_code error;
    // Names are collected first and deleted afterwards, so the folder does not change while it is
    // being listed.
    std::vector<std::string> strays;
    for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        std::error_code typeError;
        if (IsTemporaryFileName(it->path().filename().string()) && it->is_regular_file(typeError) &&
            !kept.contains(it->path().lexically_normal().string()))
            strays.push_back(it->path().string());
    }
    for (const std::string& stray : strays)
        ::unlink(stray.c_str());
    if (!strays.empty())
        DebugLog(std::to_string(strays.size()) + " temporary files of interrupted saves removed from " +
                 folder);
}

void SetFileStepHook(std::function<void(FileStep step, const std::string& path)> hook) {
    gFileStepHook = std::move(hook);
}

} // namespace platform
