/*
 * Keeps a sorted list of folder files searchable by folder, using an array of folder ids parallel
 * to the list and, for each folder, the key heads its entries use with a count per head. Build
 * fills both in one walk; Put and RemoveAt then change list, array and counts together, since a
 * list position is also an index into the array. Queries take a folder's heads, search the list
 * for each head's key range, and let the array decide which entries there belong to the folder.
 */
#include "library/records/FolderFilesIndex.h"

#include "core/CvnUtils.h"
#include "core/TextEngineTokens.h"

#include <algorithm>

namespace {

// Between the folder title and the file id of a list key, and the text just
// above it in byte order: a head's entries lie between the two.
const std::string HeadJoint = "||||";
// The byte '}' comes right after '|', so "Rock|||}" sorts after "Rock||||" followed by any id.
const std::string AboveHeadJoint = "|||}";

} // namespace

void TFolderFilesIndex::Attach(TTextEngine* list) {
    FList = list;
    FBuilt = false;
    // Build appends to FDirIdAt and adds to the counts in FHeads, so both must be empty whenever
    // FBuilt is cleared.
    FDirIdAt.clear();
    FHeads.clear();
}

// The list is in key order, so a folder's entries under one head come in a
// run: each run is counted once.
void TFolderFilesIndex::Build() {
    if (FBuilt || !FList)
        return;
    FBuilt = true;
    FDirIdAt.reserve(static_cast<size_t>(FList->GetCount()));
    std::string runHead;
    int32_t runDirId = 0;
    int runLength = 0;
    std::string lastPackedHead;
    std::string head;
    for (int i = 0; i < FList->GetCount(); ++i) {
        int32_t dirId = 0;
        std::string_view packedHead;
        bool readable = ReadPacked(i, dirId, packedHead);
        if (readable && (packedHead != lastPackedHead || lastPackedHead.empty())) {
            head.clear();
            text_tokens::Unpack(packedHead, *FList->Pool(), head);
            head.resize(head.size() - HeadJoint.size());
            lastPackedHead.assign(packedHead);
        } else if (!readable) {
            // ReadPlain may overwrite head, so lastPackedHead is cleared to make the next packed
            // entry unpack its own.
            readable = ReadPlain(i, dirId, head);
            lastPackedHead.clear();
        }
        // Unreadable entries take a place too, or every later folder id would sit one position
        // off.
        FDirIdAt.push_back(readable ? dirId : 0);
        if (!readable)
            continue;
        // Folders may share a head, so the id is compared as well: ids 5, 5, 7 under "Rock" give
        // Count(5, "Rock", 2), then a run for 7.
        if (runLength > 0 && (dirId != runDirId || head != runHead)) {
            Count(runDirId, runHead, runLength);
            runLength = 0;
        }
        if (runLength == 0) {
            runDirId = dirId;
            runHead = head;
        }
        ++runLength;
    }
    // No later entry closes the last run, so it is counted here.
    if (runLength > 0)
        Count(runDirId, runHead, runLength);
}

// A key that ends in "||||" and an eight-digit id, and a value whose first
// five fields are held as numbers where TCvnFolderFilesListDetail reads numbers.
bool TFolderFilesIndex::ReadPacked(int index, int32_t& dirId, std::string_view& packedHead) const {
    std::string_view key;
    std::string_view value;
    if (!FList->GetPacked(index, key, value))
        return false;
    const text_tokens::LastToken tail = text_tokens::ReadLastToken(key);
    if (tail.Before != text_tokens::Joint::ListKey || tail.Last.HeldAs != text_tokens::Form::IdKey)
        return false;
    packedHead = key.substr(0, tail.Start);
    text_tokens::TPackedFields fields(value, *FList->Pool());
    // Fields come in stored order: file id, name (skipped), type, length, folder. One that is
    // missing or not held as a number gives nullopt, and Build then turns to ReadPlain.
    const auto number = [&] { return fields.Next() ? fields.HeldNumber() : std::nullopt; };
    const auto fileId = number();
    fields.Next();
    const auto type = number();
    const auto songLength = number();
    const auto folder = number();
    if (!fileId || !type || *type < 0 || *type > static_cast<int32_t>(TCvnSongType::mafNone) || !songLength ||
        !folder)
        return false;
    dirId = *folder;
    return true;
}

bool TFolderFilesIndex::ReadPlain(int index, int32_t& dirId, std::string& head) const {
    std::string key;
    std::string value;
    TCvnFolderFilesListDetail entry;
    if (!FList->GetKeyValue(index, key, value) || !entry.FromText(value))
        return false;
    dirId = entry.DirId();
    head = HeadOf(key);
    return true;
}

std::string TFolderFilesIndex::HeadOf(const std::string& key) {
    // The last joint is the one before the id, so a title may contain joints: "A||||B||||00000007"
    // gives "A||||B". A key without a joint is its own head.
    const size_t joint = key.rfind(HeadJoint);
    return joint == std::string::npos ? key : key.substr(0, joint);
}

void TFolderFilesIndex::Count(int32_t dirId, const std::string& head, int change) {
    Heads& heads = FHeads[dirId];
    auto at = std::find_if(heads.begin(), heads.end(), [&](const auto& held) { return held.first == head; });
    if (at == heads.end())
        at = heads.insert(heads.end(), {head, 0});
    at->second += change;
    // Heads that reach zero are dropped, and then folders without heads, so queries search only
    // key ranges in use.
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
    // Find returns a missing key's place negated, -3 for position 3. Position 0 has no negative,
    // hence its own value.
    return found == TTextEngine::NotFoundAtStart ? 0 : -found;
}

bool TFolderFilesIndex::Put(const std::string& key, const TCvnFolderFilesListDetail& entry) {
    Build();
    if (!FList)
        return false;
    const int held = FList->Find(key);
    // The replaced entry may belong to another folder, so it leaves through RemoveAt, which lowers
    // the count of the folder it was under.
    if (held >= 0)
        RemoveAt(held);
    if (!FList->Put(key, entry.ToText()))
        return false;
    const int position = FList->Find(key);
    FDirIdAt.insert(FDirIdAt.begin() + position, entry.DirId());
    Count(entry.DirId(), HeadOf(key), 1);
    return true;
}

void TFolderFilesIndex::RemoveAt(int index) {
    Build();
    if (!FList || index < 0 || index >= FList->GetCount())
        return;
    const auto at = static_cast<size_t>(index);
    // The head comes from the key, which must be read before Delete takes the entry out of the
    // list.
    if (FDirIdAt[at] != 0) {
        std::string key;
        FList->GetKey(index, key);
        Count(FDirIdAt[at], HeadOf(key), -1);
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
            // Folders with the same title share this key range, so the stored folder id decides.
            if (FDirIdAt[static_cast<size_t>(i)] == dirId)
                positions.push_back(i);
        }
    }
    // Heads that are prefixes of one another share entries.
    std::sort(positions.begin(), positions.end(), std::greater<>());
    // With heads "A" and "A||||B", the key "A||||B||||00000001" lies in both ranges and is found
    // twice; sorting has put the two equal positions side by side for unique.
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
        // The key names only head and file, so the entry found may belong to another folder with
        // the same head.
        if (found >= 0 && FDirIdAt[static_cast<size_t>(found)] == dirId)
            last = std::max(last, found);
    }
    return last;
}
