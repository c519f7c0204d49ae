// The README's commands on a freshly configured build folder: `make run` (and `make install`)
// build the programs they install and run (`zandrit` with the application program it becomes,
// and `zandrit-widget`), and nothing else; `make test` builds everything. Make only prints its
// commands (-n), and ninja lists the commands that each build command stands for (-t commands),
// without building.

#include "support/finishedrun.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString sourceDir()
{
    return QDir::cleanPath(QStringLiteral(ZANDRIT_TEST_TOOLS) + QStringLiteral("/../.."));
}

} // namespace

class TestMakefile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_build.isValid());
        const FinishedRun configure =
            FinishedRun::of(QStringLiteral("cmake"),
                            {QStringLiteral("-S"), sourceDir(), QStringLiteral("-B"),
                             m_build.path(), QStringLiteral("-G"), QStringLiteral("Ninja")},
                            QProcessEnvironment::systemEnvironment(), 240000);
        QVERIFY2(configure.exitCode == 0, qPrintable(configure.err));
    }

    void linkedPrograms_data()
    {
        QTest::addColumn<QString>("goal");
        QTest::addColumn<bool>("everything");
        QTest::newRow("run") << QStringLiteral("run") << false;
        QTest::newRow("install") << QStringLiteral("install") << false;
        QTest::newRow("test") << QStringLiteral("test") << true;
    }

    void linkedPrograms()
    {
        QFETCH(QString, goal);
        QFETCH(bool, everything);
        const FinishedRun make = FinishedRun::of(
            QStringLiteral("make"),
            {QStringLiteral("-n"), QStringLiteral("-C"), sourceDir(), goal,
             QStringLiteral("BUILD_DIR=") + m_build.path(),
             QStringLiteral("PREFIX=") + m_build.path() + QStringLiteral("/prefix")});
        QVERIFY2(make.exitCode == 0, qPrintable(make.err));

        QSet<QString> linked;
        int builds = 0;
        const QStringList lines = make.out.split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (!line.startsWith(QLatin1String("cmake --build ")))
                continue;
            ++builds;
            QStringList arguments = line.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(1);
            arguments << QStringLiteral("--") << QStringLiteral("-t") << QStringLiteral("commands");
            const FinishedRun dry = FinishedRun::of(QStringLiteral("cmake"), arguments);
            QVERIFY2(dry.exitCode == 0, qPrintable(dry.err));
            // The compiler's outputs that are no object files are the programs it links.
            static const QRegularExpression output(QStringLiteral(" -o (\\S+)"));
            for (auto it = output.globalMatch(dry.out); it.hasNext();) {
                const QString path = it.next().captured(1);
                if (!path.endsWith(QLatin1String(".o")))
                    linked.insert(QDir(path).dirName());
            }
        }
        QCOMPARE(builds, 1);
        const QSet<QString> programs = {QStringLiteral("zandrit"), QStringLiteral("zandrit-app.so"),
                                        QStringLiteral("zandrit-git.so"),
                                        QStringLiteral("zandrit-widget")};
        if (everything) {
            QVERIFY(linked.contains(programs));
            for (const char *name : {"tst_commandline", "tst_zandritprocess", "bench_store"})
                QVERIFY2(linked.contains(QLatin1String(name)), name);
        } else {
            QCOMPARE(linked, programs);
        }
    }

private:
    QTemporaryDir m_build;
};

QTEST_GUILESS_MAIN(TestMakefile)
#include "tst_makefile.moc"
