#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// A panel of the main window that paints its skin picture from its top-left
// corner, repeated sideways when the panel is wider, over its ground colour
// (which shows alone when the skin has no picture). User-interface thread only.
class TCvnSkinPanel : public QWidget {
    Q_OBJECT
public:
    explicit TCvnSkinPanel(QColor ground, QWidget* parent = nullptr);

    const QImage& Background() const { return FBackground; }
    void SetBackground(const QImage& picture);
    QColor Ground() const { return FGround; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FGround;
    QImage FBackground;
};
