// A system where the availability check fails: it runs once per process (also when several
// batches ask at the same moment), no status is ever read afterwards, and branches still show in
// the probe, the feed and the menu row while every status stays absent.

#include "app/menucontent.h"
#include "core/gitinfo.h"
#include "core/gitmonitor.h"
#include "core/store.h"
#include "support/feedcontainer.h"
#include "support/gitrepos.h"
#include "support/recordingloginitem.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QtConcurrentRun>

using namespace std::chrono_literals;

class TestGitUnavailable : public QObject
{
    Q_OBJECT

private:
    TestHome m_home;
    QString m_checks = m_home.path() + QStringLiteral("/checks");
    QString m_repository = m_home.home() + QStringLiteral("/repo");
    HeldReads m_reads;
    std::unique_ptr<StandInGit> m_git;

private Q_SLOTS:
    void initTestCase()
    {
        GitRepos::init(m_repository);
        TestHome::writeFile(m_repository + QStringLiteral("/dirty"), "x\n");
        const QString check = m_home.path() + QStringLiteral("/bin/check");
        GitRepos::writeScript(check, "echo checked >> '" + QFile::encodeName(m_checks)
                                         + "'\nsleep 0.3\nexit 1\n");
        m_git = std::make_unique<StandInGit>(QStringList{check}, m_reads.listing());
    }

    void checkedOnceNeverStarted()
    {
        QList<QFuture<std::optional<GitStatus>>> batches;
        for (int i = 0; i < 4; ++i)
            batches.append(QtConcurrent::run([this] { return GitInfo::status(m_repository); }));
        for (QFuture<std::optional<GitStatus>> &batch : batches)
            QVERIFY(!batch.result());
        QVERIFY(!GitInfo::status(m_repository));
        QVERIFY(!GitInfo::status(QStringLiteral("~/repo")));

        QCOMPARE(TestHome::readFile(m_checks), QByteArray("checked\n"));
        QCOMPARE(m_reads.folders(), QStringList());
        QCOMPARE(GitInfo::branch(m_repository), QStringLiteral("main"));
    }

    void branchesStillShow()
    {
        RecordingLoginItem loginItem;
        TestHotKeys hotKeys;
        Store store{Store::defaultFilePath()};
        GitMonitor &monitor = GitMonitor::shared();
        monitor.setSchedule({1h, 20ms, 20ms});
        monitor.start();
        MenuContent menu(store, [](const QString &) {});

        LaunchItem item;
        item.name = QStringLiteral("Projekt");
        item.workingDirectory = QStringLiteral("~/repo");
        store.setItems({item});
        GitRepos::commit(m_repository, QStringLiteral("more"), "y\n");
        QTest::qWait(400);

        QVERIFY(monitor.statuses().isEmpty());
        QCOMPARE(monitor.watchedDirectories(), QStringList{m_repository + QStringLiteral("/.git")});
        QCOMPARE(menu.menu()->actions().first()->text(), QStringLiteral("Projekt  \u2387 main"));
        const std::optional<WidgetData> feed = FeedContainer::feed();
        QVERIFY(feed);
        QCOMPARE(feed->items.size(), 1);
        QCOMPARE(feed->items.first().branch, QStringLiteral("main"));
        QCOMPARE(feed->items.first().gitChanges, 0);
        QCOMPARE(m_reads.folders(), QStringList());
        QCOMPARE(TestHome::readFile(m_checks), QByteArray("checked\n"));
    }
};

QTEST_MAIN(TestGitUnavailable)
#include "tst_gitunavailable.moc"
