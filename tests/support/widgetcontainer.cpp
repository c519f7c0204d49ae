#include "support/widgetcontainer.h"

#include "shared/widgetshared.h"
#include "support/testhome.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

namespace WidgetContainer {
namespace {

QString file(const QString &name)
{
    return path() + QLatin1Char('/') + name;
}

} // namespace

QString path()
{
    const auto url = WidgetShared::containerURL();
    if (!url)
        qFatal("no widget container in this environment");
    return url->toLocalFile();
}

void writeFeed(const WidgetData &feed)
{
    const auto text = feed.encode();
    QVERIFY2(text, "the feed does not encode");
    writeFeedText(*text);
}

void writeFeedText(const QByteArray &text)
{
    TestHome::writeFile(file(WidgetShared::feedFileName), text);
}

void removeFeed()
{
    QFile::remove(file(WidgetShared::feedFileName));
}

void writeIcon(const QString &itemId, const QByteArray &bytes)
{
    TestHome::writeFile(
        file(WidgetShared::iconsFolderName + QLatin1Char('/') + itemId + QLatin1String(".png")),
        bytes);
}

QByteArray png(const QColor &colour, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void writeFilter(const QByteArray &text)
{
    TestHome::writeFile(file(WidgetShared::filterFileName), text);
}

QByteArray readFilter()
{
    return TestHome::readFile(file(WidgetShared::filterFileName));
}

void writeCollapsed(const QByteArray &text)
{
    TestHome::writeFile(file(WidgetShared::collapsedFileName), text);
}

QByteArray readCollapsed()
{
    return TestHome::readFile(file(WidgetShared::collapsedFileName));
}

} // namespace WidgetContainer

namespace FeedBuilder {

WidgetItem item(const QString &id, const QString &name, const QString &groupId)
{
    WidgetItem item;
    item.id = id;
    item.name = name;
    item.groupID = groupId;
    return item;
}

WidgetGroup group(const QString &id, const QString &name, const QString &symbol)
{
    return WidgetGroup{id, name, symbol};
}

QList<WidgetItem> numberedItems(const QString &prefix, int count)
{
    QList<WidgetItem> items;
    for (int i = 1; i <= count; ++i)
        items.append(item(prefix + QLatin1Char('-') + QString::number(i),
                          QStringLiteral("Eintrag ") + QString::number(i)));
    return items;
}

WidgetStatus onePort(qint64 port, bool open)
{
    WidgetStatus status;
    status.ports.append({port, open});
    return status;
}

WidgetData groupedFeed()
{
    using namespace SampleIds;
    WidgetData feed;
    feed.groups = {group(g1, QStringLiteral("Werkzeuge"), QStringLiteral("hammer")),
                   group(g2, QStringLiteral("Projekte"), QStringLiteral("folder"))};
    feed.items = {item(a, QStringLiteral("Alpha"), g1), item(b, QStringLiteral("Beta"), g2),
                  item(c, QStringLiteral("Gamma"))};
    return feed;
}

} // namespace FeedBuilder
