#include "ui/songsmanager/FolderRuns.h"

#include "library/catalogue/CvnLocalManager.h"
#include "platform/LegacyText.h"

#include <algorithm>
#include <limits>

bool FolderRunsReader::Read(TCvnLocalManager& library, int count) {
    const int last = FNext + std::min(count, library.FolderFilesListCount() - FNext);
    for (; FNext < last; ++FNext) {
        const TCvnFolderFilesListDetail* entry = library.FolderFilesListItem(FNext);
        if (entry == nullptr || !FSeen.emplace(entry->DirId(), FRuns.size()).second)
            continue;
        FRuns.push_back(
            {entry->DirId(), entry->DirTitle(), entry->Directory(), platform::SortKey(entry->DirTitle())});
    }
    return FNext < library.FolderFilesListCount();
}

// The list is ordered by title and file id, so the files of two folders with
// the same title interleave; a walk that starts a new folder at each change
// of DirId would split them.
std::vector<FolderRun> FolderRunsReader::Take() {
    std::stable_sort(FRuns.begin(), FRuns.end(),
                     [](const FolderRun& a, const FolderRun& b) { return a.sortKey < b.sortKey; });
    FSeen.clear();
    return std::move(FRuns);
}

std::vector<FolderRun> FolderRunsOf(TCvnLocalManager& library) {
    FolderRunsReader reader;
    while (reader.Read(library, std::numeric_limits<int>::max())) {
    }
    return reader.Take();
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
