#pragma once

#include "ui/browser/LibraryTree.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class TCvnLocalManager;

// One library folder as the folder-files list holds it: its files are the
// entries with its DirId, wherever they stand in the list.
struct FolderRun {
    int32_t dirId = 0;
    std::string title;
    std::string directory;
    std::string sortKey;
};

// Reads the folders of the folder-files list a part at a time, so that a
// large list is read between other work of the window.
class FolderRunsReader {
public:
    // Reads up to count more entries; true while entries remain.
    bool Read(TCvnLocalManager& library, int count);
    // The folders read, grouped by DirId, in caption order.
    std::vector<FolderRun> Take();

private:
    std::vector<FolderRun> FRuns;
    std::unordered_map<int32_t, size_t> FSeen;
    int FNext = 0;
};

// Folders grouped by DirId, in caption order.
std::vector<FolderRun> FolderRunsOf(TCvnLocalManager& library);

// The children of root by the id they are bound to.
std::unordered_map<int32_t, TTreeNode*> ChildrenById(const LibraryTree& tree, const TTreeNode* root);

// Calls make(treeNode, run) for each folder child of root, in the tree's
// order, that is a folder of the library (runs).
template <class Make>
void ForLibraryFoldersInTreeOrder(const LibraryTree& tree, TTreeNode* root,
                                  const std::vector<FolderRun>& runs, Make&& make) {
    std::unordered_map<int32_t, const FolderRun*> runOfDir;
    for (const FolderRun& run : runs)
        runOfDir.emplace(run.dirId, &run);
    const int count = tree.ChildCount(root);
    for (int i = 0; i < count; ++i) {
        TTreeNode* node = tree.Child(root, i);
        const auto run = runOfDir.find(node->Data().Id);
        if (run != runOfDir.end())
            make(node, *run->second);
    }
}
