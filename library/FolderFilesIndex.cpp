/*
 * Answers which entries of a sorted text list belong to a folder without parsing the list for each
 * question. One pass over the list notes the folder id at every position and, for each folder, the
 * key heads it uses with their entry counts. Lookups turn those heads into key ranges or exact
 * keys and check the noted ids. Edits have to go through Put and RemoveAt, since positions noted
 * here must stay in step with the list.
 */
#include "library/FolderFilesIndex.h"

#include "core/CvnUtils.h"

#include <algorithm>

namespace {

// Between the folder title and the file id of a list key, and the text just
// above it in byte order: a head's entries lie between the two.
const std::string HeadJoint = "||||";
// The byte '}' comes right after '|', so for head "Rock" the key "Rock||||00000012" sorts after
// "Rock||||" and before "Rock|||}".
const std::string AboveHeadJoint = "|||}";

} // namespace

void TFolderFilesIndex::Attach(TTextEngine* list) {
    FList = list;
    FBuilt = false;
    FDirIdAt.clear();
    FHeads.clear();
}

void TFolderFilesIndex::Build() {
    if (FBuilt || !FList)
        return;
    FBuilt = true;
    std::string key;
    std::string value;
    TCvnFolderFilesListDetail entry;
    FDirIdAt.reserve(static_cast<size_t>(FList->GetCount()));
    for (int i = 0; i < FList->GetCount(); ++i) {
        const bool readable = FList->GetKeyValue(i, key, value) && entry.FromText(value);
        // An unreadable entry still takes a slot, as 0, or every later position would be off by
        // one.
        FDirIdAt.push_back(readable ? entry.DirId() : 0);
        if (readable)
            Count(entry.DirId(), key, 1);
    }
}

std::string TFolderFilesIndex::HeadOf(const std::string& key) {
    // The last joint counts, so a title that itself contains "||||" stays whole.
    const size_t joint = key.rfind(HeadJoint);
    return joint == std::string::npos ? key : key.substr(0, joint);
}

void TFolderFilesIndex::Count(int32_t dirId, const std::string& key, int change) {
    Heads& heads = FHeads[dirId];
    const std::string head = HeadOf(key);
    auto at = std::find_if(heads.begin(), heads.end(), [&](const auto& held) { return held.first == head; });
    if (at == heads.end())
        at = heads.insert(heads.end(), {head, 0});
    at->second += change;
    // A head without entries is dropped, so lookups search no empty ranges.
    if (at->second <= 0)
        heads.erase(at);
    if (heads.empty())
        FHeads.erase(dirId);
}

// Where key is, or where it would go.
int TFolderFilesIndex::PositionOf(const std::string& key) const {
    const int found = FList->Find(key);
    if (found >= 0)
        return found;
    // A miss comes back as the negated insert position; position 0 has no negative and needs its
    // own value.
    return found == TTextEngine::NotFoundAtStart ? 0 : -found;
}

bool TFolderFilesIndex::Put(const std::string& key, const TCvnFolderFilesListDetail& entry) {
    Build();
    if (!FList)
        return false;
    const int held = FList->Find(key);
    // The replaced entry may belong to another folder, whose count must fall before the key is
    // noted anew.
    if (held >= 0)
        RemoveAt(held);
    if (!FList->Put(key, entry.ToText()))
        return false;
    const int position = FList->Find(key);
    FDirIdAt.insert(FDirIdAt.begin() + position, entry.DirId());
    Count(entry.DirId(), key, 1);
    return true;
}

void TFolderFilesIndex::RemoveAt(int index) {
    Build();
    if (!FList || index < 0 || index >= FList->GetCount())
        return;
    const auto at = static_cast<size_t>(index);
    if (FDirIdAt[at] != 0) {
        // The key is read before the deletion, while index still names this entry.
        std::string key;
        FList->GetKey(index, key);
        Count(FDirIdAt[at], key, -1);
    }
    FDirIdAt.erase(FDirIdAt.begin() + index);
    FList->Delete(index);
}

std::vector<int> TFolderFilesIndex::PositionsOfFolder(int32_t dirId) {
    Build();
    std::vector<int> positions;
    const auto heads = FHeads.find(dirId);
    if (!FList || heads == FHeads.end())
        return positions;
    for (const auto& [head, count] : heads->second) {
        const int end = PositionOf(head + AboveHeadJoint);
        for (int i = PositionOf(head + HeadJoint); i < end; ++i) {
            // Folders with the same title share a head, so the range can hold entries of others.
            if (FDirIdAt[static_cast<size_t>(i)] == dirId)
                positions.push_back(i);
        }
    }
    // Heads that are prefixes of one another share entries.
    std::sort(positions.begin(), positions.end(), std::greater<>());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

// A file's entry is keyed by its folder's head and its id.
int TFolderFilesIndex::LastPositionOfFile(int32_t dirId, int32_t fileId) {
    Build();
    int last = -1;
    const auto heads = FHeads.find(dirId);
    if (!FList || heads == FHeads.end())
        return last;
    for (const auto& [head, count] : heads->second) {
        const int found = FList->Find(head + HeadJoint + FormatIdKey(fileId));
        if (found >= 0 && FDirIdAt[static_cast<size_t>(found)] == dirId)
            last = std::max(last, found);
    }
    return last;
}
