// The widget as a screen reader sees it through Qt's accessibility: the window's children are the
// parts of the drawing, each with its spoken name, its role (link, button or text), its place on
// the screen and a press action that does what a click does; a new drawing replaces them.

#include "support/recordingworkspace.h"
#include "support/testhome.h"
#include "support/widgetcontainer.h"
#include "support/widgetfixtures.h"
#include "widget/widgetaccessible.h"
#include "widget/widgethost.h"
#include "widget/widgetsurface.h"
#include "widget/widgetwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

Q_DECLARE_METATYPE(WidgetFamily)
Q_DECLARE_METATYPE(ZandritEntry)
Q_DECLARE_METATYPE(QAccessible::Role)

using FeedBuilder::groupedFeed;
using namespace WidgetFixtures;

namespace {

QStringList childNames(QAccessibleInterface *window)
{
    QStringList names;
    for (int i = 0; i < window->childCount(); ++i)
        names << window->child(i)->text(QAccessible::Name);
    return names;
}

// The one child named `name`; null (and a warning) when there is none or more than one.
QAccessibleInterface *childNamed(QAccessibleInterface *window, const QString &name)
{
    QAccessibleInterface *found = nullptr;
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface *child = window->child(i);
        if (child->text(QAccessible::Name) != name)
            continue;
        if (found) {
            qWarning("two children named %s", qPrintable(name));
            return nullptr;
        }
        found = child;
    }
    if (!found)
        qWarning("no child named %s among %s", qPrintable(name),
                 qPrintable(childNames(window).join(QStringLiteral(" | "))));
    return found;
}

