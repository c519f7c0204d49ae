// The all-entries card offscreen, on a real store in a temporary HOME: where it is placed, what
// it lists for a search and a group, the keyboard and the mouse, when it closes, the
// "zandrit://all" URL reaching it, and renderings to look at.

#include "app/appdelegate.h"
#include "app/panel/allitemslist.h"
#include "app/panel/allitemsrows.h"
#include "app/panel/allitemsview.h"
#include "app/panel/allpanelcontroller.h"
#include "buildsettings.h"
#include "core/gitmonitor.h"
#include "core/store.h"
#include "platform/desktopwindows.h"
#include "support/capturinglog.h"
#include "support/gitrepos.h"
#include "support/recordingalerts.h"
#include "support/recordingworkspace.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"
#include "support/widgetfixtures.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>
#include <chrono>

namespace {

using Area = AllPanelController::ScreenArea;

ItemGroup group(const QString &name, const QString &symbol = QStringLiteral("folder"))
{
    ItemGroup group;
    group.name = name;
    group.symbol = symbol;
    return group;
}

// A file entry whose file exists in the test HOME, in `in` when given.
LaunchItem entry(const QString &name, const std::optional<ItemGroup> &in = std::nullopt)
{
    LaunchItem item;
    item.name = name;
    item.kind = LaunchKind::File;
    item.filePath = QDir::homePath() + QStringLiteral("/files/") + name;
    TestHome::writeFile(item.filePath, "x");
    if (in)
        item.groupID = in->id;
    return item;
}

// Records what the card asks of the desktop; `composited` chooses the card's transparent form.
class RecordingDesktopWindows final : public DesktopWindows
{
public:
    explicit RecordingDesktopWindows(bool composited)
        : m_composited(composited)
        , m_scope(this)
    {
    }
    void skipTaskbar(QWindow &) override { calls << QStringLiteral("skipTaskbar"); }
    bool composited() override { return m_composited; }
    void activate(QWindow &window) override
    {
        calls << QStringLiteral("activate");
        window.requestActivate();
    }

    QStringList calls;

private:
    bool m_composited;
    ScopedService<DesktopWindows> m_scope;
};

// A file where the widget's container would go: the store then writes no widget feed.
bool blockContainer()
{
    TestHome::writeFile(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                            + QLatin1Char('/') + QString::fromUtf8(BuildSettings::appGroup),
                        "in the way");
    return true;
}

// One isolated run: a fresh HOME with its store, recorded launches and alerts.
struct Fixture
{
    explicit Fixture(bool container = true)
        : containerBlocked(!container && blockContainer())
    {
    }

    TestHome home;
    CapturingLog log;
    RecordingAlerts alerts;
    RecordingWorkspace workspace;
    RecordingDesktopWindows desktop{false};
    TestHotKeys hotKeys;
    bool containerBlocked;
    Store store{Store::defaultFilePath()};
    AllPanelController controller{store};

    // Groups Werkzeuge and Projekte (in this order) and Leer (no entries); entries, in store
    // order: Web Shop (Projekte), Alpha, Terminal (Werkzeuge), Beta (a deleted group),
    // Editor (Werkzeuge), Api (Projekte).
    void fill()
    {
        tools = group(QStringLiteral("Werkzeuge"), QStringLiteral("hammer"));
        projects = group(QStringLiteral("Projekte"), QStringLiteral("briefcase"));
        const ItemGroup empty = group(QStringLiteral("Leer"));
        const ItemGroup gone = group(QStringLiteral("Gelöscht"));
        store.setGroups({tools, projects, empty});
        store.setItems({entry(QStringLiteral("Web Shop"), projects), entry(QStringLiteral("Alpha")),
                        entry(QStringLiteral("Terminal"), tools),
                        entry(QStringLiteral("Beta"), gone), entry(QStringLiteral("Editor"), tools),
                        entry(QStringLiteral("Api"), projects)});
    }

    // Opens the card and waits until it has the keyboard focus.
    AllItemsView *open(std::optional<QUuid> groupID = std::nullopt)
    {
        controller.show(groupID);
        AllItemsView *view = controller.view();
        if (view && QTest::qWaitForWindowActive(controller.panel()))
            return view;
        return nullptr;
    }

    // The names of the listed entries in order.
    QStringList listed() const
    {
        QStringList names;
        for (const qsizetype index : controller.view()->ordered())
            names << store.items().at(index).name;
        return names;
    }

    QString selectedName() const
    {
        const std::optional<QUuid> &id = controller.view()->selected();
        for (const LaunchItem &item : store.items()) {
            if (id && item.id == *id)
                return item.name;
        }
        return id ? QStringLiteral("(not listed)") : QStringLiteral("(none)");
    }

