#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// What the two base controls share: each paint is drawn into an off-screen
// picture one pixel larger than the control, prepared with either the parent's
// look behind the control (Transparent) or the control's own colour, then
// handed to PaintContent and copied to the screen. User-interface thread only.
class TEffectControl : public QWidget {
    Q_OBJECT
public:
    explicit TEffectControl(QWidget* parent = nullptr);

    bool Transparent() const { return FTransparent; }
    QColor Color() const { return FColor; }
    void SetColor(const QColor& color);

protected:
    // Descendants draw their content into the off-screen picture here.
    virtual void PaintContent(QPainter& canvas);

    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

    bool FTransparent = false;

private:
    QColor FColor;
};

// The graphic control: a light control that other graphic controls above it
// draw as part of their background when they are transparent.
class TEffectGControl : public TEffectControl {
    Q_OBJECT
public:
    explicit TEffectGControl(QWidget* parent = nullptr);

    // An opaque control paints every pixel itself, so Qt need not paint the
    // parent under it first.
    void SetTransparent(bool value);
    // Repaints at once without the parent painting under the control first.
    void RepaintOpaque();
};

// The windowed control: transparency only decides how its own paint starts.
class TEffectCControl : public TEffectControl {
    Q_OBJECT
public:
    explicit TEffectCControl(QWidget* parent = nullptr);

    void SetTransparent(bool value);
};
