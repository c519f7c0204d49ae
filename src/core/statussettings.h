#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// The user's choices for the status part of the widget. The ports and hosts are kept as the
// text the user typed; `ports()` and `hosts()` are derived from it at every read.
struct StatusSettings
{
    // One watched web host.
    struct Host
    {
        QString name;
        QUrl url; // always http or https, with a host

        friend bool operator==(const Host &, const Host &) = default;
    };

    bool showDisk = true;
    bool showNetwork = true;
    QString portsText;
    bool tailscale = false;
    bool timeMachine = false;
    QString hostsText;

    // The watched local TCP ports: the pieces of `portsText` between ",", ";", " " and line
    // feeds (whole characters: a carriage return or a tab separates nothing) that are decimal
    // numbers in 1...65535, first occurrences only, in order of first appearance.
    QList<int> ports() const;

    // The watched hosts, one per accepted line of `hostsText` ("<name> = <URL>" or "<URL>"),
    // in line order; a position in this list is a host's index. Lines without an http or https
    // URL with a host are skipped silently.
    QList<Host> hosts() const;

    // The stored form: one compact JSON object with all six keys.
    QByteArray toJson() const;

    // Reads the stored form: a missing or null key takes its default, other keys are ignored.
    // Nothing for text that is no JSON object or for a key of the wrong JSON type.
    static std::optional<StatusSettings> fromJson(const QByteArray &text);

    friend bool operator==(const StatusSettings &, const StatusSettings &) = default;
};
