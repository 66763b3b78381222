#pragma once

#include "library/handoffs/CvnPlayWithBase.h"
#include "library/handoffs/CvnPlayWithWorker.h"
#include "platform/UiExecutor.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Hands the files to the outside player through the Winamp bridge: the
// player's list is replaced by the files still in the library and on disk,
// the first is chosen and played. The bridge works on the play-with worker's
// thread; the library is read here, on the user-interface thread.
class TCvnPlayWithWinamp : public TCvnPlayWithBase {
public:
    TCvnPlayWithWinamp(TCvnPlayWithManager* manager, TCvnPlayWithWorker::BridgeFactory makeBridge);

    // Opened when the player runs, or was started and came up.
    void Open(OpenDone done) override;
    void Close() override;
    // The paths of the files still in the library and on disk, for Play.
    void SendFiles() override;
    // Stop, clear the player's list, add the files SendFiles readied, list
    // position 0, play; done tells the bridge's EWinampError text when the
    // player went away since Open. Nothing is sent unless Opened (done is
    // then told at once).
    void Play(PlayDone done) override;

private:
    // The file's full path, empty when the library does not know it.
    std::string LibraryPath(int32_t fileId) const;
    // Runs work on the worker; told(what it gave) follows on the
    // user-interface thread while this binding lives.
    template <typename Result>
    void Exchange(std::function<Result(TCvnWinampAPI&, TCvnPlayWithWorker&)> work,
                  std::function<void(Result)> told);

    std::optional<std::vector<std::string>> FSending;
    platform::LifeToken FLife;
    // Last: joined before what its posts refer to goes.
    std::unique_ptr<TCvnPlayWithWorker> FWorker;
};
