/*
 * Wraps QSystemTrayIcon. Show asks the session bus which kind of tray it faces and keeps the
 * answer in FClickActivates, and the handler connected in the constructor judges later clicks by
 * it before it runs OnActivate.
 */
#include "ui/CvnTrayIcon.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

bool StatusNotifierHostPresent() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // No session bus counts as no host, so the icon then answers to double clicks alone.
    if (!bus.isConnected() || bus.interface() == nullptr)
        return false;
    return bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
}

bool TrayClickActivates(QSystemTrayIcon::ActivationReason reason, bool statusNotifierTray) {
    return reason == QSystemTrayIcon::DoubleClick ||
           (statusNotifierTray && reason == QSystemTrayIcon::Trigger);
}

TCvnQtTrayIcon::TCvnQtTrayIcon() : FIcon(std::make_unique<QSystemTrayIcon>()) {
    QObject::connect(FIcon.get(), &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (TrayClickActivates(reason, FClickActivates) && OnActivate)
                             OnActivate();
                     });
}

TCvnQtTrayIcon::~TCvnQtTrayIcon() = default;

bool TCvnQtTrayIcon::IsAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TCvnQtTrayIcon::Show(const QIcon& icon, const QString& hint, QMenu* menu) {
    // Asked anew on each Show, before the icon appears, so its first click is already judged by
    // the right rule.
    FClickActivates = StatusNotifierHostPresent();
    FIcon->setIcon(icon);
    FIcon->setToolTip(hint);
    FIcon->setContextMenu(menu);
    FIcon->show();
}

void TCvnQtTrayIcon::Hide() {
    FIcon->hide();
}
