#pragma once

#include "ui/browser/CvnTreeStateBitmaps.h"
#include "ui/widgets/CvnUltraTreeShowControl.h"

#include <functional>
#include <string>

// The letter bar: a strip of letter buttons painted from one skin picture
// ("LetterButtons.bmp", with "Down" and "Active" pictures for the pressed and
// the hot button). Pressing any mouse button and releasing it over a button
// reports that button's index; the main window reads index i as the letter 'A' + i.
//
// A bar narrower than its strip would cut off the last letters, so it lays its
// buttons out in as many rows of equal length as its width needs, each button
// painted from its own place in the pictures, and asks its layout for the
// height of those rows.
class TCvnUltraFrameShow : public TCvnUltraTreeShowControl {
public:
    // One button per letter of the alphabet at most.
    static constexpr int MaxButtonCount = 26;

    explicit TCvnUltraFrameShow(QWidget* parent = nullptr);

    const std::string& WorkPath() const { return FWorkPath; }
    // Stores the image folder, loads the pictures and counts the buttons; set it
    // after the margins and the button size.
    void SetWorkPath(const std::string& path);

    int LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(int value) { FLeftMargin = value; }
    int TopMargin() const { return FTopMargin; }
    void SetTopMargin(int value) { FTopMargin = value; }
    int RightMargin() const { return FRightMargin; }
    void SetRightMargin(int value) { FRightMargin = value; }
    // Space below each row of buttons.
    int BottomMargin() const { return FBottomMargin; }
    void SetBottomMargin(int value) { FBottomMargin = value; }
    int ButtonSpace() const { return FButtonSpace; }
    void SetButtonSpace(int value) { FButtonSpace = value; }
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int value) { FButtonWidth = value; }
    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int value) { FButtonHeight = value; }
    int ButtonCount() const { return FButtonCount; }

    const TCvnTreeStateBitmaps& StateBitmaps() const { return FBitmaps; }

    // The rectangle of button index at the bar's width, empty for an index out of range.
    QRect ButtonRect(int index) const;
    // How many rows of buttons a bar of this width shows (at least one).
    int RowCount(int width) const;
    // The button whose rectangle holds p, or -1.
    int ButtonAtPoint(const QPoint& p) const;

    std::function<void(TCvnUltraFrameShow* sender, int buttonIndex)> OnClick;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void PaintBuffer() override;
    void MouseDown(Qt::MouseButton button, const QPoint& p) override;
    void MouseMove(const QPoint& p) override;
    void MouseUp(Qt::MouseButton button, const QPoint& p) override;
    void MouseLeave() override;

private:
    void UpdateButtonCount();
    int ButtonPitch() const { return FButtonWidth + FButtonSpace; }
    int RowHeight() const { return FTopMargin + FButtonHeight + FBottomMargin; }
    int ButtonsPerRow(int width) const;
    // Where button index sits in the pictures: the strip's single row.
    QRect PictureRect(int index) const;
    void PaintRows();

    static constexpr TColor32 BackgroundColor = 0xFFFFFFFF;

    std::string FWorkPath;
    int FLeftMargin = 0;
    int FTopMargin = 0;
    int FRightMargin = 0;
    int FBottomMargin = 0;
    int FButtonSpace = 0;
    int FButtonWidth = 0;
    int FButtonHeight = 0;
    int FButtonCount = 0;
    TCvnTreeStateBitmaps FBitmaps;
    int FPressedButton = -1;
    int FHotButton = -1;
};
