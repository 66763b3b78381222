#pragma once

#include <string>

class TCvnLocalManager;
class TCvnSongsManager;

// Brings one library folder in step with the disk: files that vanished leave
// the library and the folders view, new audio files come in and are queued
// for tag reading. Made for one re-sync and dropped. User-interface thread.
class TCvnSongsSoldier {
public:
    TCvnSongsManager* SongsMan() const { return FSongsMan; }
    // Also takes the manager's library.
    void SetSongsMan(TCvnSongsManager* manager);
    TCvnLocalManager* LocalMan() const { return FLocalMan; }
    // The folder path, ending with "/".
    const std::string& Directory() const { return FDirectory; }
    void SetDirectory(std::string folder) { FDirectory = std::move(folder); }
    bool SubFoldersIncluded() const { return FSubFoldersIncluded; }
    void SetSubFoldersIncluded(bool included) { FSubFoldersIncluded = included; }

    void SyncFolder();

private:
    void RemoveVanishedFiles();
    // Sub-folders are walked as the scan walks: no symbolic links to folders
    // (they can loop) and no hidden folders.
    void AddNewFiles(const std::string& folder);
    void RemoveVanishedFolder();

    TCvnSongsManager* FSongsMan = nullptr;
    TCvnLocalManager* FLocalMan = nullptr;
    std::string FDirectory;
    bool FSubFoldersIncluded = true;
    bool FChanged = false;
};
