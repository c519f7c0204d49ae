#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The user's choices for the status part of the widget. The ports and hosts are kept as the
// text the user typed; `ports()` and `hosts()` are derived from it at every read.
struct StatusSettings
{
    // One watched web host.
    struct Host
    {
        QString name;
        QUrl url;

        friend bool operator==(const Host &, const Host &) = default;
    };

    bool showDisk = true;
    bool showNetwork = true;
    QString portsText;
    bool tailscale = false;
    bool timeMachine = false;
    QString hostsText;

    // The watched local TCP ports, in order of first appearance.
    QList<int> ports() const;

    // The watched hosts, in line order; a position in this list is a host's index.
    QList<Host> hosts() const;

    friend bool operator==(const StatusSettings &, const StatusSettings &) = default;
};
