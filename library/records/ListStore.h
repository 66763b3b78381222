#pragma once

#include "platform/ByteStream.h"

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

// Calls take(value) for every entry of the store that bytes hold, in key
// order. False, with no call, when the bytes are no store.
bool ParseListStore(std::string_view bytes, const std::function<void(const std::string& value)>& take);

// Writes values as such a store at path, replacing the file through a
// temporary file and a rename; an empty list deletes the file instead (a
// missing file is no error). False when the file could not be written or
// deleted, or when a value could not be stored (the others are written).
bool SaveListStore(const std::string& path, const std::vector<std::string>& values);

// Calls take(value) for every entry of the store at path, in key order.
// Nothing happens when the file is missing or unreadable; a damaged file
// gives no entries and is set aside.
TStoreFileState LoadListStore(const std::string& path,
                              const std::function<void(const std::string& value)>& take);

// Renames a store file that could not be read to path + ".damaged" (or
// ".damaged.1", ".damaged.2", ... when earlier copies are there: none is ever
// replaced), so that it stays for recovery and the next save cannot replace
// it; kind names it in the log.
void MoveDamagedFileAside(const std::string& path, const std::string& kind);
// The same as a copy, for a file whose readable part stays in use.
void CopyDamagedFileAside(const std::string& path, const std::string& kind);
