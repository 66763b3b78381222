/*
 * Plays queued files through TCvnPlayPanel and reads the result from real sliders, labels, actions
 * and buttons. The media center and its play core are the real ones, but the factory handed to
 * them builds RangeEngine objects, whose length and position each test sets by hand. A tick comes
 * either from calling PlayCoreStreamMoved directly or from advancing the time of TestUi(). What
 * the panel asks of the engine is read back from GivenVolume and SoughtTo, and recorded plays from
 * the fixture's list.
 */
#include "ui/nowplaying/CvnPlayPanel.h"

#include "ui/support/WidgetApplication.h"
#include "audio/CvnFormat.h"
#include "audio/CvnPlayCore.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/center/CvnMediaCenter.h"
#include "library/center/CvnPlayCoreControl.h"
#include "support/TestEnvironment.h"
#include "ui/nowplaying/CvnUltraPlaylist.h"
#include "ui/widgets/epBMPSlider.h"

#include <QActionGroup>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace corvane_test;

namespace {

// An engine with the volume range of its kind (MP3 0..100, WMA 7000..10000)
// that remembers the volume it was given last and reports a set length and
// position. A file whose name holds "bad" fails as a damaged file does.
class RangeEngine : public TCvnPlayKernelObject {
public:
    RangeEngine(TCvnPlayCore* core, uint8_t kind) : TCvnPlayKernelObject(core) {
        const bool wma = kind == EngineDirectShow;
        SetMinVolume(wma ? 7000 : 0);
        SetMaxVolume(wma ? 10000 : 100);
    }
    // Keeps the value in the engine's own units, so a test sees the converted volume and not the
    // slider's percentage.
    void SetVolume(int32_t value) override { GivenVolume = value; }
    void Play() override {
        TCvnPlayKernelObject::Play();
        // The base class starts the play first; the failure then ends a play already under way.
        if (FileName().find("bad") != std::string::npos)
            EndFailedPlay();
    }
    // The song plays to its end.
    void Finish() { DoPlayComplete(); }

    // Lies outside both volume ranges, so it cannot be mistaken for a volume that was given.
    int32_t GivenVolume = -1;
    int64_t Length = 0;
    int64_t Position = 0;
    // Stays at -1 until a seek arrives, which is how the tests prove that a slider update did not
    // seek.
    int64_t SoughtTo = -1;

protected:
    int64_t GetAudioLength() const override { return Length; }
    int64_t GetAudioPosition() const override { return Position; }
    void DoSetAudioPosition(int64_t value) override { SoughtTo = value; }
};

class PlayPanel : public ui_test::WidgetTest {
protected:
    PlayPanel()
        : FWork(MakeTempFolder()),
          FCenter(std::make_unique<TCvnPlayCoreControl>(
              [](uint8_t kind, TCvnPlayCore* core) { return std::make_unique<RangeEngine>(core, kind); })) {
        FCenter.SetWorkPath(FWork);
        // Has to come before the first Queue, which adds its file and entry through Lib().
        FCenter.OpenLib();
        // At most one of the two actions is checked, and both may be off, as the cases that
        // uncheck a switch expect.
        FModes.setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        for (QAction* action : {&FRepeatedAction, &FShuffledAction}) {
            action->setCheckable(true);
            FModes.addAction(action);
        }
        FRepeatedButton.setCheckable(true);
        FShuffledButton.setCheckable(true);
        FPanel = std::make_unique<TCvnPlayPanel>(
            FCenter,
            TCvnPlayPanelControls{&FSeek, &FVolume, &FInfo, &FLength, &FPosition, &FNowPlaying,
                                  &FRepeatedAction, &FShuffledAction, &FRepeatedButton, &FShuffledButton});
        FPanel->HookPlaybackEvents();
        FPanel->OnRecordPlay = [this](int32_t, int32_t fileId) { Recorded.push_back(fileId); };
    }

