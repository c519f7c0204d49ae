// The login item as an XDG autostart entry in a temporary XDG_CONFIG_HOME.

#include "platform/loginitem.h"

#include "support/testhome.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace {

QString entryPath(const TestHome &home)
{
    return home.configHome() + QStringLiteral("/autostart/de.zandrit.Zandrit.desktop");
}

} // namespace

class TestLoginItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registerWritesAndUnregisterRemoves()
    {
        TestHome home;
        const auto item = LoginItem::createForProgram(QStringLiteral("/opt/zandrit/bin/zandrit"));
        QVERIFY(!item->isEnabled());

        QCOMPARE(item->registerItem(), QString());
        QVERIFY(item->isEnabled());
        QCOMPARE(TestHome::readFile(entryPath(home)),
                 QByteArray("[Desktop Entry]\nType=Application\nName=Zandrit\n"
                            "Exec=\"/opt/zandrit/bin/zandrit\"\n"));
        // Registering again keeps one entry.
        QCOMPARE(item->registerItem(), QString());
        QCOMPARE(
            QDir(home.configHome() + QStringLiteral("/autostart")).entryList(QDir::Files).size(),
            1);

        QCOMPARE(item->unregisterItem(), QString());
        QVERIFY(!QFileInfo::exists(entryPath(home)));
        QVERIFY(!item->isEnabled());
        // Nothing left to remove is no failure.
        QCOMPARE(item->unregisterItem(), QString());
    }

    void execLine_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QByteArray>("line");

        QTest::newRow("blank") << QStringLiteral("/home/a b/zandrit")
                               << QByteArray("Exec=\"/home/a b/zandrit\"");
        QTest::newRow("percent is no field code")
            << QStringLiteral("/x/50%/zandrit") << QByteArray("Exec=\"/x/50%%/zandrit\"");
        // Inside quotes ", `, $ and \ are escaped; the key file then doubles each backslash.
        QTest::newRow("quote and backquote")
            << QStringLiteral("/x/\"a`/z") << QByteArray("Exec=\"/x/\\\\\"a\\\\`/z\"");
        QTest::newRow("dollar and backslash")
            << QStringLiteral("/x/$HOME\\z") << QByteArray("Exec=\"/x/\\\\$HOME\\\\\\\\z\"");
    }

    // The program path reaches the Exec key as one argument whatever characters it holds.
    void execLine()
    {
        QFETCH(QString, program);
        QFETCH(QByteArray, line);
        TestHome home;
        QCOMPARE(LoginItem::createForProgram(program)->registerItem(), QString());
        const QList<QByteArray> lines = TestHome::readFile(entryPath(home)).split('\n');
        QVERIFY2(lines.contains(line), TestHome::readFile(entryPath(home)).constData());
    }

    void enabledState_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("enabled");

        const QByteArray base = "[Desktop Entry]\nType=Application\nName=Zandrit\nExec=zandrit\n";
        QTest::newRow("plain") << base << true;
        QTest::newRow("Hidden=false") << base + "Hidden=false\n" << true;
        QTest::newRow("Hidden=true") << base + "Hidden=true\n" << false;
        QTest::newRow("not a key file") << QByteArray("just some text\n") << false;
        QTest::newRow("another group only") << QByteArray("[Other]\nType=Application\n") << false;
    }

    void enabledState()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, enabled);
        TestHome home;
        TestHome::writeFile(entryPath(home), entry);
        const auto item = LoginItem::createForProgram(QStringLiteral("/usr/bin/zandrit"));
        QCOMPARE(item->isEnabled(), enabled);
    }

    // A hidden entry (switched off elsewhere) is replaced by ours on registration.
    void registerReplacesHiddenEntry()
    {
        TestHome home;
        TestHome::writeFile(entryPath(home), "[Desktop Entry]\nType=Application\nHidden=true\n");
        const auto item = LoginItem::createForProgram(QStringLiteral("/usr/bin/zandrit"));
        QVERIFY(!item->isEnabled());
        QCOMPARE(item->registerItem(), QString());
        QVERIFY(item->isEnabled());
    }

    void registerFailure_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("mentioned");

        QTest::newRow("autostart is a file")
            << QStringLiteral("autostart") << QStringLiteral("/autostart");
        QTest::newRow("entry is a folder")
            << QStringLiteral("autostart/de.zandrit.Zandrit.desktop/x")
            << QStringLiteral("de.zandrit.Zandrit.desktop");
    }

    // Registration that cannot write reports why and leaves the item off.
    void registerFailure()
    {
        QFETCH(QString, blocker);
        QFETCH(QString, mentioned);
        TestHome home;
        TestHome::writeFile(home.configHome() + u'/' + blocker, "in the way");
        const auto item = LoginItem::createForProgram(QStringLiteral("/usr/bin/zandrit"));
        const QString error = item->registerItem();
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.contains(mentioned), qPrintable(error));
        QVERIFY(!item->isEnabled());
    }
};

QTEST_GUILESS_MAIN(TestLoginItem)
#include "tst_loginitem.moc"
