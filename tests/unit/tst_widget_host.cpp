// The widget host without a session bus, offscreen: placed widgets and their settings, drawing
// timelines and asking again, the reload request, clicks on tiles, chips and headers, dragging,
// and the context menu's requests.

#include "platform/widgethostservice.h"
#include "shared/widgetshared.h"
#include "support/feedcontainer.h"
#include "support/fileopens.h"
#include "support/recordingworkspace.h"
#include "support/testhome.h"
#include "support/widgetcontainer.h"
#include "widget/configurationdialog.h"
#include "widget/widgetfeed.h"
#include "widget/widgethost.h"
#include "widget/widgetsurface.h"
#include "widget/widgetwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>

using FeedBuilder::groupedFeed;
using FeedBuilder::item;
using namespace std::chrono_literals;

namespace {

using namespace SampleIds;

QStringList tileNames(const WidgetWindow *window)
{
    QStringList names;
    for (const Tile &tile : window->entry().tiles)
        names.append(tile.name);
    return names;
}

using Role = WidgetHotspot::Role;

// The centre of the first hotspot of `role` whose target is `target`; the small widget's one
// tile is the whole widget.
QPoint centreOf(const WidgetWindow *window, Role role, const QString &target)
{
    for (const WidgetHotspot &hotspot : window->view()->scene().hotspots()) {
        if ((hotspot.role == role || (role == Role::Tile && hotspot.role == Role::Widget))
            && hotspot.target == target)
            return hotspot.rect.center().toPoint();
    }
    qWarning("no region for %s", qPrintable(target));
    return {};
}

QString settingsFile(const TestHome &home)
{
    return home.configHome() + QStringLiteral("/Zandrit/zandrit-widget.conf");
}

} // namespace

class TestWidgetHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placementsKeepEverything()
    {
        TestHome home;
        const Placements placements;
        QCOMPARE(placements.filePath(), settingsFile(home));
        QVERIFY(placements.load().isEmpty());

        PlacedWidget small = Placements::make(WidgetFamily::Small, QPoint(10, -20));
        small.configuration.items =
            QList<ItemEntity>{{a, QStringLiteral("Alpha")}, {c, QStringLiteral("Gämma, \"x\"")}};
        small.configuration.showSystemBar = false;
        PlacedWidget wide = Placements::make(WidgetFamily::ExtraLarge, QPoint(400, 300));
        wide.configuration.showAll = true;
        QVERIFY(small.id != wide.id);
        QVERIFY(placements.save({small, wide}));
        QVERIFY(QFile::exists(settingsFile(home)));
        QCOMPARE(placements.load(), (QList{small, wide}));

        QVERIFY(placements.save({wide}));
        QCOMPARE(placements.load(), QList{wide});
    }

    void placementsReadUnknownValuesSafely()
    {
        TestHome home;
        TestHome::writeFile(settingsFile(home),
                            "[widgets]\nsize=2\n1\\family=huge\n1\\x=5\n1\\y=6\n"
                            "2\\id=X\n2\\family=small\n2\\items\\size=0\n");
        const QList<PlacedWidget> widgets = Placements().load();
        QCOMPARE(widgets.size(), 2);
        QCOMPARE(widgets[0].family, WidgetFamily::Large);
        QCOMPARE(widgets[0].position, QPoint(5, 6));
        QVERIFY(!widgets[0].id.isEmpty());
        QVERIFY(widgets[0].configuration.showSystemBar);
        QCOMPARE(widgets[1].id, QStringLiteral("X"));
        QCOMPARE(widgets[1].family, WidgetFamily::Small);
        QVERIFY(!widgets[1].configuration.items);
    }

    void firstStartPlacesOneLargeWidget()
    {
        TestHome home;
        WidgetContainer::writeFeed(groupedFeed());
        QString id;
        {
            WidgetHost host;
            host.start();
            const QList<PlacedWidget> widgets = host.widgets();
            QCOMPARE(widgets.size(), 1);
            id = widgets.first().id;
            QCOMPARE(widgets.first().family, WidgetFamily::Large);
            QCOMPARE(Placements().load(), widgets);

            const WidgetWindow *window = host.window(id);
            QVERIFY(window && window->isVisible());
            QCOMPARE(window->size(), QSize(364, 382));
            QCOMPARE(window->pos(), widgets.first().position);
            const Qt::WindowFlags flags = window->windowFlags();
            QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
            QVERIFY(flags.testFlag(Qt::WindowStaysOnBottomHint));
            QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
            QCOMPARE(tileNames(window), (QStringList{"Alpha", "Beta", "Gamma"}));
            // The default reload comes after the timeline's 900 seconds (a coarse timer may add
            // up to 5 %).
            const auto next = host.nextReloadIn(id);
            QVERIFY(next);
            QVERIFY2(*next > 890s && *next <= 945s, qPrintable(QString::number(next->count())));
        }
        WidgetHost again;
        again.start();
        QCOMPARE(again.widgets().size(), 1);
        QCOMPARE(again.widgets().first().id, id);
    }

    void storedWidgetsComeBack()
    {
        TestHome home;
        WidgetContainer::writeFeed(groupedFeed());
        PlacedWidget small = Placements::make(WidgetFamily::Small, QPoint(20, 30));
        small.configuration.items = QList<ItemEntity>{{b, QString()}};
        const PlacedWidget medium = Placements::make(WidgetFamily::Medium, QPoint(300, 40));
        QVERIFY(Placements().save({small, medium}));

        WidgetHost host;
        host.start();
        QCOMPARE(host.widgets(), (QList{small, medium}));
        QCOMPARE(host.window(small.id)->geometry(), QRect(20, 30, 170, 170));
        QCOMPARE(host.window(medium.id)->geometry(), QRect(300, 40, 364, 170));
        QCOMPARE(tileNames(host.window(small.id)), QStringList{"Beta"});
        QCOMPARE(host.window(medium.id)->entry().chips.size(), 3);
    }

    void timelinesAreAskedForAgain()
    {
        TestHome home;
        WidgetContainer::writeFeed(groupedFeed());
        WidgetHost host;
        host.setReloadDelay(50ms);
        host.start();
        const QString id = host.widgets().first().id;
        QCOMPARE(tileNames(host.window(id)).size(), 3);

        WidgetData changed = groupedFeed();
        changed.items.append(item(QStringLiteral("NEW"), QStringLiteral("Neu")));
        WidgetContainer::writeFeed(changed);
        QTRY_COMPARE(tileNames(host.window(id)), (QStringList{"Alpha", "Beta", "Gamma", "Neu"}));
    }

    void withoutBusTheHostRunsOnItsTimer()
    {
        TestHome home;
        WidgetContainer::writeFeed(groupedFeed());
        WidgetHost host;
        QCOMPARE(WidgetHostService::shared().claim(
                     [&host](const QString &kind) { host.reloadTimelines(kind); }),
                 WidgetHostService::Registration::NoBus);
        host.setReloadDelay(20ms);
        host.start();
        const QString id = host.widgets().first().id;
        WidgetContainer::writeFeed(WidgetData());
        QTRY_VERIFY(host.window(id)->entry().tiles.isEmpty());
    }

    void reloadRequestRebuildsOnlyTheWidgetKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("the widget's kind") << QStringLiteral("ZandritWidget") << true;
        QTest::newRow("another kind") << QStringLiteral("OtherWidget") << false;
        QTest::newRow("kind in other case") << QStringLiteral("zandritwidget") << false;
        QTest::newRow("empty kind") << QString() << false;
    }

    void reloadRequestRebuildsOnlyTheWidgetKind()
    {
        QFETCH(QString, kind);
        QFETCH(bool, reloads);
        TestHome home;
        WidgetContainer::writeFeed(groupedFeed());
        QVERIFY(Placements().save({Placements::make(WidgetFamily::Small, QPoint(0, 0)),
                                   Placements::make(WidgetFamily::Large, QPoint(200, 0))}));
        WidgetHost host;
        host.start();
        QSignalSpy rendered(&host, &WidgetHost::rendered);
        WidgetData changed = groupedFeed();
        changed.items.prepend(item(QStringLiteral("NEW"), QStringLiteral("Neu")));
        WidgetContainer::writeFeed(changed);

        host.reloadTimelines(kind);
        QCOMPARE(rendered.size(), reloads ? 2 : 0);
        for (const PlacedWidget &widget : host.widgets())
            QCOMPARE(tileNames(host.window(widget.id)).first(),
                     reloads ? QStringLiteral("Neu") : QStringLiteral("Alpha"));
    }

    // A reload reads the changed feed once for all placed widgets; a redraw of an unchanged feed
    // whose times vouch for it does not open the file at all.
    void everyWidgetDrawsFromOneReadOfTheFeed()
    {
        TestHome home;
        WidgetContainer::writeFeed(groupedFeed());
        QList<PlacedWidget> placed;
        for (const WidgetFamily family : WidgetFamilies::all)
            placed.append(Placements::make(family, QPoint(placed.size() * 400, 0)));
        QVERIFY(Placements().save(placed));
        FileOpens opens(FeedContainer::feedPath());
        QVERIFY(opens.isValid());
        WidgetHost host;
        host.start();
        QCOMPARE(opens.take(), 1);

        WidgetData changed = groupedFeed();
        changed.items.prepend(item(QStringLiteral("NEW"), QStringLiteral("Neu")));
        WidgetContainer::writeFeed(changed);
        opens.take();
        host.reloadTimelines(QStringLiteral("ZandritWidget"));
        QCOMPARE(opens.take(), 1);
        for (const PlacedWidget &widget : placed)
            QCOMPARE(tileNames(host.window(widget.id)).first(), QStringLiteral("Neu"));

        WidgetFeed::setSettleMargin(0ms);
        const QFileInfo info(FeedContainer::feedPath());
        const QDateTime changedAt = std::max(info.metadataChangeTime(), info.lastModified());
        QVERIFY(QTest::qWaitFor(
            [&] { return QDateTime::currentDateTime() > changedAt.addMSecs(1); }, 5000));
        host.reloadTimelines(QStringLiteral("ZandritWidget")); // reads it once more, now settled
        opens.take();
        QSignalSpy rendered(&host, &WidgetHost::rendered);
        host.reloadTimelines(QStringLiteral("ZandritWidget"));
        QCOMPARE(rendered.size(), placed.size());
        QCOMPARE(opens.take(), 0);
        WidgetFeed::setSettleMargin(WidgetFeed::defaultSettleMargin);
    }

    void tileClickOpensTheRunUrl_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<QPoint>("offset"); // from the tile's centre
        QTest::newRow("large, second tile") << WidgetFamily::Large << b << QPoint();
        QTest::newRow("extra large, third tile") << WidgetFamily::ExtraLarge << c << QPoint();
        // A small widget runs its entry wherever it is clicked.
        QTest::newRow("small, anywhere") << WidgetFamily::Small << a << QPoint(50, 50);
    }

    void tileClickOpensTheRunUrl()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(QString, itemId);
        QFETCH(QPoint, offset);
        TestHome home;
        RecordingWorkspace workspace;
        WidgetContainer::writeFeed(groupedFeed());
        const PlacedWidget placed = Placements::make(family, QPoint(10, 10));
        QVERIFY(Placements().save({placed}));
        WidgetHost host;
        host.start();
        WidgetWindow *window = host.window(placed.id);

        const QPoint point = centreOf(window, Role::Tile, itemId) + offset;
        QTest::mouseClick(window->view(), Qt::LeftButton, {}, point);
        // Without a session bus the desktop's handler of the scheme gets the URL.
        QCOMPARE(workspace.requests, QStringList{"url zandrit://run/" + itemId});
        // The system bar's address opens the network settings in Zandrit.
        if (family != WidgetFamily::Small) {
            QTest::mouseClick(window->view(), Qt::LeftButton, {},
                              centreOf(window, Role::Status, QStringLiteral("network")));
            QCOMPARE(workspace.requests.size(), 2);
            QCOMPARE(workspace.requests.last(), QStringLiteral("url zandrit://open/network"));
        }
    }

    // The intent writes the shared filter, and every placed widget is drawn anew at once, not
    // only the one clicked.
    void chipClickFiltersAndRedrawsEveryWidget()
    {
        TestHome home;
        RecordingWorkspace workspace;
        WidgetContainer::writeFeed(groupedFeed());
        const PlacedWidget first = Placements::make(WidgetFamily::Large, QPoint(0, 0));
        const PlacedWidget second = Placements::make(WidgetFamily::Medium, QPoint(400, 0));
        QVERIFY(Placements().save({first, second}));
        WidgetHost host;
        host.start();
        WidgetWindow *window = host.window(first.id);
        QVERIFY(window->entry().sectioned);
        QSignalSpy rendered(&host, &WidgetHost::rendered);

        QTest::mouseClick(window->view(), Qt::LeftButton, {}, centreOf(window, Role::Chip, g2));
        QCOMPARE(WidgetContainer::readFilter(), g2.toUtf8());
        QCOMPARE(tileNames(window), QStringList{"Beta"});
        QCOMPARE(window->entry().moreTarget, g2);
        QCOMPARE(tileNames(host.window(second.id)), QStringList{"Beta"});
        QCOMPARE(rendered.size(), 2);

        // A click in the other widget goes back to all entries in both.
        WidgetWindow *other = host.window(second.id);
        QTest::mouseClick(other->view(), Qt::LeftButton, {},
                          centreOf(other, Role::Chip, QString()));
        QCOMPARE(WidgetContainer::readFilter(), QByteArray());
        QCOMPARE(tileNames(window).size(), 3);
        QCOMPARE(tileNames(other).size(), 3);
        QVERIFY(workspace.requests.isEmpty());
    }

    // The header's intent folds the group in every placed widget at once.
    void headerClickCollapsesTheGroup()
    {
        TestHome home;
        WidgetContainer::writeFeed(groupedFeed());
        const PlacedWidget first = Placements::make(WidgetFamily::Large, QPoint(0, 0));
        const PlacedWidget second = Placements::make(WidgetFamily::ExtraLarge, QPoint(0, 400));
        QVERIFY(Placements().save({first, second}));
        WidgetHost host;
        host.start();
        WidgetWindow *window = host.window(first.id);
        WidgetWindow *other = host.window(second.id);
        QVERIFY(window->entry().sectioned);
        const auto tilesShown = [](const WidgetWindow *shown) {
            int count = 0;
            for (const WidgetHotspot &hotspot : shown->view()->scene().hotspots())
                count += hotspot.role == Role::Tile;
            return count;
        };
        QCOMPARE(tilesShown(window), 3);
        QCOMPARE(tilesShown(other), 3);

        QTest::mouseClick(window->view(), Qt::LeftButton, {}, centreOf(window, Role::Header, g1));
        QCOMPARE(WidgetContainer::readCollapsed(), g1.toUtf8());
        QCOMPARE(window->entry().collapsed, QSet{g1});
        QCOMPARE(tilesShown(window), 2);
        QCOMPARE(other->entry().collapsed, QSet{g1});
        QCOMPARE(tilesShown(other), 2);

        host.perform(second.id, ToggleGroupCollapseIntent{g1});
        QVERIFY(window->entry().collapsed.isEmpty());
        QCOMPARE(tilesShown(window), 3);
        QCOMPARE(tilesShown(other), 3);
    }

    // A widget that grows past the screen's edge moves back within its available area, and
    // the host keeps the new place.
    void largerFamilyStaysOnScreen()
    {
        TestHome home;
        WidgetContainer::writeFeed(groupedFeed());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint nearEdge(area.right() - 200, area.bottom() - 200);
        const PlacedWidget placed = Placements::make(WidgetFamily::Small, nearEdge);
        QVERIFY(Placements().save({placed}));
        WidgetHost host;
        host.start();
        WidgetWindow *window = host.window(placed.id);
        QCOMPARE(window->pos(), nearEdge);

        host.setFamily(placed.id, WidgetFamily::ExtraLarge);
        QCOMPARE(window->size(), QSize(768, 382));
        QVERIFY2(area.contains(window->geometry()),
                 qPrintable(QStringLiteral("%1,%2").arg(window->x()).arg(window->y())));
        QCOMPARE(Placements().load().first().position, window->pos());
    }

    void resizeKeepsTheCorner_data()
    {
        QTest::addColumn<QPoint>("corner"); // 0 or 1 on each axis: left/top or right/bottom
        QTest::newRow("top left") << QPoint(0, 0);
        QTest::newRow("top right") << QPoint(1, 0);
        QTest::newRow("bottom left") << QPoint(0, 1);
        QTest::newRow("bottom right") << QPoint(1, 1);
    }

    // A widget placed 20 pixels from a corner of the screen keeps that corner when it grows
    // and when it shrinks again, and ends where it started; the host keeps each new place.
    void resizeKeepsTheCorner()
    {
        QFETCH(QPoint, corner);
        TestHome home;
        WidgetContainer::writeFeed(groupedFeed());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const auto placeFor = [&](const QSize &size) {
            return QPoint(corner.x() ? area.right() + 1 - 20 - size.width() : area.left() + 20,
                          corner.y() ? area.bottom() + 1 - 20 - size.height() : area.top() + 20);
        };
        const QPoint start = placeFor(QSize(170, 170));
        const PlacedWidget placed = Placements::make(WidgetFamily::Small, start);
        QVERIFY(Placements().save({placed}));
        WidgetHost host;
        host.start();
        WidgetWindow *window = host.window(placed.id);
        QCOMPARE(window->pos(), start);

        for (const WidgetFamily family :
             {WidgetFamily::ExtraLarge, WidgetFamily::Medium, WidgetFamily::Small}) {
            host.setFamily(placed.id, family);
            const QSize size = WidgetFamilies::size(family);
            QCOMPARE(window->size(), size);
            QCOMPARE(window->pos(), placeFor(size));
            QCOMPARE(Placements().load().first().position, placeFor(size));
        }
        QCOMPARE(window->pos(), start);
    }

    // While a widget is placed the host starts at login from an autostart entry of its own,
    // beside Zandrit's, which stays untouched; the entry goes with the last widget.
    void autostartWhileWidgetsArePlaced()
    {
        TestHome home;
        WidgetContainer::writeFeed(groupedFeed());
        const QString entry =
            home.configHome() + QStringLiteral("/autostart/de.zandrit.Zandrit.Widget.desktop");
        const QString zandrits = home.configHome() + QStringLiteral("/autostart/de.zandrit.Zandrit.desktop");
        WidgetHost host;
        QVERIFY(!QFileInfo::exists(entry));
        host.start();
        QVERIFY(QFileInfo::exists(entry));
        const QByteArray text = TestHome::readFile(entry);
        QVERIFY2(text.contains("Name=Zandrit-Widget\n"), text.constData());
        QVERIFY2(text.contains("Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\"\n"),
                 text.constData());
        QVERIFY(!QFileInfo::exists(zandrits));

        const QString second = host.addWidget(WidgetFamily::Small, QPoint(0, 0));
        host.removeWidget(host.widgets().first().id);
        QVERIFY(QFileInfo::exists(entry));
        QSignalSpy gone(&host, &WidgetHost::allRemoved);
        host.removeWidget(second);
        QCOMPARE(gone.size(), 1);
        QVERIFY(!QFileInfo::exists(entry));

        // Removed by hand while widgets are placed, the next change writes it again.
        WidgetHost again;
        again.start();
        QVERIFY(QFile::remove(entry));
        again.moveWidget(again.widgets().first().id, QPoint(30, 30));
        QVERIFY(QFileInfo::exists(entry));
    }

    // A name drawn shortened shows whole as the tooltip of its tile.
    void shortenedNameShowsAsTooltip()
    {
        TestHome home;
        WidgetData feed = groupedFeed();
        feed.groups.clear();
        const QString name =
            QStringLiteral("Ein Eintrag mit einem Namen, der in keine Zeile des Widgets passt");
        feed.items[2].name = name;
        WidgetContainer::writeFeed(feed);
        WidgetHost host;
        host.start();
        WidgetWindow *window = host.window(host.widgets().first().id);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QPoint at = centreOf(window, Role::Tile, c);
        QHelpEvent help(QEvent::ToolTip, at, window->view()->mapToGlobal(at));
        QApplication::sendEvent(window->view(), &help);
        QTRY_COMPARE(QToolTip::text(), name);
    }

    void draggingMovesTheWidget()
    {
        TestHome home;
        RecordingWorkspace workspace;
        WidgetContainer::writeFeed(groupedFeed());
        const PlacedWidget placed = Placements::make(WidgetFamily::Large, QPoint(100, 100));
        QVERIFY(Placements().save({placed}));
        WidgetHost host;
        host.start();
        WidgetWindow *window = host.window(placed.id);
        QWidget *view = window->view();

        // The pointer moves on the screen; the view moves along with the window under it.
        const QPoint start = centreOf(window, Role::Tile, a);
        const QPoint pressedAt = view->mapToGlobal(start);
        const auto at = [&](const QPoint &delta) { return view->mapFromGlobal(pressedAt + delta); };
        QTest::mousePress(view, Qt::LeftButton, {}, start);
        QTest::mouseMove(view, at(QPoint(10, 5)));
        QTest::mouseMove(view, at(QPoint(40, 25)));
        QTest::mouseRelease(view, Qt::LeftButton, {}, at(QPoint(40, 25)));

        QCOMPARE(window->pos(), QPoint(140, 125));
        QCOMPARE(host.widgets().first().position, QPoint(140, 125));
        QCOMPARE(Placements().load().first().position, QPoint(140, 125));
        // Dropping on a tile is no click.
        QVERIFY(workspace.requests.isEmpty());
    }

    void menuRequestsChangeThePlacedWidgets()
    {
        TestHome home;
        WidgetContainer::writeFeed(groupedFeed());
        const PlacedWidget placed = Placements::make(WidgetFamily::Large, QPoint(0, 0));
        QVERIFY(Placements().save({placed}));
        WidgetHost host;
        host.start();
        QSignalSpy allRemoved(&host, &WidgetHost::allRemoved);
        WidgetWindow *window = host.window(placed.id);

        Q_EMIT window->familyRequested(WidgetFamily::Small);
        QCOMPARE(window->size(), QSize(170, 170));
        QCOMPARE(window->entry().tiles.size(), 1);
        QCOMPARE(Placements().load().first().family, WidgetFamily::Small);

        Q_EMIT window->addRequested(WidgetFamily::Medium);
        QCOMPARE(host.widgets().size(), 2);
        const PlacedWidget added = host.widgets().last();
        QCOMPARE(added.family, WidgetFamily::Medium);
        QCOMPARE(added.position, QPoint(170 + 16, 0));
        QVERIFY(host.window(added.id)->isVisible());
        QCOMPARE(host.window(added.id)->geometry(), QRect(186, 0, 364, 170));
        QCOMPARE(Placements().load(), host.widgets());

        Q_EMIT window->removeRequested();
        QCOMPARE(host.widgets(), QList{added});
        QVERIFY(!host.window(placed.id));
        QCOMPARE(Placements().load(), QList{added});
        QCOMPARE(allRemoved.size(), 0);

        host.removeWidget(added.id);
        QVERIFY(host.widgets().isEmpty());
        QVERIFY(Placements().load().isEmpty());
        QCOMPARE(allRemoved.size(), 1);
    }

    // The menu's entries and what each asks for.
    void contextMenuOffersTheFourRequests()
    {
        TestHome home;
        WidgetContainer::writeFeed(groupedFeed());
        const PlacedWidget placed = Placements::make(WidgetFamily::Medium, QPoint(0, 0));
        QVERIFY(Placements().save({placed}));
        WidgetHost host;
        host.start();
        WidgetWindow *window = host.window(placed.id);
        QSignalSpy configure(window, &WidgetWindow::configureRequested);
        QSignalSpy family(window, &WidgetWindow::familyRequested);
        QSignalSpy add(window, &WidgetWindow::addRequested);
        QSignalSpy remove(window, &WidgetWindow::removeRequested);

        // Opens the menu over the content, picks the entry at `path` ("Größe/Groß") and reports
        // the titles of the menu level it picked from.
        const auto pick = [&](const QString &path) {
            QStringList titles;
            QTimer::singleShot(0, [&] {
                // Closed whatever happens, so that a failed step cannot leave the menu waiting.
                const auto walk = [&] {
                    QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                    QVERIFY(menu);
                    const QStringList steps = path.split(u'/');
                    for (int i = 0; i < steps.size(); ++i) {
                        titles.clear();
                        QAction *found = nullptr;
                        for (QAction *action : menu->actions()) {
                            titles << action->text() + (action->isChecked() ? "*" : "");
                            if (action->text() == steps[i])
                                found = action;
                        }
                        QVERIFY2(found, qPrintable(steps[i]));
                        if (i + 1 < steps.size()) {
                            menu = found->menu();
                            QVERIFY(menu);
                        } else {
                            found->trigger();
                        }
                    }
                };
                walk();
                while (QWidget *popup = QApplication::activePopupWidget())
                    popup->close();
            });
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    window->view()->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(window->view(), &event);
            return titles;
        };

        QCOMPARE(pick(QStringLiteral("Widget bearbeiten …")),
                 (QStringList{"Widget bearbeiten …", "Größe", "Widget hinzufügen", "",
                              "Widget entfernen"}));
        QCOMPARE(configure.size(), 1);
        QCOMPARE(pick(QStringLiteral("Größe/Extragroß")),
                 (QStringList{"Klein", "Mittel*", "Groß", "Extragroß"}));
        QCOMPARE(family.size(), 1);
        QCOMPARE(family.first().first().value<WidgetFamily>(), WidgetFamily::ExtraLarge);
        QCOMPARE(pick(QStringLiteral("Widget hinzufügen/Klein")),
                 (QStringList{"Klein", "Mittel", "Groß", "Extragroß"}));
        QCOMPARE(add.first().first().value<WidgetFamily>(), WidgetFamily::Small);
        QCOMPARE(remove.size(), 0);
        pick(QStringLiteral("Widget entfernen"));
        QCOMPARE(remove.size(), 1);
        QCOMPARE(configure.size(), 1);
    }

    void configurationDialogChangesTheWidget()
    {
        TestHome home;
        WidgetContainer::writeFeed(groupedFeed());
        WidgetHost host;
        host.start();
        const QString id = host.widgets().first().id;
        Q_EMIT host.window(id)->configureRequested();
        ConfigurationDialog *dialog = host.dialog(id);
        QVERIFY(dialog && dialog->isVisible());
        host.configure(id);
        QCOMPARE(host.dialog(id), dialog);

        dialog->entryList()->item(2)->setCheckState(Qt::Checked);
        dialog->showSystemBarBox()->setChecked(false);
        dialog->accept();

        const SelectItemsIntent configuration = host.widgets().first().configuration;
        QCOMPARE(configuration.chosenIds(), QStringList{c});
        QVERIFY(!configuration.showSystemBar);
        QCOMPARE(Placements().load().first().configuration, configuration);
        const WidgetWindow *window = host.window(id);
        QCOMPARE(tileNames(window), QStringList{"Gamma"});
        QVERIFY(!window->entry().system);
        QVERIFY(window->entry().chips.isEmpty());
        QTRY_VERIFY(!host.dialog(id));
    }
};

QTEST_MAIN(TestWidgetHost)
#include "tst_widget_host.moc"
