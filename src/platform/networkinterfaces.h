#pragma once

#include "platform/service.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

// The machine's network interfaces and their addresses. Any thread.
class NetworkInterfaces
{
public:
    // One entry of the machine's interface address list.
    struct Address
    {
        enum class Family { None, IPv4, Other };

        QString name;                 // empty when the entry has no name
        Family family = Family::None; // None: the entry has no address
        bool up = false;
        bool loopback = false;
        std::optional<QString>
            address; // numeric text of an IPv4 address; absent when unconvertible
    };

    virtual ~NetworkInterfaces() = default;

    // The interface address list in the system's order: one entry per address of an interface,
    // and one for an interface without address. Empty when it cannot be read.
    virtual QList<Address> addresses() const = 0;

    // How the names of Tailscale's interfaces begin on this system ("tailscale" on Linux).
    static QString tailscaleNamePrefix();

    static NetworkInterfaces &shared() { return Service<NetworkInterfaces>::shared(); }
    static std::unique_ptr<NetworkInterfaces> createDefault();
};
