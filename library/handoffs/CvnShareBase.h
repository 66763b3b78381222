#pragma once

#include "core/CvnComponent.h"
#include "library/handoffs/CvnShareDirs.h"

#include <memory>
#include <string>

// The binding to one peer-to-peer client's list of shared folders. It keeps
// the folders this program shared (Dirs) in its own file below WorkPath and
// mirrors each change into the client's own list.
//
// User-interface thread only.
class TCvnShareBase : public TCvnComponent {
public:
    TCvnShareBase() : FDirs(std::make_unique<TCvnShareDirs>()) {}

    const std::string& WorkPath() const { return FWorkPath; }
    void SetWorkPath(std::string path) { FWorkPath = std::move(path); }
    const std::string& SoftName() const { return FSoftName; }
    bool Installed() { return GetInstalled(); }
    TCvnShareDirs* Dirs() const { return FDirs.get(); }

    virtual bool GetInstalled() = 0;
    virtual void Load() = 0;
    virtual void Save() = 0;
    virtual void ImportFromClient() = 0;
    virtual void ExportAllToClient() = 0;
    virtual void RemoveOwnFromClient() = 0;
    virtual void AddDirToClient(const TCvnShareDirItem& item) = 0;
    virtual void RemoveDirFromClient(const TCvnShareDirItem& item) = 0;

protected:
    void SetSoftName(std::string name) { FSoftName = std::move(name); }

private:
    std::string FWorkPath;
    std::string FSoftName;
    std::unique_ptr<TCvnShareDirs> FDirs;
};
