#pragma once

#include "core/CvnComponent.h"
#include "library/catalogue/CvnMediaLibrarys.h"
#include "library/center/PlayCoreControl.h"
#include "library/lists/CvnPlaylistManager.h"
#include "platform/UiExecutor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TCvnNotifyMan;

enum class TCvnPlayState : uint8_t { mpsPlaying, mpsPause, mpsNone };

// The one object through which the user interface reaches the library and
// playback: it owns the library container, the play core and the
// notification hub, and walks the Now Playing list: first, next, previous or
// the current entry, in order or shuffled, starting again at the end when
// repeat is on.
//
// Events, sender first: OnPlayNext when another entry is chosen, OnPlayDone
// after every stop (also before each new entry), OnAfterPlay when an entry
// has started playing. An entry whose file is missing is never reported as
// played, and neither is one of a type the play core cannot play: the walk
// passes on to the next one. A song that ends because it
// could not be played is passed over the same way; when as many songs as the
// list holds have failed in a row, the walk stops as at the end of the list.
//
// User-interface thread only; the play core's end of song is posted to it.
class TCvnMediaCenter : public TCvnComponent {
public:
    using TNotifyEvent = std::function<void(TCvnMediaCenter* sender)>;

    // With the program's play core, which loads its decoder libraries from the program folder.
    TCvnMediaCenter();
    explicit TCvnMediaCenter(std::unique_ptr<PlayCoreControl> playCore);
    ~TCvnMediaCenter() override;

    // The folder of the library, habit and alias files; passed on to the container.
    const std::string& WorkPath() const { return FLib->WorkPath(); }
    void SetWorkPath(const std::string& path) { FLib->SetWorkPath(path); }
    TCvnMediaLibrarys* Lib() const { return FLib.get(); }
    PlayCoreControl* PlayControl() const { return FPlayCore.get(); }
    // The program's play core; none when a stand-in plays.
    TCvnPlayCore* PlayCore() const { return FPlayCore->Core(); }
    TCvnNotifyMan* NotifyMan() const { return FNotifyMan.get(); }
    TCvnPlayState PlayState() const { return FPlayState; }
    // The file opened for playing, empty when none.
    const std::string& FileName() const { return FFileName; }
    int32_t CurrPlayIndex() const;
    // Ignored unless 0 <= index < Count.
    void SetCurrPlayIndex(int32_t index);
    bool LibOpened() const { return FLibOpened; }
    const TCvnPlaylistManager::TNotifyEvent& OnRefreshList() const;
    void SetOnRefreshList(TCvnPlaylistManager::TNotifyEvent handler);
    // The shuffle generator's state, seeded from the time of day.
    uint32_t RandSeed() const { return FRandSeed; }
    void SetRandSeed(uint32_t seed) { FRandSeed = seed; }

    void OpenLib();
    // The catalogue's store files need nothing here (the local manager saves
    // them); in database mode the database is closed.
    void CloseLib() { FLib->Close(); }
    void StopScan();

    void PlayFirst();
    void PlayNext() { StepPlayIndex(+1); }
    void PlayPrevious() { StepPlayIndex(-1); }
    // Plays the entry at CurrIndex without OnPlayNext.
    void PlayCurrent();
    void Stop() { StopPlayback(); }
    void Pause();
    void Resume();

    // A position in 0 .. count - 1 from the shuffle generator.
    int32_t RandomPosition(int32_t count);

    TNotifyEvent OnPlayNext;
    TNotifyEvent OnAfterPlay;
    TNotifyEvent OnPlayDone;

private:
    TCvnPlaylistManager& Playlist() const { return *FLib->Playlist(); }
    void Raise(const TNotifyEvent& event);
    void SelectFirstItem();
    bool StepPlayIndex(int32_t delta);
    bool MoveIndex(int32_t delta);
    void PlayOrPassOn(int32_t delta);
    bool OpenCurrent();
    void StartPlayback();
    void StopPlayback();
    void PlayComplete();

    std::unique_ptr<TCvnMediaLibrarys> FLib;
    std::unique_ptr<PlayCoreControl> FPlayCore;
    std::unique_ptr<TCvnNotifyMan> FNotifyMan;
    TCvnPlayState FPlayState = TCvnPlayState::mpsNone;
    std::string FFileName;
    bool FLibOpened = false;
    uint32_t FRandSeed;
    int32_t FFailedInRow = 0; // songs ended as failures since a start or one that played
    // Changes with every open and stop, so an end of song posted for a file
    // that is no longer open does nothing.
    platform::OpenGeneration FOpened;
    platform::LifeToken FLife;
};
