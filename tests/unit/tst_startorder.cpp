// The order of the start as the composition root makes it, on the offscreen platform: the store
// loads and saves and the tray icon is set up; the tray menu is built and the widget feed of
// that moment is written in the event loop's first turn, before anything queued
// after the construction (the start-up sequence is queued so).

#include "app/zandritapp.h"

#include "core/store.h"
#include "core/storefile.h"
#include "platform/fileicons.h"
#include "support/capturinglog.h"
#include "support/feedcontainer.h"
#include "support/recordingloginitem.h"
#include "support/recordingwidgetcenter.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTest>

namespace {

// The menus the application has made (the tray menu is its only one at start).
int trayMenus()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += qobject_cast<QMenu *>(widget) != nullptr;
    return count;
}

} // namespace

class TestStartOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void feedFollowsTheTrayIcon()
    {
        TestHome home;
        CapturingLog log;
        RecordingLoginItem login;
        RecordingWidgetCenter center;
        TestHotKeys hotKeys;
        FileIcons::shared();
        LaunchItem first;
        first.name = QStringLiteral("Eins");
        LaunchItem second;
        second.name = QStringLiteral("Zwei");
        second.shortcut = KeyCombo{40, 256};
        // A store file in the older layout (the bare list of entries): the start saves it anew.
        const QJsonObject layout2 =
            QJsonDocument::fromJson(StoreFile::encode({}, {first, second})).object();
        TestHome::writeFile(Store::defaultFilePath(),
                            QJsonDocument(layout2.value(QStringLiteral("items")).toArray())
                                .toJson(QJsonDocument::Compact));

        ZandritApp zandrit;

        // Loaded, hot keys bound, saved, the tray icon set up (there is no tray here); no menu
        // yet (it reads the login item's state when it is built), no feed.
        QCOMPARE(Store::shared().items().size(), 2);
        QCOMPARE(hotKeys.shortcut(Store::shortcutName(second.id)), second.shortcut);
        QVERIFY(QFileInfo::exists(Store::defaultFilePath() + QStringLiteral(".v1.bak")));
        QCOMPARE(StoreFile::decode(TestHome::readFile(Store::defaultFilePath()))->layout, 2);
        QVERIFY(log.lines.contains(QStringLiteral("Zandrit: Kein Infobereich (System-Tray) "
                                                  "verfügbar, Zandrit läuft ohne Menüsymbol "
                                                  "weiter")));
        QVERIFY(!QFileInfo::exists(FeedContainer::feedPath()));
        QCOMPARE(center.kinds, QStringList());
        QCOMPARE(trayMenus(), 0);
        QCOMPARE(login.calls, QStringList());

        bool feedAtLaterCall = false;
        QMetaObject::invokeMethod(
            &zandrit, [&] { feedAtLaterCall = QFileInfo::exists(FeedContainer::feedPath()); },
            Qt::QueuedConnection);
        QCoreApplication::processEvents();
        QVERIFY(feedAtLaterCall);
        QCOMPARE(trayMenus(), 1);
        QCOMPARE(login.calls, QStringList{QStringLiteral("isEnabled")});
        QCOMPARE(FeedContainer::feedNames(),
                 QStringList({QStringLiteral("Eins"), QStringLiteral("Zwei")}));
        QCOMPARE(FeedContainer::iconNames().size(), 2);
        QCOMPARE(center.kinds, QStringList{QStringLiteral("ZandritWidget")});
    }
};

QTEST_MAIN(TestStartOrder)
#include "tst_startorder.moc"
