/*
 * Checks the button's fade between its up and active glyphs, its pressed look, and what counts as
 * a click. Tests send enter, leave and mouse events and move a test clock by whole timer intervals
 * of 100 ms; each tick shifts MorphAmount by 0.1, from 0 for the up glyph to 1 for the active one.
 * The glyphs are flat colours, so one pixel tells which picture, or which mix of two, is showing.
 */
#include "ui/epMorphButton.h"

#include "UiTestSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace corvane_test;

namespace {

const QColor kUp(0, 0, 200), kActive(200, 0, 0), kDown(0, 200, 0), kBack(90, 90, 90);

// Counts the pictures the button paints.
class CountingButton : public TepMorphButton {
public:
    using TepMorphButton::TepMorphButton;
    int paints = 0;

protected:
    void PaintContent(QPainter& canvas) override {
        // Counts and then hands over to the real painting, so the look stays testable.
        ++paints;
        TepMorphButton::PaintContent(canvas);
    }
};

struct ButtonFixture : testing::Test {
    ButtonFixture() {
        window.resize(100, 60);
        button = new CountingButton(&window);
        button->setGeometry(10, 10, 20, 20);
        button->SetColor(kBack);
        button->SetUpGlyph(Solid(20, 20, kUp));
        button->SetActiveGlyph(Solid(20, 20, kActive));
        button->SetDownGlyph(Solid(20, 20, kDown));
        button->SetInterval(100);
        button->OnClick = [this](TepMorphButton&) { ++clicks; };
        window.show();
        QApplication::processEvents(); // the window is exposed, so repaints paint at once
        // Drops the paints caused by the set-up and by showing the window, so tests count from
        // zero.
        button->paints = 0;
    }
    QRgb Shown() { return Screenshot(*button).pixel(10, 10); }

