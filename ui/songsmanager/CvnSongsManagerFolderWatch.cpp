// The songs manager's folder watch: a folder the system monitor reports, or
// the user refreshes, is brought in step with the disk by a songs soldier.
// User-interface thread only.

#include "ui/songsmanager/CvnSongsManager.h"

#include "core/UltraShell.h"
#include "library/catalogue/CvnLocalManager.h"
#include "platform/ProgramPaths.h"
#include "ui/browser/CvnUltraTreeShow.h"
#include "ui/browser/CvnUltraTreeShowDirectory.h"
#include "ui/songsmanager/CvnSongsSoldier.h"

// Watches the folders the browser lists at this moment; without a browser the watch list ends up
// empty. Folders that join the browser later are not watched until this runs again.
void TCvnSongsManager::StartFolderWatch() {
    if (FSystemMonitor == nullptr)
        return;
    FSystemMonitor->OnFolderChange = [this](TCvnSystemMonitor* sender, const std::string& folder) {
        FolderChanged(sender, folder);
    };
    // The list is rebuilt from nothing, so a repeated call does not add a folder twice.
    FSystemMonitor->ClearItems();
    for (TCvnUltraTreeShowDirectory* dir = FMediaBrowser != nullptr ? FMediaBrowser->TopDir() : nullptr;
         dir != nullptr; dir = dir->Next()) {
        TCvnDirectoryDetail record;
        // A folder with no library record, or whose path is not a directory now, gets no watch.
        if (FLocalMan->GetDirDetail(dir->DirId(), record) && TUltraShell::IsDirectory(record.Directory()))
            FSystemMonitor->AddItem()->SetWatchFolder(record.Directory());
    }
    FSystemMonitor->UpdateWatches();
}

void TCvnSongsManager::FolderChanged(TCvnSystemMonitor* /*sender*/, const std::string& folder) {
    const std::string path = platform::WithTrailingSlash(folder);
    // A folder that is gone from the disk is left alone: its library entries are not synced away
    // here.
    if (!TUltraShell::IsDirectory(path))
        return;
    TCvnSongsSoldier soldier;
    soldier.SetSongsMan(this);
    soldier.SetDirectory(path);
    soldier.SyncFolder();
}

// Takes the path from the library record, not from the node's caption, and saves the library once
// the sync returns.
void TCvnSongsManager::RefreshFolder(TCvnUltraTreeShowDirectory* dir) {
    TCvnDirectoryDetail record;
    if (dir == nullptr || !FLocalMan->GetDirDetail(dir->DirId(), record))
        return;
    TCvnSongsSoldier soldier;
    soldier.SetSongsMan(this);
    soldier.SetDirectory(record.Directory());
    soldier.SyncFolder();
    FLocalMan->SaveLibrary();
}
