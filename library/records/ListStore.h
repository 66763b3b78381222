#pragma once

#include "platform/ByteStream.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TTextEngine;

// The file form shared by playlists and habit lists: a binary key/value store,
// not scrambled, with one entry per list position (key FormatIdKey of the
// position, from 0) whose value is the entry's record text.

// What reading a store file found. A file that is there but cannot be read is
// never "missing": whatever would replace it must not.
enum class TStoreFileState { Loaded, Missing, Unreadable, Damaged };

// Loads the store file at path into a closed store. Damaged: the bytes are
// no store (the file is left where it is; the caller sets it aside).
TStoreFileState LoadStoreFile(TTextEngine& store, const std::string& path);

// Reads the whole file at path into bytes (left alone when it is missing
// or cannot be read).
platform::FileReadState ReadStoreBytes(const std::string& path, std::string& bytes);

// The bytes of values as such a store. allStored turns false when a value
// cannot be stored; the others are in the bytes.
std::string ListStoreBytes(const std::vector<std::string>& values, bool& allStored);

// Reads one entry's value into its list; false when the value cannot be read.
using TListEntryReader = std::function<bool(const std::string& value)>;

// What reading a list store's bytes found: every entry read, some left out
// (values that could not be read), no store at all, or another list's store.
enum class TListReading { Whole, EntriesLeftOut, Damaged, Foreign };

// Calls read(value) for every entry of the store that bytes hold, in key
// order; empty values are gaps and are passed over. Damaged, with no call,
// when the bytes are no store; Foreign, with no call, when fields is not 0 and
// an entry has another number of fields (HasListEntryShape).
TListReading ParseListStore(std::string_view bytes, const TListEntryReader& read, size_t fields = 0);

// Writes values as such a store at path, replacing the file through a
// temporary file and a rename; an empty list deletes the file instead (a
// missing file is no error). False when the file could not be written or
// deleted, or when a value could not be stored (the others are written).
bool SaveListStore(const std::string& path, const std::vector<std::string>& values);

// Calls read(value) for every entry of the store at path, in key order.
// Nothing happens when the file is missing or unreadable; a damaged file
// gives no entries and is set aside, and a file with entries that could not
// be read is copied aside, since the next save of the list would drop them.
TStoreFileState LoadListStore(const std::string& path, const TListEntryReader& read);

// Renames a store file that could not be read to path + ".damaged" (or
// ".damaged.1", ".damaged.2", ... when earlier copies are there: none is ever
// replaced), so that it stays for recovery and the next save cannot replace
// it; kind names it in the log.
void MoveDamagedFileAside(const std::string& path, const std::string& kind);
// The same as a copy, for a file whose readable part stays in use.
void CopyDamagedFileAside(const std::string& path, const std::string& kind);
