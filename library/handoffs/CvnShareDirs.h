#pragma once

#include "core/CvnComponent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One folder that this program shares with a peer-to-peer client.
class TCvnShareDirItem : public TCvnComponent {
public:
    // Its index in the list, which is also the number of its value in the client's list.
    int32_t Id() const { return FId; }
    void SetId(int32_t id) { FId = id; }
    // The library folder id, 0 when unknown.
    int32_t DirId() const { return FDirId; }
    void SetDirId(int32_t dirId) { FDirId = dirId; }
    // The folder path as the library holds it, normally ending with "/".
    const std::string& Directory() const { return FDirectory; }
    void SetDirectory(std::string directory) { FDirectory = std::move(directory); }
    // True for a folder whose drive was not mounted when the list was loaded:
    // the item keeps its place, its Id (its value in the client's list) and
    // its line in the share file, but the folder is not shared now.
    bool DriveMissing() const { return FDriveMissing; }
    void SetDriveMissing(bool missing) { FDriveMissing = missing; }

    // Copies DirId and Directory; the Id is the list's business.
    void AssignTo(TCvnShareDirItem& target) const;

private:
    int32_t FId = 0;
    int32_t FDirId = 0;
    std::string FDirectory;
    bool FDriveMissing = false;
};

// The shared folders in list order; every item's Id is its index.
class TCvnShareDirs : public TCvnComponent {
public:
    // A new item appended to the list, its Id its index.
    virtual TCvnShareDirItem* Add();
    // Removes and frees the item at item's Id, then renumbers the rest; an Id
    // outside the list removes nothing.
    virtual void Delete(const TCvnShareDirItem& item);
    virtual void Clear();
    // The first index whose Directory is directory, -1 when none; an item
    // whose drive is missing is passed over. Linux folder names are
    // case-sensitive, so the comparison is exact.
    virtual int32_t IndexOf(const std::string& directory) const;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // None outside 0..Count-1.
    TCvnShareDirItem* Item(int32_t index) const;

private:
    std::vector<std::unique_ptr<TCvnShareDirItem>> FItems;
};
