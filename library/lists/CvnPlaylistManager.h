#pragma once

#include "core/CvnComponent.h"
#include "core/CvnPlaylistSortMode.h"
#include "library/records/LibraryRecords.h"
#include "library/records/ListStore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCvnMediaLibrarys;

enum class TCvnAlbumType : uint8_t { matRegular, matCustom, matNone };

// The base of lists kept by the library container.
class TCvnPlaylistManagerObject : public TCvnComponent {
public:
    TCvnMediaLibrarys* Lib() const { return FLib; }
    virtual void SetLib(TCvnMediaLibrarys* lib) { FLib = lib; }
    // Kept for its readers; nothing depends on it.
    TCvnAlbumType AlbumType() const { return FAlbumType; }
    void SetAlbumType(TCvnAlbumType type) { FAlbumType = type; }
    virtual void Clear() {}

private:
    TCvnMediaLibrarys* FLib = nullptr;
    TCvnAlbumType FAlbumType = TCvnAlbumType::matNone;
};

// An ordered list of entries to play: the Now Playing list and every saved
// playlist. CurrIndex is the entry being played (-1 for none); the edits keep
// it on that entry. When that entry itself is deleted its song may play on: the
// list then has no current entry but keeps the place the entry had, so the
// walk goes on from there. User-interface thread only.
class TCvnPlaylistManager : public TCvnPlaylistManagerObject {
public:
    using TNotifyEvent = std::function<void(TCvnPlaylistManager* sender)>;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    int32_t CurrIndex() const { return FCurrDeleted ? -1 : FCurrIndex; }
    void SetCurrIndex(int32_t index) {
        FCurrIndex = index;
        FCurrDeleted = false;
    }
    // True while a step has somewhere to start: a current entry or the place of
    // a deleted one. False after the end of the list (CurrIndex -1).
    bool CanStep() const { return FCurrIndex >= 0; }
    // The position delta entries away from the current one, unclamped. The
    // place of a deleted current entry counts as lying just before the entry
    // that took it, so +1 lands on that entry and -1 on the one before.
    int32_t StepTarget(int32_t delta) const {
        return FCurrDeleted && delta > 0 ? FCurrIndex + delta - 1 : FCurrIndex + delta;
    }
    // Kept only; nothing sorts by it.
    TCvnPlaylistSortMode SortMode() const { return FSortMode; }
    void SetSortMode(TCvnPlaylistSortMode mode) { FSortMode = mode; }
    // The name of a saved playlist; empty for Now Playing.
    const std::string& Title() const { return FTitle; }
    void SetTitle(std::string title) { FTitle = std::move(title); }

    // Appends an entry whose Id is the position it got.
    TCvnPlaylistItem* AddItem();
    // Inserts an entry (Id 0) at position, 0 .. Count; nullptr outside.
    TCvnPlaylistItem* InsertItem(int32_t position);
    // nullptr for a position outside the list.
    TCvnPlaylistItem* GetItem(int32_t position) const;
    // Nothing for a position outside the list. Deleting the current entry
    // leaves no current entry (CurrIndex -1) and keeps its place for the next step.
    void DeleteItem(int32_t position);
    // The entry at from ends just before the entry that was at to (to may be
    // Count: the end). Nothing when either is outside the list.
    void MoveItem(int32_t from, int32_t to);
    // The first entry with fileId; -1 when none or fileId is negative.
    int32_t IndexOfFileId(int32_t fileId) const;
    // Empties the list and raises OnRefreshList; CurrIndex is left as it is.
    void Clear() override;
    // Empties the list without an event.
    void FreeItems();

    // Writes the list's file form to path (an empty list deletes the file).
    // False when the file could not be written or deleted.
    bool SaveToFile(const std::string& path) const;
    // Appends the entries stored at path, each with its stored Id; entries
    // that cannot be read are skipped, and the file is copied aside. A missing
    // file appends nothing; so do an unreadable one and a damaged one (set
    // aside); the answer tells which.
    TStoreFileState LoadFromFile(const std::string& path);
    // The entries' record texts, in list order.
    std::vector<std::string> ItemTexts() const;
    // Appends one entry read from a record text; false (nothing appended) when unreadable.
    bool AddItemFromText(const std::string& text);

    TNotifyEvent OnRefreshList;

private:
    void MoveDeletedPlace(int32_t from, int32_t target);

    std::vector<std::unique_ptr<TCvnPlaylistItem>> FItems;
    int32_t FCurrIndex = 0;
    // FCurrIndex is the place of the deleted current entry, not an entry.
    bool FCurrDeleted = false;
    TCvnPlaylistSortMode FSortMode = TCvnPlaylistSortMode::psmTitle;
    std::string FTitle;
};
