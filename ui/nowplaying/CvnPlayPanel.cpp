/*
 * Turns transport commands into calls on the media center and carries playback events back to the
 * slider, bar, labels and mode switches. HookPlaybackEvents has to run before events arrive. A
 * song then passes through MediaCenterAfterPlay, position ticks in PlayCoreStreamMoved, and
 * MediaCenterPlayDone. Two guard flags separate slider moves made by this code from moves that
 * should reach the engine.
 */
#include "ui/nowplaying/CvnPlayPanel.h"

#include "audio/CvnPlayCore.h"
#include "core/CvnUtils.h"
#include "library/center/CvnMediaCenter.h"
#include "ui/nowplaying/CvnUltraPlaylist.h"
#include "ui/widgets/FlagScope.h"
#include "ui/nowplaying/StatusTexts.h"
#include "ui/widgets/epBMPSlider.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>

namespace {

constexpr int kBarRange = 100;

// A missing label is skipped, so the panel works with only some controls supplied. With withHint
// the tooltip follows the text, and an empty text clears it too.
void SetLabel(QLabel* label, const std::string& text, bool withHint) {
    if (label == nullptr)
        return;
    label->setText(QString::fromStdString(text));
    if (withHint)
        label->setToolTip(QString::fromStdString(text));
}

// setChecked emits toggled but not triggered, so showing a mode does not run its action again.
void SetChecked(QAction* action, bool checked) {
    if (action != nullptr)
        action->setChecked(checked);
}

void SetDown(QAbstractButton* button, bool down) {
    if (button != nullptr)
        button->setChecked(down);
}

} // namespace

// The center is held by reference and must outlive the panel, whose destructor still uses it.
TCvnPlayPanel::TCvnPlayPanel(TCvnMediaCenter& center, const TCvnPlayPanelControls& controls)
    : FCenter(center), FControls(controls) {}

TCvnPlayPanel::~TCvnPlayPanel() {
    // These callbacks capture this and would otherwise call into a destroyed panel. The do-nothing
    // handlers set while hooking capture nothing and can stay.
    FCenter.OnAfterPlay = nullptr;
    FCenter.OnPlayDone = nullptr;
    if (TCvnPlayCore* core = Core())
        core->SetOnStreamMoved(nullptr);
    if (FControls.SeekSlider != nullptr)
        FControls.SeekSlider->OnChange = nullptr;
    if (FControls.VolumeBar != nullptr)
        FControls.VolumeBar->OnChange = nullptr;
}

TCvnPlayCore* TCvnPlayPanel::Core() const {
    return FCenter.PlayCore();
}

void TCvnPlayPanel::HookPlaybackEvents() {
    if (FControls.VolumeBar != nullptr) {
        // Keeps the range and value changes from being taken for a volume move, which matters when
        // the hook runs again and OnChange is already bound.
        FlagScope guard(FVolumeGuard, true);
        FControls.VolumeBar->SetMinValue(0);
        FControls.VolumeBar->SetMaxValue(kBarRange);
        TCvnPlayCore* core = Core();
        // The bar starts from the engine's own volume, scaled to 0..100, or at full when there is
        // no engine.
        FControls.VolumeBar->SetValue(core != nullptr
                                          ? TCvnPlayCore::Rescale(core->CurrVolume(), core->MinVolume(),
                                                                  core->MaxVolume(), 0, kBarRange)
                                          : kBarRange);
        FControls.VolumeBar->OnChange = [this](TepBMPSlider&) { VolumeChange(); };
    }
    if (FControls.SeekSlider != nullptr) {
        SetSlider(0);
        FControls.SeekSlider->OnChange = [this](TepBMPSlider&) { SeekSongChange(); };
    }
    // Bound to an empty body, which also drops a handler set earlier.
    FCenter.OnPlayNext = [](TCvnMediaCenter*) {};
    FCenter.OnAfterPlay = [this](TCvnMediaCenter*) { MediaCenterAfterPlay(); };
    FCenter.OnPlayDone = [this](TCvnMediaCenter*) { MediaCenterPlayDone(); };
    if (TCvnPlayCore* core = Core()) {
        core->SetOnStreamMoved([this](TCvnPlayKernelObject*) { PlayCoreStreamMoved(); });
        core->OnSetMaxValue = [](TCvnPlayCore*) {};
        core->SetPlayDisplayControl(nullptr);
    }
    ClearSongLabels();
    FMuted = false;
}

