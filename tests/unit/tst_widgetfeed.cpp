// The widget's read of the feed file: one decode per version of the file, shared by every
// caller; a file whose times vouch for its text is not opened again; every change is seen at the
// next read, also a rewrite of the same size in the same place right after a read.

#include "support/feedcontainer.h"
#include "support/fileopens.h"
#include "support/testhome.h"
#include "support/widgetcontainer.h"
#include "widget/widgetfeed.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTest>

using namespace std::chrono_literals;

namespace {

WidgetData feedNamed(const QString &name)
{
    WidgetData feed;
    feed.items = {FeedBuilder::item(QStringLiteral("A"), name)};
    return feed;
}

QString firstName()
{
    const auto feed = WidgetFeed::current();
    return feed->data.items.isEmpty() ? QString() : feed->data.items.first().name;
}

// Waits until the clock has passed the file's last change: with a margin of 0 its times then
// vouch for its text.
bool clockPassedChange(const QString &path)
{
    const QFileInfo info(path);
    const QDateTime changed = std::max(info.metadataChangeTime(), info.lastModified());
    return QTest::qWaitFor([&] { return QDateTime::currentDateTime() > changed.addMSecs(1); },
                           5000);
}

} // namespace

class TestWidgetFeed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { WidgetFeed::setSettleMargin(WidgetFeed::defaultSettleMargin); }

    // Just written, the file is read again at the next call; its text is decoded once.
    void freshFileIsReadAgainButDecodedOnce()
    {
        TestHome home;
        WidgetFeed::setSettleMargin(1h); // however long the calls take, the file stays fresh
        WidgetContainer::writeFeed(feedNamed(QStringLiteral("Erster")));
        FileOpens opens(FeedContainer::feedPath());
        QVERIFY(opens.isValid());

        const auto first = WidgetFeed::current();
        QCOMPARE(first->data.items.first().name, QStringLiteral("Erster"));
        QCOMPARE(WidgetFeed::current().get(), first.get());
        QCOMPARE(WidgetFeed::read().items.constData(), first->data.items.constData());
        QCOMPARE(opens.take(), 3);
    }

    // Once the file's times vouch for its text, it is not opened again until it changes.
    void settledFileIsNotOpenedAgain()
    {
        TestHome home;
        WidgetFeed::setSettleMargin(0ms);
        WidgetContainer::writeFeed(feedNamed(QStringLiteral("Erster")));
        QVERIFY(clockPassedChange(FeedContainer::feedPath()));
        FileOpens opens(FeedContainer::feedPath());
        QVERIFY(opens.isValid());

        const auto first = WidgetFeed::current();
        QCOMPARE(opens.take(), 1);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(WidgetFeed::current().get(), first.get());
        QCOMPARE(opens.take(), 0);

        WidgetContainer::writeFeed(feedNamed(QStringLiteral("Zweiter")));
        opens.take();
        QCOMPARE(firstName(), QStringLiteral("Zweiter"));
        QCOMPARE(opens.take(), 1);
    }

    // Rewrites of the same size in the same place, each right after the read before: the file's
    // times may not tell them apart, the reader does.
    void sameSizeRewritesAreSeen()
    {
        TestHome home;
        for (int i = 0; i < 50; ++i) {
            const QString name = QStringLiteral("Name %1").arg(i % 10);
            WidgetContainer::writeFeed(feedNamed(name));
            QCOMPARE(firstName(), name);
        }
    }

    // A file that is gone or does not decode gives the empty feed; the next good one is read.
    void missingOrBrokenFileGivesTheEmptyFeed()
    {
        TestHome home;
        WidgetContainer::writeFeed(feedNamed(QStringLiteral("Erster")));
        QCOMPARE(firstName(), QStringLiteral("Erster"));
        WidgetContainer::removeFeed();
        QVERIFY(WidgetFeed::current()->data.items.isEmpty());
        WidgetContainer::writeFeedText("{\"groups\":[],\"items\":[{\"id\":\"A\"}]}");
        QVERIFY(WidgetFeed::current()->data.items.isEmpty());
        WidgetContainer::writeFeed(feedNamed(QStringLiteral("Zweiter")));
        QCOMPARE(firstName(), QStringLiteral("Zweiter"));
    }

    // A version replaced by a newer one is freed once the event loop runs, not while the widgets
    // are drawn; without an event loop, at most one replaced version waits.
    void replacedVersionIsFreedInTheEventLoop()
    {
        TestHome home;
        WidgetContainer::writeFeed(feedNamed(QStringLiteral("Erster")));
        const std::weak_ptr<const WidgetFeed::Feed> first = WidgetFeed::current();
        QVERIFY(!first.expired());
        WidgetContainer::writeFeed(feedNamed(QStringLiteral("Zweiter")));
        const std::weak_ptr<const WidgetFeed::Feed> second = WidgetFeed::current();
        QCOMPARE(second.lock()->data.items.first().name, QStringLiteral("Zweiter"));
        QVERIFY(!first.expired());

        WidgetContainer::writeFeed(feedNamed(QStringLiteral("Dritter")));
        QCOMPARE(firstName(), QStringLiteral("Dritter"));
        QVERIFY(first.expired());
        QVERIFY(!second.expired());

        QCoreApplication::sendPostedEvents();
        QVERIFY(second.expired());
        QCOMPARE(firstName(), QStringLiteral("Dritter"));
    }

    // Whether an item names a group of the feed comes with the feed: among many groups, with
    // few or many distinct ids named, an id named that no group has, and a group whose id is
    // empty (which an item without a group names).
    void anyItemGroupedComesWithTheFeed_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<QStringList>("named");
        QTest::addColumn<bool>("grouped");
        const auto ids = [](int from, int to) {
            QStringList list;
            for (int n = from; n <= to; ++n)
                list.append(QStringLiteral("G%1").arg(n));
            return list;
        };
        QTest::newRow("no items") << 3 << QStringList() << false;
        QTest::newRow("no groups") << 0 << QStringList{QStringLiteral("G1")} << false;
        QTest::newRow("items without a group") << 3 << QStringList{QString(), QString()} << false;
        QTest::newRow("the last of many groups")
            << 1000 << QStringList{QString(), QStringLiteral("G1000"), QString()} << true;
        QTest::newRow("an unknown group") << 1000 << QStringList{QStringLiteral("G1001")} << false;
        QTest::newRow("many ids, none known") << 1000 << ids(1001, 1100) << false;
        QTest::newRow("many ids, the last known")
            << 1000 << ids(1001, 1100) + QStringList{QStringLiteral("G999")} << true;
        QTest::newRow("many ids, the first known")
            << 1000 << QStringList{QStringLiteral("G1")} + ids(1001, 1100) << true;
    }

    void anyItemGroupedComesWithTheFeed()
    {
        QFETCH(int, groups);
        QFETCH(QStringList, named);
        QFETCH(bool, grouped);
        TestHome home;
        WidgetData feed;
        for (int n = 1; n <= groups; ++n)
            feed.groups.append(FeedBuilder::group(QStringLiteral("G%1").arg(n),
                                                  QStringLiteral("Gruppe"),
                                                  QStringLiteral("folder")));
        for (const QString &id : named)
            feed.items.append(FeedBuilder::item(QStringLiteral("A%1").arg(feed.items.size()),
                                                QStringLiteral("Eintrag"), id));
        WidgetContainer::writeFeed(feed);
        QCOMPARE(WidgetFeed::current()->data.items.size(), named.size());
        QCOMPARE(WidgetFeed::current()->anyItemGrouped, grouped);

        // A group whose id is empty is the group of the items without one.
        feed.groups.append(
            FeedBuilder::group(QString(), QStringLiteral("Leer"), QStringLiteral("folder")));
        WidgetContainer::writeFeed(feed);
        QCOMPARE(WidgetFeed::current()->anyItemGrouped,
                 grouped || named.contains(QString()));
    }
};

QTEST_GUILESS_MAIN(TestWidgetFeed)
#include "tst_widgetfeed.moc"
