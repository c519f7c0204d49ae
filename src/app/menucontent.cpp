#include "app/menucontent.h"

#include "core/gitmonitor.h"
#include "core/iconcache.h"
#include "core/launcher.h"
#include "core/store.h"
#include "platform/loginitem.h"
#include "platform/menulabels.h"
#include "platform/systemlog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QSet>
#include <QSystemTrayIcon>

namespace {

QString ui(const char *text)
{
    return QCoreApplication::translate("Zandrit", text);
}

constexpr double rowIconSize = 16;

} // namespace

MenuContent::MenuContent(Store &store, OpenWindow openWindow, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_openWindow(std::move(openWindow))
    , m_menu(std::make_unique<QMenu>())
    , m_launchAtLogin(LoginItem::shared().isEnabled())
{
    rebuild();
    connect(&m_store, &Store::changed, this, &MenuContent::rebuild);
    m_menu->installEventFilter(this);
}

MenuContent::~MenuContent() = default;

QString MenuContent::rowTitle(const QString &name, const std::optional<QString> &branch,
                              const QString &summary)
{
    if (!branch)
        return name;
    QString title = name + QStringLiteral("  \u2387 ") + *branch;
    if (!summary.isEmpty())
        title += QLatin1Char(' ') + summary;
    return title;
}

void MenuContent::attachTo(QSystemTrayIcon &trayIcon)
{
    auto exported = std::make_unique<QMenu>();
    trayIcon.setContextMenu(exported.get());
    if (!MenuLabels::isExported(*exported)) {
        // Qt draws the context menu itself: the one menu serves both ways.
        trayIcon.setContextMenu(m_menu.get());
        return;
    }
    m_exportedMenu = std::move(exported);
    rebuild();
}

void MenuContent::rebuild()
{
    m_loginToggles.clear();
    fill(*m_menu);
    if (m_exportedMenu)
        fill(*m_exportedMenu);
}

void MenuContent::fill(QMenu &menu)
{
    // An item may be the one whose action is running right now, so it goes later.
    const QList<QAction *> old = menu.actions();
    for (QAction *action : old) {
        menu.removeAction(action);
        if (action->parent() == &menu)
            action->deleteLater();
    }

    const QList<LaunchItem> &items = m_store.items();
    const QList<ItemGroup> &groups = m_store.groups();
    if (items.isEmpty())
        menu.addAction(ui("Noch keine Einträge"))->setEnabled(false);

    QSet<QUuid> groupIds;
    for (const ItemGroup &group : groups)
        groupIds.insert(group.id);
    for (const LaunchItem &item : items) {
        if (!item.groupID || !groupIds.contains(*item.groupID))
            addRow(menu, item);
    }
    for (const ItemGroup &group : groups) {
        bool headed = false;
        for (const LaunchItem &item : items) {
            if (item.groupID != group.id)
                continue;
            if (!headed) {
                // A plain item rather than a section: panels that show the menu over D-Bus
                // turn a section into a bare separator and drop its title.
                if (!menu.isEmpty())
                    menu.addSeparator();
                QAction *header = menu.addAction(MenuLabels::verbatim(group.name, menu));
                header->setEnabled(false);
                QFont font = header->font();
                font.setBold(true);
                header->setFont(font);
                headed = true;
            }
            addRow(menu, item);
        }
    }

    menu.addSeparator();
    QAction *edit = menu.addAction(ui("Einträge bearbeiten …"), this,
                                   [this] { m_openWindow(QStringLiteral("editor")); });
    edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QAction *login = menu.addAction(ui("Beim Anmelden starten"));
    login->setCheckable(true);
    login->setChecked(m_launchAtLogin);
    connect(login, &QAction::triggered, this, &MenuContent::setLaunchAtLogin);
    m_loginToggles.append(login);
    menu.addSeparator();
    menu.addAction(ui("Über Zandrit"), this, [this] { m_openWindow(QStringLiteral("about")); });
    QAction *quit = menu.addAction(ui("Beenden"), qApp, &QCoreApplication::quit);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

bool MenuContent::eventFilter(QObject *watched, QEvent *event)
{
    // A menu that belongs to no window gets no shortcut events, only the key presses.
    if (watched == m_menu.get() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        const QKeySequence pressed(
            QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, key->keyCombination().key()));
        for (QAction *action : m_menu->actions()) {
            if (action->isEnabled() && !action->shortcut().isEmpty()
                && action->shortcut() == pressed) {
                m_menu->hide();
                action->trigger();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void MenuContent::addRow(QMenu &menu, const LaunchItem &item)
{
    const LaunchItem::GitState git = item.gitState();
    const QString title = rowTitle(item.name, git.branch, GitMonitor::summary(git.status));
    QAction *row = menu.addAction(IconCache::icon(item.iconSourcePath(), rowIconSize),
                                  MenuLabels::verbatim(title, menu));
    connect(row, &QAction::triggered, this, [item] { Launcher::run(item); });
}

void MenuContent::setLaunchAtLogin(bool on)
{
    m_launchAtLogin = on;
    const QString error =
        on ? LoginItem::shared().registerItem() : LoginItem::shared().unregisterItem();
    if (!error.isEmpty()) {
        SystemLog::shared().write(QStringLiteral("Zandrit: Login-Item fehlgeschlagen: ") + error);
        m_launchAtLogin = LoginItem::shared().isEnabled();
    }
    // Every copy of the menu shows the same state.
    for (const QPointer<QAction> &toggle : std::as_const(m_loginToggles)) {
        if (toggle)
            toggle->setChecked(m_launchAtLogin);
    }
}
