#include "ui/songsmanager/FolderRuns.h"

#include "library/catalogue/CvnLocalManager.h"
#include "platform/LegacyText.h"

#include <algorithm>

// The list is ordered by title and file id, so the files of two folders with
// the same title interleave; a walk that starts a new folder at each change
// of DirId would split them.
std::vector<FolderRun> FolderRunsOf(TCvnLocalManager& library) {
    std::vector<FolderRun> runs;
    std::unordered_map<int32_t, size_t> seen;
    const int count = library.FolderFilesListCount();
    for (int i = 0; i < count; ++i) {
        const TCvnFolderFilesListDetail* entry = library.FolderFilesListItem(i);
        if (entry == nullptr || !seen.emplace(entry->DirId(), runs.size()).second)
            continue;
        runs.push_back(
            {entry->DirId(), entry->DirTitle(), entry->Directory(), platform::SortKey(entry->DirTitle())});
    }
    std::stable_sort(runs.begin(), runs.end(),
                     [](const FolderRun& a, const FolderRun& b) { return a.sortKey < b.sortKey; });
    return runs;
}

std::unordered_map<int32_t, TTreeNode*> ChildrenById(const LibraryTree& tree, const TTreeNode* root) {
    std::unordered_map<int32_t, TTreeNode*> byId;
    const int count = tree.ChildCount(root);
    byId.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        TTreeNode* child = tree.Child(root, i);
        byId.emplace(child->Data().Id, child);
    }
    return byId;
}
