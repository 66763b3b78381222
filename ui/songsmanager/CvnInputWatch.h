#pragma once

#include <QObject>

#include <chrono>

class QEvent;

// Remembers when the user last moved the mouse, clicked, scrolled or typed
// anywhere in the program, so that work done ahead can keep out of the way of
// what the user does next. Watches the application from its construction to
// its destruction. User-interface thread only.
class TCvnInputWatch : public QObject {
public:
    TCvnInputWatch();
    bool InputWithin(std::chrono::milliseconds span) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::chrono::steady_clock::time_point FLastInput{};
};
