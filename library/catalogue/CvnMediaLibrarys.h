#pragma once

#include "core/CvnComponent.h"

#include <memory>
#include <string>

class TCvnLocalManager;
class TCvnMediaDatabase;
class TCvnNotifyMan;
class TCvnPlaylistManager;

// The library container: the local library manager, the Now Playing list and
// the database back end. User-interface thread only.
class TCvnMediaLibrarys : public TCvnComponent {
public:
    TCvnMediaLibrarys();
    ~TCvnMediaLibrarys() override;

    // The folder of the library and habit files; passed on to the local manager.
    const std::string& WorkPath() const;
    void SetWorkPath(const std::string& path);
    TCvnPlaylistManager* Playlist() const { return FPlaylist.get(); }
    TCvnLocalManager* LocalMan() const { return FLocalMan.get(); }
    TCvnMediaDatabase* Database() const { return FDatabase.get(); }
    // Keeps the catalogue's ids and names in the database as well (off unless set;
    // set it before Open).
    bool LocalUseDatabase() const { return FLocalUseDatabase; }
    void SetLocalUseDatabase(bool use) { FLocalUseDatabase = use; }
    // The hub the scan reports to; not owned, passed on to the local manager.
    TCvnNotifyMan* NotifyMan() const;
    void SetNotifyMan(TCvnNotifyMan* notifyMan);

    // Creates WorkPath + "Librarys/" when missing (in database mode: opens the
    // database there) and hands the Now Playing list its container. The stores
    // are loaded later by the local manager.
    void Open();
    // Database mode: closes the database. The stores are saved by the local manager.
    void Close();

private:
    bool FLocalUseDatabase = false;
    // Declared first: it outlives the local manager, whose scan may still add files.
    std::unique_ptr<TCvnMediaDatabase> FDatabase;
    std::unique_ptr<TCvnPlaylistManager> FPlaylist;
    std::unique_ptr<TCvnLocalManager> FLocalMan;
};
