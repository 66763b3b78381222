/*
 * Keeps an ordered list of playlist entries together with a current position that insertions,
 * deletions and moves adjust, so it follows its entry. When the current entry is deleted,
 * FCurrDeleted turns the position into a gap before the entry that came next. Loading and saving
 * pass each entry as one text through the list store.
 */
#include "library/lists/CvnPlaylistManager.h"

#include "library/records/ListStore.h"

TCvnPlaylistItem* TCvnPlaylistManager::AddItem() {
    auto item = std::make_unique<TCvnPlaylistItem>();
    // The id is the entry's position at the time it is appended, taken before the list grows.
    item->SetId(Count());
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

TCvnPlaylistItem* TCvnPlaylistManager::InsertItem(int32_t position) {
    if (position < 0 || position > Count())
        return nullptr;
    auto inserted = FItems.insert(FItems.begin() + position, std::make_unique<TCvnPlaylistItem>());
    // An entry inserted at the gap of a deleted current one does not shift it, so the new entry
    // plays next.
    if (FCurrIndex > position || (FCurrIndex == position && !FCurrDeleted))
        ++FCurrIndex;
    return inserted->get();
}

TCvnPlaylistItem* TCvnPlaylistManager::GetItem(int32_t position) const {
    if (position < 0 || position >= Count())
        return nullptr;
    return FItems[static_cast<size_t>(position)].get();
}

void TCvnPlaylistManager::DeleteItem(int32_t position) {
    if (position < 0 || position >= Count())
        return;
    // Deleting the current entry leaves FCurrIndex alone; it may then equal Count() if the last
    // entry went.
    FItems.erase(FItems.begin() + position);
    if (position == FCurrIndex && !FCurrDeleted)
        FCurrDeleted = true;
    else if (position < FCurrIndex)
        --FCurrIndex;
    else if (!FCurrDeleted && FCurrIndex >= Count())
        FCurrIndex = Count() - 1;
}

void TCvnPlaylistManager::MoveItem(int32_t from, int32_t to) {
    if (from < 0 || from >= Count() || to < 0 || to > Count())
        return;
    // The target counts positions before the removal: moving 1 to 4 lands at 3 once entry 1 is
    // out.
    const int32_t target = from < to ? to - 1 : to;
    auto item = std::move(FItems[static_cast<size_t>(from)]);
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + target, std::move(item));
    if (FCurrDeleted)
        MoveDeletedPlace(from, target);
    else if (FCurrIndex == from)
        FCurrIndex = target;
    else if (from < FCurrIndex && FCurrIndex <= target)
        --FCurrIndex;
    else if (target <= FCurrIndex && FCurrIndex < from)
        ++FCurrIndex;
}

// An entry put at the place itself goes after it: it is the next to play.
void TCvnPlaylistManager::MoveDeletedPlace(int32_t from, int32_t target) {
    // With the gap at 3, moving 1 to target 3 leaves it at 2; moving 4 to target 1 makes it 4.
    if (from < FCurrIndex)
        --FCurrIndex;
    if (target < FCurrIndex)
        ++FCurrIndex;
}

int32_t TCvnPlaylistManager::IndexOfFileId(int32_t fileId) const {
    // A negative id matches nothing; among duplicates the first wins.
    if (fileId < 0)
        return -1;
    for (int32_t i = 0; i < Count(); ++i)
        if (FItems[static_cast<size_t>(i)]->FileId() == fileId)
            return i;
    return -1;
}

void TCvnPlaylistManager::Clear() {
    FreeItems();
    if (OnRefreshList)
        OnRefreshList(this);
}

void TCvnPlaylistManager::FreeItems() {
    FItems.clear();
}

std::vector<std::string> TCvnPlaylistManager::ItemTexts() const {
    std::vector<std::string> texts;
    texts.reserve(FItems.size());
    for (const auto& item : FItems)
        texts.push_back(item->ToText());
    return texts;
}

bool TCvnPlaylistManager::AddItemFromText(const std::string& text) {
    // Parsed into a temporary first, so unreadable text adds no entry.
    TCvnPlaylistItem read;
    if (!read.FromText(text))
        return false;
    read.AssignTo(*AddItem());
    return true;
}

bool TCvnPlaylistManager::SaveToFile(const std::string& path) const {
    return SaveListStore(path, ItemTexts());
}

TStoreFileState TCvnPlaylistManager::LoadFromFile(const std::string& path) {
    // Entries are appended to those already held; nothing is cleared here.
    return LoadListStore(path, [this](const std::string& value) { return AddItemFromText(value); });
}
