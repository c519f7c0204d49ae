#pragma once

#include "platform/loginitem.h"

#include <QStringList>

// A login item held in memory (it installs itself). Used where the real autostart entry cannot
// be made to fail (removing a file always succeeds for root). Records every call.
class RecordingLoginItem final : public LoginItem
{
public:
    RecordingLoginItem()
        : m_scope(this)
    {
    }

    bool isEnabled() const override
    {
        calls.append(QStringLiteral("isEnabled"));
        return enabled;
    }

    QString registerItem() override
    {
        calls.append(QStringLiteral("register"));
        if (failWith.isEmpty())
            enabled = true;
        return failWith;
    }

    QString unregisterItem() override
    {
        calls.append(QStringLiteral("unregister"));
        if (failWith.isEmpty())
            enabled = false;
        return failWith;
    }

    bool enabled = false;
    // The error both changes report (empty: they succeed).
    QString failWith;
    mutable QStringList calls;

private:
    ScopedService<LoginItem> m_scope;
};
