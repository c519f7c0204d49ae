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
#include <QSignalBlocker>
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
    , m_launchAtLogin(LoginItem::shared().isEnabled())
{
    m_drawn.menu = std::make_unique<QMenu>();
    watch(m_drawn);
    connect(&m_store, &Store::changed, this, &MenuContent::outdate);
    m_drawn.menu->installEventFilter(this);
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

QMenu *MenuContent::menu()
{
    update(m_drawn);
    return m_drawn.menu.get();
}

void MenuContent::attachTo(QSystemTrayIcon &trayIcon)
{
    auto exported = std::make_unique<QMenu>();
    trayIcon.setContextMenu(exported.get());
    if (!MenuLabels::isExported(*exported)) {
        // Qt draws the context menu itself: the one menu serves both ways.
        trayIcon.setContextMenu(m_drawn.menu.get());
        return;
    }
    m_exported = std::make_unique<Copy>();
    m_exported->menu = std::move(exported);
    m_exported->exported = true;
    watch(*m_exported);
}

void MenuContent::watch(Copy &copy)
{
    // Qt's menu announces itself before it pops up; the panel's copy when the panel asks
    // (dbusmenu's AboutToShow) before it shows it.
    connect(copy.menu.get(), &QMenu::aboutToShow, this, [this, &copy] { update(copy); });
}

void MenuContent::outdate()
{
    m_drawn.outdated = true;
    if (m_exported)
        m_exported->outdated = true;
}

QList<MenuContent::Item> MenuContent::wanted(bool exported) const
{
    const QList<LaunchItem> &entries = m_store.items();
    const QList<ItemGroup> &groups = m_store.groups();
    QList<Item> items;
    items.reserve(entries.size() + 2 * groups.size() + 7);
    if (entries.isEmpty())
        items.append({Kind::Placeholder, {}, 0, ui("Noch keine Einträge"), {}, {}});

    // Branches and summaries are read anew for each showing, once per folder.
    const GitMonitor::Scan git = GitMonitor::scan(entries);
    QHash<QUuid, int> rowsOf;
    const auto row = [&](qsizetype index) {
        const LaunchItem &entry = entries.at(index);
        const LaunchItem::GitState state = git.state(index);
        const QString title =
            rowTitle(entry.name, state.branch, GitMonitor::summary(state.status));
        items.append({Kind::Row, entry.id, rowsOf[entry.id]++,
                      MenuLabels::verbatim(title, exported),
                      IconCache::icon(entry.iconSourcePath(), rowIconSize), entry});
    };

    QSet<QUuid> groupIds;
    for (const ItemGroup &group : groups)
        groupIds.insert(group.id);
    QHash<QUuid, QList<qsizetype>> membersOf;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const std::optional<QUuid> &groupID = entries.at(i).groupID;
        if (!groupID || !groupIds.contains(*groupID))
            row(i);
        else
            membersOf[*groupID].append(i);
    }
    QHash<QUuid, int> sectionsOf;
    for (const ItemGroup &group : groups) {
        const auto members = membersOf.constFind(group.id);
        if (members == membersOf.cend())
            continue;
        const int occurrence = sectionsOf[group.id]++;
        // A plain item rather than a section: panels that show the menu over D-Bus turn a
        // section into a bare separator and drop its title.
        if (!items.isEmpty())
            items.append({Kind::Divider, group.id, occurrence, {}, {}, {}});
        items.append({Kind::Header, group.id, occurrence,
                      MenuLabels::verbatim(group.name, exported), {}, {}});
        for (const qsizetype index : *members)
            row(index);
    }

    items.append({Kind::EndDivider, {}, 0, {}, {}, {}});
    items.append({Kind::Edit, {}, 0, ui("Einträge bearbeiten …"), {}, {}});
    items.append({Kind::Login, {}, 0, ui("Beim Anmelden starten"), {}, {}});
    items.append({Kind::EndDivider, {}, 1, {}, {}, {}});
    items.append({Kind::About, {}, 0, ui("Über Zandrit"), {}, {}});
    items.append({Kind::Quit, {}, 0, ui("Beenden"), {}, {}});
    return items;
}

