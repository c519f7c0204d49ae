// Reading desktop entries once for all who ask in one turn of the event loop: the running state
// and the icon of an application entry share one parse, and a file that changed in between is
// read again. Real files in a temporary HOME.

#include "platform/fileicons.h"
#include "platform/linux/desktopentryfile.h"
#include "platform/runningapps.h"

#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <cstdio>

namespace {

QString iconOf(const QString &path)
{
    return DesktopEntryFile::current(path)->string("Icon");
}

const QByteArray entry = "[Desktop Entry]\nType=Application\nName=App\nExec=true\n";

} // namespace

class TestDesktopEntryFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Asked again in the same turn, an unchanged file is not parsed again.
    void unchangedFileParsedOnce()
    {
        TestHome home;
        const QString path = home.home() + QStringLiteral("/a.desktop");
        TestHome::writeFile(path, entry + "Icon=one\n");
        QCoreApplication::processEvents();
        const qsizetype before = DesktopEntryFile::parseCount();
        const auto first = DesktopEntryFile::current(path);
        QCOMPARE(DesktopEntryFile::current(path), first);
        QCOMPARE(iconOf(path), QStringLiteral("one"));
        QCOMPARE(DesktopEntryFile::parseCount(), before + 1);
    }

    // The next turn reads the file again.
    void nextTurnParsesAgain()
    {
        TestHome home;
        const QString path = home.home() + QStringLiteral("/a.desktop");
        TestHome::writeFile(path, entry + "Icon=one\n");
        const auto first = DesktopEntryFile::current(path);
        QCoreApplication::processEvents();
        const qsizetype before = DesktopEntryFile::parseCount();
        QVERIFY(DesktopEntryFile::current(path) != first);
        QCOMPARE(DesktopEntryFile::parseCount(), before + 1);
    }

    // A change between two asks in one turn is read.
    void changeInOneTurn_data()
    {
        QTest::addColumn<QByteArray>("after"); // "/": a folder; "-": nothing
        QTest::addColumn<bool>("replaced");    // renamed over the old file
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("loaded");

        QTest::newRow("another Icon, written in place") << entry + "Icon=second\n" << false
                                                        << "second" << true;
        QTest::newRow("another Icon, same size, renamed over it")
            << entry + "Icon=two\n" << true << "two" << true;
        QTest::newRow("replaced by a folder") << QByteArray("/") << false << "" << false;
        QTest::newRow("removed") << QByteArray("-") << false << "" << false;
    }

    void changeInOneTurn()
    {
        QFETCH(QByteArray, after);
        QFETCH(bool, replaced);
        QFETCH(QString, icon);
        QFETCH(bool, loaded);
        TestHome home;
        const QString path = home.home() + QStringLiteral("/a.desktop");
        TestHome::writeFile(path, entry + "Icon=one\n");
        QCOMPARE(iconOf(path), QStringLiteral("one"));
        if (after == "/" || after == "-") {
            QVERIFY(QFile::remove(path));
            if (after == "/")
                QVERIFY(QDir().mkpath(path));
        } else if (replaced) {
            TestHome::writeFile(path + ".new", after);
            QCOMPARE(QFileInfo(path + ".new").size(), QFileInfo(path).size());
            QVERIFY(::rename(QFile::encodeName(path + ".new"), QFile::encodeName(path)) == 0);
        } else {
            TestHome::writeFile(path, after);
        }
        QCOMPARE(iconOf(path), icon);
        QCOMPARE(DesktopEntryFile::current(path)->isLoaded(), loaded);
    }

    // The running state and the icon of one application entry, asked one after the other as a
    // feed write does, read the file once; with a new Exec line, once more.
    void runningStateAndIconShareOneParse()
    {
        TestHome home;
        const QString path = home.home() + QStringLiteral("/tool.desktop");
        TestHome::writeFile(path, entry + "Icon=utilities-terminal\n");
        const auto apps = RunningApps::create(RunningApps::defaultPollInterval);
        QCoreApplication::processEvents();
        const qsizetype before = DesktopEntryFile::parseCount();
        QCOMPARE(apps->bundle(path).identifier, QStringLiteral("tool"));
        QVERIFY(!FileIcons::shared().icon(path).isNull());
        QCOMPARE(DesktopEntryFile::parseCount(), before + 1);

        TestHome::writeFile(path, "[Desktop Entry]\nType=Application\nName=App\nExec=sh -c x\n"
                                  "Icon=utilities-terminal\n");
        const RunningApps::Bundle changed = apps->bundle(path);
        QCOMPARE(changed.command.mid(1), (QStringList{"-c", "x"}));
        QCOMPARE(DesktopEntryFile::parseCount(), before + 2);
    }
};

QTEST_MAIN(TestDesktopEntryFile)
#include "tst_desktopentryfile.moc"
