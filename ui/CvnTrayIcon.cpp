/*
 * Shows a system tray icon and turns clicks on it into OnActivate. Show decides which clicks
 * count, by asking the session bus for a status notifier watcher, and the handler connected in the
 * constructor reads that decision from FClickActivates.
 */
#include "ui/CvnTrayIcon.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSystemTrayIcon>

bool StatusNotifierHostPresent() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr)
        return false;
    return bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
}

TCvnQtTrayIcon::TCvnQtTrayIcon() : FIcon(std::make_unique<QSystemTrayIcon>()) {
    QObject::connect(FIcon.get(), &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         // A double click activates either way; a single click (Trigger) needs
                         // FClickActivates.
                         const bool activates = reason == QSystemTrayIcon::DoubleClick ||
                                                (FClickActivates && reason == QSystemTrayIcon::Trigger);
                         if (activates && OnActivate)
                             OnActivate();
                     });
}

TCvnQtTrayIcon::~TCvnQtTrayIcon() = default;

bool TCvnQtTrayIcon::IsAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TCvnQtTrayIcon::Show(const QIcon& icon, const QString& hint, QMenu* menu) {
    FClickActivates = StatusNotifierHostPresent();
    FIcon->setIcon(icon);
    FIcon->setToolTip(hint);
    // QSystemTrayIcon does not take ownership of the menu, so the menu must outlive its use here.
    FIcon->setContextMenu(menu);
    FIcon->show();
}

void TCvnQtTrayIcon::Hide() {
    FIcon->hide();
}
