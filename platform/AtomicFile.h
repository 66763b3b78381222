#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Replaces the file at path with bytes: written to a temporary file in the
// same folder, flushed to disk, then renamed over the old file, so readers see
// either the old or the new content and a failed write leaves the old file
// as it was (and no stray temporary file). The folder is synced after the
// rename so the new name survives a crash. An existing file keeps its
// permissions, always readable and writable by its owner; a new one is
// private (0600). The folder is not created. True on success.
// Inside an open FileGroup on this thread, the file joins the group instead:
// it is written and synced now and put in place when the group commits.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// Removes the file at path; a missing file is no error. Inside an open
// FileGroup on this thread the removal waits for the group's commit.
bool RemoveFileAtomically(const std::string& path);

// A set of file replacements and removals that land together or not at all.
// Every new file is written and synced beside its target first; then a
// journal naming them all is put in place (itself through a temporary file);
// then each is renamed over its target, the removals follow, and the journal
// goes. A crash before the journal is in place leaves every old file (the
// temporaries are strays, removed at the next start); a crash after it is
// finished by RollForwardJournal at the next start.
//
// While a group is open on a thread, WriteFileAtomically and
// RemoveFileAtomically on that thread join it; a group opened inside another
// joins the outer one, and only the outer one's Commit acts. Every file must
// lie in the journal's folder or below it. One thread; not copyable.
class FileGroup {
public:
    explicit FileGroup(std::string journalPath);
    // A group that was not committed removes the temporaries it wrote.
    ~FileGroup();
    FileGroup(const FileGroup&) = delete;
    FileGroup& operator=(const FileGroup&) = delete;

    // Puts every staged file in place. False when a file could not be staged,
    // or when the set could not be put in place; old files stay then, unless
    // the journal was already in place, in which case the next start finishes it.
    bool Commit();

    bool Stage(const std::string& path, std::string_view bytes);
    void StageRemoval(const std::string& path);

private:
    struct Replacement {
        std::string Temporary;
        std::string Target;
    };

    void DropTemporaries();

    std::string FJournalPath;
    FileGroup* FOuter;
    std::vector<Replacement> FReplacements;
    std::vector<std::string> FRemovals;
    bool FFailed = false;
    bool FDone = false;
};

// Finishes the set named by the journal at journalPath, if there is one, and
// removes the journal. A journal that cannot be read or makes no sense is
// renamed aside (its temporaries then count as strays). True when no journal
// is left in place.
bool RollForwardJournal(const std::string& journalPath);

// True when bytes are a journal that RollForwardJournal would finish; it
// sets any other aside.
bool IsFinishableJournal(std::string_view bytes);

// Removes the temporary files of WriteFileAtomically's own pattern in folder
// (not below it), except those that a journal in keepJournals still names.
// Only for the one running instance, before it saves anything.
void RemoveStrayTemporaries(const std::string& folder, const std::vector<std::string>& keepJournals);

// True for a name of WriteFileAtomically's temporary files.
bool IsTemporaryFileName(std::string_view name);

// Test hook: called after every write, sync, rename and removal that these
// functions make, with the file concerned; a crash-point test stops the
// process from it. Empty (the default) in the program.
enum class FileStep { Write, Sync, Rename, Remove };
void SetFileStepHook(std::function<void(FileStep step, const std::string& path)> hook);

} // namespace platform
