#include "library/handoffs/CvnPlayWithWinamp.h"

#include "core/CvnUtils.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/center/CvnMediaCenter.h"
#include "library/handoffs/CvnPlayWithManager.h"
#include "library/records/LibraryRecords.h"

TCvnPlayWithWinamp::TCvnPlayWithWinamp(TCvnPlayWithManager* manager, std::unique_ptr<TCvnWinampAPI> bridge)
    : TCvnPlayWithBase(manager), FBridge(std::move(bridge)) {}

void TCvnPlayWithWinamp::Open(OpenDone done) {
    FBridge->Launch([this, done = std::move(done)](bool running) {
        SetOpened(running);
        done(running);
    });
}

void TCvnPlayWithWinamp::Close() {
    SetOpened(false);
}

std::string TCvnPlayWithWinamp::LibraryPath(int32_t fileId) const {
    TCvnMediaCenter* center = Manager() != nullptr ? Manager()->MediaCenter() : nullptr;
    TCvnLocalManager* library = center != nullptr ? center->Lib()->LocalMan() : nullptr;
    if (library == nullptr)
        return {};
    TCvnSongFileDetail file;
    TCvnDirectoryDetail dir;
    if (!library->GetFileDetail(fileId, file) || !library->GetDirDetail(file.DirId(), dir))
        return {};
    return dir.Directory() + file.FileName();
}

void TCvnPlayWithWinamp::SendFiles() {
    if (!Opened())
        return;
    FBridge->Stop();
    FBridge->ClearPlaylist();
    for (int32_t i = 0; i < FileCount(); ++i) {
        const int32_t fileId = FileItem(i)->FileId();
        if (fileId <= 0)
            continue;
        const std::string path = LibraryPath(fileId);
        // A path too long for the bridge is left out like a file gone from the disk.
        if (!path.empty() && IsExistingFile(path))
            FBridge->EnqueueFile(path);
    }
    FBridge->SetPlaylistPos(0);
}

void TCvnPlayWithWinamp::Play() {
    if (Opened())
        FBridge->Play();
}