    // Appends a file of the library to Now Playing; its FileId.
    int32_t Queue(const std::string& name, int32_t songLengthMs = 240000) {
        // A real file is written, and the extension of its name decides which engine plays it. The
        // name also becomes the title, which the panel shows as its info text. The default length
        // of 240000 ms reads as 04:00.
        const std::string path = FWork + "music/" + name;
        WriteFile(path, "sound");
        const int32_t fileId = FCenter.Lib()->LocalMan()->AddFileByPath(path);
        TCvnPlaylistItem* item = FCenter.Lib()->Playlist()->AddItem();
        item->SetFileId(fileId);
        item->SetTitle(name);
        item->SetSongLength(songLengthMs);
        return fileId;
    }
    // The cast holds because the factory builds nothing but RangeEngine. Call it anew after a song
    // change instead of keeping the reference, since a file of another kind brings another engine.
    RangeEngine& Engine() const { return static_cast<RangeEngine&>(*FCenter.PlayCore()->Engine()); }

    std::string FWork;
    TCvnMediaCenter FCenter;
    TepBMPSlider FSeek;
    TepBMPSlider FVolume;
    QLabel FInfo, FLength, FPosition;
    TCvnUltraPlaylist FNowPlaying;
    QActionGroup FModes{nullptr};
    QAction FRepeatedAction, FShuffledAction;
    QToolButton FRepeatedButton, FShuffledButton;
    // Declared after the center and the widgets it was given pointers to, so it is destroyed
    // before them.
    std::unique_ptr<TCvnPlayPanel> FPanel;
    std::vector<int32_t> Recorded;
};

struct PlayModeCase {
    const char* name;
    bool repeated, shuffled; // before
    bool onRepeated;         // the Repeated switch is set, else the Shuffled one
    bool checked;
    bool wantRepeated, wantShuffled;
};

class PlayMode : public PlayPanel, public testing::WithParamInterface<PlayModeCase> {};

TEST_P(PlayMode, ActionsAndButtonsMirrorThePlayCore) {
    const PlayModeCase& c = GetParam();
    PlayCoreControl& core = *FCenter.PlayControl();
    core.SetRepeated(c.repeated);
    core.SetShuffled(c.shuffled);
    if (c.onRepeated)
        FPanel->PlayRepeated(c.checked);
    else
        FPanel->PlayShuffled(c.checked);
    EXPECT_EQ(core.Repeated(), c.wantRepeated);
    EXPECT_EQ(core.Shuffled(), c.wantShuffled);
    EXPECT_EQ(FRepeatedAction.isChecked(), c.wantRepeated);
    EXPECT_EQ(FShuffledAction.isChecked(), c.wantShuffled);
    EXPECT_EQ(FRepeatedButton.isChecked(), c.wantRepeated);
    EXPECT_EQ(FShuffledButton.isChecked(), c.wantShuffled);
}

// Each case starts with one mode on. Two switch it off and expect both off; the other two switch
// on the opposite mode and expect the first to go off, so no case ends with both on. In the last
// one shuffle is on, PlayRepeated(true) is called, and repeat alone remains. The names become part
// of the test names, which googletest wants unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Switches, PlayMode,
    testing::Values(PlayModeCase{"UncheckRepeatedLeavesShuffleOff", true, false, true, false, false, false},
                    PlayModeCase{"UncheckShuffledLeavesRepeatOff", false, true, false, false, false, false},
                    PlayModeCase{"CheckShuffledTurnsRepeatOff", true, false, false, true, false, true},
                    PlayModeCase{"CheckRepeatedTurnsShuffleOff", false, true, true, true, true, false}),
    [](const testing::TestParamInfo<PlayModeCase>& info) { return std::string(info.param.name); });

