#include "widget/systeminfo.h"

#include "platform/diskspace.h"
#include "widget/bytecount.h"

#include <QCoreApplication>

namespace SystemInfo {

std::optional<qint64> freeSpace()
{
    return DiskSpace::availableBytes(QStringLiteral("/"));
}

QString freeSpaceText(qint64 bytes)
{
    return QCoreApplication::translate("Zandrit", "%1 frei").arg(ByteCount::fileStyle(bytes));
}

std::optional<QString> localIPv4()
{
    return chooseIPv4(NetworkInterfaces::shared().addresses());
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

} // namespace SystemInfo
