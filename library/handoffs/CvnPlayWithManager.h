#pragma once

#include "core/CvnComponent.h"
#include "library/handoffs/CvnPlayWithWinamp.h"

#include <cstdint>
#include <memory>

class TCvnMediaCenter;

enum class TCvnPlayWithType : uint8_t { pwtWinamp, pwtNone };

// Hands a list of library files to an outside player: Open; once it tells
// that the player opened, Clear, one AddFile per file (the caller sets its
// FileId), Play. The only binding is the Winamp one, whatever the type.
// User-interface thread only: the player is spoken to on a worker, and Open
// and Play tell what came of it later, on this thread.
class TCvnPlayWithManager : public TCvnComponent {
public:
    // The bridge speaks to the player named in the registry over a
    // session-bus connection of the worker's own.
    TCvnPlayWithManager();
    // Over the bridge given, which the worker takes.
    explicit TCvnPlayWithManager(std::unique_ptr<TCvnWinampAPI> bridge);
    ~TCvnPlayWithManager() override;

    TCvnMediaCenter* MediaCenter() const { return FMediaCenter; }
    void SetMediaCenter(TCvnMediaCenter* center) { FMediaCenter = center; }
    TCvnPlayWithType PlayWithType() const { return FPlayWithType; }
    // Closes the manager: the next action opens the player again.
    void SetPlayWithType(TCvnPlayWithType type);
    bool Opened() const { return FOpened; }
    TCvnPlayWithWinamp* Winamp() const { return FWinamp.get(); }

    // done(how the player opened) once the binding knows; Opened follows it.
    void Open(TCvnPlayWithBase::OpenDone done);
    void Close();
    void Clear();
    // None unless Opened.
    TCvnPlayWithFileItem* AddFile();
    // The binding's SendFiles, then its Play; done(the bridge's EWinampError
    // text) when the player has gone since Open, done("") otherwise, and at
    // once when not Opened.
    void Play(TCvnPlayWithBase::PlayDone done);

private:
    TCvnMediaCenter* FMediaCenter = nullptr;
    TCvnPlayWithType FPlayWithType = TCvnPlayWithType::pwtWinamp;
    bool FOpened = false;
    std::unique_ptr<TCvnPlayWithWinamp> FWinamp;
    TCvnPlayWithBase* FCurrent;
};