TEST_F(PlayPanel, ReleasingTheRepeatedButtonTurnsRepeatOff) {
    FCenter.PlayControl()->SetRepeated(true);
    // Qt toggles a checkable button before it reports the click, so the new state is set first and
    // the handler called after it.
    FRepeatedButton.setChecked(false);
    FPanel->PlayRepeatedButtonClick();
    EXPECT_FALSE(FCenter.PlayControl()->Repeated());
    EXPECT_FALSE(FCenter.PlayControl()->Shuffled());
    EXPECT_FALSE(FRepeatedAction.isChecked());
}

TEST_F(PlayPanel, MuteStaysSilentWhenTheNextSongNeedsAnotherEngine) {
    Queue("a.mp3");
    Queue("b.wma");
    FVolume.SetValue(60);
    FPanel->Play();
    EXPECT_EQ(Engine().GivenVolume, 60);
    FPanel->Mute();
    EXPECT_EQ(Engine().GivenVolume, 0);

    FPanel->Next();
    ASSERT_EQ(FCenter.PlayCore()->MinVolume(), 7000) << "the WMA engine plays now";
    // Zero lies below this engine's minimum of 7000, so muting hands over a plain 0 and does not
    // scale it into the range.
    EXPECT_EQ(Engine().GivenVolume, 0) << "silence, not the bottom of the WMA range";
    EXPECT_EQ(FVolume.Value(), 0);

    FPanel->Mute();
    EXPECT_EQ(FVolume.Value(), 60);
    // 7000 + 60 % of (10000 - 7000) = 8800. The slider position is what mute saved, and it is
    // converted again for the engine now in use.
    EXPECT_EQ(Engine().GivenVolume, 8800) << "60 % of the WMA range";
    EXPECT_FALSE(FPanel->Muted());
}

TEST_F(PlayPanel, MovingTheBarAboveZeroEndsMute) {
    Queue("a.mp3");
    FVolume.SetValue(40);
    FPanel->Play();
    FPanel->Mute();
    FVolume.SetValue(25);
    EXPECT_FALSE(FPanel->Muted());
    EXPECT_EQ(Engine().GivenVolume, 25);
    // The first call mutes and the second restores. The 40 saved by the earlier mute must be gone,
    // or it would come back here in place of 25.
    FPanel->Mute();
    FPanel->Mute();
    EXPECT_EQ(FVolume.Value(), 25) << "the next mute saves the new position";
}

TEST_F(PlayPanel, PositionTickMovesSliderAndLabel) {
    Queue("a.mp3", 240000);
    FPanel->Play();
    Engine().Length = 1000;
    // 750 of 1000 puts the slider at 75. The label applies the same share to the entry's song
    // length: 75 % of 240000 ms is 180000 ms, or 03:00.
    Engine().Position = 750;
    FPanel->PlayCoreStreamMoved();
    EXPECT_EQ(FSeek.Value(), 75);
    EXPECT_EQ(FPosition.text().toStdString(), "03:00 | ");
    EXPECT_EQ(FInfo.text().toStdString(), "a.mp3");
    EXPECT_EQ(FLength.text().toStdString(), "04:00");

    // With no length there is no share to work out, so slider and label show the start although
    // Position is still 750.
    Engine().Length = 0;
    FPanel->PlayCoreStreamMoved();
    EXPECT_EQ(FSeek.Value(), 0);
    EXPECT_EQ(FPosition.text().toStdString(), "00:00 | ");
}

// The song of a deleted entry plays on: the panel still tells its position, and
// clears itself when it ends with no entry left to go on to.
TEST_F(PlayPanel, SongOfADeletedEntryKeepsItsPositionAndClearsAtItsEnd) {
    Queue("a.mp3", 240000);
    FPanel->Play();
    // From here on the length can no longer be read from the entry, yet half of 240000 ms must
    // still show as 02:00.
    FCenter.Lib()->Playlist()->DeleteItem(0);
    Engine().Length = 1000;
    Engine().Position = 500;
    FPanel->PlayCoreStreamMoved();
    EXPECT_EQ(FSeek.Value(), 50);
    EXPECT_EQ(FPosition.text().toStdString(), "02:00 | ");
    EXPECT_EQ(FInfo.text().toStdString(), "a.mp3");

    Engine().Finish();
    // The panel's answer to the end of a song is looked at only after pending work has been run.
    TestUi().Drain();
    EXPECT_TRUE(FInfo.text().isEmpty());
    EXPECT_TRUE(FPosition.text().isEmpty());
    EXPECT_EQ(FCenter.FileName(), "");
}

