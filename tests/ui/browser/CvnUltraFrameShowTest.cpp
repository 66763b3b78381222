#include "ui/browser/CvnUltraFrameShow.h"

#include "ui/support/MouseEvents.h"
#include "ui/support/SkinFixtures.h"
#include "ui/support/WidgetApplication.h"
#include "support/TestEnvironment.h"

#include <vector>

using namespace corvane_test;
using namespace ui_test;

namespace {

constexpr TColor32 Normal = 0xFF808080;
constexpr TColor32 Down = 0xFFFF0000;
constexpr TColor32 Active = 0xFF00FF00;
constexpr TColor32 White = 0xFFFFFFFF;

// The main window's letter bar: margins 6, 1, 6, gaps of 4, buttons of 25 by 25.
class CvnUltraFrameShow : public WidgetTest {
protected:
    // Writes the three pictures, stripWidth wide (none when 0), and loads them.
    void LoadStrip(int stripWidth) {
        const std::string folder = MakeTempFolder();
        if (stripWidth > 0) {
            WriteSolidImage(folder + "LetterButtons.bmp", QSize(stripWidth, 27), Normal);
            WriteSolidImage(folder + "LetterButtonsDown.bmp", QSize(stripWidth, 27), Down);
            WriteSolidImage(folder + "LetterButtonsActive.bmp", QSize(stripWidth, 27), Active);
        }
        bar.SetLeftMargin(6);
        bar.SetTopMargin(1);
        bar.SetRightMargin(6);
        bar.SetButtonSpace(4);
        bar.SetButtonWidth(25);
        bar.SetButtonHeight(25);
        bar.SetWorkPath(folder);
        bar.resize(800, 27);
        bar.OnClick = [this](TCvnUltraFrameShow* sender, int index) {
            EXPECT_EQ(sender, &bar);
            clicks.push_back(index);
        };
    }

    QPoint Centre(int index) const { return bar.ButtonRect(index).center(); }

    TColor32 PaintedAt(QPoint p) {
        bar.PaintNow();
        return PixelAt(bar.Buffer().Image(), p);
    }

    TCvnUltraFrameShow bar;
    std::vector<int> clicks;
};

} // namespace

TEST_F(CvnUltraFrameShow, ButtonCountFollowsTheStripWidthUpToTheAlphabet) {
    const struct {
        int stripWidth;
        int buttons;
    } cases[] = {{762, 26}, {761, 25}, {1200, 26}, {12, 0}, {10, 0}, {0, 0}};
    for (const auto& c : cases) {
        LoadStrip(c.stripWidth);
        EXPECT_EQ(bar.ButtonCount(), c.buttons) << "strip " << c.stripWidth << " px";
    }
}

TEST_F(CvnUltraFrameShow, PointsFindTheirButtonAndGapsNone) {
    LoadStrip(762);
    EXPECT_EQ(bar.ButtonRect(1), QRect(35, 1, 25, 25));
    EXPECT_TRUE(bar.ButtonRect(26).isEmpty());
    EXPECT_EQ(bar.ButtonAtPoint({6, 1}), 0);
    EXPECT_EQ(bar.ButtonAtPoint({30, 25}), 0);
    EXPECT_EQ(bar.ButtonAtPoint({33, 10}), -1) << "gap between buttons 0 and 1";
    EXPECT_EQ(bar.ButtonAtPoint({40, 0}), -1) << "top margin";
    EXPECT_EQ(bar.ButtonAtPoint({5, 10}), -1) << "left margin";
    EXPECT_EQ(bar.ButtonAtPoint({6 + 25 * 29 + 24, 10}), 25);
}

TEST_F(CvnUltraFrameShow, ReleaseReportsTheButtonUnderThePointer) {
    LoadStrip(762);
    Press(bar, Centre(3));
    EXPECT_EQ(PaintedAt(Centre(3)), Down);
    Release(bar, Centre(5));
    EXPECT_EQ(clicks, std::vector<int>{5});
    EXPECT_EQ(PaintedAt(Centre(3)), Normal);

    Press(bar, Centre(2), Qt::RightButton);
    Release(bar, {33, 10}, Qt::RightButton);
    EXPECT_EQ(clicks, std::vector<int>{5}) << "released in a gap";
    EXPECT_EQ(PaintedAt(Centre(2)), Normal);
}

TEST_F(CvnUltraFrameShow, HotLookFollowsThePointerButNeverCoversThePressedButton) {
    LoadStrip(762);
    Move(bar, Centre(4));
    EXPECT_EQ(PaintedAt(Centre(4)), Active);
    EXPECT_EQ(PaintedAt(Centre(3)), Normal);
    EXPECT_EQ(PaintedAt({790, 10}), White) << "beyond the strip";

    Press(bar, Centre(4));
    EXPECT_EQ(PaintedAt(Centre(4)), Down);
    Move(bar, Centre(6), Qt::LeftButton);
    EXPECT_EQ(PaintedAt(Centre(6)), Active);
    EXPECT_EQ(PaintedAt(Centre(4)), Down);
    Release(bar, Centre(6));
    EXPECT_EQ(PaintedAt(Centre(4)), Normal);

    Leave(bar);
    EXPECT_EQ(PaintedAt(Centre(6)), Normal);
}

TEST_F(CvnUltraFrameShow, WithoutPicturesTheBarIsPlainAndHasNoButtons) {
    LoadStrip(0);
    Press(bar, {20, 10});
    Release(bar, {20, 10});
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(PaintedAt({20, 10}), White);
}
