#pragma once

#include "platform/UiExecutor.h"
#include "ui/BufferLayer.h"

#include <QImage>

#include <functional>
#include <optional>
#include <string>

enum class TCvnButtonState { mbsUp, mbsDown, mbsActive, mbsDisable, mbsNone };

// A skinned button without a window of its own, drawn from up to four state
// pictures ImagePath + ButtonName + "_Up.bmp", "_Down.bmp", "_Active.bmp" and
// "_Disable.bmp"; a missing picture is drawn with the Up picture. Its size is
// that of the Up picture (of the first picture present when Up is missing).
// A click fires at release inside the button and, with ClickContinuously, on
// every repeat tick while the button is held with the pointer inside it.
// User-interface thread only; its two timers run on the executor.
class TCvnButton : public ui::BufferLayer {
public:
    // Period of the click repeat and of the watch that ends the hover look.
    static constexpr int RepeatIntervalMs = 16;
    static constexpr int HoverWatchIntervalMs = 16;

    TCvnButton() = default;
    ~TCvnButton() override;

    const std::string& ImagePath() const { return FImagePath; }
    void SetImagePath(const std::string& path) { FImagePath = path; }
    const std::string& ButtonName() const { return FButtonName; }
    // Stores the name and loads the pictures.
    void SetButtonName(const std::string& name);

    const QImage& UpBmp() const { return FUpBmp; }
    const QImage& DownBmp() const { return FDownBmp; }
    const QImage& ActiveBmp() const { return FActiveBmp; }
    const QImage& DisableBmp() const { return FDisableBmp; }

    TCvnButtonState ButtonState() const { return FButtonState; }
    // mbsDisable and mbsNone are the owner's to set.
    void SetButtonState(TCvnButtonState state);

    bool ClickContinuously() const { return FClickContinuously; }
    void SetClickContinuously(bool value) { FClickContinuously = value; }

    std::function<void(TCvnButton* sender)> OnClick;

    void Paint(ui::Buffer32& buffer) override;
    void MouseDown(Qt::MouseButton button, const QPoint& p) override;
    void MouseMove(const QPoint& p) override;
    void MouseUp(Qt::MouseButton button, const QPoint& p) override;

private:
    void LoadBitmaps();
    const QImage& StateImage() const;
    void RepeatTick();
    void HoverTick();
    void StartHoverWatch();
    void StopHoverWatch();
    void StopRepeat();

    std::string FImagePath;
    std::string FButtonName;
    QImage FUpBmp;
    QImage FDownBmp;
    QImage FActiveBmp;
    QImage FDisableBmp;
    TCvnButtonState FButtonState = TCvnButtonState::mbsUp;
    bool FClickContinuously = true;
    std::optional<platform::TimerId> FRepeatTimer;
    std::optional<platform::TimerId> FHoverTimer;
};
