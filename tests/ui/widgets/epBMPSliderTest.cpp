/*
 * Checks how the slider turns values into thumb positions and back, and how dragging, keys and
 * held clicks change the value. Most tests share a fixture with round numbers: the thumb's left
 * edge runs from x = 6 to 206 for the values 0 to 100, so one value is two pixels. Mouse events
 * are sent directly to the thumb or the slider, and time moves only through TestUi().AdvanceBy,
 * which makes the repeat steps exact. The last tests look at rendered pixels.
 */
#include "ui/epBMPSlider.h"

#include "UiTestSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QPainter>

#include <limits>

using namespace corvane_test;

namespace {

// A horizontal slider whose thumb can travel 200 pixels: 232 wide, so the
// ruler is 220 long, and a thumb 20 wide.
struct SliderFixture : testing::Test {
    SliderFixture() {
        slider.resize(232, 40);
        slider.SetImage(TepBMPSlider::ImageHRuler, Solid(20, 4, Qt::gray));
        slider.SetNumThumbStates(1);
        slider.SetImage(TepBMPSlider::ImageHThumb, Solid(20, 10, Qt::red));
        slider.OnChange = [this](TepBMPSlider& sender) { changes.push_back(sender.Value()); };
    }
    // Drags the thumb by its left edge to x.
    void DragTo(int x) {
        TSliderThumb& thumb = slider.Thumb();
        SendMouse(thumb, QEvent::MouseButtonPress, {0, 5});
        // Event positions are relative to the thumb, so the distance left to travel is x less the
        // thumb's present place: from 6 to 107 it is 101. A move reports no changed button, just
        // the one being held.
        SendMouse(thumb, QEvent::MouseMove, {x - thumb.x(), 5}, Qt::NoButton, Qt::LeftButton);
    }
    void Drop() { SendMouse(slider.Thumb(), QEvent::MouseButtonRelease, {0, 5}); }

