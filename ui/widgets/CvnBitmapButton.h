#pragma once

#include <QAbstractButton>
#include <QImage>

// A button drawn from an up and a down picture: the down picture while it is
// held or checked. Without pictures it shows its text on a plain face, so a
// missing skin leaves a usable button. User-interface thread only.
class TCvnBitmapButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TCvnBitmapButton(QWidget* parent = nullptr);

    const QImage& UpPicture() const { return FUp; }
    const QImage& DownPicture() const { return FDown; }
    void SetUpPicture(const QImage& picture);
    void SetDownPicture(const QImage& picture);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FUp;
    QImage FDown;
};
