/*
 * Checks what a transparent control shows behind itself: the parent's own painting and the graphic
 * siblings stacked below it, but neither windowed siblings nor those above. The siblings are laid
 * out so that a different part of the control covers each one, and pixels of the rendered control
 * then tell which of them were drawn.
 */
#include "ui/EffectControls.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <QLinearGradient>
#include <QPainter>

using namespace corvane_test;

namespace {

// A parent that paints a horizontal gradient from black to blue.
class GradientParent : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Blue grows evenly with x, so a pixel's blue value tells which parent column it came
        // from.
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0, Qt::black);
        gradient.setColorAt(1, Qt::blue);
        painter.fillRect(rect(), gradient);
    }
};

// A graphic control that fills itself with one colour.
class Patch : public TEffectGControl {
public:
    Patch(QWidget* parent, QColor colour) : TEffectGControl(parent) { SetColor(colour); }
};

// A windowed control that fills itself with one colour.
class WindowedPatch : public TEffectCControl {
public:
    WindowedPatch(QWidget* parent, QColor colour) : TEffectCControl(parent) { SetColor(colour); }
};

TEST(EffectControls, TransparentControlShowsTheParentAndGraphicSiblingsBelowIt) {
    GradientParent parent;
    parent.resize(200, 40);
    auto* below = new Patch(&parent, Qt::red);
    below->setGeometry(100, 0, 20, 20);
    auto* windowed = new WindowedPatch(&parent, Qt::green);
    windowed->setGeometry(130, 0, 20, 20);
    auto* control = new Patch(&parent, Qt::white);
    // The control starts at parent x = 50, so its pixel 55 is parent x = 105 in the red patch, 85
    // is 135 in the green one, and 115 is 165 in the yellow one.
    control->setGeometry(50, 0, 120, 40);
    control->SetTransparent(true);
    auto* above = new Patch(&parent, Qt::yellow);
    above->setGeometry(160, 30, 20, 20);
    windowed->raise(); // a windowed sibling is never part of the background, wherever it stacks
    control->raise();
    above->raise();

    QImage content(control->size(), QImage::Format_RGB32);
    content.fill(Qt::white);
    control->render(&content);
    // Row 30 is below the red and green patches, which end at row 19.
    const QRgb leftEdge = content.pixel(0, 30), rightEdge = content.pixel(119, 30);
    EXPECT_LT(qBlue(leftEdge), qBlue(rightEdge)) << "the gradient runs under the control";
    EXPECT_NEAR(qBlue(leftEdge), 255 * 50 / 200, 3)
        << "the parent's x = 50 lies under the control's left edge";
    EXPECT_EQ(Rgb(content.pixel(55, 10)), Rgb(qRgb(255, 0, 0))) << "the graphic sibling below";
    EXPECT_NE(Rgb(content.pixel(85, 10)), Rgb(qRgb(0, 255, 0))) << "no windowed sibling";
    EXPECT_NE(Rgb(content.pixel(115, 35)), Rgb(qRgb(255, 255, 0))) << "no sibling above";

    control->SetTransparent(false);
    // Black this time, so the white expected next must come from the control and not from the
    // earlier fill.
    content.fill(Qt::black);
    control->render(&content);
    EXPECT_EQ(Rgb(content.pixel(55, 10)), Rgb(qRgb(255, 255, 255))) << "opaque: its own colour";
}

} // namespace
