#pragma once

#include "platform/UiExecutor.h"
#include "ui/EffectControls.h"
#include "ui/epWave.h"

#include <QAction>
#include <QImage>
#include <QPointer>

#include <functional>

// A button drawn from three pictures: UpGlyph at rest, ActiveGlyph under the
// mouse, DownGlyph while held. Entering and leaving cross-fade between the up
// and the active picture in steps of 0.1, one per tick of the fade timer.
// User-interface thread only; the timer runs on the user-interface executor.
class TepMorphButton : public TEffectGControl {
    Q_OBJECT
public:
    explicit TepMorphButton(QWidget* parent = nullptr);
    ~TepMorphButton() override;

    const QImage& UpGlyph() const { return FUpGlyph; }
    const QImage& DownGlyph() const { return FDownGlyph; }
    const QImage& ActiveGlyph() const { return FActiveGlyph; }
    void SetUpGlyph(const QImage& glyph);
    void SetDownGlyph(const QImage& glyph);
    void SetActiveGlyph(const QImage& glyph);
    bool GlyphsTransparent() const { return FGlyphsTransparent; }
    void SetGlyphsTransparent(bool value);

    int Interval() const { return FInterval; }
    void SetInterval(int ms);
    double MorphAmount() const { return FMorphAmount; }
    bool MorphTimerRunning() const { return FTimer != 0; }

    // Played on a completed click and when the mouse enters; not owned, and
    // forgotten when the player is destroyed.
    void SetClickSound(TepWavePlayer* player) { FClickSound = player; }
    void SetActiveSound(TepWavePlayer* player) { FActiveSound = player; }
    TepWavePlayer* ClickSound() const { return FClickSound; }
    TepWavePlayer* ActiveSound() const { return FActiveSound; }

    // Triggered after OnClick on a completed click; its enabled state is the button's.
    void SetAction(QAction* action);
    QAction* Action() const { return FAction; }

    std::function<void(TepMorphButton& sender)> OnClick;
    std::function<void(TepMorphButton& sender, Qt::MouseButton button, QPoint point)> OnMouseDown;
    std::function<void(TepMorphButton& sender, Qt::MouseButton button, QPoint point)> OnMouseUp;
    std::function<void(TepMorphButton& sender, QPoint point)> OnMouseMove;

protected:
    void PaintContent(QPainter& canvas) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum class Fade { In, Out };

    void MouseEnter();
    void MouseLeave();
    // While the button is held Qt reports no crossing, so the position decides.
    void FollowPointer(QPoint point);
    void StartFade(Fade fade);
    void StopFade();
    void Tick();
    void MorphIn();
    void MorphOut();
    static void PlaySound(TepWavePlayer* player);

    double FMorphAmount = 0;
    platform::TimerId FTimer = 0;
    int FInterval = 100;
    Fade FFade = Fade::In;
    QImage FDownGlyph;
    QImage FUpGlyph;
    QImage FActiveGlyph;
    bool FHover = false;
    bool FPressed = false;
    QPointer<TepWavePlayer> FClickSound;
    QPointer<TepWavePlayer> FActiveSound;
    bool FGlyphsTransparent = false;
    QPointer<QAction> FAction;
};
