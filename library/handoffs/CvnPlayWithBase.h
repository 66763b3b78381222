#pragma once

#include "core/CvnComponent.h"
#include "library/handoffs/CvnWinampAPI.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCvnPlayWithManager;

// One library file to hand to the outside player.
class TCvnPlayWithFileItem : public TCvnComponent {
public:
    int32_t FileId() const { return FFileId; }
    void SetFileId(int32_t fileId) { FFileId = fileId; }

private:
    int32_t FFileId = 0;
};

// The binding to one outside player: it collects file items and hands them
// over. User-interface thread only; the player is spoken to off it, and what
// came of it is told back on it.
class TCvnPlayWithBase : public TCvnComponent {
public:
    explicit TCvnPlayWithBase(TCvnPlayWithManager* manager) : FManager(manager) {}

    TCvnPlayWithManager* Manager() const { return FManager; }
    void SetManager(TCvnPlayWithManager* manager) { FManager = manager; }
    bool Opened() const { return FOpened; }
    void SetOpened(bool opened) { FOpened = opened; }
    int32_t FileCount() const { return static_cast<int32_t>(FFiles.size()); }
    // None outside 0..FileCount-1.
    TCvnPlayWithFileItem* FileItem(int32_t index) const;

    virtual TCvnPlayWithFileItem* AddFile();
    virtual void Clear();
    // Told how opening the player went once that is known, which may be
    // seconds later while a started player comes up.
    using OpenDone = std::function<void(TWLaunch launched)>;
    // Told once the player has taken the files and plays: an empty text, or
    // why it could not.
    using PlayDone = std::function<void(const std::string& error)>;
    virtual void Open(OpenDone done) = 0;
    virtual void Close() = 0;
    // Readies the files for the next Play.
    virtual void SendFiles() = 0;
    virtual void Play(PlayDone done) = 0;

private:
    TCvnPlayWithManager* FManager;
    bool FOpened = false;
    std::vector<std::unique_ptr<TCvnPlayWithFileItem>> FFiles;
};
