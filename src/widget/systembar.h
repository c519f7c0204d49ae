#pragma once

#include "widget/zandritentry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

class WidgetScene;
class WidgetStyle;

// One link of the system bar's first line: the free space or the network address.
struct InfoItem
{
    QString target; // "disks" or "network"
    QString title;  // the free-space text or "—"; the address or "offline"
    QString symbol; // "internaldrive" or "network"
    QUrl url;
    QString accessibilityLabel;

    friend bool operator==(const InfoItem &, const InfoItem &) = default;
};

// The footer of the medium, large and extra-large widget: a divider, the line with the free
// space and the address (when either is to be shown), and the status row (when the snapshot
// has a status with content).
struct SystemBar
{
    SystemSnapshot info;

    // The links of the first line, free space before the address; empty when neither is shown.
    QList<InfoItem> infoItems() const;
    // Whether the status row is drawn: a status is present and not empty.
    bool showsStatusRow() const;

    // The height of the whole bar.
    qreal height(const WidgetStyle &style) const;
    // Draws the bar from the top of `rect` down; backup ages are taken at `now`.
    void draw(WidgetScene &scene, const QRectF &rect, const QDateTime &now) const;
};
