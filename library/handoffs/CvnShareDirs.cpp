/*
 * Keeps the shared folders so that each item's Id equals its position, which Delete relies on to
 * find the item to remove. Pointers to other items survive a Delete, but their Ids may change.
 */
#include "library/handoffs/CvnShareDirs.h"

void TCvnShareDirItem::AssignTo(TCvnShareDirItem& target) const {
    target.SetDirId(FDirId);
    target.SetDirectory(FDirectory);
}

TCvnShareDirItem* TCvnShareDirs::Add() {
    auto item = std::make_unique<TCvnShareDirItem>();
    // Taken before the append, so the count is the new item's index.
    item->SetId(Count());
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

void TCvnShareDirs::Delete(const TCvnShareDirItem& item) {
    const int32_t index = item.Id();
    if (index < 0 || index >= Count())
        return;
    FItems.erase(FItems.begin() + index);
    // Deleting Id 1 of 0, 1, 2 leaves the old 2 renumbered as 1.
    for (int32_t i = 0; i < Count(); ++i)
        FItems[static_cast<std::size_t>(i)]->SetId(i);
}

void TCvnShareDirs::Clear() {
    FItems.clear();
}

int32_t TCvnShareDirs::IndexOf(const std::string& directory) const {
    for (int32_t i = 0; i < Count(); ++i) {
        const TCvnShareDirItem& item = *FItems[static_cast<std::size_t>(i)];
        if (!item.DriveMissing() && item.Directory() == directory)
            return i;
    }
    return -1;
}

TCvnShareDirItem* TCvnShareDirs::Item(int32_t index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return FItems[static_cast<std::size_t>(index)].get();
}
