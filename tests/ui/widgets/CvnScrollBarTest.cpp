/*
 * Checks a skinned scroll bar whose thumb works like a spring-loaded lever: the further it is
 * dragged from the centre, the faster the position scrolls, and on release it returns. Tests call
 * SetUpBar, send presses, moves and releases to the parent control, and compare position, thumb
 * place and painted pixels. Auto-scroll depends on time, so they advance the virtual clock of
 * TestUi. The points pressed use x = 28, inside the bar's columns 20 to 35.
 */
#include "ui/widgets/CvnScrollBar.h"

#include "ui/support/MouseEvents.h"
#include "ui/support/PlainControl.h"
#include "ui/support/SkinFixtures.h"
#include "ui/support/WidgetApplication.h"
#include "support/TestEnvironment.h"

using namespace corvane_test;
using namespace ui_test;

namespace {

constexpr TColor32 ThumbColor = 0xFFFF0000;
// No picture has this colour; the bar paints it itself where neither arrow nor thumb lies.
constexpr TColor32 TrackColor = 0xFFB5B2B5;

// A bar at (20, 0), 200 high, with 16-pixel arrows and a 20-pixel thumb: the
// track holds rows 16 to 183, the thumb rests at 90, and half its travel is 74.
class CvnScrollBar : public WidgetTest {
protected:
    // Can be called again within a test: it puts the position back to 500 but leaves posChanges as
    // it is. The handler is set after the first SetPosition, so on a fresh bar the count starts at
    // 0.
    void SetUpBar(bool withThumb = true) {
        const std::string folder = MakeTempFolder();
        WriteSolidImage(folder + "PrevArrow_Up.bmp", QSize(16, 16), 0xFF000000);
        WriteSolidImage(folder + "NextArrow_Up.bmp", QSize(16, 16), 0xFF000000);
        if (withThumb)
            WriteSolidImage(folder + "VertThumb.bmp", QSize(16, 20), ThumbColor);
        control.resize(40, 200);
        bar.SetParent(&control);
        bar.SetImagePath(folder);
        // The width of 30 doesn't last: the bar ends up 16 wide, like its pictures.
        bar.SetBounds(QRect(20, 0, 30, 200));
        bar.SetMax(1000);
        bar.SetPosition(500);
        bar.SetLargeChange(100);
        bar.OnPosChange = [this](TCvnScrollBar* sender) {
            EXPECT_EQ(sender, &bar);
            ++posChanges;
        };
    }

    // Grabs the thumb 10 pixels below its top.
    void GrabThumb() {
        // The track is 184 - 16 = 168 high, which leaves the 20-pixel thumb 148 of travel; half of
        // that, 74, below 16 gives 90. A failure here only leaves this helper, not the test.
        ASSERT_EQ(bar.ThumbTop(), 90);
        Press(control, {28, 100});
    }

    PlainControl control;
    TCvnScrollBar bar;
    int posChanges = 0;
};

} // namespace

TEST_F(CvnScrollBar, ArrangesArrowsTrackAndThumb) {
    SetUpBar();
    EXPECT_EQ(bar.Bounds(), QRect(20, 0, 16, 200));
    EXPECT_EQ(bar.PrevArrow().Bounds(), QRect(20, 0, 16, 16));
    EXPECT_EQ(bar.NextArrow().Bounds(), QRect(20, 184, 16, 16));
    EXPECT_EQ(bar.TrackTop(), 16);
    EXPECT_EQ(bar.TrackBottom(), 184);
    const QImage& painted = control.Painted();
    // The pixel pairs at 89 and 90 and at 109 and 110 pin both edges of the thumb, which covers 20
    // rows from 90.
    EXPECT_EQ(PixelAt(painted, {28, 89}), TrackColor);
    EXPECT_EQ(PixelAt(painted, {28, 90}), ThumbColor);
    EXPECT_EQ(PixelAt(painted, {28, 109}), ThumbColor);
    EXPECT_EQ(PixelAt(painted, {28, 110}), TrackColor);
    EXPECT_EQ(PixelAt(painted, {28, 5}), 0xFF000000u);
}

TEST_F(CvnScrollBar, PositionStaysInsideTheRangeAndFiresOnlyOnChange) {
    SetUpBar();
    bar.SetPosition(1500);
    EXPECT_EQ(bar.Position(), 1000);
    EXPECT_EQ(posChanges, 1);
    // The bar is already at 1000, and 2000 is clamped to 1000, so neither call is a change.
    bar.SetPosition(1000);
    bar.SetPosition(2000);
    EXPECT_EQ(posChanges, 1);
    bar.SetPosition(-3);
    EXPECT_EQ(bar.Position(), 0);

    // The order matters: Max is 10 after the second call, which is what then limits Min to 10.
    bar.SetMin(10);
    bar.SetMax(5);
    EXPECT_EQ(bar.Max(), 10) << "Max below Min becomes Min";
    bar.SetMin(50);
    EXPECT_EQ(bar.Min(), 10) << "Min above Max becomes Max";
}

TEST_F(CvnScrollBar, ArrowsStepBySmallChangeAndStopAtTheEnds) {
    SetUpBar();
    bar.SetSmallChange(8);
    Press(control, {28, 190});
    Release(control, {28, 190});
    // One step of 8 down gives 508; two steps up from there give 492.
    EXPECT_EQ(bar.Position(), 508);
    Press(control, {28, 5});
    Release(control, {28, 5});
    Press(control, {28, 5});
    Release(control, {28, 5});
    EXPECT_EQ(bar.Position(), 492);

    bar.SetPosition(0);
    Press(control, {28, 5});
    Release(control, {28, 5});
    EXPECT_EQ(bar.Position(), 0);
    bar.SetPosition(1000);
    Press(control, {28, 190});
    Release(control, {28, 190});
    EXPECT_EQ(bar.Position(), 1000);
}