void TCvnPlayPanel::Play() {
    // No file loaded starts the first entry, and a paused one resumes. In other cases Play does
    // nothing, so it does not restart a song already playing.
    if (FCenter.FileName().empty())
        FCenter.PlayFirst();
    else if (FCenter.PlayState() == TCvnPlayState::mpsPause)
        FCenter.Resume();
}

void TCvnPlayPanel::Pause() {
    if (FCenter.PlayState() == TCvnPlayState::mpsPlaying)
        FCenter.Pause();
    else if (FCenter.PlayState() == TCvnPlayState::mpsPause)
        FCenter.Resume();
}

void TCvnPlayPanel::Stop() {
    FCenter.Stop();
    // Put back to the start under the seek guard, so the reset is not sent to the engine as a
    // seek.
    SetSlider(0);
}

void TCvnPlayPanel::Previous() {
    FCenter.PlayPrevious();
}

void TCvnPlayPanel::Next() {
    FCenter.PlayNext();
}

void TCvnPlayPanel::Mute() {
    if (FControls.VolumeBar == nullptr)
        return;
    // With the bar at 70, the first call saves 70 and moves the bar to 0; the second moves it back
    // to 70. FMuted is set before the bar moves, because the move can run VolumeChange, which
    // leaves the flag alone at 0.
    if (FMuted) {
        FMuted = false;
        FControls.VolumeBar->SetValue(FSavedVolume);
    } else {
        FSavedVolume = FControls.VolumeBar->Value();
        FMuted = true;
        FControls.VolumeBar->SetValue(0);
    }
    // A bar already at its target sends no change, yet the engine must follow.
    ApplyVolume();
}

// The two switches are independent in the play core: checking one clears the
// other (they are one exclusive group), unchecking one leaves the other alone.
void TCvnPlayPanel::PlayRepeated(bool checked) {
    PlayCoreControl& control = *FCenter.PlayControl();
    control.SetRepeated(checked);
    if (checked)
        control.SetShuffled(false);
    // The marks are redrawn from the play core after both switches are written, so actions and
    // buttons show the same state whichever was used.
    ShowPlayModes();
}

void TCvnPlayPanel::PlayShuffled(bool checked) {
    PlayCoreControl& control = *FCenter.PlayControl();
    control.SetShuffled(checked);
    if (checked)
        control.SetRepeated(false);
    ShowPlayModes();
}

void TCvnPlayPanel::PlayRepeatedButtonClick() {
    // The button already has its new down state when this runs, and that state is passed on as the
    // wanted mode.
    if (FControls.RepeatedButton != nullptr)
        PlayRepeated(FControls.RepeatedButton->isChecked());
}

void TCvnPlayPanel::PlayShuffledButtonClick() {
    if (FControls.ShuffledButton != nullptr)
        PlayShuffled(FControls.ShuffledButton->isChecked());
}

void TCvnPlayPanel::ShowPlayModes() {
    const PlayCoreControl& control = *FCenter.PlayControl();
    SetChecked(FControls.PlayRepeated, control.Repeated());
    SetChecked(FControls.PlayShuffled, control.Shuffled());
    SetDown(FControls.RepeatedButton, control.Repeated());
    SetDown(FControls.ShuffledButton, control.Shuffled());
}

