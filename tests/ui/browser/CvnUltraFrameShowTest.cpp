/*
 * Tests the letter bar through what a user can observe: where its buttons lie, which colour is
 * painted at a point, and which index a click reports. A load helper writes button strips to a
 * folder, sets the bar's measures and records its clicks; each test calls one before it sends
 * pointer events. Solid colours stand for the normal, pressed and hot looks, so a single pixel
 * tells the state. Layout tests use a strip with a colour for each letter instead.
 */
#include "ui/browser/CvnUltraFrameShow.h"

#include "ui/support/MouseEvents.h"
#include "ui/support/SkinFixtures.h"
#include "ui/support/WidgetApplication.h"
#include "support/TestEnvironment.h"

#include <numeric>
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
        LoadStripFrom(folder);
    }

    void LoadStripFrom(const std::string& folder) {
        bar.SetLeftMargin(6);
        bar.SetTopMargin(1);
        bar.SetBottomMargin(1);
        bar.SetRightMargin(6);
        bar.SetButtonSpace(4);
        bar.SetButtonWidth(25);
        bar.SetButtonHeight(25);
        bar.SetWorkPath(folder);
        // One row is 1 + 25 + 1 = 27 high, and 800 is wider than the full strip, so all letters
        // start out on one row.
        bar.resize(800, 27);
        bar.OnClick = [this](TCvnUltraFrameShow* sender, int index) {
            EXPECT_EQ(sender, &bar);
            clicks.push_back(index);
        };
    }

    // The main window's 762-pixel strip with each letter's button in its own
    // colour (LetterColour), so a pixel tells which letter was painted there.
    void LoadLetterStrip() {
        const std::string folder = MakeTempFolder();
        for (const auto& [name, ground] : {std::pair{"LetterButtons.bmp", Normal},
                                           {"LetterButtonsDown.bmp", Down},
                                           {"LetterButtonsActive.bmp", Active}}) {
            QImage strip(762, 27, QImage::Format_RGB32);
            strip.fill(ground);
            // Only the normal picture gets letter colours; pressed and hot buttons stay plain Down
            // and Active. Letter i starts at 6 + i * 29, a button and a gap further for each
            // letter, and the last ends six pixels before 762.
            if (ground == Normal)
                for (int i = 0; i < 26; ++i)
                    for (int x = 0; x < 25; ++x)
                        for (int y = 0; y < 25; ++y)
                            strip.setPixel(6 + i * 29 + x, 1 + y, LetterColour(i));
            WriteImage(folder + name, strip);
        }
        LoadStripFrom(folder);
    }

    // The index goes into the red byte: letter 0 is 0xFF100040 and letter 25 is 0xFFD80040. All 26
    // differ from each other and from the three looks.
    static TColor32 LetterColour(int index) { return 0xFF000000 | (0x10 + index * 8) << 16 | 0x40; }

    // Asks the bar for its present layout, so the same index gives another point after a resize.
    QPoint Centre(int index) const { return bar.ButtonRect(index).center(); }

    TColor32 PaintedAt(QPoint p) {
        // Paints first, so the pixel shows the state after the latest event.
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
    // A full strip needs 6 + 26 * 25 + 25 * 4 + 6 = 762 pixels. One pixel less loses the last
    // button, a wider strip adds none beyond 26, and 12 pixels are the margins alone.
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
    // The last pixel of button 0 in both directions: 6 + 24 and 1 + 24. The gap after it covers x
    // from 31 to 34.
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
    // The click belongs to the button under the release, not to the one pressed, and the pressed
    // look of button 3 has to go although the pointer left it.
    Release(bar, Centre(5));
    EXPECT_EQ(clicks, std::vector<int>{5});
    EXPECT_EQ(PaintedAt(Centre(3)), Normal);

    Press(bar, Centre(2), Qt::RightButton);
    // The right button acts like the left. A release in a gap reports nothing but still ends the
    // pressed look.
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
    // With the button held, the hot look moves on to 6 while 4 stays pressed, so both looks show
    // at once.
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

// A bar narrower than its strip lays its buttons out in even rows and grows
// to their height, so every letter stays on the bar and answers a click.
struct NarrowBarCase {
    const char* name;
    int width;
    int rows;
};

// GoogleTest picks this up to describe a failing case in words instead of raw bytes.
void PrintTo(const NarrowBarCase& value, std::ostream* out) {
    *out << value.width << " px -> " << value.rows << " rows";
}

class CvnUltraFrameShowNarrow : public CvnUltraFrameShow,
                                public testing::WithParamInterface<NarrowBarCase> {};

TEST_P(CvnUltraFrameShowNarrow, EveryLetterLiesOnTheBarAndAnswersItsClick) {
    const NarrowBarCase& c = GetParam();
    LoadLetterStrip();
    // The height has to follow the width before any button is looked up, since the rows depend on
    // both.
    bar.resize(c.width, bar.heightForWidth(c.width));
    EXPECT_EQ(bar.RowCount(c.width), c.rows);
    // Every row carries its own top and bottom margin, so two rows are 54 high.
    EXPECT_EQ(bar.height(), c.rows * 27);
    for (int i = 0; i < 26; ++i) {
        const QRect button = bar.ButtonRect(i);
        EXPECT_TRUE(bar.rect().contains(button))
            << "letter " << char('A' + i) << " at " << button.x() << "," << button.y() << " is cut off";
        // Read before the press, because the pressed and hot pictures carry no letter colours.
        EXPECT_EQ(PaintedAt(button.center()), LetterColour(i)) << "letter " << char('A' + i);
        Press(bar, button.center());
        Release(bar, button.center());
    }
    std::vector<int> everyLetter(26);
    std::iota(everyLetter.begin(), everyLetter.end(), 0);
    // Equality with 0 to 25 in order also rules out a missing or doubled click.
    EXPECT_EQ(clicks, everyLetter);
}

// At 200 pixels a row holds six buttons (6 + 6 * 25 + 5 * 4 + 6 = 182), so 26 letters take five
// rows. 37 is the narrowest bar that holds one button with its margins.
const NarrowBarCase NarrowBarCases[] = {
    {"WholeStrip", 762, 1},        {"RestoredWindow", 716, 2}, {"WideTreePanel", 460, 2},
    {"QuarterOfTheStrip", 200, 5}, {"OneButtonWide", 37, 26},
};

INSTANTIATE_TEST_SUITE_P(LetterBar, CvnUltraFrameShowNarrow, testing::ValuesIn(NarrowBarCases),
                         [](const testing::TestParamInfo<NarrowBarCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CvnUltraFrameShow, ResizeMovesTheButtonsAndTheirPressedAndHotLooks) {
    LoadLetterStrip();
    bar.resize(800, bar.heightForWidth(800));
    // Kept from the single row, where Z is centred near x 743; on the bar of 560 pixels that point
    // must no longer find a button.
    const QPoint zOnOneRow = Centre(25);
    bar.resize(560, bar.heightForWidth(560));
    ASSERT_EQ(bar.height(), 54);
    EXPECT_EQ(bar.ButtonRect(12).top(), 1) << "M ends the first of two rows of 13";
    // The second row starts at 27, and its top margin puts the buttons at 28.
    EXPECT_EQ(bar.ButtonRect(13), QRect(6, 28, 25, 25)) << "N starts the second";
    EXPECT_EQ(bar.ButtonAtPoint(zOnOneRow), -1);
    EXPECT_EQ(PaintedAt({3, 40}), Normal) << "the strip's left margin begins the second row";
    EXPECT_EQ(PaintedAt({bar.ButtonRect(25).right() + 3, 40}), Normal) << "and its right margin ends it";

    Move(bar, Centre(25));
    EXPECT_EQ(PaintedAt(Centre(25)), Active);
    // Pressed without a move first, so the hot look stays on 25 while 24 shows as pressed, both on
    // the second row.
    Press(bar, Centre(24));
    EXPECT_EQ(PaintedAt(Centre(24)), Down);
    EXPECT_EQ(PaintedAt(Centre(25)), Active);
    Release(bar, Centre(24));
    EXPECT_EQ(clicks, std::vector<int>{24});
    EXPECT_EQ(PaintedAt(Centre(24)), LetterColour(24));
}
