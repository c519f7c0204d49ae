#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class MenuContent;
class QSystemTrayIcon;
class QWidget;
class Store;

// The application's surfaces: the tray icon with its menu, and the windows "editor" and "about",
// each made when first opened and gone when closed. Nothing opens a window at start.
class Scenes : public QObject
{
    Q_OBJECT
public:
    // Shows the tray icon; its menu follows in the event loop's next turn (or at the first
    // click). Where no tray can be shown, logs that once and goes on without it (the icon then
    // appears should a tray turn up later).
    explicit Scenes(Store &store, QObject *parent = nullptr);
    // The same with the store asked for only when the menu or a window first needs it: the
    // application shows its tray icon before the store loads, so that the tray host docks the
    // icon meanwhile.
    explicit Scenes(std::function<Store &()> store, QObject *parent = nullptr);
    ~Scenes() override;

    // Opens the window with `id` ("editor" or "about") and brings it to the front: makes it when
    // it is not open, else raises the one that is. Other ids do nothing.
    void openWindow(const QString &id);

    // The window with `id` while it is open; null otherwise.
    QWidget *window(const QString &id) const;

    // The tray icon's menu, attached to it; built here when the event loop has not built it yet.
    MenuContent &menuContent();
    QSystemTrayIcon &trayIcon() const { return *m_trayIcon; }
    // Whether a tray was there to show the icon when it was first shown.
    bool trayAvailable() const { return m_trayAvailable; }

private:
    QWidget *makeWindow(const QString &id) const;

    Store &store() const { return m_store(); }
    std::function<Store &()> m_store;
    std::unique_ptr<MenuContent> m_menuContent;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    QHash<QString, QPointer<QWidget>> m_windows;
    bool m_trayAvailable = false;
};
