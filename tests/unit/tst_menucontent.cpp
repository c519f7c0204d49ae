// The tray menu built offscreen from a real store in a temporary HOME: its items in order for
// every arrangement of entries and groups, rows that launch, the windows it opens, the login
// toggle with its failure path, and a rendering to look at.

#include "app/menucontent.h"

#include "core/iconcache.h"
#include "core/store.h"
#include "platform/loginitem.h"
#include "platform/storedhotkeys.h"
#include "support/capturinglog.h"
#include "support/recordingalerts.h"
#include "support/recordingloginitem.h"
#include "support/recordingworkspace.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// One isolated run: a fresh HOME with a store, settings-backed hot keys, captured log, alerts
// and workspace, and the windows asked for.
struct Fixture
{
    TestHome home;
    CapturingLog log;
    RecordingAlerts alerts;
    RecordingWorkspace workspace;
    TestHotKeys hotKeys;
    Store store{Store::defaultFilePath()};
    QStringList opened;

    std::unique_ptr<MenuContent> makeMenu()
    {
        return std::make_unique<MenuContent>(store, [this](const QString &id) { opened << id; });
    }
};

struct Arrangement
{
    QList<ItemGroup> groups;
    QList<LaunchItem> items;
};

ItemGroup group(const QString &name)
{
    ItemGroup group;
    group.name = name;
    return group;
}

LaunchItem entry(const QString &name, const std::optional<ItemGroup> &in = std::nullopt)
{
    LaunchItem item;
    item.name = name;
    item.kind = LaunchKind::File;
    item.filePath = QStringLiteral("/usr/share/") + name;
    if (in)
        item.groupID = in->id;
    return item;
}

// The menu as lines: "---" for a divider, "# <title>" for a group's header (a disabled item in
// bold), "(<text>)" for another disabled item, "[x] <text>" or "[ ] <text>" for a toggle,
// "<text>  <shortcut>" otherwise. A section would show as "## <title>".
QStringList describe(const QMenu &menu)
{
    QStringList lines;
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator()) {
            lines << (action->text().isEmpty() ? QStringLiteral("---")
                                               : QStringLiteral("## ") + action->text());
            continue;
        }
        if (!action->isEnabled() && action->font().bold()) {
            lines << QStringLiteral("# ") + action->text();
            continue;
        }
        QString line = action->text();
        if (!action->shortcut().isEmpty())
            line += QStringLiteral("  ") + action->shortcut().toString(QKeySequence::NativeText);
        if (action->isCheckable())
            line = (action->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + line;
        if (!action->isEnabled())
            line = QLatin1Char('(') + line + QLatin1Char(')');
        lines << line;
    }
    return lines;
}

const QStringList fixedTail = {
    QStringLiteral("---"),
    QStringLiteral("Einträge bearbeiten …  Ctrl+,"),
    QStringLiteral("[ ] Beim Anmelden starten"),
    QStringLiteral("---"),
    QStringLiteral("Über Zandrit"),
    QStringLiteral("Beenden  Ctrl+Q"),
};

QAction *actionNamed(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Arrangement)

