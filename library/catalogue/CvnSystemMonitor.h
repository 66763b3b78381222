#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCvnLocalManager;
class TCvnSystemMonitor;

// One library folder on the watch list.
class TCvnSysMonNotifyItem {
public:
    const std::string& WatchFolder() const { return FWatchFolder; }
    void SetWatchFolder(std::string folder) { FWatchFolder = std::move(folder); }
    bool Active() const { return FActive; }
    void SetActive(bool active) { FActive = active; }
    TCvnSystemMonitor* SystemMonitor() const { return FSystemMonitor; }
    void SetSystemMonitor(TCvnSystemMonitor* monitor) { FSystemMonitor = monitor; }

private:
    std::string FWatchFolder;
    bool FActive = false;
    TCvnSystemMonitor* FSystemMonitor = nullptr;
};

// The list of library folders meant to be watched for changes on disk. The
// watching itself is switched off: Enabled is false from construction and
// nothing turns it on, so Activate and Deactivate change nothing and
// OnFolderChange is never raised. Used on the user-interface thread only.
class TCvnSystemMonitor {
public:
    TCvnLocalManager* Manager() const { return FManager; }
    void SetManager(TCvnLocalManager* manager) { FManager = manager; }
    bool Enabled() const { return FEnabled; }
    bool IsActive() const { return FActive; }

    // A new item at the end of the list; the caller sets its WatchFolder.
    TCvnSysMonNotifyItem* AddItem();
    void ClearItems();
    int GetCount() const;
    // Item i, nullptr outside the list.
    TCvnSysMonNotifyItem* GetItem(int i) const;
    // Called after the list has been rebuilt; nothing to do while watching is off.
    void UpdateWatches() {}
    void Activate();
    void Deactivate();

    std::function<void(TCvnSystemMonitor* sender, const std::string& folder)> OnFolderChange;

private:
    void SetItemsActive(bool active);

    TCvnLocalManager* FManager = nullptr;
    std::vector<std::unique_ptr<TCvnSysMonNotifyItem>> FItems;
    bool FEnabled = false;
    bool FActive = false;
};
