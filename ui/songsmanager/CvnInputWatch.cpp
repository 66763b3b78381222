/*
 * Stamps the time of mouse moves, button presses, wheel turns and key presses through an
 * application-wide event filter, and measures later queries against that stamp.
 */
#include "ui/songsmanager/CvnInputWatch.h"

#include <QCoreApplication>
#include <QEvent>

TCvnInputWatch::TCvnInputWatch() {
    // The application object must already exist here, because instance() returns null before that.
    QCoreApplication::instance()->installEventFilter(this);
}

bool TCvnInputWatch::InputWithin(std::chrono::milliseconds span) const {
    return std::chrono::steady_clock::now() - FLastInput < span;
}

bool TCvnInputWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        FLastInput = std::chrono::steady_clock::now();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
