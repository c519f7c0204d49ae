// The application's surfaces on the offscreen platform, which has no tray: Zandrit goes on
// without one, and the windows open on demand, one per id.

#include "app/scenes.h"

#include "app/menucontent.h"
#include "core/store.h"
#include "platform/storedhotkeys.h"
#include "support/capturinglog.h"
#include "support/recordingloginitem.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>

namespace {

const QString noTrayLine = QStringLiteral(
    "Zandrit: Kein Infobereich (System-Tray) verfügbar, Zandrit läuft ohne Menüsymbol weiter");

struct Fixture
{
    TestHome home;
    CapturingLog log;
    RecordingLoginItem login;
    TestHotKeys hotKeys;
    Store store{Store::defaultFilePath()};
};

} // namespace

class TestScenes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Without a tray the icon is still set up, its menu attached in the event loop's next turn;
    // one log line says so.
    void withoutTray()
    {
        Fixture f;
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        Scenes scenes(f.store);
        QCOMPARE(f.log.lines, QStringList{noTrayLine});
        QCOMPARE(scenes.trayIcon().toolTip(), QStringLiteral("Zandrit"));
        QVERIFY(!scenes.trayIcon().icon().isNull());
        QVERIFY(!scenes.trayIcon().contextMenu());
        QCoreApplication::processEvents();
        QVERIFY(scenes.trayIcon().contextMenu());
        QCOMPARE(scenes.trayIcon().contextMenu(), scenes.menuContent().menu());
        // Nothing opens at start.
        QVERIFY(!scenes.window(QStringLiteral("editor")));
        QVERIFY(!scenes.window(QStringLiteral("about")));
        // Later changes do not log again.
        f.store.setItems({LaunchItem()});
        QCOMPARE(f.log.lines.size(), 1);
    }

    // The tray icon is set up before anything asks for the store (the application shows it
    // while its store still has to load); the menu asks for it when it is built.
    void storeAskedForByTheMenu()
    {
        Fixture f;
        int asked = 0;
        Scenes scenes([&]() -> Store & {
            ++asked;
            return f.store;
        });
        QVERIFY(!scenes.trayIcon().icon().isNull());
        QCOMPARE(asked, 0);
        QCoreApplication::processEvents();
        QVERIFY(scenes.trayIcon().contextMenu());
        QVERIFY(asked > 0);
    }

    // A click on the tray icon before the event loop built the menu builds it at once and
    // opens it, also where the click would open the context menu; later turns keep that menu.
    void clickBeforeTheMenuIsBuilt_data()
    {
        QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
        QTest::newRow("click") << QSystemTrayIcon::Trigger;
        QTest::newRow("context click") << QSystemTrayIcon::Context;
    }

    void clickBeforeTheMenuIsBuilt()
    {
        QFETCH(QSystemTrayIcon::ActivationReason, reason);
        Fixture f;
        f.store.setItems({LaunchItem()});
        Scenes scenes(f.store);
        QVERIFY(!scenes.trayIcon().contextMenu());
        Q_EMIT scenes.trayIcon().activated(reason);
        QMenu *menu = qobject_cast<QMenu *>(scenes.trayIcon().contextMenu());
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(!menu->actions().isEmpty());
        menu->hide();
        QCoreApplication::processEvents();
        QCOMPARE(scenes.trayIcon().contextMenu(), menu);
        QCOMPARE(scenes.menuContent().menu(), menu);
    }

    void openWindow_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");

        QTest::newRow("editor") << QStringLiteral("editor") << QStringLiteral("Aufrufe bearbeiten")
                                << QSize(760, 480);
        // An empty size: the window takes the size of its content.
        QTest::newRow("about") << QStringLiteral("about") << QStringLiteral("Über Zandrit")
                               << QSize();
    }

    // A window is made on first open, raised (not made again) on the next, gone when closed.
    void openWindow()
    {
        QFETCH(QString, id);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        Fixture f;
        Scenes scenes(f.store);

        scenes.openWindow(id);
        QPointer<QWidget> window = scenes.window(id);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(window->isWindow());
        QCOMPARE(window->windowTitle(), title);
        QCOMPARE(window->size(), size.isValid() ? size : window->sizeHint());

        scenes.openWindow(id);
        QCOMPARE(scenes.window(id), window.data());
        int windows = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            windows += top->windowTitle() == title;
        QCOMPARE(windows, 1);

        window->close();
        QTRY_VERIFY(!window);
        QVERIFY(!scenes.window(id));
        scenes.openWindow(id);
        QVERIFY(scenes.window(id));
        QVERIFY(scenes.window(id)->isVisible());
    }

    void unknownIdOpensNothing()
    {
        Fixture f;
        Scenes scenes(f.store);
        const int before = QApplication::topLevelWidgets().size();
        scenes.openWindow(QStringLiteral("settings"));
        QVERIFY(!scenes.window(QStringLiteral("settings")));
        QCOMPARE(QApplication::topLevelWidgets().size(), before);
    }

    // The menu's edit and about items open their windows through the scenes.
    void menuOpensWindows()
    {
        Fixture f;
        Scenes scenes(f.store);
        for (const auto &[text, id] :
             {std::pair{QStringLiteral("Einträge bearbeiten …"), QStringLiteral("editor")},
              std::pair{QStringLiteral("Über Zandrit"), QStringLiteral("about")}}) {
            for (QAction *action : scenes.menuContent().menu()->actions()) {
                if (action->text() == text)
                    action->trigger();
            }
            QVERIFY2(scenes.window(id), qPrintable(id));
        }
    }
};

QTEST_MAIN(TestScenes)
#include "tst_scenes.moc"
