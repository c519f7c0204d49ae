// The git monitor on real repositories in a temporary HOME, with its waits injected short: one
// watcher and one status read per repository, the batch after a burst of saves, the refresh after
// a commit or checkout in a watched git directory (and only then a branch notification), equal
// results that notify nothing, repositories that drop out, a git directory made anew, reads never
// on the main thread, and a repository held back that stops no batch from publishing; the
// summary text; the feed and the menu row that follow.

#include "app/menucontent.h"
#include "core/gitinfo.h"
#include "core/gitmonitor.h"
#include "core/store.h"
#include "core/storefile.h"
#include "support/feedcontainer.h"
#include "support/gitrepos.h"
#include "support/recordingloginitem.h"
#include "support/sampleentries.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(std::optional<GitStatus>)

namespace {

constexpr int patience = 15000;

LaunchItem terminal(const QString &name, const QString &folder)
{
    LaunchItem item = SampleEntries::make(LaunchKind::Terminal, name);
    item.workingDirectory = folder;
    return item;
}

LaunchItem fileEntry(const QString &name, const QString &path)
{
    LaunchItem item = SampleEntries::make(LaunchKind::File, name);
    item.filePath = path;
    return item;
}

QString text(const std::optional<GitStatus> &status)
{
    if (!status)
        return QStringLiteral("<none>");
    return QStringLiteral("%1 %2 %3").arg(status->changes).arg(status->ahead).arg(status->behind);
}

} // namespace

class TestGitMonitor : public QObject
{
    Q_OBJECT

private:
    TestHome m_home;
    RecordingLoginItem m_loginItem;
    TestHotKeys m_hotKeys;
    std::unique_ptr<Store> m_store;
    HeldReads m_reads;
    std::unique_ptr<StandInGit> m_git;
    GitMonitor::Schedule m_schedule{1h, 150ms, 250ms};

    QString home() const { return m_home.home(); }
    GitMonitor &monitor() { return GitMonitor::shared(); }

    // The folders whose status was read, oldest first.
    QStringList runs() const { return m_reads.folders(); }

    void forgetRuns() { m_reads.forget(); }

    // Saves `items` and waits until the refresh of that save has read and published the
    // statuses (after a batch that was running then, if any).
    void settle(const QList<LaunchItem> &items)
    {
        QSignalSpy read(&monitor(), &GitMonitor::statusesRead);
        m_store->setItems(items);
        QVERIFY(monitor().refreshing());
        QTRY_VERIFY_WITH_TIMEOUT(!read.isEmpty() && !monitor().refreshing(), patience);
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *name : {"one", "two", "three"})
            GitRepos::init(home() + QLatin1Char('/') + QLatin1String(name));
        QDir().mkpath(home() + QStringLiteral("/one/a"));
        QDir().mkpath(home() + QStringLiteral("/one/b"));
        QDir().mkpath(home() + QStringLiteral("/plain"));

