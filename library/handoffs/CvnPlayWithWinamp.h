#pragma once

#include "library/handoffs/CvnPlayWithBase.h"
#include "library/handoffs/CvnWinampAPI.h"

#include <memory>

// Hands the files to the outside player through the Winamp bridge: the
// player's list is replaced by the files still in the library and on disk,
// the first is chosen and played.
class TCvnPlayWithWinamp : public TCvnPlayWithBase {
public:
    TCvnPlayWithWinamp(TCvnPlayWithManager* manager, std::unique_ptr<TCvnWinampAPI> bridge);

    TCvnWinampAPI* Bridge() const { return FBridge.get(); }

    // Opened when the player runs, or was started and came up.
    void Open(OpenDone done) override;
    void Close() override;
    // Raises EWinampError when the player has gone since Open.
    void SendFiles() override;
    void Play() override;

private:
    // The file's full path, empty when the library does not know it.
    std::string LibraryPath(int32_t fileId) const;

    std::unique_ptr<TCvnWinampAPI> FBridge;
};