class TestMenuContent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_login = std::make_unique<RecordingLoginItem>(); }
    void cleanup() { m_login.reset(); }

    void items_data()
    {
        QTest::addColumn<Arrangement>("arrangement");
        QTest::addColumn<QStringList>("lines");

        const ItemGroup work = group(QStringLiteral("Arbeit"));
        const ItemGroup home = group(QStringLiteral("Zuhause"));
        const ItemGroup empty = group(QStringLiteral("Leer"));
        const ItemGroup gone = group(QStringLiteral("Gelöscht"));

        QTest::newRow("empty store")
            << Arrangement{{}, {}} << QStringList{QStringLiteral("(Noch keine Einträge)")};
        QTest::newRow("empty store with groups")
            << Arrangement{{work, empty}, {}}
            << QStringList{QStringLiteral("(Noch keine Einträge)")};
        QTest::newRow("ungrouped only") << Arrangement{{}, {entry("b"), entry("a")}}
                                        << QStringList{QStringLiteral("b"), QStringLiteral("a")};
        // Sections follow the group order, members the entry order; a divider goes between
        // sections, none above the first when it opens the menu.
        QTest::newRow("all grouped")
            << Arrangement{{work, home}, {entry("h1", home), entry("w1", work), entry("h2", home)}}
            << QStringList{QStringLiteral("# Arbeit"),  QStringLiteral("w1"), QStringLiteral("---"),
                           QStringLiteral("# Zuhause"), QStringLiteral("h1"), QStringLiteral("h2")};
        QTest::newRow("ungrouped first")
            << Arrangement{{work}, {entry("w1", work), entry("free")}}
            << QStringList{QStringLiteral("free"), QStringLiteral("---"),
                           QStringLiteral("# Arbeit"), QStringLiteral("w1")};
        QTest::newRow("entry of a deleted group")
            << Arrangement{{work}, {entry("w1", work), entry("orphan", gone), entry("free")}}
            << QStringList{QStringLiteral("orphan"), QStringLiteral("free"), QStringLiteral("---"),
                           QStringLiteral("# Arbeit"), QStringLiteral("w1")};
        QTest::newRow("empty group has no header")
            << Arrangement{{empty, work, home}, {entry("w1", work)}}
            << QStringList{QStringLiteral("# Arbeit"), QStringLiteral("w1")};
        // Names are shown as they are: "&" stays a character and never becomes a mnemonic,
        // "_" is no mnemonic for Qt.
        QTest::newRow("ampersands")
            << Arrangement{{group(QStringLiteral("R&D"))}, {entry("Tom & Jerry"), entry("&Start")}}
            << QStringList{QStringLiteral("Tom && Jerry"), QStringLiteral("&&Start")};
        QTest::newRow("underscores")
            << Arrangement{{work}, {entry("my_project", work)}}
            << QStringList{QStringLiteral("# Arbeit"), QStringLiteral("my_project")};
        QTest::newRow("ampersand in a group") << Arrangement{
            {[] {
                ItemGroup g = group(QStringLiteral("R&D"));
                g.id = QUuid(QStringLiteral("{11111111-1111-1111-1111-111111111111}"));
                return g;
            }()},
            {[] {
                LaunchItem item = entry("lab");
                item.groupID = QUuid(QStringLiteral("{11111111-1111-1111-1111-111111111111}"));
                return item;
            }()}} << QStringList{QStringLiteral("# R&&D"), QStringLiteral("lab")};
    }

    void items()
    {
        QFETCH(Arrangement, arrangement);
        QFETCH(QStringList, lines);
        Fixture f;
        f.store.setGroups(arrangement.groups);
        f.store.setItems(arrangement.items);
        const auto content = f.makeMenu();
        QCOMPARE(describe(*content->menu()), lines + fixedTail);
    }

    void rowTitle_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("branch");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("title");

        const std::optional<QString> none;
        QTest::newRow("no branch") << "Web" << none << QString() << "Web";
        QTest::newRow("summary without branch is not shown")
            << "Web" << none << QStringLiteral("●3") << "Web";
        QTest::newRow("branch") << "Web" << std::optional<QString>(QStringLiteral("main"))
                                << QString() << QStringLiteral("Web  ⎇ main");
        QTest::newRow("branch and summary")
            << "Web" << std::optional<QString>(QStringLiteral("main")) << QStringLiteral("●3 ↓2")
            << QStringLiteral("Web  ⎇ main ●3 ↓2");
        QTest::newRow("empty name") << "" << std::optional<QString>(QStringLiteral("dev"))
                                    << QString() << QStringLiteral("  ⎇ dev");
    }

    void rowTitle()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, branch);
        QFETCH(QString, summary);
        QFETCH(QString, title);
        QCOMPARE(MenuContent::rowTitle(name, branch, summary), title);
    }

    // Each row shows the cached 16-point icon object of its entry's icon path.
    void rowIconsAreCachedObjects()
    {
        Fixture f;
        LaunchItem terminal;
        terminal.name = QStringLiteral("Shell");
        terminal.terminalAppPath = QStringLiteral("/usr/bin/env");
        LaunchItem missing = entry(QStringLiteral("no-such-entry-file"));
        LaunchItem folder = entry(QStringLiteral("icons"));
        LaunchItem sameFolder = entry(QStringLiteral("icons"));
        sameFolder.name = QStringLiteral("icons again");
        f.store.setItems({terminal, missing, folder, sameFolder});
        const auto content = f.makeMenu();

        const QList<QAction *> actions = content->menu()->actions();
        for (int i = 0; i < f.store.items().size(); ++i) {
            const LaunchItem &item = f.store.items().at(i);
            const QIcon &cached = IconCache::icon(item.iconSourcePath(), 16);
            QCOMPARE(actions.at(i)->icon().cacheKey(), cached.cacheKey());
        }
        QCOMPARE(actions.at(2)->icon().cacheKey(), actions.at(3)->icon().cacheKey());
        QVERIFY(actions.at(0)->icon().cacheKey() != actions.at(1)->icon().cacheKey());
    }

    // Choosing a row launches a copy of its entry, as it was when the menu was built.
    void rowLaunchesEntry()
    {
        Fixture f;
        const QString file = f.home.home() + QStringLiteral("/plan.txt");
        TestHome::writeFile(file, "plan");
        LaunchItem item = entry(QStringLiteral("Plan"));
        item.filePath = file;
        f.store.setItems({entry(QStringLiteral("first")), item});
        const auto content = f.makeMenu();
        QAction *row = content->menu()->actions().at(1);
        QCOMPARE(row->text(), QStringLiteral("Plan"));
        row->trigger();
        QCOMPARE(f.workspace.requests, QStringList{QStringLiteral("file ") + file});
        QVERIFY(f.alerts.shown.isEmpty());
    }

    void windowItems()
    {
        Fixture f;
        const auto content = f.makeMenu();
        actionNamed(*content->menu(), QStringLiteral("Einträge bearbeiten …"))->trigger();
        actionNamed(*content->menu(), QStringLiteral("Über Zandrit"))->trigger();
        actionNamed(*content->menu(), QStringLiteral("Einträge bearbeiten …"))->trigger();
        QCOMPARE(f.opened, QStringList({QStringLiteral("editor"), QStringLiteral("about"),
                                        QStringLiteral("editor")}));
    }

    void shortcutsWhileOpen_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<bool>("quits");

        QTest::newRow("Ctrl+,") << int(Qt::Key_Comma) << QStringList{QStringLiteral("editor")}
                                << false;
        QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << QStringList() << true;
        QTest::newRow("Ctrl+X chooses nothing") << int(Qt::Key_X) << QStringList() << false;
    }

    // The open menu takes its items' shortcuts: the item runs and the menu closes.
    void shortcutsWhileOpen()
    {
        QFETCH(int, key);
        QFETCH(QStringList, opened);
        QFETCH(bool, quits);
        Fixture f;
        const auto content = f.makeMenu();
        QMenu *menu = content->menu();
        menu->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // The loop ends with 0 when the key quit, else with 7 a moment later.
        QTimer otherwise;
        otherwise.setSingleShot(true);
        connect(&otherwise, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        QTimer::singleShot(0, menu, [&] {
            QTest::keyClick(menu, Qt::Key(key), Qt::ControlModifier);
            otherwise.start(200);
        });
        QCOMPARE(QApplication::exec() == 0, quits);
        QCOMPARE(f.opened, opened);
        QCOMPARE(menu->isVisible(), !quits && opened.isEmpty());
        menu->hide();
    }

    // A change of the store leaves the menu as it is; just before the menu shows, it follows
    // the store: lists and branches alike.
    void followsTheStoreWhenAboutToShow()
    {
        Fixture f;
        const auto content = f.makeMenu();
        QMenu *menu = content->menu();
        QCOMPARE(describe(*menu).first(), QStringLiteral("(Noch keine Einträge)"));

        f.store.setItems({entry(QStringLiteral("one"))});
        QCOMPARE(describe(*menu).first(), QStringLiteral("(Noch keine Einträge)"));
        Q_EMIT menu->aboutToShow();
        QCOMPARE(describe(*menu), QStringList{QStringLiteral("one")} + fixedTail);

        const ItemGroup work = group(QStringLiteral("Arbeit"));
        f.store.setGroups({work});
        f.store.setItems({entry(QStringLiteral("one"), work)});
        QCOMPARE(describe(*menu), QStringList{QStringLiteral("one")} + fixedTail);
        Q_EMIT menu->aboutToShow();
        QCOMPARE(describe(*menu),
                 QStringList({QStringLiteral("# Arbeit"), QStringLiteral("one")}) + fixedTail);

        // The branch is read anew when the menu shows after the store announced a change.
        LaunchItem project;
        project.name = QStringLiteral("Projekt");
        project.workingDirectory = QStringLiteral("~/projekt");
        f.store.setItems({project});
        Q_EMIT menu->aboutToShow();
        QCOMPARE(describe(*menu).first(), QStringLiteral("Projekt"));
        TestHome::writeFile(f.home.home() + QStringLiteral("/projekt/.git/HEAD"),
                            "ref: refs/heads/main\n");
        Q_EMIT menu->aboutToShow();
        QCOMPARE(describe(*menu).first(), QStringLiteral("Projekt"));
        f.store.branchesDidChange();
        Q_EMIT menu->aboutToShow();
        QCOMPARE(describe(*menu).first(), QStringLiteral("Projekt  \u2387 main"));
    }

    void updateMatchesFreshMenu_data()
    {
        QTest::addColumn<Arrangement>("before");
        QTest::addColumn<Arrangement>("after");

        const ItemGroup work = group(QStringLiteral("Arbeit"));
        const ItemGroup home = group(QStringLiteral("Zuhause"));
        QList<LaunchItem> many;
        for (int i = 0; i < 12; ++i)
            many.append(entry(QStringLiteral("e%1").arg(i), i % 3 == 0 ? std::optional(work)
                                                        : i % 3 == 1 ? std::optional(home)
                                                                     : std::nullopt));
        const Arrangement base{{work, home}, many};
        const auto changed = [&](const std::function<void(Arrangement &)> &change) {
            Arrangement arrangement = base;
            change(arrangement);
            return arrangement;
        };

        QTest::newRow("nothing changed") << base << base;
        QTest::newRow("renamed") << base << changed([](Arrangement &a) {
            a.items[4].name = QStringLiteral("renamed");
        });
        QTest::newRow("added first") << base << changed([](Arrangement &a) {
            a.items.prepend(entry(QStringLiteral("new")));
        });
        QTest::newRow("added last") << base << changed([&](Arrangement &a) {
            a.items.append(entry(QStringLiteral("new"), home));
        });
        QTest::newRow("removed") << base << changed([](Arrangement &a) { a.items.removeAt(5); });
        QTest::newRow("moved to the front") << base << changed([](Arrangement &a) {
            a.items.move(11, 0);
        });
        QTest::newRow("moved to the end") << base << changed([](Arrangement &a) {
            a.items.move(0, 11);
        });
        QTest::newRow("moved to another group") << base << changed([&](Arrangement &a) {
            a.items[0].groupID = home.id;
        });
        QTest::newRow("groups swapped") << base << changed([&](Arrangement &a) {
            a.groups = {home, work};
        });
        QTest::newRow("group removed") << base << changed([&](Arrangement &a) {
            a.groups = {home};
        });
        QTest::newRow("everything removed") << base << Arrangement{{work, home}, {}};
        QTest::newRow("from nothing") << Arrangement{{}, {}} << base;
        QTest::newRow("one entry twice, a group twice") << base << changed([&](Arrangement &a) {
            a.items.append(a.items.at(0));
            a.groups.append(work);
        });
        QTest::newRow("reversed") << base << changed([](Arrangement &a) {
            std::reverse(a.items.begin(), a.items.end());
        });
    }

    // Whatever changed, the menu brought up to date shows what a menu built afresh shows, and
    // every row launches its own entry.
    void updateMatchesFreshMenu()
    {
        QFETCH(Arrangement, before);
        QFETCH(Arrangement, after);
        Fixture f;
        // Each entry's file exists, so that choosing its row opens it.
        for (Arrangement *arrangement : {&before, &after}) {
            for (LaunchItem &item : arrangement->items) {
                item.filePath = f.home.home() + QLatin1Char('/') + item.name;
                TestHome::writeFile(item.filePath, "x");
            }
        }
        f.store.setGroups(before.groups);
        f.store.setItems(before.items);
        const auto content = f.makeMenu();
        QMenu *menu = content->menu();
        QCOMPARE(describe(*menu).size(), describe(*f.makeMenu()->menu()).size());

        f.store.setGroups(after.groups);
        f.store.setItems(after.items);
        Q_EMIT menu->aboutToShow();
        QCOMPARE(describe(*menu), describe(*f.makeMenu()->menu()));
        for (QAction *action : menu->actions()) {
            if (!action->isEnabled() || action->isSeparator()
                || !QFileInfo::exists(f.home.home() + QLatin1Char('/') + action->text()))
                continue;
            f.workspace.requests.clear();
            action->trigger();
            QCOMPARE(f.workspace.requests,
                     QStringList{QStringLiteral("file ") + f.home.home() + QLatin1Char('/')
                                 + action->text()});
        }
    }

    // The items that stay keep their actions; the removed ones go in one deferred deletion,
    // not one event each.
    void updateKeepsWhatStays()
    {
        Fixture f;
        QList<LaunchItem> items;
        for (int i = 0; i < 40; ++i)
            items.append(entry(QStringLiteral("e%1").arg(i)));
        f.store.setItems(items);
        const auto content = f.makeMenu();
        QMenu *menu = content->menu();
        const QList<QAction *> before = menu->actions();

        items[10].name = QStringLiteral("renamed");
        items.remove(20, 15);
        f.store.setItems(items);
        Q_EMIT menu->aboutToShow();
        const QList<QAction *> after = menu->actions();
        QCOMPARE(after.size(), before.size() - 15);
        QCOMPARE(after.mid(0, 20), before.mid(0, 20));
        QCOMPARE(after.mid(20), before.mid(35));
        QCOMPARE(after.at(10)->text(), QStringLiteral("renamed"));

        QList<QPointer<QAction>> removed;
        for (QAction *action : before.mid(20, 15))
            removed.append(action);
        struct DeletionCounter : QObject
        {
            int count = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::DeferredDelete)
                    ++count;
                return false;
            }
        } deletions;
        qApp->installEventFilter(&deletions);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qApp->removeEventFilter(&deletions);
        QCOMPARE(deletions.count, 1);
        for (const QPointer<QAction> &action : std::as_const(removed))
            QVERIFY(!action);
    }

    // The login state is read once, when the menu is first built, and survives rebuilds.
    void loginStateReadOnce()
    {
        Fixture f;
        m_login->enabled = true;
        const auto content = f.makeMenu();
        QCOMPARE(m_login->calls, QStringList{QStringLiteral("isEnabled")});
        QVERIFY(describe(*content->menu()).contains(QStringLiteral("[x] Beim Anmelden starten")));

        m_login->enabled = false; // changed elsewhere: not noticed
        f.store.setItems({entry(QStringLiteral("one"))});
        QCOMPARE(m_login->calls, QStringList{QStringLiteral("isEnabled")});
        QVERIFY(content->launchAtLogin());
        QVERIFY(describe(*content->menu()).contains(QStringLiteral("[x] Beim Anmelden starten")));
    }

    void loginToggleFailure_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("calls");

        QTest::newRow("register fails")
            << false
            << QStringList{QStringLiteral("isEnabled"), QStringLiteral("register"),
                           QStringLiteral("isEnabled")};
        QTest::newRow("unregister fails")
            << true
            << QStringList{QStringLiteral("isEnabled"), QStringLiteral("unregister"),
                           QStringLiteral("isEnabled")};
    }

    // A failed change logs one plain line and puts the toggle back to the real state.
    void loginToggleFailure()
    {
        QFETCH(bool, enabled);
        QFETCH(QStringList, calls);
        Fixture f;
        m_login->enabled = enabled;
        m_login->failWith = QStringLiteral("100% %s %n kaputt");
        const auto content = f.makeMenu();
        QAction *toggle = actionNamed(*content->menu(), QStringLiteral("Beim Anmelden starten"));
        toggle->trigger();
        QCOMPARE(m_login->calls, calls);
        QCOMPARE(f.log.lines, QStringList{QStringLiteral(
                                  "Zandrit: Login-Item fehlgeschlagen: 100% %s %n kaputt")});
        QCOMPARE(toggle->isChecked(), enabled);
        QCOMPARE(content->launchAtLogin(), enabled);
    }

    // With the real autostart entry: the toggle writes it, then removes it.
    void loginToggleWritesAutostartEntry()
    {
        m_login.reset();
        Fixture f;
        const auto loginItem = LoginItem::createForProgram(QStringLiteral("/usr/bin/zandrit"));
        ScopedService<LoginItem> scope(loginItem.get());
        const QString entryPath =
            f.home.configHome() + QStringLiteral("/autostart/de.zandrit.Zandrit.desktop");
        const auto content = f.makeMenu();
        QAction *toggle = actionNamed(*content->menu(), QStringLiteral("Beim Anmelden starten"));
        QVERIFY(!toggle->isChecked());

        toggle->trigger();
        QVERIFY(toggle->isChecked());
        QVERIFY(QFileInfo::exists(entryPath));
        toggle->trigger();
        QVERIFY(!toggle->isChecked());
        QVERIFY(!QFileInfo::exists(entryPath));
        QVERIFY(f.log.lines.isEmpty());
    }

    // With the real autostart entry whose folder cannot be made: one log line, toggle off.
    void loginToggleCannotWriteAutostartEntry()
    {
        m_login.reset();
        Fixture f;
        TestHome::writeFile(f.home.configHome() + QStringLiteral("/autostart"), "a file");
        const auto loginItem = LoginItem::createForProgram(QStringLiteral("/usr/bin/zandrit"));
        ScopedService<LoginItem> scope(loginItem.get());
        const auto content = f.makeMenu();
        QAction *toggle = actionNamed(*content->menu(), QStringLiteral("Beim Anmelden starten"));

        toggle->trigger();
        QCOMPARE(f.log.lines.size(), 1);
        QVERIFY2(f.log.lines.first().startsWith(
                     QStringLiteral("Zandrit: Login-Item fehlgeschlagen: Der Ordner „")),
                 qPrintable(f.log.lines.first()));
        QVERIFY(!toggle->isChecked());
        QVERIFY(!content->launchAtLogin());
    }

    // "Beenden" ends the event loop with status 0, without asking.
    void quitEndsEventLoop()
    {
        Fixture f;
        const auto content = f.makeMenu();
        QAction *quit = actionNamed(*content->menu(), QStringLiteral("Beenden"));
        QTimer::singleShot(0, quit, &QAction::trigger);
        QTimer otherwise;
        otherwise.setSingleShot(true);
        connect(&otherwise, &QTimer::timeout, [] { QCoreApplication::exit(3); });
        otherwise.start(5000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(f.alerts.shown.isEmpty());
    }

    // The menu as the offscreen platform draws it, for a person to look at.
    void rendering()
    {
        Fixture f;
        const ItemGroup work = group(QStringLiteral("Arbeit & Projekte"));
        const ItemGroup empty = group(QStringLiteral("Leer"));
        LaunchItem shell;
        shell.name = QStringLiteral("Shell & Co");
        shell.terminalAppPath = QStringLiteral("/usr/bin/env");
        LaunchItem site = entry(QStringLiteral("Web"), work);
        site.filePath = f.home.home();
        f.store.setGroups({empty, work});
        f.store.setItems(
            {shell, entry(QStringLiteral("Fehlt")), site, entry(QStringLiteral("doc"), work)});
        const auto content = f.makeMenu();
        QMenu *menu = content->menu();
        menu->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QString path = qEnvironmentVariable("ZANDRIT_TEST_ARTIFACTS", QDir::tempPath())
                             + QStringLiteral("/menu-offscreen.png");
        QVERIFY(menu->grab().save(path));
        menu->hide();
    }

private:
    std::unique_ptr<RecordingLoginItem> m_login;
};

QTEST_MAIN(TestMenuContent)
#include "tst_menucontent.moc"
