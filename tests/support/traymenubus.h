#pragma once

// The panel's side of the tray over D-Bus, for tests of the real zandrit program: this process
// stands in for the panel's StatusNotifierWatcher on the session bus, records the items that
// register there, and reads an item's menu back the way KDE, GNOME's AppIndicator extension and
// most panels read it before they show it: com.canonical.dbusmenu's AboutToShow, then GetLayout.

#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// One item of an exported menu: its id, its properties and its children.
struct MenuNode
{
    int id = 0;
    QVariantMap properties;
    QList<MenuNode> children;
};

// The panel's StatusNotifierWatcher, with a host, recording the items that register.
class WatcherStandIn : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)

public:
    // Serves as the watcher on the session bus; false when the bus or the name is not there.
    bool registerOnBus();

    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const { return items; }

    // Each registered item as "<bus name>|<object path>".
    QStringList items;

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service);
    void RegisterStatusNotifierHost(const QString &) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &item);
    void StatusNotifierItemUnregistered(const QString &item);
    void StatusNotifierHostRegistered();
};

// The menu of one registered tray item, read and clicked as a panel does.
class TrayMenuBus
{
public:
    // Waits up to `timeoutMs` for the first item to register with `watcher` and asks it for
    // its menu's path; false (with a warning) when either does not come.
    bool attach(const WatcherStandIn &watcher, int timeoutMs = 20000);

    // The whole menu as the panel shows it: announced with AboutToShow, then read; an empty
    // node (with a warning) when it cannot be read.
    MenuNode read() const;

    // The menu as it is now, read without announcing that it shows.
    MenuNode readWithoutShowing() const;

    // The item's bus name and its menu's object path.
    const QString &service() const { return m_service; }
    const QString &menuPath() const { return m_menuPath; }

    // Sends a panel's click on the item `id`; false when the item did not take it.
    bool click(int id) const;

    // What a panel shows for a dbusmenu label: "__" is an underscore, a single "_" only marks
    // the mnemonic of the next character.
    static QString shown(const QString &label);

    // The visible items as lines: "---" for a separator, "(<text>)" for a disabled item,
    // "[x] <text>" or "[ ] <text>" for a toggle, else the text a panel shows.
    static QStringList describe(const MenuNode &menu);

    // The raw dbusmenu label of the first item that a panel shows as `text`; empty when none.
    static QString rawLabel(const MenuNode &menu, const QString &text);

    // The id of the first item that a panel shows as `text`; -1 when none.
    static int idOf(const MenuNode &menu, const QString &text);

private:
    QString m_service;
    QString m_menuPath;
};

// Counts the signals by which an item's menu tells the panel that it changed: LayoutUpdated
// and ItemsPropertiesUpdated.
class MenuUpdates : public QObject
{
    Q_OBJECT
public:
    // Listens to the menu of `tray` from now on; false when the bus refuses.
    bool listen(const TrayMenuBus &tray);

    // Makes sure that every signal the item sent before now has been counted: one call to the
    // item answers after them.
    void catchUp(const TrayMenuBus &tray);

    int layoutUpdates = 0;
    int propertyUpdates = 0;

private Q_SLOTS:
    void layoutUpdated(const QDBusMessage &) { ++layoutUpdates; }
    void propertiesUpdated(const QDBusMessage &) { ++propertyUpdates; }
};
