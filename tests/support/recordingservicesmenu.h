#pragma once

#include "platform/servicesmenu.h"

#include <QStringList>

// Keeps the provider it is given and records the calls (it installs itself): "provider",
// "refresh", "request <urls>".
class RecordingServicesMenu final : public ServicesMenu
{
public:
    RecordingServicesMenu()
        : m_scope(this)
    {
    }

    void setProvider(Provider given) override
    {
        provider = std::move(given);
        calls.append(QStringLiteral("provider"));
    }
    void refresh() override { calls.append(QStringLiteral("refresh")); }
    QString request(const QList<QUrl> &urls) override
    {
        QStringList texts;
        for (const QUrl &url : urls)
            texts.append(url.toString());
        calls.append(QStringLiteral("request ") + texts.join(QLatin1Char(' ')));
        return {};
    }

    Provider provider;
    QStringList calls;

private:
    ScopedService<ServicesMenu> m_scope;
};
