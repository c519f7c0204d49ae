// The git state of an entry's folder in the real zandrit program: a commit and a checkout in the
// watched repository change the entry's tray row (read over D-Bus, as a panel reads it) and its
// values in the widget feed once the git directory's events have settled. The waits are
// shortened through ZANDRIT_TEST_GIT_SCHEDULE and the timed refresh is put an hour away, so only
// the watch can bring the change. The store file is not written for it.

#include "core/storefile.h"
#include "support/feedcontainer.h"
#include "support/gitrepos.h"
#include "support/sampleentries.h"
#include "support/testhome.h"
#include "support/traymenubus.h"
#include "support/zandritprogram.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

constexpr int patience = 10000;

QString storePath()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Zandrit/items.json");
}

// The feed's values of its first entry as "<branch> <changes> <ahead> <behind>".
QString feedValues()
{
    const std::optional<WidgetData> feed = FeedContainer::feed();
    if (!feed || feed->items.isEmpty())
        return QStringLiteral("<no feed>");
    const WidgetItem &item = feed->items.first();
    return QStringLiteral("%1 %2 %3 %4")
        .arg(item.branch)
        .arg(item.gitChanges)
        .arg(item.gitAhead)
        .arg(item.gitBehind);
}

} // namespace

class TestGitRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_watcher.registerOnBus(), "needs the desktop lane's bus"); }

    void cleanupTestCase()
    {
        if (m_zandrit.state() != QProcess::NotRunning) {
            m_zandrit.kill();
            m_zandrit.waitForFinished(5000);
        }
    }

    void commitAndCheckoutShow()
    {
        // A clone one commit ahead of its upstream, with one untracked file.
        const QString origin = QDir::homePath() + QStringLiteral("/origin");
        const QString project = QDir::homePath() + QStringLiteral("/projekt");
        GitRepos::init(origin);
        GitRepos::cloneWithUpstream(origin, QDir::homePath() + QStringLiteral("/origin.git"),
                                    project);
        GitRepos::commit(project, QStringLiteral("mine"), "1\n");
        TestHome::writeFile(project + QStringLiteral("/notes"), "x\n");

        LaunchItem entry = SampleEntries::make(LaunchKind::Terminal, QStringLiteral("Projekt"));
        entry.command = QStringLiteral("make run");
        entry.workingDirectory = QStringLiteral("~/projekt");
        TestHome::writeFile(storePath(), StoreFile::encode({}, {entry}));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZANDRIT_TEST_GIT_SCHEDULE"),
                           QStringLiteral("3600000,100,300"));
        m_zandrit.setProcessEnvironment(environment);
        m_zandrit.setProcessChannelMode(QProcess::ForwardedChannels);
        m_zandrit.start(ZandritProgram::program());
        QVERIFY(m_zandrit.waitForStarted());
        TrayMenuBus tray;
        QVERIFY(tray.attach(m_watcher));
        const auto row = [&tray] { return TrayMenuBus::describe(tray.read()).value(0); };

        QTRY_COMPARE_WITH_TIMEOUT(row(), QStringLiteral("Projekt  \u2387 main \u25CF1 \u21911"),
                                  patience);
        QTRY_COMPARE_WITH_TIMEOUT(feedValues(), QStringLiteral("main 1 1 0"), patience);
        const QByteArray stored = TestHome::readFile(storePath());
        const QDateTime storedAt = QFileInfo(storePath()).lastModified();

        GitRepos::commit(project, QStringLiteral("notes"), "x\n");
        QTRY_COMPARE_WITH_TIMEOUT(row(), QStringLiteral("Projekt  \u2387 main \u21912"), patience);
        QTRY_COMPARE_WITH_TIMEOUT(feedValues(), QStringLiteral("main 0 2 0"), patience);

        GitRepos::git(project, {QStringLiteral("checkout"), QStringLiteral("-q"),
                                QStringLiteral("-b"), QStringLiteral("feature/login")});
        QTRY_COMPARE_WITH_TIMEOUT(row(), QStringLiteral("Projekt  \u2387 feature/login"), patience);
        QTRY_COMPARE_WITH_TIMEOUT(feedValues(), QStringLiteral("feature/login 0 0 0"), patience);

        QCOMPARE(TestHome::readFile(storePath()), stored);
        QCOMPARE(QFileInfo(storePath()).lastModified(), storedAt);
        QCOMPARE(m_zandrit.state(), QProcess::Running);
    }

private:
    WatcherStandIn m_watcher;
    QProcess m_zandrit;
};

QTEST_GUILESS_MAIN(TestGitRows)
#include "tst_gitrows.moc"
