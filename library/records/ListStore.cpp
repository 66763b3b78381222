/*
 * Turns a list of record texts into a key/value store and back, in memory or on disk, and sets
 * aside files that cannot be read in full. Saving goes from SaveListStore through ListStoreBytes
 * to an atomic write. Loading goes from LoadListStore through LoadStoreFile to ReadEveryValue,
 * which ParseListStore shares for bytes already in memory. The state found by the load decides the
 * file's fate: a damaged one is moved, a partly readable one copied, an unreadable one left in
 * place.
 */
#include "library/records/ListStore.h"

#include "core/CvnUtils.h"
#include "core/TextEngine.h"
#include "library/records/StoreShapes.h"
#include "platform/AtomicFile.h"
#include "platform/ByteStream.h"
#include "platform/DebugLog.h"
#include "platform/UserNotices.h"

#include <filesystem>
#include <system_error>

namespace {

// The first name of path's damaged copies that is free.
std::string FreeDamagedName(const std::string& path) {
    std::string name = path + ".damaged";
    std::error_code error;
    // With "a.dat.damaged" and "a.dat.damaged.1" present, the loop ends at "a.dat.damaged.2".
    // symlink_status does not follow links, so a dangling link also counts as a taken name.
    for (int copy = 1;
         std::filesystem::symlink_status(name, error).type() != std::filesystem::file_type::not_found; ++copy)
        name = path + ".damaged." + std::to_string(copy);
    return name;
}

// The name a list store is made and parsed under: it picks the binary form.
const std::string ListStoreName = "list.dat";

// Whole, or EntriesLeftOut when read refused a value.
TListReading ReadEveryValue(const TTextEngine& store, const TListEntryReader& read) {
    bool leftOut = false;
    std::string value;
    // A refused value does not end the loop, so the entries after it still reach read. Gaps and
    // empty values do not count as left out.
    for (int i = 0; i < store.GetCount(); ++i)
        if (store.GetValue(i, value) && !value.empty() && !read(value))
            leftOut = true;
    return leftOut ? TListReading::EntriesLeftOut : TListReading::Whole;
}

} // namespace

TStoreFileState LoadStoreFile(TTextEngine& store, const std::string& path) {
    platform::FileReadState state{};
    const auto stream = platform::FileByteStream::Open(path, &state);
    if (!stream)
        return state == platform::FileReadState::Missing ? TStoreFileState::Missing
                                                         : TStoreFileState::Unreadable;
    const bool loaded = store.LoadFromStream(*stream, path);
    // Tested before loaded is used: a read error part way would otherwise pass for damage, and
    // LoadListStore would move a file aside that may be intact. Closing drops whatever was loaded
    // until then.
    if (stream->ReadFailed()) {
        store.Close();
        return TStoreFileState::Unreadable;
    }
    return loaded ? TStoreFileState::Loaded : TStoreFileState::Damaged;
}

platform::FileReadState ReadStoreBytes(const std::string& path, std::string& bytes) {
    platform::FileReadState state{};
    const auto stream = platform::FileByteStream::Open(path, &state);
    if (!stream)
        return state;
    auto read = stream->ReadBytes(static_cast<size_t>(stream->Size()));
    if (!read || stream->ReadFailed())
        return platform::FileReadState::Unreadable;
    bytes = std::move(*read);
    return platform::FileReadState::Read;
}

std::string ListStoreBytes(const std::vector<std::string>& values, bool& allStored) {
    TTextEngine store;
    store.New(ListStoreName);
    // Put stands left of && so that it still runs after an earlier failure. A refused value leaves
    // its position's key unused; later values keep their own positions. allStored is never set to
    // true here, so the caller must start it as true.
    for (size_t i = 0; i < values.size(); ++i)
        allStored = store.Put(FormatIdKey(static_cast<int32_t>(i)), values[i]) && allStored;
    return store.SaveBytes().value_or(std::string());
}

// The entries' shape is checked as the library stores' is: while loading,
// so that a foreign file is refused before any of it is read.
TListReading ParseListStore(std::string_view bytes, const TListEntryReader& read, size_t fields) {
    TTextEngine store;
    bool foreign = false;
    // With fields 0 no check is set, so the result cannot be Foreign. Otherwise the flag tells a
    // refusal by the check from bytes that are no store, since both make the load fail.
    if (fields > 0)
        store.SetEntryCheck([fields, &foreign](const TTextEngine::LoadedEntry& entry) {
            foreign = !HasListEntryShape(entry.Value, fields);
            return !foreign;
        });
    platform::MemoryByteStream stream(bytes);
    if (!store.LoadFromStream(stream, ListStoreName))
        return foreign ? TListReading::Foreign : TListReading::Damaged;
    return ReadEveryValue(store, read);
}

bool SaveListStore(const std::string& path, const std::vector<std::string>& values) {
    if (values.empty())
        return platform::RemoveFileAtomically(path);
    bool allStored = true;
    const std::string bytes = ListStoreBytes(values, allStored);
    // The write comes first, so one refused value does not keep the others from being saved.
    return platform::WriteFileAtomically(path, bytes) && allStored;
}

void MoveDamagedFileAside(const std::string& path, const std::string& kind) {
    const std::string aside = FreeDamagedName(path);
    std::error_code error;
    std::filesystem::rename(path, aside, error);
    platform::DebugLog(kind + " " + path + " could not be read; kept as " + aside);
    if (!error)
        platform::Notices().NoteSetAside(path, aside);
}

void CopyDamagedFileAside(const std::string& path, const std::string& kind) {
    const std::string aside = FreeDamagedName(path);
    std::error_code error;
    // Without an overwrite option copy_file fails if the target exists, so an earlier copy is not
    // replaced.
    std::filesystem::copy_file(path, aside, error);
    platform::DebugLog(kind + " " + path + " held entries that were set aside; the file is kept as " + aside);
    if (!error)
        platform::Notices().NoteSetAside(path, aside);
}

// A file that is refused as damaged is moved aside: the next save of the
// list would otherwise replace it, or delete it for an empty list.
TStoreFileState LoadListStore(const std::string& path, const TListEntryReader& read) {
    TTextEngine store;
    const TStoreFileState state = LoadStoreFile(store, path);
    if (state == TStoreFileState::Damaged)
        MoveDamagedFileAside(path, "list file");
    if (state == TStoreFileState::Unreadable)
        platform::DebugLog("list file " + path + " exists but cannot be read; it is left as it is");
    // Entries are read only from a loaded store. The result stays Loaded even when some were left
    // out.
    if (state == TStoreFileState::Loaded && ReadEveryValue(store, read) == TListReading::EntriesLeftOut)
        CopyDamagedFileAside(path, "list file");
    return state;
}
