#include "library/catalogue/CvnMediaLibrarys.h"

#include "library/catalogue/CvnLocalManager.h"
#include "library/database/CvnMediaDatabase.h"
#include "library/lists/CvnPlaylistManager.h"

#include <filesystem>
#include <system_error>

namespace {
const std::string LibraryFolderName = "Librarys/";
} // namespace

TCvnMediaLibrarys::TCvnMediaLibrarys()
    : FDatabase(std::make_unique<TCvnMediaDatabase>()), FPlaylist(std::make_unique<TCvnPlaylistManager>()),
      FLocalMan(std::make_unique<TCvnLocalManager>()) {
    FPlaylist->SetLib(this);
    FPlaylist->SetAlbumType(TCvnAlbumType::matRegular);
    FLocalMan->SetDatabase(FDatabase.get());
    FLocalMan->SetMediaLibs(this);
    FDatabase->SetWorkPath(FLocalMan->WorkPath());
}

TCvnMediaLibrarys::~TCvnMediaLibrarys() = default;

const std::string& TCvnMediaLibrarys::WorkPath() const {
    return FLocalMan->WorkPath();
}

void TCvnMediaLibrarys::SetWorkPath(const std::string& path) {
    FLocalMan->SetWorkPath(path);
    FDatabase->SetWorkPath(FLocalMan->WorkPath());
}

TCvnNotifyMan* TCvnMediaLibrarys::NotifyMan() const {
    return FLocalMan->NotifyMan();
}

void TCvnMediaLibrarys::SetNotifyMan(TCvnNotifyMan* notifyMan) {
    FLocalMan->SetNotifyMan(notifyMan);
}

// A folder that cannot be made shows later, when the stores cannot be written.
// The scan may be adding files on its own thread: the database is opened and
// closed under the library lock.
void TCvnMediaLibrarys::Open() {
    if (FLocalUseDatabase) {
        auto lock = FLocalMan->LockLibrary();
        FDatabase->Open();
        FDatabase->Connect();
    } else {
        std::error_code error;
        std::filesystem::create_directories(WorkPath() + LibraryFolderName, error);
    }
    FPlaylist->SetLib(this);
}

void TCvnMediaLibrarys::Close() {
    if (FLocalUseDatabase) {
        auto lock = FLocalMan->LockLibrary();
        FDatabase->Disconnect();
    }
}
