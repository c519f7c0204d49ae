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

    // The ids of the groups come with the feed, each once.
    void groupIdsComeWithTheFeed()
    {
        TestHome home;
        WidgetData feed;
        feed.groups = {FeedBuilder::group(QStringLiteral("G1"), QStringLiteral("Eins"),
                                          QStringLiteral("folder")),
                       FeedBuilder::group(QStringLiteral("G2"), QStringLiteral("Zwei"),
                                          QStringLiteral("folder")),
                       FeedBuilder::group(QStringLiteral("G1"), QStringLiteral("Noch eins"),
                                          QStringLiteral("star"))};
        WidgetContainer::writeFeed(feed);
        QCOMPARE(WidgetFeed::current()->groupIds,
                 (QSet<QString>{QStringLiteral("G1"), QStringLiteral("G2")}));
        QCOMPARE(WidgetFeed::current()->data.groups.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestWidgetFeed)
#include "tst_widgetfeed.moc"
