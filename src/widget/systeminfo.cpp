#include "widget/systeminfo.h"

#include "widget/bytecount.h"

#include <QCoreApplication>
#include <QStorageInfo>

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

namespace SystemInfo {

std::optional<qint64> freeSpace()
{
    const QStorageInfo root(QStringLiteral("/"));
    if (!root.isValid() || !root.isReady())
        return std::nullopt;
    const qint64 available = root.bytesAvailable();
    if (available < 0)
        return std::nullopt;
    return available;
}

QString freeSpaceText(qint64 bytes)
{
    return QCoreApplication::translate("Zandrit", "%1 frei").arg(ByteCount::fileStyle(bytes));
}

std::optional<QString> localIPv4()
{
    return chooseIPv4(interfaceAddresses());
}

bool isLocalInterfaceName(const QString &name)
{
    return name.startsWith(QLatin1String("en")) || name.startsWith(QLatin1String("eth"))
           || name.startsWith(QLatin1String("wl"));
}

std::optional<QString> chooseIPv4(const QList<InterfaceAddress> &addresses)
{
    const InterfaceAddress *kept = nullptr;
    for (const InterfaceAddress &entry : addresses) {
        if (entry.name.isEmpty() || entry.family != InterfaceAddress::Family::IPv4)
            continue;
        if (!entry.up || entry.loopback || !isLocalInterfaceName(entry.name))
            continue;
        if (!entry.address || entry.address->startsWith(QLatin1String("169.254.")))
            continue;
        // Strictly smaller only, so that of equal names the earlier entry stays.
        if (!kept || entry.name < kept->name)
            kept = &entry;
    }
    if (!kept)
        return std::nullopt;
    return kept->address;
}

QList<InterfaceAddress> interfaceAddresses()
{
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    QList<InterfaceAddress> addresses;
    for (const ifaddrs *each = list; each; each = each->ifa_next) {
        InterfaceAddress entry;
        if (each->ifa_name)
            entry.name = QString::fromUtf8(each->ifa_name);
        entry.up = each->ifa_flags & IFF_UP;
        entry.loopback = each->ifa_flags & IFF_LOOPBACK;
        if (!each->ifa_addr)
            entry.family = InterfaceAddress::Family::None;
        else if (each->ifa_addr->sa_family == AF_INET)
            entry.family = InterfaceAddress::Family::IPv4;
        else
            entry.family = InterfaceAddress::Family::Other;
        if (entry.family == InterfaceAddress::Family::IPv4) {
            char host[NI_MAXHOST] = {};
            if (getnameinfo(each->ifa_addr, sizeof(sockaddr_in), host, sizeof host, nullptr, 0,
                            NI_NUMERICHOST)
                == 0)
                entry.address = QString::fromUtf8(host);
        }
        addresses.append(entry);
    }
    freeifaddrs(list);
    return addresses;
}

} // namespace SystemInfo