void press(QAccessibleInterface *part)
{
    QAccessibleActionInterface *actions = part->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    actions->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

class TestWidgetAccessible : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every hotspot and every part only spoken becomes a child, in drawing order, with the
    // hotspot's spoken name, a link for a URL and a button for an intent, and its rectangle on
    // the screen; a point on the screen finds the part a click there would hit.
    void childrenAreTheDrawnParts_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<ZandritEntry>("entry");
        QTest::newRow("medium, flat") << WidgetFamily::Medium << fullEntry(WidgetFamily::Medium);
        QTest::newRow("large, flat with status")
            << WidgetFamily::Large << fullEntry(WidgetFamily::Large);
        QTest::newRow("large, sectioned, one group collapsed")
            << WidgetFamily::Large << sectionedEntry(WidgetFamily::Large, 14, 3, {groupId(2)}, 30);
        QTest::newRow("extra large, sectioned")
            << WidgetFamily::ExtraLarge << sectionedEntry(WidgetFamily::ExtraLarge, 30, 4);
        QTest::newRow("small") << WidgetFamily::Small << fullEntry(WidgetFamily::Small);
        QTest::newRow("empty with chips")
            << WidgetFamily::Medium << emptyEntry(WidgetFamily::Medium, true);
    }

    void childrenAreTheDrawnParts()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(ZandritEntry, entry);
        WidgetWindow window(family, QPoint(40, 30));
        window.showEntry(entry);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(&window);
        QVERIFY(root);
        QCOMPARE(root->role(), QAccessible::Window);
        const WidgetScene &scene = window.view()->scene();
        const QList<WidgetHotspot> &hotspots = scene.hotspots();
        QCOMPARE(root->childCount(), hotspots.size() + scene.labels().size());

        qsizetype nextHotspot = 0;
        for (int i = 0; i < root->childCount(); ++i) {
            QAccessibleInterface *child = root->child(i);
            QVERIFY(child && child->isValid());
            QCOMPARE(child->parent(), root);
            QCOMPARE(root->indexOfChild(child), i);
            QVERIFY(!child->text(QAccessible::Name).isEmpty());
            if (child->role() == QAccessible::StaticText) {
                QVERIFY(!child->actionInterface());
                continue;
            }
            const WidgetHotspot &hotspot = hotspots.at(nextHotspot++);
            QCOMPARE(child->text(QAccessible::Name), hotspot.accessibleName);
            QCOMPARE(child->role(), std::holds_alternative<QUrl>(hotspot.action)
                                        ? QAccessible::Link
                                        : QAccessible::Button);
            const QRect local = hotspot.rect.toAlignedRect();
            QCOMPARE(child->rect(),
                     QRect(window.view()->mapToGlobal(local.topLeft()), local.size()));
            const QPoint centre = window.view()->mapToGlobal(hotspot.rect.center().toPoint());
            QCOMPARE(root->childAt(centre.x(), centre.y()), child);
        }
        QCOMPARE(nextHotspot, hotspots.size());
        // The children asked for again are the same interfaces.
        if (root->childCount() > 0)
            QCOMPARE(root->child(0), root->child(0));
        QCOMPARE(root->child(root->childCount()), nullptr);
    }

    // What each kind of part says and is, in the words the widget's views give it.
    void eachKindOfPart_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<ZandritEntry>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QAccessible::Role>("role");

        const ZandritEntry large = fullEntry(WidgetFamily::Large);
        const auto row = [&](const char *tag, const QString &name, QAccessible::Role role) {
            QTest::newRow(tag) << WidgetFamily::Large << large << name << role;
        };
        row("running application icon", QStringLiteral("Firefox, läuft"), QAccessible::Link);
        row("application icon", QStringLiteral("Terminal"), QAccessible::Link);
        // A row tile speaks what it shows: name, branch, git state and subtitle.
        row("row tile with branch and git state",
            QStringLiteral("zandrit Server 0, main, Git-Stand ●3 ↑1, ~/dev/zandrit"),
            QAccessible::Link);
        row("row tile with subtitle only", QStringLiteral("Notizen 2, ~/Dokumente/notizen.md"),
            QAccessible::Link);
        row("active chip", QStringLiteral("Alle, aktiv"), QAccessible::Button);
        row("inactive chip", QStringLiteral("Filter Projekte"), QAccessible::Button);
        row("disk", QStringLiteral("Datenträger öffnen, 123,45 GB frei"), QAccessible::Link);
        row("network", QStringLiteral("Netzwerk öffnen, 192.168.178.24"), QAccessible::Link);
        row("open port", QStringLiteral("Port 8080, läuft, im Browser öffnen"), QAccessible::Link);
        row("closed port", QStringLiteral("Port 5432, nicht erreichbar, im Browser öffnen"),
            QAccessible::Link);
        row("backup", QStringLiteral("Déjà Dup, Backup: 5 Std, öffnen"),
            QAccessible::Link);
        row("host down", QStringLiteral("status.example.org, nicht erreichbar, im Browser öffnen"),
            QAccessible::Link);
        // Tailscale is no link: it is spoken, and nothing can be pressed.
        row("tailscale", QStringLiteral("Tailscale, verbunden"), QAccessible::StaticText);

        ZandritEntry unknown = fullEntry(WidgetFamily::Medium);
        unknown.system->freeSpace.reset();
        unknown.system->ip.reset();
        QTest::newRow("unknown free space")
            << WidgetFamily::Medium << unknown << QStringLiteral("Datenträger öffnen, unbekannt")
            << QAccessible::Link;
        QTest::newRow("offline") << WidgetFamily::Medium << unknown
                                 << QStringLiteral("Netzwerk öffnen, offline") << QAccessible::Link;
        QTest::newRow("collapsed header")
            << WidgetFamily::Large << sectionedEntry(WidgetFamily::Large, 14, 3, {groupId(2)})
            << QStringLiteral("Projekte ausklappen") << QAccessible::Button;
        QTest::newRow("expanded header")
            << WidgetFamily::Large << sectionedEntry(WidgetFamily::Large, 14, 3, {groupId(2)})
            << QStringLiteral("Werkzeuge einklappen") << QAccessible::Button;
        QTest::newRow("more chip")
            << WidgetFamily::Large << sectionedEntry(WidgetFamily::Large, 3, 1, {}, 15)
            << QStringLiteral("Alle anzeigen, 12 weitere") << QAccessible::Link;
        QTest::newRow("small widget") << WidgetFamily::Small << fullEntry(WidgetFamily::Small)
                                      << QStringLiteral("Firefox, läuft") << QAccessible::Link;
        QTest::newRow("empty text")
            << WidgetFamily::Medium << emptyEntry(WidgetFamily::Medium, true)
            << QStringLiteral("Keine Einträge. Zandrit öffnen und anlegen.")
            << QAccessible::StaticText;
    }

    void eachKindOfPart()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(ZandritEntry, entry);
        QFETCH(QString, name);
        QFETCH(QAccessible::Role, role);
        WidgetWindow window(family, QPoint(0, 0));
        window.showEntry(entry);
        QAccessibleInterface *part =
            childNamed(QAccessible::queryAccessibleInterface(&window), name);
        QVERIFY(part);
        QCOMPARE(part->role(), role);
        QCOMPARE(part->actionInterface() != nullptr, role != QAccessible::StaticText);
        QVERIFY(!part->rect().isEmpty());
    }

    // The status row is read in the order it is drawn: ports, backup, Tailscale, hosts.
    void statusRowReadsInDrawingOrder()
    {
        WidgetWindow window(WidgetFamily::Large, QPoint(0, 0));
        window.showEntry(fullEntry(WidgetFamily::Large));
        const QStringList names = childNames(QAccessible::queryAccessibleInterface(&window));
        const qsizetype first =
            names.indexOf(QStringLiteral("Port 8080, läuft, im Browser öffnen"));
        QVERIFY(first >= 0);
        QCOMPARE(names.mid(first, 6),
                 (QStringList{"Port 8080, läuft, im Browser öffnen",
                              "Port 5432, nicht erreichbar, im Browser öffnen",
                              "Déjà Dup, Backup: 5 Std, öffnen",
                              "Tailscale, verbunden", "intranet, erreichbar, im Browser öffnen",
                              "status.example.org, nicht erreichbar, im Browser öffnen"}));
    }

    // Pressing a part goes the way a click goes: a tile and a status item open their URL in
    // Zandrit, a chip filters and a header collapses, and the widget is drawn anew.
    void pressDoesWhatAClickDoes()
    {
        using namespace SampleIds;
        TestHome home;
        RecordingWorkspace workspace;
        WidgetContainer::writeFeed(groupedFeed());
        WidgetHost host;
        host.start();
        WidgetWindow *window = host.window(host.widgets().first().id);
        QVERIFY(window->entry().sectioned);
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window);

        press(childNamed(root, QStringLiteral("Beta")));
        QCOMPARE(workspace.requests, QStringList{"url zandrit://run/" + b});
        // The address is the test machine's own: the network link is found by its words.
        for (int i = 0; i < root->childCount(); ++i) {
            if (root->child(i)->text(QAccessible::Name).startsWith(u"Netzwerk öffnen, "))
                press(root->child(i));
        }
        QCOMPARE(workspace.requests.size(), 2);
        QCOMPARE(workspace.requests.last(), QStringLiteral("url zandrit://open/network"));
        const QStringList viaPress = workspace.requests;

        // The same parts clicked with the pointer ask for the same.
        workspace.requests.clear();
        for (const WidgetHotspot &hotspot : window->view()->scene().hotspots()) {
            if (hotspot.target == b || hotspot.target == QStringLiteral("network"))
                QTest::mouseClick(window->view(), Qt::LeftButton, {},
                                  hotspot.rect.center().toPoint());
        }
        QCOMPARE(workspace.requests, viaPress);

        const qsizetype tiles = window->entry().tiles.size();
        press(childNamed(root, QStringLiteral("Werkzeuge einklappen")));
        QCOMPARE(WidgetContainer::readCollapsed(), g1.toUtf8());
        QCOMPARE(window->entry().collapsed, QSet{g1});
        QVERIFY(childNamed(root, QStringLiteral("Werkzeuge ausklappen")));
        QCOMPARE(window->entry().tiles.size(), tiles);
        QVERIFY(!childNames(root).contains(QStringLiteral("Alpha")));
    }

    // A new drawing retires the old children (their interfaces are gone) and the window then
    // holds those of the new one. (What assistive technology is told meanwhile is checked under
    // X11, where Qt's accessibility runs.)
    void redrawReplacesTheChildren()
    {
        WidgetWindow window(WidgetFamily::Large, QPoint(0, 0));
        window.showEntry(fullEntry(WidgetFamily::Large));
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(&window);
        QList<QAccessible::Id> oldIds;
        for (int i = 0; i < root->childCount(); ++i)
            oldIds << QAccessible::uniqueId(root->child(i));

        ZandritEntry filtered = fullEntry(WidgetFamily::Large);
        filtered.chips = chips(groupId(1));
        filtered.tiles = filtered.tiles.mid(0, 3);
        filtered.total = 3;
        window.showEntry(filtered);

        for (const QAccessible::Id id : std::as_const(oldIds))
            QCOMPARE(QAccessible::accessibleInterface(id), nullptr);
        const QStringList after = childNames(root);
        QVERIFY(after.contains(QStringLiteral("Werkzeuge, aktiv")));
        QVERIFY(!after.contains(QStringLiteral("Alle, aktiv")));
        QVERIFY(!after.contains(QStringLiteral("Kalender")));
        QCOMPARE(after.size(),
                 window.view()->scene().hotspots().size() + window.view()->scene().labels().size());
    }

    // A window asked about only after some redraws shows its current drawing.
    void askedLateShowsTheCurrentDrawing()
    {
        WidgetWindow window(WidgetFamily::Medium, QPoint(0, 0));
        window.showEntry(fullEntry(WidgetFamily::Medium));
        window.showEntry(emptyEntry(WidgetFamily::Medium, false));
        QCOMPARE(childNames(QAccessible::queryAccessibleInterface(&window)),
                 QStringList{"Keine Einträge. Zandrit öffnen und anlegen."});
    }

    // The parts' interfaces end with their window: a reader holding one finds nothing there.
    void partsEndWithTheirWindow()
    {
        auto window = std::make_unique<WidgetWindow>(WidgetFamily::Medium, QPoint(0, 0));
        window->showEntry(fullEntry(WidgetFamily::Medium));
        const QAccessible::Id id =
            QAccessible::uniqueId(QAccessible::queryAccessibleInterface(window.get())->child(0));
        window.reset();
        QCOMPARE(QAccessible::accessibleInterface(id), nullptr);
    }
};

QTEST_MAIN(TestWidgetAccessible)
#include "tst_widget_accessible.moc"
