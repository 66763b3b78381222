#pragma once

#include "core/TextEngine.h"

#include <cstddef>
#include <string_view>

// The twelve kinds of library store, and the form of the entries each holds.
// A store file whose entries have another form is another store's copy (or
// damage that happens to read as a store) and is not taken as this one.
enum class TStoreKind {
    DirIds,
    DirNames,
    FileIds,
    FileNames,
    ArtistIds,
    ArtistNames,
    AlbumIds,
    AlbumNames,
    SongIds,
    SongNames,
    FolderFilesList,
    ArtistSongsList,
};

// True when the entry has the form of an entry of kind: the number of fields
// of key and value, ids and numbers where the records carry them, and the key
// form (an eight-digit id, a folder path, a list key ending in its id). Read
// from the packed forms where they tell it, from the plain texts otherwise.
bool HasShapeOf(TStoreKind kind, const TTextEngine::LoadedEntry& entry);

// True when the value of a list entry (a playlist or habit list entry) has
// fields fields; an empty value, a gap in the list, has any. A list file with
// an entry of another count is another list's copy, not this one.
bool HasListEntryShape(std::string_view value, size_t fields);
