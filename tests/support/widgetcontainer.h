#pragma once

#include "shared/widgetdata.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>

// The widget's side of the shared container, as a test prepares and inspects it: the feed, the
// entry icons and the view-state files, written as plain files where the application and the
// widget keep them. The container is looked up in the current environment (use a TestHome).
namespace WidgetContainer {

// The container folder, made when missing.
QString path();

// Writes the feed as the application encodes it.
void writeFeed(const WidgetData &feed);
// Writes `text` as the feed file, whatever it holds.
void writeFeedText(const QByteArray &text);
void removeFeed();

// Writes `icons/<id>.png`; `bytes` as they are.
void writeIcon(const QString &itemId, const QByteArray &bytes);
// A PNG of the given colour and size.
QByteArray png(const QColor &colour, int size = 32);

void writeFilter(const QByteArray &text);
QByteArray readFilter();
void writeCollapsed(const QByteArray &text);
QByteArray readCollapsed();

} // namespace WidgetContainer

// Builders of feed records for the widget tests.
namespace FeedBuilder {

WidgetItem item(const QString &id, const QString &name, const QString &groupId = QString());
WidgetGroup group(const QString &id, const QString &name, const QString &symbol);
// Items "<prefix>-1" … "<prefix>-<count>" named "Eintrag 1" … in that order.
QList<WidgetItem> numberedItems(const QString &prefix, int count);
// A status with one port.
WidgetStatus onePort(qint64 port = 8080, bool open = true);
// Groups g1 "Werkzeuge" and g2 "Projekte" of the sample ids; entries "Alpha" (a, in g1), "Beta"
// (b, in g2) and "Gamma" (c, without a group).
WidgetData groupedFeed();

} // namespace FeedBuilder

// Ids of the sample feeds of the widget tests: groups g1 to g3, entries a to e.
namespace SampleIds {

inline const QString g1 = QStringLiteral("11111111-0000-0000-0000-000000000001");
inline const QString g2 = QStringLiteral("11111111-0000-0000-0000-000000000002");
inline const QString g3 = QStringLiteral("11111111-0000-0000-0000-000000000003");
inline const QString a = QStringLiteral("AAAAAAAA-0000-0000-0000-00000000000A");
inline const QString b = QStringLiteral("AAAAAAAA-0000-0000-0000-00000000000B");
inline const QString c = QStringLiteral("AAAAAAAA-0000-0000-0000-00000000000C");
inline const QString d = QStringLiteral("AAAAAAAA-0000-0000-0000-00000000000D");
inline const QString e = QStringLiteral("AAAAAAAA-0000-0000-0000-00000000000E");

} // namespace SampleIds
