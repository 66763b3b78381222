#pragma once

#include "core/CvnComponent.h"

#include <memory>
#include <string>

class TCvnLocalManager;
class TCvnNotifyMan;
class TCvnPlaylistManager;

// The library container: the local library manager and the Now Playing list.
// User-interface thread only.
class TCvnMediaLibrarys : public TCvnComponent {
public:
    TCvnMediaLibrarys();
    ~TCvnMediaLibrarys() override;

    // The folder of the library and habit files; passed on to the local manager.
    const std::string& WorkPath() const;
    void SetWorkPath(const std::string& path);
    TCvnPlaylistManager* Playlist() const { return FPlaylist.get(); }
    TCvnLocalManager* LocalMan() const { return FLocalMan.get(); }
    // The hub the scan reports to; not owned, passed on to the local manager.
    TCvnNotifyMan* NotifyMan() const;
    void SetNotifyMan(TCvnNotifyMan* notifyMan);

    // Creates WorkPath + "Librarys/" when missing and hands the Now Playing
    // list its container. The stores are loaded later by the local manager.
    void Open();

private:
    std::unique_ptr<TCvnPlaylistManager> FPlaylist;
    std::unique_ptr<TCvnLocalManager> FLocalMan;
};
