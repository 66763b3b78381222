/*
 * Drives a skinned button through mouse events sent to its parent control and checks its state,
 * its clicks and the pixel painted at its centre. Each state's picture has its own colour, so that
 * one pixel tells which picture was drawn. Hover and repeat run on timers, which the tests move
 * forward through the virtual clock of TestUi. A timer count of zero shows that the button has
 * stopped watching.
 */
#include "ui/widgets/CvnButton.h"

#include "ui/support/MouseEvents.h"
#include "ui/support/PlainControl.h"
#include "ui/support/SkinFixtures.h"
#include "ui/support/WidgetApplication.h"
#include "support/TestEnvironment.h"

using namespace corvane_test;
using namespace ui_test;
using enum TCvnButtonState;

namespace {

constexpr TColor32 UpColor = 0xFF808080;
constexpr TColor32 DownColor = 0xFFFF0000;
constexpr TColor32 ActiveColor = 0xFF00FF00;

// A 10 by 10 button at (20, 20) on a 60 by 60 control.
class CvnButton : public WidgetTest {
protected:
    // The bounds are set before any picture is loaded; the 10 by 10 pictures then keep that size.
    // The handler counts clicks and checks that the sender is this button.
    CvnButton() {
        control.resize(60, 60);
        button.SetParent(&control);
        button.SetBounds(QRect(20, 20, 10, 10));
        button.OnClick = [this](TCvnButton* sender) {
            EXPECT_EQ(sender, &button);
            ++clicks;
        };
    }

    // Writes the pictures whose colour is given (0 leaves that file out) and loads them.
    void LoadPictures(TColor32 up, TColor32 down, TColor32 active) {
        const std::string folder = MakeTempFolder();
        const struct {
            const char* suffix;
            TColor32 color;
        } files[] = {{"_Up.bmp", up}, {"_Down.bmp", down}, {"_Active.bmp", active}};
        for (const auto& f : files) {
            // Zero can mark a missing picture because the colours used here are opaque and so
            // never 0.
            if (f.color != 0)
                WriteSolidImage(folder + "Go" + f.suffix, QSize(10, 10), f.color);
        }
        button.SetImagePath(folder);
        button.SetButtonName("Go");
    }

    // (25, 25) lies inside the button, which covers 20 to 29 both ways. Painting anew on each call
    // shows the current state.
    TColor32 ButtonPixel() { return PixelAt(control.Painted(), {25, 25}); }

    PlainControl control;
    // Declared after its parent control and so destroyed before it.
    TCvnButton button;
    int clicks = 0;
};

} // namespace

TEST_F(CvnButton, HoverShowsTheActivePictureUntilThePointerLeaves) {
    LoadPictures(UpColor, DownColor, ActiveColor);
    EXPECT_EQ(ButtonPixel(), UpColor);
    Move(control, {25, 25});
    EXPECT_EQ(button.ButtonState(), mbsActive);
    EXPECT_EQ(ButtonPixel(), ActiveColor);

    Move(control, {5, 5}); // still on the control, off the button
    EXPECT_EQ(button.ButtonState(), mbsActive) << "the watch notices at its next tick";
    TestUi().AdvanceBy(TCvnButton::HoverWatchIntervalMs);
    EXPECT_EQ(ButtonPixel(), UpColor);
    // Once the pointer is gone, the hover watch has to end itself; a timer still running here
    // would tick on for an idle button.
    EXPECT_EQ(TestUi().ActiveTimerCount(), 0u);

    Move(control, {22, 22});
    Leave(control); // straight out of the window
    TestUi().AdvanceBy(TCvnButton::HoverWatchIntervalMs);
    EXPECT_EQ(button.ButtonState(), mbsUp);
}

// Hover, press and disable all fall back on the one picture that exists. mbsNone is different:
// nothing is drawn and the control's background shows.
TEST_F(CvnButton, MissingStatePicturesDrawTheUpPicture) {
    LoadPictures(UpColor, 0, 0);
    Move(control, {25, 25});
    EXPECT_EQ(ButtonPixel(), UpColor);
    Press(control, {25, 25});
    EXPECT_EQ(button.ButtonState(), mbsDown);
    EXPECT_EQ(ButtonPixel(), UpColor);
    button.SetButtonState(mbsDisable);
    EXPECT_EQ(ButtonPixel(), UpColor);
    button.SetButtonState(mbsNone);
    EXPECT_EQ(ButtonPixel(), PlainControl::Background);
}

TEST_F(CvnButton, WithoutAnUpPictureTheButtonTakesTheSizeOfAnother) {
    const std::string folder = MakeTempFolder();
    WriteSolidImage(folder + "Go_Active.bmp", QSize(7, 4), ActiveColor);
    button.SetImagePath(folder);
    button.SetButtonName("Go");
    // The 10 by 10 bounds shrink to the 7 by 4 of the active picture, while the top-left corner
    // stays.
    EXPECT_EQ(button.Bounds(), QRect(20, 20, 7, 4));
}

TEST_F(CvnButton, HeldButtonRepeatsOnlyWhileThePointerIsInside) {
    LoadPictures(UpColor, DownColor, ActiveColor);
    Press(control, {25, 25});
    EXPECT_EQ(ButtonPixel(), DownColor);
    // Three intervals give exactly three clicks, so the press itself doesn't count as one.
    TestUi().AdvanceBy(3 * TCvnButton::RepeatIntervalMs);
    EXPECT_EQ(clicks, 3);

    Move(control, {50, 50}, Qt::LeftButton);
    TestUi().AdvanceBy(3 * TCvnButton::RepeatIntervalMs);
    EXPECT_EQ(clicks, 3) << "no repeat outside";
    Release(control, {50, 50});
    EXPECT_EQ(clicks, 3) << "no final click outside";
    EXPECT_EQ(button.ButtonState(), mbsUp);
    EXPECT_EQ(TestUi().ActiveTimerCount(), 0u);

    // This press is released before an interval has passed, so the click comes from the release
    // alone.
    Press(control, {25, 25});
    Release(control, {26, 26});
    EXPECT_EQ(clicks, 4) << "one click at release inside";

    // With repeating off, holding for five intervals adds nothing and only the release clicks,
    // taking the count from 4 to 5.
    button.SetClickContinuously(false);
    Press(control, {25, 25});
    TestUi().AdvanceBy(5 * TCvnButton::RepeatIntervalMs);
    Release(control, {25, 25});
    EXPECT_EQ(clicks, 5);
}
