#pragma once

#include "shared/widgetdata.h"
#include "widget/statusdot.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

class WidgetScene;
class WidgetStyle;

// One item of the status row: its dot and text, and the URL it opens (none for Tailscale).
struct StatusItem
{
    QString id; // "port/<n>", "timemachine", "tailscale" or "host/<index>"
    QString text;
    StatusDot::Colour dot = StatusDot::Colour::Red;
    std::optional<QUrl> url;
    QString accessibilityLabel;

    friend bool operator==(const StatusItem &, const StatusItem &) = default;
};

// The status row of the system bar: the watched ports, the backup, Tailscale and the watched
// hosts, each with its dot, in that order (not the order of the record's fields).
struct StatusRow
{
    WidgetStatus status;

    // "Backup: läuft", or "Backup: läuft 42 %" with a percent.
    static QString runningText(std::optional<qint64> percent);
    // "Backup: keins" for an unknown age; "Backup: eben" under one hour or in the future;
    // "Backup: <h> Std" from 1 to 47 hours; "Backup: <d> T" in whole days from 48 hours on.
    static QString backupText(std::optional<double> age);
    // Seconds from the last backup to `now` (negative for a time in the future); nothing when
    // there is no last time or the hour count does not fit a 64-bit integer.
    static std::optional<double> backupAge(const WidgetStatus::Backup &backup,
                                           const QDateTime &now);
    // The backup item: orange while running, else green for an age known and at most 72 hours,
    // red otherwise.
    static StatusItem backupItem(const WidgetStatus::Backup &backup, const QDateTime &now);

    // Every item in the order drawn, the backup's age taken at `now`.
    QList<StatusItem> items(const QDateTime &now) const;

    // The height of the row.
    static qreal height(const WidgetStyle &style);
    // Draws the row across `rect`: items spaced 12 apart, each a 9-point dot and its text, which
    // shrinks to 0.8 of its size and is then shortened when the row is too narrow.
    void draw(WidgetScene &scene, const QRectF &rect, const QDateTime &now) const;
};
