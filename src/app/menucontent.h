#pragma once

#include "core/launchitem.h"

#include <QAction>
#include <QIcon>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;
class Store;

// The tray menu: the entries (ungrouped first, then one section per group with members, headed
// by the group's name), the edit, login-item, about and quit items. A change of the store only
// marks the menu as out of date; it is brought up to date from the store just before it shows
// (Qt's menu and the panel's copy over D-Bus both announce that), changing only the items that
// differ.
class MenuContent : public QObject
{
    Q_OBJECT
public:
    // Opens the window with the given id ("editor", "about") and brings it to the front.
    using OpenWindow = std::function<void(const QString &id)>;

    // Reads whether the login item is enabled, once for its lifetime. The menu is built when it
    // is first about to show.
    MenuContent(Store &store, OpenWindow openWindow, QObject *parent = nullptr);
    ~MenuContent() override;

    // The menu as Qt draws it (a click on the tray icon opens it), brought up to date with the
    // store first; it lives as long as this object.
    QMenu *menu();

    // Makes the menu the context menu of `trayIcon`. Where the tray hands its context menu to
    // the desktop's panel over D-Bus, the panel gets a copy of its own whose labels follow the
    // panel's rules, so that names show verbatim there as well.
    void attachTo(QSystemTrayIcon &trayIcon);

    // The state the "Beim Anmelden starten" toggle shows.
    bool launchAtLogin() const { return m_launchAtLogin; }

    // A row's title: the name, then "  ⎇ " and the branch when there is one, then a blank and
    // the summary when it is not empty. The summary never shows without a branch.
    static QString rowTitle(const QString &name, const std::optional<QString> &branch,
                            const QString &summary);

protected:
    // While the menu is open, its items' shortcuts choose them.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What one item of the menu is.
    enum class Kind {
        Placeholder, // "Noch keine Einträge"
        Row,         // an entry
        Header,      // a group's name
        Divider,     // before a group's header
        EndDivider,  // the two dividers among the fixed items (occurrence 0 and 1)
        Edit,
        Login,
        About,
        Quit,
    };

    // An item as the store asks for it. `key` tells the same item apart from others across
    // updates: the kind, the id of the entry or group it shows, and which one of that id.
    struct Item
    {
        Kind kind = Kind::Placeholder;
        QUuid id;
        int occurrence = 0;
        QString text;
        QIcon icon;
        std::optional<LaunchItem> entry; // for a row: a copy of the entry, launched when chosen

    };
    struct Key
    {
        Kind kind;
        QUuid id;
        int occurrence;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, int(key.kind), key.id, key.occurrence);
        }
    };
    static Key keyOf(const Item &item) { return {item.kind, item.id, item.occurrence}; }

    // One copy of the menu: Qt's own, or the panel's over D-Bus.
    struct Copy
    {
        std::unique_ptr<QMenu> menu;
        bool exported = false;
        bool outdated = true;
        // The actions shown now, in menu order (what each shows: m_itemOf).
        QList<QAction *> actions;
    };

    void watch(Copy &copy);
    void outdate();
    void update(Copy &copy);
    QList<Item> wanted(bool exported) const;
    QAction *makeAction(Copy &copy, const Item &item, QAction *before);
    // Makes `action` show `item`; whether anything had to change.
    bool configure(QAction &action, const Item &item) const;
    void choose(QAction *action);
    void setLaunchAtLogin(bool on);

    Store &m_store;
    OpenWindow m_openWindow;
    Copy m_drawn;
    std::unique_ptr<Copy> m_exported;
    // What each action of either copy shows.
    QHash<const QAction *, Item> m_itemOf;
    bool m_launchAtLogin = false;
};
