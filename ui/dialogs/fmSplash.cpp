#include "ui/fmSplash.h"

#include "platform/ImageFile.h"

#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

TfmSplash::TfmSplash(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint), pnlDesktop(new QFrame(this)),
      imgSplash(new QLabel(pnlDesktop)), tmContinue(new QTimer(this)) {
    pnlDesktop->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlDesktop->setLineWidth(BevelWidth);
    auto* panelLayout = new QVBoxLayout(pnlDesktop);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(imgSplash);
    imgSplash->setAlignment(Qt::AlignCenter);

    auto* formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->addWidget(pnlDesktop);
    setFixedSize(DesignSize);

    tmContinue->setSingleShot(true);
    tmContinue->setInterval(ContinueDelayMs);
    connect(tmContinue, &QTimer::timeout, this, &TfmSplash::ContinueStartup);
}

TfmSplash::~TfmSplash() = default;

void TfmSplash::Execute(const std::string& pictureFileName) {
    FDone = false;
    LoadPicture(pictureFileName);
    tmContinue->start();
    // The modal loop is our own rather than exec(): the first showing of a
    // window can take longer than the timer and run it from inside show(),
    // and a close before exec() had entered its loop would leave that loop
    // running for ever.
    setWindowModality(Qt::ApplicationModal);
    show();
    if (FDone)
        return;
    QEventLoop loop;
    FModalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    FModalLoop = nullptr;
}

void TfmSplash::LoadPicture(const std::string& pictureFileName) {
    const QImage picture = platform::ReadImageFile(pictureFileName);
    if (picture.isNull())
        return;
    imgSplash->setPixmap(QPixmap::fromImage(picture));
    setFixedSize(picture.width() + 2 * BevelWidth, picture.height() + 2 * BevelWidth);
}

void TfmSplash::ContinueStartup() {
    tmContinue->stop();
    if (FCallback)
        FCallback(this);
    FDone = true;
    hide();
    if (FModalLoop != nullptr)
        FModalLoop->quit();
}