        m_git = std::make_unique<StandInGit>(
            QStringList{QStringLiteral("/usr/bin/git"), QStringLiteral("--version")},
            m_reads.listing());
        monitor().setSchedule(m_schedule);
        // The start reads the statuses of the repositories that the store's save has just
        // found, without looking at the entries' folders again.
        TestHome::writeFile(Store::defaultFilePath(),
                            StoreFile::encode({}, {terminal(QStringLiteral("A"),
                                                            QStringLiteral("~/one/a")),
                                                   terminal(QStringLiteral("B"),
                                                            QStringLiteral("~/two"))}));
        m_store = std::make_unique<Store>(Store::defaultFilePath());
        const qint64 lookups = GitInfo::folderLookups();
        monitor().start();
        QCOMPARE(GitInfo::folderLookups(), lookups);
        QTRY_COMPARE_WITH_TIMEOUT(
            runs(), (QStringList{home() + QStringLiteral("/one/a"), home() + QStringLiteral("/two")}),
            patience);
        settle({});
        forgetRuns();
    }

    void init() { monitor().setSchedule(m_schedule); }

    void summary_data()
    {
        QTest::addColumn<std::optional<GitStatus>>("status");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no status") << std::optional<GitStatus>() << QString();
        QTest::newRow("all 0") << std::optional(GitStatus{0, 0, 0}) << QString();
        QTest::newRow("changes alone") << std::optional(GitStatus{12, 0, 0}) << "\u25CF12";
        QTest::newRow("all three")
            << std::optional(GitStatus{1, 2, 3}) << "\u25CF1 \u21912 \u21933";
        QTest::newRow("changes and behind")
            << std::optional(GitStatus{3, 0, 2}) << "\u25CF3 \u21932";
        QTest::newRow("ahead alone") << std::optional(GitStatus{0, 1, 0}) << "\u21911";
        QTest::newRow("below 0 shows nothing") << std::optional(GitStatus{-1, -2, 0}) << QString();
    }

    void summary()
    {
        QFETCH(std::optional<GitStatus>, status);
        QFETCH(QString, expected);
        QCOMPARE(GitMonitor::summary(status), expected);
    }

    // Two entries in one repository share its watcher and its status; git runs once, in the
    // folder of the first of them. Entries outside repositories have nothing.
    void oneRepositoryOneRun()
    {
        TestHome::writeFile(home() + QStringLiteral("/one/untracked"), "x\n");
        const LaunchItem first = terminal(QStringLiteral("A"), QStringLiteral("~/one/a"));
        const LaunchItem second = terminal(QStringLiteral("B"), home() + QStringLiteral("/one/b"));
        const LaunchItem plain = fileEntry(QStringLiteral("P"), home() + QStringLiteral("/plain"));
        LaunchItem application;
        application.kind = LaunchKind::Application;
        application.appPath = home() + QStringLiteral("/one");
        forgetRuns();
        QSignalSpy changed(m_store.get(), &Store::changed);

        m_store->setItems({first, second, plain, application});
        QCOMPARE(monitor().watchedDirectories(), QStringList{home() + QStringLiteral("/one/.git")});
        QCOMPARE(runs(), QStringList());

        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, patience);
        QCOMPARE(runs(), QStringList{home() + QStringLiteral("/one/a")});
        QCOMPARE(text(first.gitStatus()), QStringLiteral("1 0 0"));
        QCOMPARE(text(second.gitStatus()), QStringLiteral("1 0 0"));
        QCOMPARE(first.gitSummary(), QStringLiteral("\u25CF1"));
        QCOMPARE(text(plain.gitStatus()), QStringLiteral("<none>"));
        QCOMPARE(plain.gitSummary(), QString());
        QCOMPARE(text(application.gitStatus()), QStringLiteral("<none>"));
        QTest::qWait(500);
        QCOMPARE(runs().size(), 1);
        QCOMPARE(changed.count(), 2);
    }

    // One pass over the entries reads each folder and each HEAD once and still gives what each
    // entry reads on its own, with the repositories in the order of their first entry.
    void scanMatchesEachEntry()
    {
        LaunchItem application;
        application.kind = LaunchKind::Application;
        application.appPath = home() + QStringLiteral("/one");
        const QList<LaunchItem> items = {
            fileEntry(QStringLiteral("P"), home() + QStringLiteral("/plain")),
            terminal(QStringLiteral("T"), QStringLiteral("~/two")),
            terminal(QStringLiteral("A"), QStringLiteral("~/one/a")),
            terminal(QStringLiteral("A again"), QStringLiteral("~/one/a")),
            terminal(QStringLiteral("B"), home() + QStringLiteral("/one/b")),
            terminal(QStringLiteral("Gone"), home() + QStringLiteral("/missing")),
            application,
        };

        const GitMonitor::Scan found = GitMonitor::scan(items);

        const auto lines = [](const QList<GitMonitor::Repository> &repositories) {
            QStringList lines;
            for (const GitMonitor::Repository &repository : repositories)
                lines << repository.gitDir + QLatin1Char(' ') + repository.folder;
            return lines;
        };
        QCOMPARE(lines(found.repositories),
                 (QStringList{home() + QStringLiteral("/two/.git ~/two"),
                              home() + QStringLiteral("/one/.git ~/one/a")}));
        QCOMPARE(found.branches.size(), items.size());
        for (const LaunchItem &item : items)
            QCOMPARE(found.branches.value(item.id), item.branch());
        QVERIFY(found.branches.value(items.at(1).id).has_value());
        QCOMPARE(lines(GitMonitor::repositories(items)), lines(found.repositories));
    }

    // A burst of saves gives one batch, after the wait that follows the last save.
    void savesCollapse()
    {
        const QList<LaunchItem> items = {terminal(QStringLiteral("A"), QStringLiteral("~/one")),
                                         terminal(QStringLiteral("C"), QStringLiteral("~/two"))};
        settle(items);
        monitor().setSchedule({1h, 1000ms, 250ms});
        forgetRuns();
        QElapsedTimer sinceLastSave;
        for (int save = 0; save < 3; ++save) {
            m_store->setItems(items);
            sinceLastSave.start();
            QTest::qWait(150);
        }
        QTRY_COMPARE_WITH_TIMEOUT(runs().size(), 2, patience);
        // A coarse timer may fire up to 5 % early; a batch after the first save would come
        // 300 ms sooner still.
        QVERIFY(sinceLastSave.elapsed() >= 900);
        QTest::qWait(1200);
        QCOMPARE(runs(),
                 QStringList({home() + QStringLiteral("/one"), home() + QStringLiteral("/two")}));
    }

    // Timed refreshes whose result equals the cached statuses notify nobody.
    void equalResultsNotifyNothing()
    {
        settle({terminal(QStringLiteral("A"), QStringLiteral("~/one"))});
        forgetRuns();
        QSignalSpy changed(m_store.get(), &Store::changed);
        monitor().setSchedule({100ms, 150ms, 250ms});
        QTRY_VERIFY_WITH_TIMEOUT(runs().size() >= 3, patience);
        monitor().setSchedule(m_schedule);
        QTest::qWait(300);
        QCOMPARE(changed.count(), 0);
    }

    // A checkout changes the branch: the store hears of it as soon as the events have settled;
    // the status did not change, so once only. A commit changes the status alone: once, after
    // the batch. Both at once: twice.
    void commitAndCheckout()
    {
        const QString one = home() + QStringLiteral("/one");
        const LaunchItem item = terminal(QStringLiteral("A"), QStringLiteral("~/one"));
        TestHome::writeFile(one + QStringLiteral("/untracked"), "x\n");
        settle({item});
        QCOMPARE(text(item.gitStatus()), QStringLiteral("1 0 0"));
        QSignalSpy changed(m_store.get(), &Store::changed);

        GitRepos::git(one, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"),
                            QStringLiteral("feature/x")});
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, patience);
        QCOMPARE(item.branch(), QStringLiteral("feature/x"));
        QTest::qWait(600);
        QCOMPARE(changed.count(), 1);

        GitRepos::commit(one, QStringLiteral("untracked"), "x\n");
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, patience);
        QCOMPARE(text(item.gitStatus()), QStringLiteral("0 0 0"));
        QTest::qWait(600);
        QCOMPARE(changed.count(), 2);

        TestHome::writeFile(one + QStringLiteral("/new"), "x\n");
        GitRepos::git(one,
                      {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 4, patience);
        QCOMPARE(item.branch(), QStringLiteral("main"));
        QCOMPARE(text(item.gitStatus()), QStringLiteral("1 0 0"));
        QFile::remove(one + QStringLiteral("/new"));
    }

    // Changes in the git directory within the wait of each other give one refresh.
    void eventsCollapse()
    {
        const QString one = home() + QStringLiteral("/one");
        settle({terminal(QStringLiteral("A"), QStringLiteral("~/one"))});
        monitor().setSchedule({1h, 150ms, 600ms});
        forgetRuns();
        for (int i = 0; i < 8; ++i) {
            TestHome::writeFile(one + QStringLiteral("/.git/zandrit-%1").arg(i), "x");
            QTest::qWait(60);
        }
        QTRY_COMPARE_WITH_TIMEOUT(runs().size(), 1, patience);
        QTest::qWait(900);
        QCOMPARE(runs().size(), 1);
        for (int i = 0; i < 8; ++i)
            QFile::remove(one + QStringLiteral("/.git/zandrit-%1").arg(i));
    }

    // The last entry of a repository gone: its watcher goes at once, its status at the refresh.
    void repositoryDropsOut()
    {
        const LaunchItem first = terminal(QStringLiteral("A"), QStringLiteral("~/one"));
        const LaunchItem other = terminal(QStringLiteral("C"), QStringLiteral("~/two"));
        settle({first, other});
        QCOMPARE(monitor().statuses().size(), 2);

        m_store->setItems({first});
        QCOMPARE(monitor().watchedDirectories(), QStringList{home() + QStringLiteral("/one/.git")});
        QCOMPARE(monitor().statuses().size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(monitor().statuses().keys(),
                                  QList<QString>{home() + QStringLiteral("/one/.git")}, patience);
    }

    // A git directory deleted and made anew is watched anew from the next save on.
    void gitDirectoryMadeAnew()
    {
        const QString three = home() + QStringLiteral("/three");
        const LaunchItem item = terminal(QStringLiteral("D"), three);
        settle({item});
        QVERIFY(QDir(three + QStringLiteral("/.git")).removeRecursively());
        GitRepos::init(three);
        QTest::qWait(int(m_schedule.afterEvent.count()) * 3);
        settle({item});

        QSignalSpy changed(m_store.get(), &Store::changed);
        GitRepos::git(three, {QStringLiteral("checkout"), QStringLiteral("-q"),
                              QStringLiteral("-b"), QStringLiteral("again")});
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, patience);
    }

    // A git directory that cannot be watched (a ".git" file naming one not made yet) has no
    // watcher; the next save tries again and watches it once it is there.
    void unwatchableTriedAtNextSave()
    {
        const QString later = home() + QStringLiteral("/later");
        const QString target = home() + QStringLiteral("/three/.git/worktrees/later");
        TestHome::writeFile(later + QStringLiteral("/.git"),
                            "gitdir: ../three/.git/worktrees/later\n");
        const LaunchItem item = terminal(QStringLiteral("L"), later);
        settle({item});
        QCOMPARE(monitor().watchedDirectories(), QStringList());

        QVERIFY(QDir().mkpath(target));
        TestHome::writeFile(target + QStringLiteral("/HEAD"), "ref: refs/heads/later\n");
        settle({item});
        QCOMPARE(monitor().watchedDirectories(), QStringList{target});
        QCOMPARE(item.branch(), QStringLiteral("later"));

        QSignalSpy changed(m_store.get(), &Store::changed);
        TestHome::writeFile(target + QStringLiteral("/HEAD.lock"), "ref: refs/heads/moved\n");
        QVERIFY(QFile::remove(target + QStringLiteral("/HEAD")));
        QVERIFY(
            QFile::rename(target + QStringLiteral("/HEAD.lock"), target + QStringLiteral("/HEAD")));
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, patience);
        QCOMPARE(item.branch(), QStringLiteral("moved"));
        QVERIFY(QDir(target).removeRecursively());
    }

    // A commit in a linked worktree shows in the worktree's own git directory.
    void worktreeIsWatched()
    {
        const QString two = home() + QStringLiteral("/two");
        const QString tree = home() + QStringLiteral("/two-tree");
        GitRepos::git(two, {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"),
                            QStringLiteral("-b"), QStringLiteral("side"), tree});
        const LaunchItem item = terminal(QStringLiteral("W"), tree);
        TestHome::writeFile(tree + QStringLiteral("/file"), "x\n");
        settle({item});
        QCOMPARE(monitor().watchedDirectories(),
                 QStringList{two + QStringLiteral("/.git/worktrees/two-tree")});
        QCOMPARE(text(item.gitStatus()), QStringLiteral("1 0 0"));

        QSignalSpy changed(m_store.get(), &Store::changed);
        GitRepos::commit(tree, QStringLiteral("file"), "x\n");
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, patience);
        QCOMPARE(text(item.gitStatus()), QStringLiteral("0 0 0"));
    }

    // The branch and the counts of an entry's git state come from one repository, the one
    // branch() and gitStatus() each find: the inner one of two nested repositories, a linked
    // worktree's own rather than its main repository's.
    void gitStateFromOneRepository()
    {
        const QString outer = home() + QStringLiteral("/outer");
        const QString inner = outer + QStringLiteral("/inner");
        const QString base = home() + QStringLiteral("/base");
        const QString tree = home() + QStringLiteral("/base-tree");
        GitRepos::init(outer);
        GitRepos::init(inner);
        GitRepos::git(inner, {QStringLiteral("checkout"), QStringLiteral("-q"),
                              QStringLiteral("-b"), QStringLiteral("inner")});
        for (const char *name : {"/a", "/b", "/sub/c"})
            TestHome::writeFile(inner + QLatin1String(name), "x\n");
        GitRepos::init(base);
        GitRepos::git(base,
                      {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"),
                       QStringLiteral("-b"), QStringLiteral("side"), tree});
        TestHome::writeFile(base + QStringLiteral("/x"), "x\n");
        TestHome::writeFile(base + QStringLiteral("/y"), "x\n");
        TestHome::writeFile(tree + QStringLiteral("/t"), "x\n");
        LaunchItem application;
        application.kind = LaunchKind::Application;
        application.appPath = outer;
        const QList<std::pair<LaunchItem, QString>> cases = {
            {terminal(QStringLiteral("Outer"), QStringLiteral("~/outer")),
             QStringLiteral("main 1 0 0")},
            {terminal(QStringLiteral("Inner"), QStringLiteral("~/outer/inner/sub")),
             QStringLiteral("inner 3 0 0")},
            {terminal(QStringLiteral("Base"), base), QStringLiteral("main 2 0 0")},
            {fileEntry(QStringLiteral("Tree"), tree), QStringLiteral("side 1 0 0")},
            {fileEntry(QStringLiteral("Plain"), home() + QStringLiteral("/plain")),
             QStringLiteral("<none> <none>")},
            {application, QStringLiteral("<none> <none>")},
        };
        QList<LaunchItem> items;
        for (const auto &[item, expected] : cases)
            items.append(item);
        settle(items);

        for (const auto &[item, expected] : cases) {
            const LaunchItem::GitState state = item.gitState();
            const QString shown =
                state.branch.value_or(QStringLiteral("<none>")) + u' ' + text(state.status);
            QCOMPARE(shown, expected);
            QCOMPARE(state.branch, item.branch());
            QCOMPARE(text(state.status), text(item.gitStatus()));
        }
    }

    // A repository whose status takes longer than the refreshes come: the batch in which it is
    // held back stops nothing on the main thread, and the refreshes that come due meanwhile throw
    // nothing away: the batch publishes once the repository answers, and then one more batch (not
    // one per refresh) reads everything again with what changed meanwhile.
    void slowRepositoryStopsNoPublication()
    {
        const QString slow = home() + QStringLiteral("/one");
        const QString quick = home() + QStringLiteral("/two");
        const QList<LaunchItem> items = {terminal(QStringLiteral("S"), slow),
                                         terminal(QStringLiteral("Q"), quick)};
        settle(items);
        QSignalSpy due(&monitor(), &GitMonitor::refreshDue);
        QSignalSpy read(&monitor(), &GitMonitor::statusesRead);
        QSignalSpy changed(m_store.get(), &Store::changed);
        forgetRuns();
        m_reads.hold(slow);

        TestHome::writeFile(quick + QStringLiteral("/new-1"), "x\n");
        m_store->setItems(items);
        QTRY_COMPARE_WITH_TIMEOUT(m_reads.waiting(slow), 1, patience);
        QCOMPARE(due.count(), 1);
        for (int refresh = 2; refresh <= 4; ++refresh) {
            TestHome::writeFile(quick + QStringLiteral("/new-%1").arg(refresh), "x\n");
            m_store->setItems(items);
            QTRY_COMPARE_WITH_TIMEOUT(due.count(), refresh, patience);
        }
        QCOMPARE(m_reads.waiting(slow), 1);
        QCOMPARE(runs(), QStringList{slow});

        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(10);
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 10, patience);
        QCOMPARE(read.count(), 0);

        // The slow repository answers once: its batch publishes what it read, then the one batch
        // for the refreshes that came meanwhile waits in the slow repository again.
        m_reads.letOneGo(slow);
        QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, patience);
        QCOMPARE(text(items.at(1).gitStatus()), QStringLiteral("4 0 0"));
        QCOMPARE(changed.count(), 5); // four saves, one publication
        QTRY_COMPARE_WITH_TIMEOUT(m_reads.waiting(slow), 1, patience);
        QCOMPARE(runs(), (QStringList{slow, quick, slow}));

        TestHome::writeFile(quick + QStringLiteral("/new-5"), "x\n");
        m_reads.release(slow);
        QTRY_COMPARE_WITH_TIMEOUT(read.count(), 2, patience);
        QCOMPARE(text(items.at(1).gitStatus()), QStringLiteral("5 0 0"));
        QCOMPARE(changed.count(), 6);
        QCOMPARE(runs(), (QStringList{slow, quick, slow, quick}));
        QCOMPARE(due.count(), 4);
        for (int refresh = 1; refresh <= 5; ++refresh)
            QFile::remove(quick + QStringLiteral("/new-%1").arg(refresh));
    }

    // What the store's observers read after a publication: the feed's counts and branch, and the
    // menu row; the store file is not written for it.
    void feedAndMenuFollow()
    {
        const QString main = home() + QStringLiteral("/two");
        const QString clone = home() + QStringLiteral("/clone");
        GitRepos::cloneWithUpstream(main, home() + QStringLiteral("/two.git"), clone);
        GitRepos::commit(clone, QStringLiteral("mine"), "1\n");
        const LaunchItem item = terminal(QStringLiteral("Web"), QStringLiteral("~/clone"));
        MenuContent menu(*m_store, [](const QString &) {});
        settle({item});
        QCOMPARE(menu.menu()->actions().first()->text(),
                 QStringLiteral("Web  \u2387 main \u21911"));
        QCOMPARE(FeedContainer::feed()->items.first().gitAhead, 1);

        const QByteArray stored = TestHome::readFile(Store::defaultFilePath());
        const QDateTime storedAt = QFileInfo(Store::defaultFilePath()).lastModified();
        TestHome::writeFile(clone + QStringLiteral("/a"), "x\n");
        TestHome::writeFile(clone + QStringLiteral("/b"), "x\n");
        monitor().setSchedule({100ms, 150ms, 250ms});
        QTRY_COMPARE_WITH_TIMEOUT(menu.menu()->actions().first()->text(),
                                  QStringLiteral("Web  \u2387 main \u25CF2 \u21911"), patience);
        const std::optional<WidgetData> feed = FeedContainer::feed();
        QVERIFY(feed);
        QCOMPARE(feed->items.first().branch, QStringLiteral("main"));
        QCOMPARE(feed->items.first().gitChanges, 2);
        QCOMPARE(feed->items.first().gitAhead, 1);
        QCOMPARE(feed->items.first().gitBehind, 0);
        QCOMPARE(TestHome::readFile(Store::defaultFilePath()), stored);
        QCOMPARE(QFileInfo(Store::defaultFilePath()).lastModified(), storedAt);

        // The row as the user sees it, for a look.
        menu.menu()->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(menu.menu()));
        QVERIFY(menu.menu()->grab().save(
            qEnvironmentVariable("ZANDRIT_TEST_ARTIFACTS", QDir::tempPath())
            + QStringLiteral("/menu-git-row.png")));
        menu.menu()->hide();
    }
};

QTEST_MAIN(TestGitMonitor)
#include "tst_gitmonitor.moc"
