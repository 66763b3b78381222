#pragma once

#include <cstdint>
#include <functional>

class QAbstractButton;
class QAction;
class QLabel;
class TCvnMediaCenter;
class TCvnPlayCore;
class TCvnUltraPlaylist;
class TepBMPSlider;

// The controls of the main window's play panel that follow playback.
struct TCvnPlayPanelControls {
    TepBMPSlider* SeekSlider = nullptr; // tkbarSeekSong, 0..100
    TepBMPSlider* VolumeBar = nullptr;  // tkbarVolume, 0..100
    QLabel* SongInfo = nullptr;         // labelPlaySongInfo
    QLabel* SongLength = nullptr;       // labelPlaySongLength
    QLabel* SongPosition = nullptr;     // labelPlaySongPosition
    TCvnUltraPlaylist* NowPlaying = nullptr;
    QAction* PlayRepeated = nullptr;           // actPlayRepeated
    QAction* PlayShuffled = nullptr;           // actPlayShuffled
    QAbstractButton* RepeatedButton = nullptr; // btnPlayRepeated
    QAbstractButton* ShuffledButton = nullptr; // btnPlayShuffled
};

// The transport of the main window: the Playlist actions that drive the
// media center, the seek slider, the volume bar with mute, the play-mode
// switches, and the labels that follow the media center's and the play
// core's events.
//
// The volume bar is 0..100 on every engine and is mapped into the range of
// the engine playing now each time it moves and each time an entry starts, so
// a muted bar stays silent whichever engine the next song needs.
//
// A play is recorded (OnRecordPlay) at the first position tick of an entry
// that is playing, not when it starts: an entry that fails before then was
// never heard.
//
// User-interface thread only.
class TCvnPlayPanel {
public:
    using TRecordPlayEvent = std::function<void(int32_t songId, int32_t fileId)>;

    TCvnPlayPanel(TCvnMediaCenter& center, const TCvnPlayPanelControls& controls);
    // Unbinds what HookPlaybackEvents bound.
    ~TCvnPlayPanel();
    TCvnPlayPanel(const TCvnPlayPanel&) = delete;
    TCvnPlayPanel& operator=(const TCvnPlayPanel&) = delete;

    // Binds the media center's and the play core's events, the slider and
    // the bar to this object; clears the labels and the slider.
    void HookPlaybackEvents();

    // Actions.
    void Play();
    void Pause();
    void Stop();
    void Previous();
    void Next();
    void Mute();
    bool Muted() const { return FMuted; }
    // The play-mode actions, with the check mark the action has now.
    void PlayRepeated(bool checked);
    void PlayShuffled(bool checked);
    // The play-mode buttons take their down state into the action first.
    void PlayRepeatedButtonClick();
    void PlayShuffledButtonClick();
    // Both actions' marks and both buttons' down state := the play core's switches.
    void ShowPlayModes();

    // Events.
    void MediaCenterAfterPlay();
    void MediaCenterPlayDone();
    void PlayCoreStreamMoved();
    void SeekSongChange();
    void VolumeChange();

    TRecordPlayEvent OnRecordPlay;

private:
    TCvnPlayCore* Core() const;
    void ApplyVolume();
    void SetSlider(int value);
    void ClearSongLabels();

    TCvnMediaCenter& FCenter;
    TCvnPlayPanelControls FControls;
    bool FVolumeGuard = false;
    bool FSeekGuard = false;
    bool FMuted = false;
    int FSavedVolume = 0;
    // The entry started last whose play is not recorded yet.
    bool FPlayPending = false;
    int32_t FPendingSongId = 0;
    int32_t FPendingFileId = 0;
    // Taken when the entry starts: the entry may leave the list while its song plays on.
    int32_t FPlayingSongLength = 0;
};
