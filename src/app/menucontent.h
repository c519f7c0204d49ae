#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class Store;
struct LaunchItem;

// The tray menu: the entries (ungrouped first, then one section per group with members), the
// edit, login-item, about and quit items. Rebuilt from the store whenever it announces a change.
class MenuContent : public QObject
{
    Q_OBJECT
public:
    // Opens the window with the given id ("editor", "about") and brings it to the front.
    using OpenWindow = std::function<void(const QString &id)>;

    // Builds the menu at once; reads whether the login item is enabled, once for its lifetime.
    MenuContent(Store &store, OpenWindow openWindow, QObject *parent = nullptr);
    ~MenuContent() override;

    // The menu; it lives as long as this object.
    QMenu *menu() const { return m_menu.get(); }

    // The state the "Beim Anmelden starten" toggle shows.
    bool launchAtLogin() const { return m_launchAtLogin; }

    // A row's title: the name, then "  ⎇ " and the branch when there is one, then a blank and
    // the summary when it is not empty. The summary never shows without a branch.
    static QString rowTitle(const QString &name, const std::optional<QString> &branch,
                            const QString &summary);

    // `text` for a menu item (not a section title) shown verbatim: "&" is doubled so that it
    // never becomes a mnemonic.
    static QString verbatim(const QString &text);

protected:
    // While the menu is open, its items' shortcuts choose them.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void addRow(const LaunchItem &item);
    void setLaunchAtLogin(bool on, QAction *toggle);

    Store &m_store;
    OpenWindow m_openWindow;
    std::unique_ptr<QMenu> m_menu;
    bool m_launchAtLogin = false;
};