void TCvnPlayPanel::MediaCenterAfterPlay() {
    // Comes before the item lookup, so the engine gets the bar's level even when the list has no
    // item at this index.
    ApplyVolume();
    const int32_t index = FCenter.CurrPlayIndex();
    const TCvnPlaylistItem* item = FCenter.Lib()->Playlist()->GetItem(index);
    if (item == nullptr)
        return;
    SetLabel(FControls.SongInfo, item->Title(), true);
    SetLabel(FControls.SongLength, MillisecondsToTimeText(item->SongLength()), false);
    if (FControls.SeekSlider != nullptr)
        FControls.SeekSlider->SetMaxValue(kBarRange);
    // Not where the song before left it, until the first position tick.
    SetSlider(0);
    // Opens a pending play that the first position tick completes. The ids are copied because the
    // item may leave the list before then. If another song starts before a tick, these fields are
    // overwritten and the earlier play is not recorded.
    FPlayPending = true;
    FPendingSongId = item->SongId();
    FPendingFileId = item->FileId();
    FPlayingSongLength = item->SongLength();
    if (FControls.NowPlaying != nullptr)
        FControls.NowPlaying->SetPlayIndex(index);
}

void TCvnPlayPanel::MediaCenterPlayDone() {
    // A song that ends before its first tick is dropped from recording.
    FPlayPending = false;
    ClearSongLabels();
    SetSlider(0);
    // An index of -1 stands for no entry playing.
    if (FControls.NowPlaying != nullptr)
        FControls.NowPlaying->SetPlayIndex(-1);
}

void TCvnPlayPanel::PlayCoreStreamMoved() {
    // Ticks outside playback are ignored, so a late one cannot move the slider after Stop has
    // reset it.
    if (FCenter.PlayState() != TCvnPlayState::mpsPlaying)
        return;
    if (FPlayPending) {
        // Cleared before the handler is called, so a tick arriving during that call cannot record
        // the play twice.
        FPlayPending = false;
        if (OnRecordPlay)
            OnRecordPlay(FPendingSongId, FPendingFileId);
    }
    const TCvnPlayCore* core = Core();
    const int64_t length = core != nullptr ? core->AudioLength() : 0;
    const int64_t position = core != nullptr ? core->AudioPosition() : 0;
    // Goes through SetSlider for its guard; without it each tick would seek the engine to the
    // slider's rounded position.
    SetSlider(SeekSliderPosition(position, length));
    SetLabel(FControls.SongPosition, SeekPositionText(position, length, FPlayingSongLength), false);
}

void TCvnPlayPanel::SeekSongChange() {
    TCvnPlayCore* core = Core();
    // FSeekGuard is up while SetSlider moves the slider, so only other moves become seeks.
    if (FSeekGuard || core == nullptr || FControls.SeekSlider == nullptr)
        return;
    core->SetAudioPosition(SeekTargetPosition(core->AudioLength(), FControls.SeekSlider->Value()));
}

void TCvnPlayPanel::VolumeChange() {
    if (FVolumeGuard || FControls.VolumeBar == nullptr)
        return;
    // Raising the bar above 0 ends the mute, so the next Mute saves the new level and not the old
    // one. A bar at 0 leaves the flag as it is.
    if (FControls.VolumeBar->Value() > 0)
        FMuted = false;
    ApplyVolume();
}

void TCvnPlayPanel::ApplyVolume() {
    // The engine and its range are fetched on each call, since the next song may use another
    // engine with different limits.
    TCvnPlayCore* core = Core();
    if (core == nullptr || FControls.VolumeBar == nullptr)
        return;
    core->SetCurrVolume(
        VolumeBarToEngine(FControls.VolumeBar->Value(), core->MinVolume(), core->MaxVolume()));
}

void TCvnPlayPanel::SetSlider(int value) {
    if (FControls.SeekSlider == nullptr)
        return;
    // Must be up before SetValue, which can call SeekSongChange straight away.
    FlagScope guard(FSeekGuard, true);
    FControls.SeekSlider->SetValue(value);
}

void TCvnPlayPanel::ClearSongLabels() {
    SetLabel(FControls.SongInfo, "", true);
    SetLabel(FControls.SongLength, "", false);
    SetLabel(FControls.SongPosition, "", false);
}