    QStringList launches() const { return workspace.requests; }

    QString launchOf(const QString &name) const
    {
        return QStringLiteral("file ") + QDir::homePath() + QStringLiteral("/files/") + name;
    }

    ItemGroup tools;
    ItemGroup projects;
};

// The card's lines: "# <group>" for a header, the name for an entry.
QStringList describe(const Store &store, const std::vector<AllItemsRow> &rows)
{
    QStringList lines;
    for (const AllItemsRow &row : rows) {
        lines << (row.kind == AllItemsRow::Kind::Header
                      ? QStringLiteral("# ") + store.groups().at(row.index).name
                      : store.items().at(row.index).name);
    }
    return lines;
}

// The all-entries cards that exist, open or closing.
int cards()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int count = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        count += qobject_cast<AllPanelWindow *>(top) != nullptr;
    return count;
}

// The card's log lines for the life of the object.
struct AllPanelLog
{
    AllPanelLog()
    {
        s_lines = &lines;
        QLoggingCategory::setFilterRules(QStringLiteral("zandrit.allpanel.info=true"));
        s_previous = qInstallMessageHandler(&AllPanelLog::handle);
    }
    ~AllPanelLog()
    {
        qInstallMessageHandler(s_previous);
        QLoggingCategory::setFilterRules(QString());
        s_lines = nullptr;
    }
    AllPanelLog(const AllPanelLog &) = delete;
    AllPanelLog &operator=(const AllPanelLog &) = delete;

    QStringList lines;

private:
    // Other messages go on as before.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (s_lines && qstrcmp(context.category, "zandrit.allpanel") == 0)
            s_lines->append(text);
        else if (s_previous)
            s_previous(type, context, text);
    }

    static inline QStringList *s_lines = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace

class TestAllPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frame_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QList<Area>>("screens");
        QTest::addColumn<std::optional<QRect>>("primary");
        QTest::addColumn<QRect>("frame");

        const QRect laptop(0, 0, 1440, 875);
        const QList<Area> one = {{laptop, laptop}};
        const std::optional<QRect> noPrimary;
        // Screen coordinates grow downwards here: 375 is 500 points above the bottom edge.
        QTest::newRow("near the left edge")
            << QPoint(100, 375) << one << noPrimary << QRect(8, 355, 340, 460);
        QTest::newRow("top right corner")
            << QPoint(1430, 5) << one << noPrimary << QRect(1092, 8, 340, 460);
        QTest::newRow("centred on the pointer, top 20 above it")
            << QPoint(700, 300) << one << noPrimary << QRect(530, 280, 340, 460);
        QTest::newRow("bottom edge")
            << QPoint(700, 870) << one << noPrimary << QRect(530, 407, 340, 460);
        // Too narrow and too short: the right and top margins win.
        const QRect small(0, 0, 300, 400);
        QTest::newRow("area narrower than the card")
            << QPoint(150, 100) << QList<Area>{{small, small}} << noPrimary
            << QRect(300 - 348, 8, 340, 460);
        // A panel at the top: the available area starts below it.
        const QList<Area> twoScreens = {{QRect(0, 0, 1440, 900), QRect(0, 32, 1440, 868)},
                                        {QRect(1440, 0, 1920, 1080), QRect(1440, 0, 1920, 1040)}};
        QTest::newRow("first screen, under its top panel")
            << QPoint(700, 30) << twoScreens << noPrimary << QRect(530, 40, 340, 460);
        QTest::newRow("second screen")
            << QPoint(3350, 1070) << twoScreens << noPrimary << QRect(3012, 572, 340, 460);
        QTest::newRow("pointer on no screen: the primary screen")
            << QPoint(-500, -500) << twoScreens << std::optional<QRect>(QRect(0, 32, 1440, 868))
            << QRect(8, 40, 340, 460);
        QTest::newRow("no screen at all")
            << QPoint(5000, 5000) << QList<Area>() << noPrimary << QRect(852, 332, 340, 460);
    }

    void frame()
    {
        QFETCH(QPoint, pointer);
        QFETCH(QList<Area>, screens);
        QFETCH(std::optional<QRect>, primary);
        QFETCH(QRect, frame);
        QCOMPARE(
            AllPanelController::frame(AllPanelController::panelSize, pointer, screens, primary),
            frame);
    }

    void rows_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("groupName");
        QTest::addColumn<QStringList>("lines");

        // Without a group: the entries without a known group first, then the groups in store
        // order; a group without matches has no header.
        QTest::newRow("everything")
            << QString() << QString()
            << QStringList{QStringLiteral("Alpha"),       QStringLiteral("Beta"),
                           QStringLiteral("# Werkzeuge"), QStringLiteral("Terminal"),
                           QStringLiteral("Editor"),      QStringLiteral("# Projekte"),
                           QStringLiteral("Web Shop"),    QStringLiteral("Api")};
        QTest::newRow("any case") << QStringLiteral("TA") << QString()
                                  << QStringList{QStringLiteral("Beta")};
        QTest::newRow("no ungrouped matches")
            << QStringLiteral("i") << QString()
            << QStringList{QStringLiteral("# Werkzeuge"), QStringLiteral("Terminal"),
                           QStringLiteral("Editor"), QStringLiteral("# Projekte"),
                           QStringLiteral("Api")};
        QTest::newRow("headers are not searched")
            << QStringLiteral("Werkzeuge") << QString() << QStringList();
        QTest::newRow("a blank matches names with a blank")
            << QStringLiteral(" ") << QString()
            << QStringList{QStringLiteral("# Projekte"), QStringLiteral("Web Shop")};
        QTest::newRow("the query is not trimmed")
            << QStringLiteral("alpha ") << QString() << QStringList();
        QTest::newRow("one group, no headers")
            << QString() << QStringLiteral("Projekte")
            << QStringList{QStringLiteral("Web Shop"), QStringLiteral("Api")};
        QTest::newRow("one group, searched") << QStringLiteral("a") << QStringLiteral("Projekte")
                                             << QStringList{QStringLiteral("Api")};
        QTest::newRow("a group with no entries")
            << QString() << QStringLiteral("Leer") << QStringList();
        QTest::newRow("an id that names no group")
            << QString() << QStringLiteral("?") << QStringList();
    }

    void rows()
    {
        QFETCH(QString, query);
        QFETCH(QString, groupName);
        QFETCH(QStringList, lines);
        Fixture f;
        f.fill();
        std::optional<QUuid> groupID;
        if (!groupName.isEmpty())
            groupID = QUuid::createUuid();
        for (const ItemGroup &group : f.store.groups()) {
            if (group.name == groupName)
                groupID = group.id;
        }
        const std::vector<AllItemsRow> rows = AllItemsRows::rows(f.store, groupID, query);
        QCOMPARE(describe(f.store, rows), lines);
        // The arrow keys follow the display order.
        QStringList entries = lines;
        entries.removeIf([](const QString &line) { return line.startsWith(QLatin1Char('#')); });
        QStringList ordered;
        for (const qsizetype index : AllItemsRows::ordered(rows))
            ordered << f.store.items().at(index).name;
        QCOMPARE(ordered, entries);
    }

    // Two groups with one id (a hand-edited store file): its entries are listed once, under
    // the first of them, whose name is also the placeholder.
    void groupsSharingAnId()
    {
        Fixture f;
        f.fill();
        ItemGroup twin = group(QStringLiteral("Zwilling"));
        twin.id = f.tools.id;
        f.store.setGroups({f.tools, f.projects, twin});
        QCOMPARE(describe(f.store, AllItemsRows::rows(f.store, std::nullopt, QString())),
                 QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta"),
                              QStringLiteral("# Werkzeuge"), QStringLiteral("Terminal"),
                              QStringLiteral("Editor"), QStringLiteral("# Projekte"),
                              QStringLiteral("Web Shop"), QStringLiteral("Api")}));
        QCOMPARE(AllItemsRows::title(f.store, f.tools.id), QStringLiteral("Werkzeuge"));
    }

    void title()
    {
        Fixture f;
        f.fill();
        QCOMPARE(AllItemsRows::title(f.store, std::nullopt), QStringLiteral("Alle Einträge"));
        QCOMPARE(AllItemsRows::title(f.store, f.projects.id), QStringLiteral("Projekte"));
        QCOMPARE(AllItemsRows::title(f.store, QUuid::createUuid()),
                 QStringLiteral("Alle Einträge"));
    }

    void detailLine_data()
    {
        QTest::addColumn<std::optional<QString>>("branch");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("line");

        const std::optional<QString> none;
        QTest::newRow("no folder or repository") << none << QString() << QString();
        QTest::newRow("a summary needs a branch") << none << QStringLiteral("●3") << QString();
        QTest::newRow("branch without status") << std::optional<QString>(QStringLiteral("main"))
                                               << QString() << QStringLiteral("⎇ main");
        QTest::newRow("branch and summary")
            << std::optional<QString>(QStringLiteral("feature/x")) << QStringLiteral("●3 ↓2")
            << QStringLiteral("⎇ feature/x  ●3 ↓2");
    }

    void detailLine()
    {
        QFETCH(std::optional<QString>, branch);
        QFETCH(QString, summary);
        QFETCH(QString, line);
        QCOMPARE(AllItemsList::detailLine(branch, summary), line);
    }

    // The card opens at the pointer with the search field focused, the first row highlighted
    // and the placeholder naming what is listed.
    void opens()
    {
        Fixture f;
        f.fill();
        QCursor::setPos(QPoint(300, 250));
        AllItemsView *view = f.open();
        QVERIFY(view);
        AllPanelWindow *panel = f.controller.panel();
        QVERIFY(panel->isVisible());
        QVERIFY(panel->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(panel->windowType(), Qt::Tool);
        QCOMPARE(panel->geometry(), AllPanelController::frame(AllPanelController::panelSize));
        QCOMPARE(f.desktop.calls,
                 QStringList({QStringLiteral("skipTaskbar"), QStringLiteral("activate")}));
        QCOMPARE(QApplication::focusWidget(), view->searchField());
        QCOMPARE(view->searchField()->placeholderText(), QStringLiteral("Alle Einträge"));
        QCOMPARE(view->query(), QString());
        QCOMPARE(f.selectedName(), QStringLiteral("Alpha"));
        QCOMPARE(f.listed().size(), 6);
    }

    // Typing narrows the list and highlights its first row; clearing lists everything again.
    void typing()
    {
        Fixture f;
        f.fill();
        AllItemsView *view = f.open();
        QVERIFY(view);
        QTest::keyClick(view->searchField(), Qt::Key_Down);
        QCOMPARE(f.selectedName(), QStringLiteral("Beta"));

        QTest::keyClicks(view->searchField(), QStringLiteral("e"));
        QCOMPARE(f.listed(), QStringList({QStringLiteral("Beta"), QStringLiteral("Terminal"),
                                          QStringLiteral("Editor"), QStringLiteral("Web Shop")}));
        QCOMPARE(f.selectedName(), QStringLiteral("Beta"));
        QTest::keyClicks(view->searchField(), QStringLiteral("R"));
        QCOMPARE(f.listed(), QStringList({QStringLiteral("Terminal")}));
        QCOMPARE(f.selectedName(), QStringLiteral("Terminal"));
        QTest::keyClicks(view->searchField(), QStringLiteral("x"));
        QCOMPARE(f.listed(), QStringList());
        QCOMPARE(f.selectedName(), QStringLiteral("(none)"));

        for (int i = 0; i < 3; ++i)
            QTest::keyClick(view->searchField(), Qt::Key_Backspace);
        QCOMPARE(view->query(), QString());
        QCOMPARE(f.listed().size(), 6);
        QCOMPARE(f.selectedName(), QStringLiteral("Alpha"));
        QVERIFY(f.launches().isEmpty());
    }

    // Down on the last row and Up on the first change nothing; without a listed highlight Down
    // takes the first row and Up the last.
    void arrowKeys()
    {
        Fixture f;
        f.fill();
        AllItemsView *view = f.open();
        QVERIFY(view);
        QLineEdit *search = view->searchField();
        QTest::keyClick(search, Qt::Key_Up);
        QCOMPARE(f.selectedName(), QStringLiteral("Alpha"));
        const QStringList order = f.listed();
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(search, Qt::Key_Down);
            QCOMPARE(f.selectedName(), order.at(i));
        }
        QTest::keyClick(search, Qt::Key_Down);
        QCOMPARE(f.selectedName(), QStringLiteral("Api"));
        // The list shows the highlighted row.
        AllItemsList *list = view->list();
        const QRect last = list->rowRect(qsizetype(list->rows().size()) - 1);
        QVERIFY2(list->viewport()->rect().contains(last), "the last row is scrolled into view");
        QTest::keyClick(search, Qt::Key_Up);
        QCOMPARE(f.selectedName(), QStringLiteral("Web Shop"));

        // The highlighted entry goes away.
        QList<LaunchItem> items = f.store.items();
        items.removeIf(
            [](const LaunchItem &item) { return item.name == QLatin1String("Web Shop"); });
        f.store.setItems(items);
        QCOMPARE(f.selectedName(), QStringLiteral("(not listed)"));
        QTest::keyClick(search, Qt::Key_Down);
        QCOMPARE(f.selectedName(), QStringLiteral("Alpha"));
        f.store.setItems(f.store.items().mid(1));
        QTest::keyClick(search, Qt::Key_Up);
        QCOMPARE(f.selectedName(), QStringLiteral("Api"));
        QVERIFY(f.launches().isEmpty());
        QVERIFY(f.controller.panel());
    }

    // With nothing listed the arrow keys and Return do nothing, and the card stays.
    void emptyResult()
    {
        Fixture f;
        f.fill();
        AllItemsView *view = f.open();
        QVERIFY(view);
        QTest::keyClicks(view->searchField(), QStringLiteral("zzz"));
        QCOMPARE(f.listed(), QStringList());
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(view->searchField(), key);
        QCOMPARE(f.selectedName(), QStringLiteral("(none)"));
        QVERIFY(f.launches().isEmpty());
        QVERIFY(f.controller.panel());
        QVERIFY(f.controller.panel()->isVisible());
    }

    void returnLaunches_data()
    {
        QTest::addColumn<int>("downs");
        QTest::addColumn<bool>("removeHighlighted");
        QTest::addColumn<QString>("launched");

        QTest::newRow("first row") << 0 << false << QStringLiteral("Alpha");
        // Alpha, Beta, then Terminal under the header "Werkzeuge".
        QTest::newRow("third row") << 2 << false << QStringLiteral("Terminal");
        QTest::newRow("highlighted entry removed meanwhile")
            << 2 << true << QStringLiteral("Alpha");
    }

    // Return closes the card, then launches the highlighted entry (or the first row).
    void returnLaunches()
    {
        QFETCH(int, downs);
        QFETCH(bool, removeHighlighted);
        QFETCH(QString, launched);
        Fixture f;
        f.fill();
        AllItemsView *view = f.open();
        QVERIFY(view);
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(view->searchField(), Qt::Key_Down);
        if (removeHighlighted) {
            const QString name = f.selectedName();
            QList<LaunchItem> items = f.store.items();
            items.removeIf([&](const LaunchItem &item) { return item.name == name; });
            f.store.setItems(items);
        }
        QPointer<AllPanelWindow> panel = f.controller.panel();
        QTest::keyClick(view->searchField(), Qt::Key_Return);
        QVERIFY(!f.controller.panel());
        QVERIFY(!panel->isVisible());
        QCOMPARE(f.launches(), QStringList{f.launchOf(launched)});
        QTRY_VERIFY(!panel);
    }

    // The launch comes after the card has gone: an alert about a failed launch never shows over
    // the card.
    void launchFailureAfterClosing()
    {
        Fixture f;
        f.fill();
        QList<LaunchItem> items = f.store.items();
        items[1].filePath = QDir::homePath() + QStringLiteral("/nothing-here");
        f.store.setItems(items);
        AllItemsView *view = f.open();
        QVERIFY(view);
        bool cardShownDuringAlert = true;
        f.alerts.onShow = [&] { cardShownDuringAlert = f.controller.panel() != nullptr; };
        QTest::keyClick(view->searchField(), Qt::Key_Return);
        QCOMPARE(f.alerts.shown.size(), 1);
        QVERIFY(f.alerts.shown.first().startsWith(QStringLiteral("„Alpha“ konnte nicht")));
        QVERIFY(!cardShownDuringAlert);
    }

    void escapeCloses()
    {
        Fixture f;
        f.fill();
        AllItemsView *view = f.open();
        QVERIFY(view);
        QTest::keyClicks(view->searchField(), QStringLiteral("a"));
        QPointer<AllPanelWindow> panel = f.controller.panel();
        QTest::keyClick(view->searchField(), Qt::Key_Escape);
        QVERIFY(!f.controller.panel());
        QVERIFY(!panel->isVisible());
        QTRY_VERIFY(!panel);
        QVERIFY(f.launches().isEmpty());
    }

    // A click launches the row under the pointer, also on its empty part, and closes the card;
    // a click on a header launches nothing.
    void clickLaunches()
    {
        Fixture f;
        f.fill();
        AllItemsView *view = f.open();
        QVERIFY(view);
        AllItemsList *list = view->list();
        const std::vector<AllItemsRow> rows = list->rows();
        QCOMPARE(rows.at(2).kind, AllItemsRow::Kind::Header);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(2).center());
        QVERIFY(f.launches().isEmpty());
        QVERIFY(f.controller.panel());

        // Editor, row 4, clicked at the far right of its row.
        const QRect editor = list->rowRect(4);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(editor.right() - 2, editor.center().y()));
        QCOMPARE(f.launches(), QStringList{f.launchOf(QStringLiteral("Editor"))});
        QVERIFY(!f.controller.panel());
    }

    // The card goes as soon as another window becomes the active one, and a click on its
    // shadow counts as a click outside.
    void losingFocusCloses()
    {
        Fixture f;
        f.fill();
        QVERIFY(f.open());
        QPointer<AllPanelWindow> panel = f.controller.panel();
        QWidget other;
        other.setGeometry(700, 100, 100, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!f.controller.panel());
        QTRY_VERIFY(!panel);
        QVERIFY(f.launches().isEmpty());

        RecordingDesktopWindows composited(true);
        QVERIFY(f.open());
        panel = f.controller.panel();
        QVERIFY(panel->cardRect() != panel->rect());
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!f.controller.panel());
        QVERIFY(f.launches().isEmpty());
    }

    // The card drawn unseen: no window shows, the window that has the focus keeps it, nothing
    // is launched or asked of the desktop but leaving the task bar; it draws once only. The
    // card opened afterwards is the usual one, at the pointer with the focus.
    void warmUp()
    {
        Fixture f;
        f.fill();
        QLineEdit other;
        other.setGeometry(700, 100, 200, 30);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));

        QVERIFY(f.controller.warmUp());
        QVERIFY(f.controller.warmedUp());
        QVERIFY(!f.controller.panel());
        for (QWindow *window : QGuiApplication::allWindows())
            QVERIFY(window == other.windowHandle() || !window->isVisible());
        QCOMPARE(cards(), 0);
        QCOMPARE(QApplication::focusWidget(), &other);
        QCOMPARE(QGuiApplication::focusWindow(), other.windowHandle());
        QCOMPARE(f.desktop.calls, QStringList{QStringLiteral("skipTaskbar")});
        QVERIFY(f.launches().isEmpty());
        QVERIFY(!f.controller.warmUp());

        QCursor::setPos(QPoint(300, 250));
        AllItemsView *view = f.open();
        QVERIFY(view);
        QCOMPARE(f.controller.panel()->geometry(),
                 AllPanelController::frame(AllPanelController::panelSize));
        QCOMPARE(QApplication::focusWidget(), view->searchField());
        QCOMPARE(f.listed().size(), 6);
        QCOMPARE(f.selectedName(), QStringLiteral("Alpha"));
    }

    // Once a card was opened, still open or closed again, none is drawn unseen (and the log
    // says why): the open one keeps its query and the focus.
    void noWarmUpAfterAnOpening_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("card open") << false;
        QTest::newRow("card closed again") << true;
    }
    void noWarmUpAfterAnOpening()
    {
        QFETCH(bool, closed);
        Fixture f;
        f.fill();
        const AllPanelLog log;
        AllItemsView *view = f.open();
        QVERIFY(view);
        QTest::keyClicks(view->searchField(), QStringLiteral("t"));
        if (closed)
            f.controller.close();
        QSignalSpy done(&f.controller, &AllPanelController::warmUpDone);
        f.controller.warmUpLater(std::chrono::milliseconds(10));
        QTRY_VERIFY(
            log.lines.contains(QStringLiteral("no card drawn unseen: a card was opened before")));
        QVERIFY(!f.controller.warmedUp());
        // What waits for the warm-up still learns that it is over.
        QCOMPARE(done.size(), 1);
        if (!closed) {
            QCOMPARE(f.controller.view(), view);
            QVERIFY(f.controller.panel()->isVisible());
            QCOMPARE(view->query(), QStringLiteral("t"));
            QCOMPARE(QApplication::focusWidget(), view->searchField());
        }
        QCOMPARE(cards(), closed ? 0 : 1);
    }

    // warmUpLater() draws after its delay, and the log says how long it took; then, and not
    // before, it says that the warm-up is over.
    void warmUpLater()
    {
        Fixture f;
        f.fill();
        const AllPanelLog log;
        bool drawnWhenDone = false;
        QSignalSpy done(&f.controller, &AllPanelController::warmUpDone);
        connect(&f.controller, &AllPanelController::warmUpDone, this,
                [&] { drawnWhenDone = f.controller.warmedUp(); });
        f.controller.warmUpLater(std::chrono::milliseconds(10));
        QVERIFY(!f.controller.warmedUp());
        QTRY_COMPARE(done.size(), 1);
        QVERIFY(drawnWhenDone);
        QVERIFY(f.controller.warmedUp());
        QCOMPARE(log.lines.size(), 1);
        QVERIFY(log.lines.first().startsWith(QStringLiteral("all-entries card drawn unseen in ")));
        QCOMPARE(cards(), 0);
    }

    // Opening again replaces the card: the old one goes, the new one starts afresh.
    void reopenStartsAfresh()
    {
        Fixture f;
        f.fill();
        AllItemsView *view = f.open();
        QVERIFY(view);
        QTest::keyClicks(view->searchField(), QStringLiteral("t"));
        QTest::keyClick(view->searchField(), Qt::Key_Down);
        QPointer<AllPanelWindow> first = f.controller.panel();

        AllItemsView *again = f.open(f.tools.id);
        QVERIFY(again);
        QVERIFY(again != view);
        QTRY_VERIFY(!first);
        QCOMPARE(again->query(), QString());
        QCOMPARE(again->searchField()->placeholderText(), QStringLiteral("Werkzeuge"));
        QCOMPARE(f.listed(), QStringList({QStringLiteral("Terminal"), QStringLiteral("Editor")}));
        QCOMPARE(f.selectedName(), QStringLiteral("Terminal"));
        int cards = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            cards += qobject_cast<AllPanelWindow *>(top) != nullptr;
        QCOMPARE(cards, 1);
    }

    // A change of the store while the card is open redraws the list and keeps query and
    // highlight; renaming a group renames the placeholder.
    void followsTheStore()
    {
        Fixture f;
        f.fill();
        AllItemsView *view = f.open(f.tools.id);
        QVERIFY(view);
        QTest::keyClick(view->searchField(), Qt::Key_Down);
        QCOMPARE(f.selectedName(), QStringLiteral("Editor"));

        QList<LaunchItem> items = f.store.items();
        items.append(entry(QStringLiteral("Debugger"), f.tools));
        f.store.setItems(items);
        QList<ItemGroup> groups = f.store.groups();
        groups[0].name = QStringLiteral("Werkbank");
        f.store.setGroups(groups);

        QCOMPARE(f.listed(), QStringList({QStringLiteral("Terminal"), QStringLiteral("Editor"),
                                          QStringLiteral("Debugger")}));
        QCOMPARE(f.selectedName(), QStringLiteral("Editor"));
        QCOMPARE(view->searchField()->placeholderText(), QStringLiteral("Werkbank"));
        QTest::keyClick(view->searchField(), Qt::Key_Return);
        QCOMPARE(f.launches(), QStringList{f.launchOf(QStringLiteral("Editor"))});
    }

    // An empty store shows the search row, the line and "Keine Treffer"; nothing launches.
    void emptyStore()
    {
        Fixture f;
        AllItemsView *view = f.open();
        QVERIFY(view);
        QVERIFY(view->list()->rows().empty());
        QTest::keyClick(view->searchField(), Qt::Key_Return);
        QVERIFY(f.launches().isEmpty());
        QVERIFY(f.controller.panel());
        QVERIFY(f.controller.panel()->grab().save(
            WidgetFixtures::artifact(QStringLiteral("allpanel-empty.png"))));
    }

    // Thousands of entries: the last match can be reached and launched by keyboard, and the list
    // has scrolled to it.
    void manyEntries()
    {
        // Without the widget's container the store writes no icon per entry.
        Fixture f(false);
        QList<LaunchItem> items;
        const QString file = QDir::homePath() + QStringLiteral("/files/one");
        TestHome::writeFile(file, "x");
        for (int i = 0; i < 5000; ++i) {
            LaunchItem item;
            item.name = QStringLiteral("Eintrag %1").arg(i, 4, 10, QLatin1Char('0'));
            item.kind = LaunchKind::File;
            item.filePath = file;
            items.append(item);
        }
        f.store.setItems(items);
        AllItemsView *view = f.open();
        QVERIFY(view);
        QTest::keyClicks(view->searchField(), QStringLiteral("49"));
        QCOMPARE(f.listed().size(), 199);
        for (int i = 0; i < 250; ++i)
            QTest::keyClick(view->searchField(), Qt::Key_Down);
        QCOMPARE(f.selectedName(), QStringLiteral("Eintrag 4999"));
        AllItemsList *list = view->list();
        QVERIFY(list->viewport()->rect().contains(list->rowRect(198)));
        QVERIFY(list->verticalScrollBar()->isVisible());
        QCOMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
        QVERIFY(f.controller.panel()->grab().save(
            WidgetFixtures::artifact(QStringLiteral("allpanel-scrolled.png"))));
        QTest::keyClick(view->searchField(), Qt::Key_Return);
        QCOMPARE(f.launches(), QStringList{QStringLiteral("file ") + file});
    }

    // "zandrit://all" through the application's delegate opens the shared card: with a group's
    // id only that group, with an id that names no group nothing, without one everything.
    void urls()
    {
        Fixture f;
        // The shared store and controller live for the rest of the process, in this HOME.
        f.fill();
        Store &shared = Store::shared();
        QCOMPARE(shared.items().size(), 6);
        AppDelegate delegate;
        AllPanelController &controller = AllPanelController::shared();

        const auto openUrl = [&](const QString &url) -> AllItemsView * {
            delegate.open({url});
            return QTest::qWaitFor([&] { return controller.view() != nullptr; }, 2000)
                       ? controller.view()
                       : nullptr;
        };
        const auto names = [&](const AllItemsView *view) {
            QStringList listed;
            for (const qsizetype index : view->ordered())
                listed << shared.items().at(index).name;
            return listed;
        };

        AllItemsView *view = openUrl(QStringLiteral("zandrit://all?group=")
                                     + f.projects.id.toString(QUuid::WithoutBraces).toUpper());
        QVERIFY(view);
        QCOMPARE(view->searchField()->placeholderText(), QStringLiteral("Projekte"));
        QCOMPARE(names(view), QStringList({QStringLiteral("Web Shop"), QStringLiteral("Api")}));
        QVERIFY(controller.panel()->grab().save(
            WidgetFixtures::artifact(QStringLiteral("allpanel-group.png"))));

        controller.close();
        view = openUrl(QStringLiteral("zandrit://all?group=")
                       + QUuid::createUuid().toString(QUuid::WithoutBraces));
        QVERIFY(view);
        QCOMPARE(view->searchField()->placeholderText(), QStringLiteral("Alle Einträge"));
        QCOMPARE(names(view), QStringList());
        QVERIFY(view->list()->rows().empty());

        for (const QString &url :
             {QStringLiteral("zandrit://all"), QStringLiteral("zandrit://all?group="),
              QStringLiteral("zandrit://all?group=no-uuid")}) {
            controller.close();
            view = openUrl(url);
            QVERIFY(view);
            QCOMPARE(names(view).size(), 6);
        }
        int cards = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            cards += top->isVisible() && qobject_cast<AllPanelWindow *>(top) != nullptr;
        QCOMPARE(cards, 1);
        controller.close();
    }

    // An entry whose folder lies in a git repository shows a second line with its branch and,
    // once the git monitor has read the repository, its summary; other rows keep one line.
    void gitRows()
    {
        using namespace std::chrono_literals;
        Fixture f;
        const QString repository = QDir::homePath() + QStringLiteral("/src/shop");
        GitRepos::init(repository);
        GitRepos::git(repository, {QStringLiteral("checkout"), QStringLiteral("-q"),
                                   QStringLiteral("-b"), QStringLiteral("feature/cart")});
        TestHome::writeFile(repository + QStringLiteral("/new.txt"), "x");
        LaunchItem shop;
        shop.name = QStringLiteral("Shop Server");
        shop.command = QStringLiteral("npm start");
        shop.workingDirectory = repository;
        LaunchItem plain = shop;
        plain.id = QUuid::createUuid();
        plain.name = QStringLiteral("Plain Folder");
        plain.workingDirectory = QDir::homePath();

        GitMonitor::shared().setSchedule({1h, 50ms, 250ms});
        QSignalSpy read(&GitMonitor::shared(), &GitMonitor::statusesRead);
        f.store.setItems({shop, plain, entry(QStringLiteral("Notizen"))});
        QTRY_VERIFY_WITH_TIMEOUT(!read.isEmpty(), 10000);
        QCOMPARE(f.store.items().at(0).branch(), std::optional(QStringLiteral("feature/cart")));
        QCOMPARE(f.store.items().at(0).gitSummary(), QStringLiteral("\u25CF1"));

        AllItemsView *view = f.open();
        QVERIFY(view);
        const AllItemsList *list = view->list();
        QVERIFY(list->rowRect(0).height() > list->rowRect(1).height());
        QCOMPARE(list->rowRect(1).height(), list->rowRect(2).height());
        QVERIFY(f.controller.panel()->grab().save(
            WidgetFixtures::artifact(QStringLiteral("allpanel-git.png"))));
        f.controller.close();
    }

    // The card as the user sees it, without and with a compositor (shadow around the card).
    void render()
    {
        Fixture f;
        f.fill();
        AllItemsView *view = f.open();
        QVERIFY(view);
        QTest::keyClick(view->searchField(), Qt::Key_Down);
        QTest::keyClick(view->searchField(), Qt::Key_Down);
        QVERIFY(f.controller.panel()->grab().save(
            WidgetFixtures::artifact(QStringLiteral("allpanel-card.png"))));
        f.controller.close();

        RecordingDesktopWindows composited(true);
        view = f.open();
        QVERIFY(view);
        QVERIFY(f.controller.panel()->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(f.controller.panel()->cardRect().size(), AllPanelController::panelSize);
        QTest::keyClicks(view->searchField(), QStringLiteral("e"));
        QVERIFY(f.controller.panel()->grab().save(
            WidgetFixtures::artifact(QStringLiteral("allpanel-card-composited.png"))));
    }
};

QTEST_MAIN(TestAllPanel)
#include "tst_allpanel.moc"
