/*
 * Owns the local library manager and the playlist, and forwards the work path and the notify hub
 * to the manager, which alone stores them. The work path must be set before Open, which builds the
 * folder from it.
 */
#include "library/CvnMediaLibrarys.h"

#include "library/CvnLocalManager.h"
#include "library/CvnPlaylistManager.h"

#include <filesystem>
#include <system_error>

namespace {
const std::string LibraryFolderName = "Librarys/";
} // namespace

TCvnMediaLibrarys::TCvnMediaLibrarys()
    : FPlaylist(std::make_unique<TCvnPlaylistManager>()), FLocalMan(std::make_unique<TCvnLocalManager>()) {
    FPlaylist->SetLib(this);
    FPlaylist->SetAlbumType(TCvnAlbumType::matRegular);
}

// Defined here because the header only declares the two managers, and unique_ptr needs their full
// types to delete them.
TCvnMediaLibrarys::~TCvnMediaLibrarys() = default;

const std::string& TCvnMediaLibrarys::WorkPath() const {
    return FLocalMan->WorkPath();
}

void TCvnMediaLibrarys::SetWorkPath(const std::string& path) {
    FLocalMan->SetWorkPath(path);
}

TCvnNotifyMan* TCvnMediaLibrarys::NotifyMan() const {
    return FLocalMan->NotifyMan();
}

void TCvnMediaLibrarys::SetNotifyMan(TCvnNotifyMan* notifyMan) {
    FLocalMan->SetNotifyMan(notifyMan);
}

// A folder that cannot be made shows later, when the stores cannot be written.
void TCvnMediaLibrarys::Open() {
    std::error_code error;
    std::filesystem::create_directories(WorkPath() + LibraryFolderName, error);
    FPlaylist->SetLib(this);
}