TEST_F(CvnScrollBar, TrackPressesPageAtRelease) {
    SetUpBar();
    // Row 30 is above the thumb and row 170 below it, so the releases page by LargeChange, first
    // from 500 to 400 and then back.
    Press(control, {28, 30});
    EXPECT_EQ(bar.Position(), 500);
    Release(control, {28, 30});
    EXPECT_EQ(bar.Position(), 400);
    Press(control, {28, 170});
    Release(control, {28, 170});
    EXPECT_EQ(bar.Position(), 500);
}

// After a drag far down, a move to y puts the thumb's top at y - 10, unless
// that lies within 4 pixels of the centre (90), where it snaps to the centre.
TEST_F(CvnScrollBar, ThumbSnapsToTheCentreInsideTheDeadZone) {
    const struct {
        int pointerY;
        int thumbTop;
    } cases[] = {{100, 90}, {96, 90}, {104, 90}, {105, 95}, {95, 85}, {94, 84}};
    for (const auto& c : cases) {
        SetUpBar();
        GrabThumb();
        // The long move comes first because moves of under six pixels are ignored; from 140, each
        // of the tested points is far enough away to be accepted.
        Move(control, {28, 140}, Qt::LeftButton);
        ASSERT_EQ(bar.ThumbTop(), 130);
        Move(control, {28, c.pointerY}, Qt::LeftButton);
        EXPECT_EQ(bar.ThumbTop(), c.thumbTop) << "pointer at " << c.pointerY;
        Release(control, {28, c.pointerY});
    }
}

TEST_F(CvnScrollBar, ThumbAtTheCentreDoesNotScroll) {
    SetUpBar();
    GrabThumb();
    Move(control, {28, 140}, Qt::LeftButton);
    Move(control, {28, 102}, Qt::LeftButton);
    // Read after the snap, since the drag down to 140 may already have scrolled.
    const int position = bar.Position();
    TestUi().AdvanceBy(500);
    EXPECT_EQ(bar.MoveDirect(), TCvnSSMoveDirect::tmdNone);
    EXPECT_EQ(bar.Position(), position);
}

TEST_F(CvnScrollBar, MovesUnderSixPixelsAreIgnored) {
    SetUpBar();
    GrabThumb();
    // Five pixels from the grab at 100, one short of what is accepted.
    Move(control, {28, 105}, Qt::LeftButton);
    EXPECT_EQ(bar.ThumbTop(), 90);
    EXPECT_EQ(TestUi().ActiveTimerCount(), 0u) << "no auto-scroll before an accepted move";
}

TEST_F(CvnScrollBar, ThumbAtEitherEndScrollsFortyEveryTickUntilReleased) {
    const struct {
        const char* end;
        int pointerY;
        int step;
    } cases[] = {{"top", 0, -40}, {"bottom", 199, 40}};
    for (const auto& c : cases) {
        SetUpBar();
        GrabThumb();
        Move(control, {28, c.pointerY}, Qt::LeftButton);
        EXPECT_EQ(bar.Position(), 500 + c.step) << c.end << ": the first step comes at once";
        TestUi().AdvanceBy(3 * TCvnScrollBar::AutoScrollTickMs);
        // One step at once and three from the ticks make four: 500 - 160 = 340 at the top, 500 +
        // 160 = 660 at the bottom.
        EXPECT_EQ(bar.Position(), 500 + 4 * c.step) << c.end;

        Release(control, {28, c.pointerY});
        EXPECT_EQ(bar.ThumbTop(), 90) << c.end << ": the thumb springs back";
        TestUi().AdvanceBy(5 * TCvnScrollBar::AutoScrollTickMs);
        EXPECT_EQ(bar.Position(), 500 + 4 * c.step) << c.end;
        EXPECT_EQ(TestUi().ActiveTimerCount(), 0u);
    }
}

// Half-way between the centre and the bottom the interval is 80 ms and the step 20.
TEST_F(CvnScrollBar, ThumbHalfWayStepsOnceTheIntervalHasPassed) {
    SetUpBar();
    GrabThumb();
    // 37 is half of the 74 pixels of travel, so the thumb's top goes to 127.
    Move(control, {28, 100 + 37}, Qt::LeftButton);
    EXPECT_EQ(bar.ThumbMoveInterval(), 80);
    EXPECT_EQ(bar.Position(), 520);
    // Steps happen only on ticks, and more than 80 ms must have gone by since the last step; the
    // fifth tick doesn't get there, the sixth does.
    TestUi().AdvanceBy(5 * TCvnScrollBar::AutoScrollTickMs);
    EXPECT_EQ(bar.Position(), 520) << "80 ms have not yet been passed";
    TestUi().AdvanceBy(TCvnScrollBar::AutoScrollTickMs);
    EXPECT_EQ(bar.Position(), 540);
    Release(control, {28, 137});
}

TEST_F(CvnScrollBar, WithoutAThumbPictureTheTrackIsPlainAndOnlyPages) {
    SetUpBar(false);
    EXPECT_TRUE(bar.Thumb().isNull());
    EXPECT_EQ(PixelAt(control.Painted(), {28, 100}), TrackColor);
    Press(control, {28, 100});
    // With no thumb to grab, the move in between changes nothing, and the release pages once: 500
    // + 100 = 600.
    Move(control, {28, 10}, Qt::LeftButton);
    Release(control, {28, 100});
    EXPECT_EQ(bar.Position(), 600);
}
