// The real widget host with damaged icon files in the container: the tiles go without those
// icons and the host says nothing about them (libpng would, at every render).

#include "support/testhome.h"
#include "support/widgetcontainer.h"
#include "widget/placements.h"

#include <QProcess>
#include <QTest>

class TestWidgetQuietIcons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void damagedIconsSayNothing()
    {
        using namespace SampleIds;
        TestHome home;
        const QByteArray png = WidgetContainer::png(Qt::red, 24);
        QByteArray badCrc = png;
        badCrc[30] = char(badCrc.at(30) ^ 0x5a);
        QByteArray badData = png;
        badData[png.indexOf("IDAT") + 10] = char(png.at(png.indexOf("IDAT") + 10) ^ 0x5a);
        WidgetData feed;
        feed.items = {FeedBuilder::item(a, QStringLiteral("Heil")),
                      FeedBuilder::item(b, QStringLiteral("Abgeschnitten")),
                      FeedBuilder::item(c, QStringLiteral("Prüfsumme")),
                      FeedBuilder::item(d, QStringLiteral("Bilddaten")),
                      FeedBuilder::item(e, QStringLiteral("Kein Bild"))};
        WidgetContainer::writeFeed(feed);
        WidgetContainer::writeIcon(a, png);
        WidgetContainer::writeIcon(b, png.left(png.size() / 2));
        WidgetContainer::writeIcon(c, badCrc);
        WidgetContainer::writeIcon(d, badData);
        WidgetContainer::writeIcon(e, "not a png");

        QProcess host;
        host.start(QStringLiteral(ZANDRIT_WIDGET_BINARY), {});
        QVERIFY(host.waitForStarted());
        // The first widget is placed and drawn at once; give it time to draw a few times.
        QTRY_COMPARE_WITH_TIMEOUT(Placements().load().size(), 1, 10000);
        QTest::qWait(1000);
        host.terminate();
        QVERIFY(host.waitForFinished(5000));
        const QByteArray said = host.readAllStandardError() + host.readAllStandardOutput();
        QVERIFY2(!said.contains("png"), said.constData());
    }
};

QTEST_GUILESS_MAIN(TestWidgetQuietIcons)
#include "tst_widget_quieticons.moc"
