#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QEventLoop;
class QFrame;
class QLabel;
class QTimer;

// The splash screen that carries the program's start-up: shown modally, it
// runs the start-up callback from inside its own modal loop shortly after it
// appears, then closes itself. User-interface thread.
class TfmSplash : public QDialog {
    Q_OBJECT
public:
    using TCallback = std::function<void(TfmSplash* sender)>;

    static constexpr QSize DesignSize{480, 300};
    static constexpr int BevelWidth = 2;
    static constexpr int ContinueDelayMs = 100;

    explicit TfmSplash(QWidget* parent = nullptr);
    ~TfmSplash() override;

    // Set by the creator before Execute.
    void SetCallback(TCallback callback) { FCallback = std::move(callback); }

    // Shows the picture of pictureFileName (the built-in look when it cannot be
    // read) and returns once the callback has run and the splash has closed.
    void Execute(const std::string& pictureFileName);
    // True once the callback has run and the splash is closing.
    bool Done() const { return FDone; }

    QFrame* pnlDesktop;
    QLabel* imgSplash;
    QTimer* tmContinue;

private:
    void LoadPicture(const std::string& pictureFileName);
    void ContinueStartup();

    TCallback FCallback;
    bool FDone = false;
    QEventLoop* FModalLoop = nullptr;
};
