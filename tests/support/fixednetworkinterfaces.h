#pragma once

#include "platform/networkinterfaces.h"

// Answers a given interface address list instead of the machine's, and counts the questions
// (it installs itself).
class FixedNetworkInterfaces final : public NetworkInterfaces
{
public:
    explicit FixedNetworkInterfaces(QList<Address> list)
        : m_list(std::move(list))
        , m_scope(this)
    {
    }

    QList<Address> addresses() const override
    {
        ++asked;
        return m_list;
    }

    mutable int asked = 0;

private:
    QList<Address> m_list;
    ScopedService<NetworkInterfaces> m_scope;
};
