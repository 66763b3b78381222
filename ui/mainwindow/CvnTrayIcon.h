#pragma once

#include <QIcon>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class QMenu;

// The main window's icon in the desktop's tray, behind a small interface so
// that tests can stand in for a desktop that has (or lacks) a tray.
// User-interface thread only.
class TCvnTrayIcon {
public:
    virtual ~TCvnTrayIcon() = default;

    // Whether the desktop shows tray icons at all; without one a window hidden
    // to the tray could never be reached again.
    virtual bool IsAvailable() const = 0;
    // Shows the icon with its hint; menu (not owned) opens on a right click.
    virtual void Show(const QIcon& icon, const QString& hint, QMenu* menu) = 0;
    virtual void Hide() = 0;

    // The user asked for the window: a double click, or the single click of
    // trays that report no double click.
    std::function<void()> OnActivate;
};

// The desktop's tray through QSystemTrayIcon. Trays that speak the
// freedesktop StatusNotifierItem protocol report a left click but never a
// double click, so there a left click activates.
class TCvnQtTrayIcon : public TCvnTrayIcon {
public:
    TCvnQtTrayIcon();
    ~TCvnQtTrayIcon() override;

    bool IsAvailable() const override;
    void Show(const QIcon& icon, const QString& hint, QMenu* menu) override;
    void Hide() override;

private:
    std::unique_ptr<QSystemTrayIcon> FIcon;
    bool FClickActivates = false;
};

// Whether a click on the tray icon asks for the window: a double click, or on
// a StatusNotifierItem tray (which reports no double click) a left click.
bool TrayClickActivates(QSystemTrayIcon::ActivationReason reason, bool statusNotifierTray);

// Whether a StatusNotifierItem host is registered on the session bus (then
// Qt's tray icon speaks that protocol).
bool StatusNotifierHostPresent();
