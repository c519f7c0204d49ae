#include "app/menucontent.h"

#include "core/iconcache.h"
#include "core/launcher.h"
#include "core/store.h"
#include "platform/loginitem.h"
#include "platform/systemlog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QSet>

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

QString MenuContent::verbatim(const QString &text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void MenuContent::rebuild()
{
    // An item may be the one whose action is running right now, so it goes later.
    const QList<QAction *> old = m_menu->actions();
    for (QAction *action : old) {
        m_menu->removeAction(action);
        if (action->parent() == m_menu.get())
            action->deleteLater();
    }

    const QList<LaunchItem> &items = m_store.items();
    const QList<ItemGroup> &groups = m_store.groups();
    if (items.isEmpty())
        m_menu->addAction(ui("Noch keine Einträge"))->setEnabled(false);

    QSet<QUuid> groupIds;
    for (const ItemGroup &group : groups)
        groupIds.insert(group.id);
    for (const LaunchItem &item : items) {
        if (!item.groupID || !groupIds.contains(*item.groupID))
            addRow(item);
    }
    for (const ItemGroup &group : groups) {
        bool headed = false;
        for (const LaunchItem &item : items) {
            if (item.groupID != group.id)
                continue;
            if (!headed) {
                // Section titles are drawn as plain text: no mnemonics, so no escaping.
                m_menu->addSection(group.name);
                headed = true;
            }
            addRow(item);
        }
    }

    m_menu->addSeparator();
    QAction *edit = m_menu->addAction(ui("Einträge bearbeiten …"), this,
                                      [this] { m_openWindow(QStringLiteral("editor")); });
    edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QAction *login = m_menu->addAction(ui("Beim Anmelden starten"));
    login->setCheckable(true);
    login->setChecked(m_launchAtLogin);
    connect(login, &QAction::triggered, this,
            [this, login](bool on) { setLaunchAtLogin(on, login); });
    m_menu->addSeparator();
    m_menu->addAction(ui("Über Zandrit"), this, [this] { m_openWindow(QStringLiteral("about")); });
    QAction *quit = m_menu->addAction(ui("Beenden"), qApp, &QCoreApplication::quit);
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

void MenuContent::addRow(const LaunchItem &item)
{
    const QString title = rowTitle(item.name, item.branch(), item.gitSummary());
    QAction *row =
        m_menu->addAction(IconCache::icon(item.iconSourcePath(), rowIconSize), verbatim(title));
    connect(row, &QAction::triggered, this, [item] { Launcher::run(item); });
}

void MenuContent::setLaunchAtLogin(bool on, QAction *toggle)
{
    m_launchAtLogin = on;
    const QString error =
        on ? LoginItem::shared().registerItem() : LoginItem::shared().unregisterItem();
    if (error.isEmpty())
        return;
    SystemLog::shared().write(QStringLiteral("Zandrit: Login-Item fehlgeschlagen: ") + error);
    m_launchAtLogin = LoginItem::shared().isEnabled();
    toggle->setChecked(m_launchAtLogin);
}