void MenuContent::update(Copy &copy)
{
    if (!copy.outdated)
        return;
    copy.outdated = false;
    QMenu &menu = *copy.menu;
    const QList<Item> items = wanted(copy.exported);
    const QList<QAction *> old = std::exchange(copy.actions, {});
    QHash<Key, qsizetype> oldAt;
    oldAt.reserve(old.size());
    for (qsizetype i = 0; i < old.size(); ++i)
        oldAt.insert(keyOf(m_itemOf.value(old.at(i))), i);
    QHash<Key, qsizetype> newAt;
    newAt.reserve(items.size());
    for (qsizetype j = 0; j < items.size(); ++j)
        newAt.insert(keyOf(items.at(j)), j);

    // The panel's copy tells the panel of every single change; it hears of this update once,
    // at its end.
    QObject *panel = copy.exported ? MenuLabels::panelNotifier(menu) : nullptr;
    QSignalBlocker quiet(panel);
    bool changed = false;
    // An action may be the one whose trigger runs right now: the removed ones go later, all in
    // one.
    QObject *removed = nullptr;
    const auto remove = [&](QAction *action) {
        menu.removeAction(action);
        m_itemOf.remove(action);
        if (!removed)
            removed = new QObject(this);
        action->setParent(removed);
        changed = true;
    };

    // The items kept in their order are updated in place, the others removed or made: a
    // change of one entry changes one item, not the whole menu.
    qsizetype i = 0;
    for (qsizetype j = 0; j < items.size();) {
        const Item &item = items.at(j);
        if (i < old.size()) {
            QAction *action = old.at(i);
            const Key oldKey = keyOf(m_itemOf.value(action));
            const auto ahead = newAt.constFind(oldKey);
            if (ahead == newAt.cend() || *ahead < j) {
                remove(action);
                ++i;
                continue;
            }
            if (oldKey == keyOf(item)) {
                changed = configure(*action, item) || changed;
                m_itemOf.insert(action, item);
                copy.actions.append(action);
                ++i;
                ++j;
                continue;
            }
            // Both are further on in the other list: whichever way moves fewer items.
            const auto there = oldAt.constFind(keyOf(item));
            if (there != oldAt.cend() && *there > i && *there - i <= *ahead - j) {
                remove(action);
                ++i;
                continue;
            }
        }
        copy.actions.append(makeAction(copy, item, i < old.size() ? old.at(i) : nullptr));
        changed = true;
        ++j;
    }
    while (i < old.size())
        remove(old.at(i++));
    if (removed)
        removed->deleteLater();

    quiet.unblock();
    if (panel && changed) {
        // Taking the last item out and putting it back tells the panel once that the layout
        // changed, with its newest revision.
        QAction *last = copy.actions.last();
        menu.removeAction(last);
        menu.addAction(last);
    }
}

QAction *MenuContent::makeAction(Copy &copy, const Item &item, QAction *before)
{
    auto *action = new QAction(copy.menu.get());
    configure(*action, item);
    m_itemOf.insert(action, item);
    connect(action, &QAction::triggered, this, [this, action] { choose(action); });
    copy.menu->insertAction(before, action);
    return action;
}

bool MenuContent::configure(QAction &action, const Item &item) const
{
    bool changed = false;
    const bool separator = item.kind == Kind::Divider || item.kind == Kind::EndDivider;
    if (action.isSeparator() != separator) {
        action.setSeparator(separator);
        changed = true;
    }
    if (action.text() != item.text) {
        action.setText(item.text);
        changed = true;
    }
    if (action.icon().cacheKey() != item.icon.cacheKey()) {
        action.setIcon(item.icon);
        changed = true;
    }
    const bool enabled = item.kind != Kind::Placeholder && item.kind != Kind::Header;
    if (action.isEnabled() != enabled) {
        action.setEnabled(enabled);
        changed = true;
    }
    const bool bold = item.kind == Kind::Header;
    if (action.font().bold() != bold) {
        QFont font = action.font();
        font.setBold(bold);
        action.setFont(font);
        changed = true;
    }
    const bool checkable = item.kind == Kind::Login;
    if (action.isCheckable() != checkable) {
        action.setCheckable(checkable);
        changed = true;
    }
    if (checkable && action.isChecked() != m_launchAtLogin) {
        action.setChecked(m_launchAtLogin);
        changed = true;
    }
    const QKeySequence shortcut = item.kind == Kind::Edit ? QKeySequence(Qt::CTRL | Qt::Key_Comma)
                                  : item.kind == Kind::Quit ? QKeySequence(Qt::CTRL | Qt::Key_Q)
                                                            : QKeySequence();
    if (action.shortcut() != shortcut) {
        action.setShortcut(shortcut);
        changed = true;
    }
    return changed;
}

void MenuContent::choose(QAction *action)
{
    // A copy: what the choice sets off may update the menu.
    const Item item = m_itemOf.value(action);
    switch (item.kind) {
    case Kind::Row:
        if (item.entry)
            Launcher::run(*item.entry);
        break;
    case Kind::Edit: m_openWindow(QStringLiteral("editor")); break;
    case Kind::Login: setLaunchAtLogin(action->isChecked()); break;
    case Kind::About: m_openWindow(QStringLiteral("about")); break;
    case Kind::Quit: QCoreApplication::quit(); break;
    case Kind::Placeholder:
    case Kind::Header:
    case Kind::Divider:
    case Kind::EndDivider: break;
    }
}

bool MenuContent::eventFilter(QObject *watched, QEvent *event)
{
    // A menu that belongs to no window gets no shortcut events, only the key presses.
    QMenu *menu = m_drawn.menu.get();
    if (watched == menu && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        const QKeySequence pressed(
            QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, key->keyCombination().key()));
        for (QAction *action : menu->actions()) {
            if (action->isEnabled() && !action->shortcut().isEmpty()
                && action->shortcut() == pressed) {
                menu->hide();
                action->trigger();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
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
    for (Copy *copy : {&m_drawn, m_exported.get()}) {
        if (!copy)
            continue;
        // The toggle is among the fixed items at the end.
        for (qsizetype i = copy->actions.size() - 1; i >= 0 && i >= copy->actions.size() - 6;
             --i) {
            QAction *toggle = copy->actions.at(i);
            if (m_itemOf.value(toggle).kind == Kind::Login)
                toggle->setChecked(m_launchAtLogin);
        }
    }
}
