// Both real programs load Qt's German translations at start: the translation file is mapped
// into the running zandrit and zandrit-widget (a loaded translation stays mapped while the
// program runs).

#include "platform/localisation.h"
#include "support/testhome.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// Whether the process `pid` has `file` mapped.
bool maps(qint64 pid, const QString &file)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(file.toUtf8());
}

} // namespace

class TestQtTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void programsLoadThem_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("zandrit") << QStringLiteral(ZANDRIT_BINARY);
        QTest::newRow("zandrit-widget") << QStringLiteral(ZANDRIT_WIDGET_BINARY);
    }

    void programsLoadThem()
    {
        QFETCH(QString, program);
        TestHome home;
        const QString file = Localisation::qtTranslationsFile();
        QVERIFY(QFile::exists(file));
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, QStringList());
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(maps(process.processId(), file)
                                     || process.state() == QProcess::NotRunning,
                                 20000);
        QVERIFY2(process.state() == QProcess::Running, "the program ended");
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
    }
};

QTEST_GUILESS_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
