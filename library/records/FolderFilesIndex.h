#pragma once

#include "core/TextEngine.h"
#include "library/records/LibraryRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The folder-files list together with what finds a folder's entries without
// walking the list: the folder of every list position, and the key heads
// (the part before the file id) under which each folder's entries lie. A
// folder's entries sit in the key range of its head, so finding them costs a
// search per head and a look at the entries in that range.
//
// Every insert and delete of the list goes through here; a change that moves
// keys (a folder's new title) is followed by Build. One thread at a time,
// under the library lock.
class TFolderFilesIndex {
public:
    // Works on list from now on; Build must follow before the first question.
    void Attach(TTextEngine* list);
    // Reads every entry's folder once; nothing when already built.
    void Build();

    // Stores entry under key and indexes it; false when the list refuses it.
    bool Put(const std::string& key, const TCvnFolderFilesListDetail& entry);
    // Removes the entry at list position index.
    void RemoveAt(int index);

    // The list positions of the folder's entries, highest first.
    std::vector<int> PositionsOfFolder(int32_t dirId);
    // The last list position of the file, which lies in its folder; -1 when there is none.
    int LastPositionOfFile(int32_t dirId, int32_t fileId);

private:
    // Key heads of one folder, each with its number of entries.
    using Heads = std::vector<std::pair<std::string, int>>;

    static std::string HeadOf(const std::string& key);
    // The folder of the list's entry at index, read from its packed form, and
    // the packed head of its key; false when the plain texts must decide.
    bool ReadPacked(int index, int32_t& dirId, std::string_view& packedHead) const;
    // The folder and the key head of the entry at index; false when it cannot be read.
    bool ReadPlain(int index, int32_t& dirId, std::string& head) const;
    void Count(int32_t dirId, const std::string& head, int change);
    int PositionOf(const std::string& key) const;

    TTextEngine* FList = nullptr;
    bool FBuilt = false;
    // The folder of each list position (0 for an entry that cannot be read), in step with the list.
    std::vector<int32_t> FDirIdAt;
    std::unordered_map<int32_t, Heads> FHeads;
};