// The slider shows where the song playing now is: the next song starts at
// the beginning before its first tick, and the end of the list leaves none.
TEST_F(PlayPanel, SeekSliderGoesToTheStartWhenASongStartsAndWhenPlayingEnds) {
    // With repeat off, the end of the second song is the end of the list.
    FCenter.PlayControl()->SetRepeated(false);
    Queue("a.mp3");
    Queue("b.mp3");
    FPanel->Play();
    Engine().Length = 1000;
    Engine().Position = 620;
    FPanel->PlayCoreStreamMoved();
    ASSERT_EQ(FSeek.Value(), 62);

    Engine().Finish();
    TestUi().Drain();
    ASSERT_EQ(FCenter.CurrPlayIndex(), 1);
    EXPECT_EQ(FSeek.Value(), 0) << "the next song, before its first tick";
    // The slider fell from 62 to 0 by the panel's own hand; taken for a move by the user, that
    // would have sought to 0.
    EXPECT_EQ(Engine().SoughtTo, -1) << "putting the slider back does not seek";

    // Brings the second song to 62 as well, so the zero after its end is a real change.
    Engine().Length = 1000;
    Engine().Position = 620;
    FPanel->PlayCoreStreamMoved();
    Engine().Finish();
    TestUi().Drain();
    ASSERT_EQ(FCenter.FileName(), "") << "the list has ended";
    EXPECT_EQ(FSeek.Value(), 0);
}

TEST_F(PlayPanel, SeekSliderMovesTheEngineButTicksDoNot) {
    Queue("a.mp3");
    FPanel->Play();
    Engine().Length = 3000;
    Engine().Position = 1500;
    FPanel->PlayCoreStreamMoved();
    EXPECT_EQ(Engine().SoughtTo, -1) << "the window's own slider update does not seek";
    FSeek.SetValue(20);
    // 20 % of the engine's length of 3000, in the engine's units.
    EXPECT_EQ(Engine().SoughtTo, 600);
}

TEST_F(PlayPanel, PlayIsRecordedAtTheFirstTickNotAtTheStart) {
    const int32_t bad = Queue("bad.mp3");
    const int32_t good = Queue("good.mp3");
    FPanel->Play();
    EXPECT_TRUE(Recorded.empty()) << "nothing is recorded when an entry starts";
    TestUi().AdvanceBy(1000); // the damaged file fails, the next one plays and ticks
    ASSERT_EQ(FCenter.CurrPlayIndex(), 1);
    EXPECT_EQ(Recorded, std::vector<int32_t>{good});
    // Were the ids equal, the comparison above could not tell which file was recorded.
    EXPECT_NE(good, bad);
    TestUi().AdvanceBy(3000);
    EXPECT_EQ(Recorded.size(), 1U) << "one play, however long it lasts";
}

TEST_F(PlayPanel, StopClearsThePanel) {
    Queue("a.mp3");
    FPanel->Play();
    // Moves the slider off zero, so that the check after Stop means something.
    FSeek.SetValue(40);
    FPanel->Stop();
    EXPECT_EQ(FSeek.Value(), 0);
    EXPECT_TRUE(FInfo.text().isEmpty());
    EXPECT_EQ(FNowPlaying.PlayIndex(), -1);
    // Time enough for a tick, had the stopped song gone on.
    TestUi().AdvanceBy(2000);
    EXPECT_TRUE(Recorded.empty());
}

} // namespace
