#pragma once

#include <functional>
#include <string>
#include <vector>

// The file form shared by playlists and habit lists: a binary key/value store,
// not scrambled, with one entry per list position (key FormatIdKey of the
// position, from 0) whose value is the entry's record text.

// Writes values as such a store at path, replacing the file through a
// temporary file and a rename; an empty list deletes the file instead (a
// missing file is no error). False when the file could not be written or
// deleted, or when a value could not be stored (the others are written).
bool SaveListStore(const std::string& path, const std::vector<std::string>& values);

// Calls take(value) for every entry of the store at path, in key order.
// Nothing happens when the file is missing; a damaged file gives no entries
// and is renamed to path + ".damaged".
void LoadListStore(const std::string& path, const std::function<void(const std::string& value)>& take);

// Renames a store file that could not be read to path + ".damaged", so that it
// stays for recovery and the next save cannot replace it; kind names it in the log.
void MoveDamagedFileAside(const std::string& path, const std::string& kind);
