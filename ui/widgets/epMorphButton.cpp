/*
 * Shows a blend of the up and active glyphs, with FMorphAmount going from 0 (up) to 1 (active).
 * Mouse events keep FHover and FPressed current and start fades; a single repeating timer then
 * calls Tick, which moves the amount one step at a time in the direction held in FFade. A held
 * button with a down glyph shows that glyph instead of the blend.
 */
#include "ui/epMorphButton.h"

#include "ui/BMPUtils.h"
#include "ui/EffectBmp.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

TepMorphButton::TepMorphButton(QWidget* parent) : TEffectGControl(parent) {
    resize(100, 100);
}

TepMorphButton::~TepMorphButton() {
    // The timer callback captures this, so the timer has to end before the object does.
    StopFade();
}

void TepMorphButton::SetUpGlyph(const QImage& glyph) {
    FUpGlyph = glyph;
    RepaintOpaque();
}

void TepMorphButton::SetDownGlyph(const QImage& glyph) {
    FDownGlyph = glyph;
    RepaintOpaque();
}

void TepMorphButton::SetActiveGlyph(const QImage& glyph) {
    FActiveGlyph = glyph;
    RepaintOpaque();
}

void TepMorphButton::SetGlyphsTransparent(bool value) {
    FGlyphsTransparent = value;
    RepaintOpaque();
}

void TepMorphButton::SetInterval(int ms) {
    FInterval = ms;
    if (FTimer != 0) { // a running timer takes the new interval at once
        StopFade();
        StartFade(FFade);
    }
}

void TepMorphButton::SetAction(QAction* action) {
    // Without this the previous action would go on switching the button's enabled state.
    if (FAction != nullptr)
        disconnect(FAction, nullptr, this, nullptr);
    FAction = action;
    if (action != nullptr) {
        // The signal reports later changes only, so the current state is copied first.
        setEnabled(action->isEnabled());
        connect(action, &QAction::enabledChanged, this, &QWidget::setEnabled);
    }
}

void TepMorphButton::PaintContent(QPainter& canvas) {
    if (FUpGlyph.isNull() || FActiveGlyph.isNull())
        return;
    // Dragging off the held button clears FHover, which brings the blend back until the pointer
    // returns.
    if (FHover && FPressed && !FDownGlyph.isNull()) {
        DrawBitmapTransparent(canvas, 0, 0, FGlyphsTransparent ? BottomLeftColor(FDownGlyph) : clNone,
                              FDownGlyph);
        return;
    }
    TEffectBmp morphed(FUpGlyph);
    morphed.Morph(TEffectBmp(FittedTo(FActiveGlyph, FUpGlyph.size(), BottomLeftColor(FUpGlyph))),
                  FMorphAmount);
    if (FGlyphsTransparent) {
        // The corner colour is itself blended during a fade, so the transparent colour is read
        // from the finished picture.
        const QImage picture = morphed.ToImage();
        DrawBitmapTransparent(canvas, 0, 0, BottomLeftColor(picture), picture);
    } else {
        morphed.Draw(canvas, 0, 0);
    }
}

void TepMorphButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !FPressed) {
        FPressed = true;
        // Set directly rather than through MouseEnter, so a press starts neither a fade nor the
        // active sound.
        FHover = true;
        if (!FDownGlyph.isNull()) {
            StopFade();
            RepaintOpaque();
        }
    }
    if (OnMouseDown)
        OnMouseDown(*this, event->button(), event->position().toPoint());
}

void TepMorphButton::mouseReleaseEvent(QMouseEvent* event) {
    // Brings FHover up to date while FPressed is still set; the click decision below depends on
    // it.
    FollowPointer(event->position().toPoint());
    if (event->button() == Qt::LeftButton && FPressed) {
        FPressed = false;
        // A fade still running is left to finish; otherwise the amount jumps to the end that
        // matches the pointer.
        if (!FDownGlyph.isNull() && FTimer == 0) {
            FMorphAmount = FHover ? 1 : 0;
            RepaintOpaque();
        }
        if (FHover) {
            PlaySound(FClickSound);
            if (OnClick)
                OnClick(*this);
            if (FAction != nullptr && FAction->isEnabled())
                FAction->trigger();
        }
    }
    if (OnMouseUp)
        OnMouseUp(*this, event->button(), event->position().toPoint());
}

void TepMorphButton::mouseMoveEvent(QMouseEvent* event) {
    if (FPressed)
        FollowPointer(event->position().toPoint());
    if (OnMouseMove)
        OnMouseMove(*this, event->position().toPoint());
}

void TepMorphButton::enterEvent(QEnterEvent*) {
    if (!FHover)
        MouseEnter();
}

void TepMorphButton::leaveEvent(QEvent*) {
    if (FHover)
        MouseLeave();
}

void TepMorphButton::FollowPointer(QPoint point) {
    const bool inside = rect().contains(point);
    if (inside && !FHover)
        MouseEnter();
    else if (!inside && FHover)
        MouseLeave();
}

void TepMorphButton::MouseEnter() {
    FHover = true;
    if (!FPressed || FDownGlyph.isNull()) {
        StartFade(Fade::In);
    } else {
        FMorphAmount = 1;
        RepaintOpaque();
    }
    PlaySound(FActiveSound);
}

void TepMorphButton::MouseLeave() {
    FHover = false;
    if (FPressed && !FDownGlyph.isNull()) {
        // The press may have halted a fade midway, say at 0.4; fading out starts from the full
        // active picture instead.
        FMorphAmount = 1;
        RepaintOpaque();
    }
    StartFade(Fade::Out);
}

void TepMorphButton::StartFade(Fade fade) {
    // A running timer only changes direction, so leaving at 0.4 counts down from 0.4 without a
    // jump.
    FFade = fade;
    if (FTimer == 0)
        FTimer = platform::Ui().StartTimer(FInterval, true, [this] { Tick(); });
}

void TepMorphButton::StopFade() {
    if (FTimer != 0)
        platform::Ui().StopTimer(FTimer);
    FTimer = 0;
}

void TepMorphButton::Tick() {
    if (FFade == Fade::In)
        MorphIn();
    else
        MorphOut();
}

void TepMorphButton::MorphIn() {
    // Ten additions of 0.1 to 0 end just below 1 in binary floating point, so an eleventh tick
    // still adds; the twelfth sets exactly 1 and stops the timer.
    if (FMorphAmount >= 1) {
        StopFade();
        FMorphAmount = 1;
        return;
    }
    FMorphAmount += 0.1;
    RepaintOpaque();
}

void TepMorphButton::MorphOut() {
    if (FMorphAmount > 0) {
        FMorphAmount -= 0.1;
        RepaintOpaque();
        return;
    }
    StopFade();
    FMorphAmount = 0;
}

void TepMorphButton::PlaySound(TepWavePlayer* player) {
    if (player != nullptr && !player->Wave().IsEmpty())
        player->Play();
}