    TepBMPSlider slider;
    std::vector<int> changes;
};

TEST_F(SliderFixture, ValueAndPositionMapWithHalfToEvenRounding) {
    ASSERT_EQ(slider.Span(), 200);
    slider.SetValue(50);
    EXPECT_EQ(slider.Thumb().x(), 106);
    struct Case {
        int x;
        int value;
    };
    // (107 - 6) / 2 = 50.5 goes to the even 50, and (109 - 6) / 2 = 51.5 to the even 52. Rounding
    // halves up would give 51 for the first.
    for (const Case c : {Case{107, 50}, Case{109, 52}}) {
        DragTo(c.x);
        EXPECT_EQ(slider.Value(), c.value) << "thumb at " << c.x;
        // The thumb stays where it was dragged, although value 50 alone would put it at 106.
        EXPECT_EQ(slider.Thumb().x(), c.x);
        Drop();
    }
}

TEST_F(SliderFixture, WithoutSmoothTheThumbSnapsToIncrements) {
    slider.SetOptions(SliderOpt(TSliderOption::soShowPoints));
    DragTo(123); // 58.5 rounds to 58, cut to 50
    EXPECT_EQ(slider.Value(), 50);
    EXPECT_EQ(slider.Thumb().x(), 106);
    Drop();
}

TEST_F(SliderFixture, MappingOfHugeRangesDoesNotOverflow) {
    // The full int range spans 2^32 - 1, which does not fit in an int, so differences and products
    // in the mapping need a wider type.
    slider.SetMinValue(std::numeric_limits<int>::min());
    slider.SetMaxValue(std::numeric_limits<int>::max());
    slider.SetValue(std::numeric_limits<int>::max());
    EXPECT_EQ(slider.Thumb().x(), 206);
    EXPECT_EQ(slider.PosToValue(206), std::numeric_limits<int>::max());
    EXPECT_EQ(slider.PosToValue(6), std::numeric_limits<int>::min());
    QImage canvas(232, 40, QImage::Format_RGB32);
    QPainter painter(&canvas);
    slider.DrawPoints(painter, 1, 3, 4); // must end with ticks only at the two ends
}

TEST_F(SliderFixture, TicksStandAtLeastThreePixelsApart) {
    // Increment 1 over 0..100 on 200 pixels: every third value gets a tick, so
    // 34 ticks from 0 to 99, and none at 100.
    slider.SetIncrement(1);
    slider.SetPointsColor(Qt::yellow);
    const QImage shot = Screenshot(slider);
    std::vector<int> ticks;
    // Row 28 crosses long and short ticks alike, while row 26, checked below, is reached by the
    // long one.
    for (int x = 0; x < shot.width(); ++x)
        if (shot.pixel(x, 28) == qRgb(255, 255, 0))
            ticks.push_back(x);
    ASSERT_EQ(ticks.size(), 34u);
    // A tick stands at the middle of the 20 pixel thumb, hence + 10: the first is at 6 + 10 = 16
    // and the last at 6 + 198 + 10 = 214.
    EXPECT_EQ(ticks.front(), slider.ValueToPos(0) + 10);
    EXPECT_EQ(ticks.back(), slider.ValueToPos(99) + 10);
    EXPECT_EQ(shot.pixel(ticks.front(), 26), qRgb(255, 255, 0)) << "the tick at the minimum is the long one";
    EXPECT_NE(shot.pixel(ticks[1], 26), qRgb(255, 255, 0));
}

TEST_F(SliderFixture, PositionSetDuringADragWaitsForTheDrop) {
    DragTo(106);
    slider.SetValue(80); // the play position ticks while the user drags
    EXPECT_EQ(slider.Thumb().x(), 106) << "the thumb stays under the mouse";
    EXPECT_EQ(slider.Value(), 50);
    // The waiting 80 takes effect at the release and moves the thumb to 6 + 160 = 166.
    Drop();
    EXPECT_EQ(slider.Value(), 80);
    EXPECT_EQ(slider.Thumb().x(), 166);

    DragTo(106);
    slider.SetValue(80);
    // The thumb is held by its left edge, so local x = 20 moves it from 106 to 126, which is (126
    // - 6) / 2 = 60. This move comes after SetValue and cancels the waiting 80.
    SendMouse(slider.Thumb(), QEvent::MouseMove, {20, 5}, Qt::NoButton, Qt::LeftButton); // to 126
    Drop();
    EXPECT_EQ(slider.Value(), 60) << "a position older than the user's last move is dropped";
}

struct KeyCase {
    // Also becomes the end of the test's name, so it must be unique and use only letters, digits
    // and underscores.
    const char* name;
    TSliderOrientation orientation;
    int key;
    Qt::KeyboardModifiers modifiers;
    int expected;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of KeyCase.
// std::hex lasts until it is undone, hence std::dec before the expected value.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name << " (key 0x" << std::hex << c.key << std::dec << ", expected " << c.expected << ")";
}

class SliderKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(SliderKeys, StepFromThirtyFive) {
    const KeyCase& c = GetParam();
    TepBMPSlider slider;
    // Square, so that the thumb has the same room to travel in both orientations.
    slider.resize(232, 232);
    slider.SetOrientation(c.orientation);
    // 35 is off the steps of 10 so that the cut shows: 35 + 10 = 45 is cut to 40, and 35 - 10 = 25
    // to 20. An ignored key leaves 35.
    slider.SetValue(35);
    SendKey(slider, c.key, c.modifiers);
    EXPECT_EQ(slider.Value(), c.expected);
}

constexpr auto H = TSliderOrientation::soHorizontal, V = TSliderOrientation::soVertical;
INSTANTIATE_TEST_SUITE_P(Keys, SliderKeys,
                         testing::Values(KeyCase{"HorizontalRightStepsUp", H, Qt::Key_Right, {}, 40},
                                         KeyCase{"HorizontalLeftStepsDown", H, Qt::Key_Left, {}, 20},
                                         KeyCase{"HorizontalIgnoresUp", H, Qt::Key_Up, {}, 35},
                                         KeyCase{"HorizontalIgnoresDown", H, Qt::Key_Down, {}, 35},
                                         KeyCase{"VerticalUpStepsUp", V, Qt::Key_Up, {}, 40},
                                         KeyCase{"VerticalDownStepsDown", V, Qt::Key_Down, {}, 20},
                                         KeyCase{"VerticalIgnoresRight", V, Qt::Key_Right, {}, 35},
                                         KeyCase{"HomeGoesToMin", H, Qt::Key_Home, {}, 0},
                                         KeyCase{"EndGoesToMax", V, Qt::Key_End, {}, 100},
                                         KeyCase{"ShiftIsNotHandled", H, Qt::Key_Right, Qt::ShiftModifier,
                                                 35},
                                         KeyCase{"CtrlIsNotHandled", H, Qt::Key_End, Qt::ControlModifier, 35},
                                         KeyCase{"AltIsNotHandled", V, Qt::Key_Up, Qt::AltModifier, 35}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SliderFixture, HeldPageClickRepeatsUntilTheThumbPassesTheMouse) {
    // The click is right of the thumb, so the value pages upwards.
    SendMouse(slider, QEvent::MouseButtonPress, {150, 20});
    EXPECT_EQ(changes, std::vector<int>{10}) << "one step at once";
    TestUi().AdvanceBy(399);
    EXPECT_EQ(changes.size(), 1u);
    TestUi().AdvanceBy(1);
    EXPECT_EQ(changes, (std::vector<int>{10, 20}));
    // Ten more periods pass but only five steps follow. At 60 the thumb covers 126 to 146 and is
    // still left of the mouse, so one more step is taken.
    TestUi().AdvanceBy(400 * 10);
    // 70 puts the thumb's right edge at 166 > 150: no further step.
    EXPECT_EQ(changes, (std::vector<int>{10, 20, 30, 40, 50, 60, 70}));
    SendMouse(slider, QEvent::MouseButtonRelease, {150, 20});
    // The release must stop the repeat timer, or the value could go on changing without a button
    // held.
    EXPECT_EQ(TestUi().ActiveTimerCount(), 0u);
    // x = 8 is left of the thumb, so a page click would have lowered the value to 60.
    SendMouse(slider, QEvent::MouseButtonDblClick, {8, 20});
    EXPECT_EQ(slider.Value(), 70) << "a double click's second press is no page click";
}

TEST(SliderRuler, MiddleOfThePictureRepeatsBetweenItsEnds) {
    TepBMPSlider slider;
    slider.resize(140, 40);
    QImage picture(20, 4, QImage::Format_RGB32);
    // Red is ten times the column number, so a ruler pixel tells which picture column it was
    // copied from.
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 4; ++y)
            picture.setPixel(x, y, qRgb(x * 10, 0, 0));
    slider.SetImage(TepBMPSlider::ImageHRuler, picture);
    ASSERT_EQ(slider.EdgeSize(), 2);
    const QImage& ruler = slider.Ruler();
    // The slider's 140 pixels less a margin of 6 at both ends. 18 pixels, six copies of 16 and the
    // last 14 add up to 128.
    ASSERT_EQ(ruler.width(), 128);
    const auto column = [&](int x) { return qRed(ruler.pixel(x, 0)) / 10; };
    EXPECT_EQ(column(0), 0);
    EXPECT_EQ(column(17), 17) << "piece 0 is the first 18 pixels";
    EXPECT_EQ(column(18), 2) << "then copies of pixels 2 to 17";
    EXPECT_EQ(column(113), 17);
    EXPECT_EQ(column(114), 6) << "the last 14 pixels of the picture end the ruler";
    EXPECT_EQ(column(127), 19);
}

TEST(SliderSetters, OutOfRangeSettingsAreIgnored) {
    TepBMPSlider slider;
    slider.SetImage(TepBMPSlider::ImageHRuler, Solid(20, 4, Qt::gray));
    // Accepting 95, or a maximum of 5 below, would leave a range of just 5; the setters keep the
    // old limits instead.
    slider.SetMinValue(95);
    EXPECT_EQ(slider.MinValue(), 0);
    slider.SetMaxValue(5);
    EXPECT_EQ(slider.MaxValue(), 100);
    // Two edges of 10 would use up the 20 pixel ruler picture and leave no middle to repeat; 9
    // leaves two pixels.
    slider.SetEdgeSize(10);
    EXPECT_EQ(slider.EdgeSize(), 2);
    slider.SetEdgeSize(9);
    EXPECT_EQ(slider.EdgeSize(), 9);
}

TEST(SliderThumb, TransparentThumbTakesThePictureShape) {
    TepBMPSlider slider;
    QImage picture = Solid(10, 10, Qt::magenta);
    // Stops above the two bottom rows, so the bottom left pixel stays magenta and serves as the
    // transparent colour. The temporary painter ends with the statement, before the picture is
    // used.
    QPainter(&picture).fillRect(2, 0, 6, 8, Qt::blue);
    slider.SetNumThumbStates(1);
    slider.SetImage(TepBMPSlider::ImageHThumb, picture);
    slider.SetThumbTransparent(true);
    EXPECT_EQ(slider.Thumb().size(), QSize(10, 10));
    // The exclusive-or of two regions is empty exactly when they are equal.
    EXPECT_TRUE((slider.Thumb().mask() ^ QRegion(2, 0, 6, 8)).isEmpty());
    slider.SetThumbTransparent(false);
    EXPECT_TRUE(slider.Thumb().mask().isEmpty());
}

TEST(SliderLook, RulerThumbAndTicksShowOverTheParent) {
    QWidget parent;
    parent.resize(260, 60);
    parent.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(30, 30, 30));
    parent.setPalette(palette);
    auto* slider = new TepBMPSlider(&parent);
    slider->setGeometry(0, 0, 232, 40);
    slider->SetTransparent(true);
    QImage ruler = Solid(16, 6, Qt::magenta);
    QPainter(&ruler).fillRect(0, 2, 16, 2, Qt::white);
    slider->SetImage(TepBMPSlider::ImageHRuler, ruler);
    slider->SetPointsColor(Qt::yellow);
    // Two states split the 20 pixel picture into cells of 10: red for normal, green for the other.
    // The thumb on screen is therefore 10 wide.
    slider->SetNumThumbStates(2);
    QImage thumb = Solid(20, 10, Qt::red);
    QPainter(&thumb).fillRect(10, 0, 10, 10, Qt::green);
    QPainter(&thumb).fillRect(0, 9, 20, 1, Qt::magenta); // each cell's transparent colour
    slider->SetImage(TepBMPSlider::ImageHThumb, thumb);
    const QImage shot = Screenshot(parent);
    shot.save(QString::fromStdString(SandboxRoot()) + "/slider.png");
    EXPECT_EQ(Rgb(shot.pixel(100, 10)), Rgb(qRgb(255, 255, 255))) << "the ruler's groove";
    EXPECT_EQ(Rgb(shot.pixel(100, 8)), Rgb(qRgb(30, 30, 30))) << "the ruler's key colour shows the parent";
    EXPECT_EQ(Rgb(shot.pixel(8, 10)), Rgb(qRgb(255, 0, 0))) << "the thumb's normal cell";
    // Ticks hang in the middle of the strip under the thumb row (y 17 to 39),
    // at the thumb's middle: 4 pixels long at the minimum.
    EXPECT_EQ(Rgb(shot.pixel(6 + 5, 26)), Rgb(qRgb(255, 255, 0))) << "the tick at the minimum";
    // A tick longer than 4 pixels could reach this row.
    EXPECT_EQ(Rgb(shot.pixel(6 + 5, 30)), Rgb(qRgb(30, 30, 30)));
    // The cell's row 9 is in the key colour and lands at y = 15, where the parent must show
    // through.
    EXPECT_EQ(Rgb(shot.pixel(8, 15)), Rgb(qRgb(30, 30, 30))) << "the thumb's keyed row";
}

} // namespace