    QWidget window;
    // Owned by the window, its Qt parent, so the fixture does not delete it.
    CountingButton* button;
    int clicks = 0;
};

TEST_F(ButtonFixture, FadeInPaintsElevenStepsAndStopsOnTheTwelfthTick) {
    SendEnter(*button);
    EXPECT_TRUE(button->MorphTimerRunning());
    TestUi().AdvanceBy(11 * 100);
    EXPECT_EQ(button->paints, 11);
    EXPECT_TRUE(button->MorphTimerRunning());
    TestUi().AdvanceBy(100);
    EXPECT_EQ(button->paints, 11) << "the twelfth tick stops without painting";
    EXPECT_EQ(Rgb(Shown()), Rgb(kActive.rgb())) << "the fade ends on the active glyph";
    EXPECT_FALSE(button->MorphTimerRunning());
    // Compared exactly: adding 0.1 ten times in doubles gives slightly less than 1, so the fade
    // has to finish on the end value itself.
    EXPECT_EQ(button->MorphAmount(), 1.0);
}

TEST_F(ButtonFixture, LeavingHalfWayFadesBackFromWhereItWas) {
    SendEnter(*button);
    TestUi().AdvanceBy(500);
    const double reached = button->MorphAmount();
    EXPECT_NEAR(reached, 0.5, 1e-9);
    SendLeave(*button);
    // One tick after the turn takes 0.1 off the 0.5 reached. Starting again from the active glyph
    // would give 0.9.
    TestUi().AdvanceBy(100);
    EXPECT_NEAR(button->MorphAmount(), 0.4, 1e-9) << "no jump when the direction reverses";
    const QRgb half = Shown();
    // Red comes from the active glyph and blue from the up glyph, so both above zero means a mix.
    EXPECT_GT(qRed(half), 0);
    EXPECT_GT(qBlue(half), 0);
    TestUi().AdvanceBy(1000);
    EXPECT_FALSE(button->MorphTimerRunning());
    EXPECT_EQ(button->MorphAmount(), 0.0);
    EXPECT_EQ(Rgb(Shown()), Rgb(kUp.rgb()));
}

TEST_F(ButtonFixture, PressShowsTheDownGlyphAndReleaseOverTheButtonClicks) {
    SendEnter(*button);
    TestUi().AdvanceBy(300);
    SendMouse(*button, QEvent::MouseButtonPress, {5, 5});
    EXPECT_FALSE(button->MorphTimerRunning()) << "pressing freezes the fade";
    EXPECT_EQ(Rgb(Shown()), Rgb(kDown.rgb()));
    SendMouse(*button, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(clicks, 1);
    // The fade stood at 0.3 when pressed; a release over the button goes straight to the active
    // glyph without running the remaining steps.
    EXPECT_EQ(button->MorphAmount(), 1.0);
    EXPECT_EQ(Rgb(Shown()), Rgb(kActive.rgb()));
}

TEST_F(ButtonFixture, ReleaseAfterDraggingOutsideIsNoClick) {
    TepWavePlayer sound;
    int sounds = 0;
    sound.BeforePlay = [&](TepWavePlayer&) { ++sounds; };
    button->SetClickSound(&sound);
    SendEnter(*button);
    SendMouse(*button, QEvent::MouseButtonPress, {5, 5});
    // x = 50 is outside the 20 pixel wide button while the mouse button is still held.
    SendMouse(*button, QEvent::MouseMove, {50, 5}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(button->MorphAmount(), 1.0) << "held outside starts from the active picture";
    EXPECT_TRUE(button->MorphTimerRunning()) << "and fades towards rest";
    SendMouse(*button, QEvent::MouseButtonRelease, {50, 5});
    EXPECT_EQ(clicks, 0);
    // The click sound belongs to a completed click, so a cancelled press must stay silent too.
    EXPECT_EQ(sounds, 0);
    SendMouse(*button, QEvent::MouseButtonPress, {5, 5});
    SendMouse(*button, QEvent::MouseMove, {50, 5}, Qt::NoButton, Qt::LeftButton);
    SendMouse(*button, QEvent::MouseMove, {6, 6}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Rgb(Shown()), Rgb(kDown.rgb())) << "coming back while held shows the down glyph again";
}

TEST_F(ButtonFixture, WithoutDownGlyphPressKeepsFading) {
    button->SetDownGlyph(QImage());
    SendEnter(*button);
    TestUi().AdvanceBy(200);
    SendMouse(*button, QEvent::MouseButtonPress, {5, 5});
    EXPECT_TRUE(button->MorphTimerRunning());
    TestUi().AdvanceBy(200);
    // Two ticks before the press and two during it make 0.4, so the press neither stopped nor
    // restarted the fade.
    EXPECT_NEAR(button->MorphAmount(), 0.4, 1e-9);
    SendMouse(*button, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonFixture, WithoutActiveOrUpGlyphOnlyTheBackgroundShows) {
    // The first pass has no active glyph, the second no up glyph. A down glyph is set in both, yet
    // the press must not show it.
    for (bool dropUp : {false, true}) {
        button->SetUpGlyph(dropUp ? QImage() : Solid(20, 20, kUp));
        button->SetActiveGlyph(dropUp ? Solid(20, 20, kActive) : QImage());
        SendEnter(*button);
        SendMouse(*button, QEvent::MouseButtonPress, {5, 5});
        EXPECT_EQ(Rgb(Shown()), Rgb(kBack.rgb())) << (dropUp ? "no up glyph" : "no active glyph");
        // Release and leave bring the button back to rest before the next pass changes its glyphs.
        SendMouse(*button, QEvent::MouseButtonRelease, {5, 5});
        SendLeave(*button);
    }
}

TEST_F(ButtonFixture, TransparentGlyphsLetTheBackgroundThroughTheirBottomLeftColour) {
    QImage up = Solid(20, 20, kUp);
    // The lower half is white, which makes white the bottom left colour: (5, 15) must show the
    // background and (5, 5) the glyph.
    QPainter(&up).fillRect(0, 10, 20, 10, Qt::white);
    button->SetUpGlyph(up);
    button->SetActiveGlyph(up);
    button->SetGlyphsTransparent(true);
    const QImage shot = Screenshot(*button);
    EXPECT_EQ(Rgb(shot.pixel(5, 5)), Rgb(kUp.rgb()));
    EXPECT_EQ(Rgb(shot.pixel(5, 15)), Rgb(kBack.rgb()));
}

TEST_F(ButtonFixture, RemovedSoundPlayerIsForgotten) {
    auto sound = std::make_unique<TepWavePlayer>();
    button->SetClickSound(sound.get());
    button->SetActiveSound(sound.get());
    // The player is destroyed while the button still has it set for two sounds. The enter and
    // click that follow must work without reaching for it.
    sound.reset();
    EXPECT_EQ(button->ClickSound(), nullptr);
    SendEnter(*button);
    SendMouse(*button, QEvent::MouseButtonPress, {5, 5});
    SendMouse(*button, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonFixture, ClickTriggersTheBoundAction) {
    QAction action;
    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
    button->SetAction(&action);
    SendEnter(*button);
    SendMouse(*button, QEvent::MouseButtonPress, {5, 5});
    SendMouse(*button, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(triggered, 1);
    // The button follows the action's enabled state after binding, not just at the moment of
    // SetAction.
    action.setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
}

} // namespace
