#include "platform/networkinterfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

namespace {

// The list getifaddrs gives, read anew on every call.
class IfAddrsInterfaces final : public NetworkInterfaces
{
public:
    QList<Address> addresses() const override
    {
        ifaddrs *list = nullptr;
        if (getifaddrs(&list) != 0)
            return {};
        QList<Address> addresses;
        for (const ifaddrs *each = list; each; each = each->ifa_next)
            addresses.append(entry(*each));
        freeifaddrs(list);
        return addresses;
    }

private:
    static Address entry(const ifaddrs &each)
    {
        Address entry;
        if (each.ifa_name)
            entry.name = QString::fromUtf8(each.ifa_name);
        entry.up = each.ifa_flags & IFF_UP;
        entry.loopback = each.ifa_flags & IFF_LOOPBACK;
        if (!each.ifa_addr)
            entry.family = Address::Family::None;
        else if (each.ifa_addr->sa_family == AF_INET)
            entry.family = Address::Family::IPv4;
        else
            entry.family = Address::Family::Other;
        if (entry.family == Address::Family::IPv4) {
            char host[NI_MAXHOST] = {};
            if (getnameinfo(each.ifa_addr, sizeof(sockaddr_in), host, sizeof host, nullptr, 0,
                            NI_NUMERICHOST)
                == 0)
                entry.address = QString::fromUtf8(host);
        }
        return entry;
    }
};

} // namespace

QString NetworkInterfaces::tailscaleNamePrefix()
{
    return QStringLiteral("tailscale");
}

std::unique_ptr<NetworkInterfaces> NetworkInterfaces::createDefault()
{
    return std::make_unique<IfAddrsInterfaces>();
}
