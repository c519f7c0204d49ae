#pragma once

#include <QAction>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;
class Store;
struct LaunchItem;

// The tray menu: the entries (ungrouped first, then one section per group with members, headed
// by the group's name), the edit, login-item, about and quit items. Rebuilt from the store
// whenever it announces a change.
class MenuContent : public QObject
{
    Q_OBJECT
public:
    // Opens the window with the given id ("editor", "about") and brings it to the front.
    using OpenWindow = std::function<void(const QString &id)>;

    // Builds the menu at once; reads whether the login item is enabled, once for its lifetime.
    MenuContent(Store &store, OpenWindow openWindow, QObject *parent = nullptr);
    ~MenuContent() override;

    // The menu as Qt draws it (a click on the tray icon opens it); it lives as long as this
    // object.
    QMenu *menu() const { return m_menu.get(); }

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
    void rebuild();
    void fill(QMenu &menu);
    void addRow(QMenu &menu, const LaunchItem &item);
    void setLaunchAtLogin(bool on);

    Store &m_store;
    OpenWindow m_openWindow;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QMenu> m_exportedMenu;
    QList<QPointer<QAction>> m_loginToggles;
    bool m_launchAtLogin = false;
};
