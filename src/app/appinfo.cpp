#include "app/appinfo.h"

#include "buildsettings.h"

#include <QGuiApplication>

namespace AppInfo {
namespace {

QString orUnknown(const QString &setting)
{
    return setting.isEmpty() ? QStringLiteral("?") : setting;
}

} // namespace

Settings Settings::compiled()
{
    return {
        QString::fromUtf8(BuildSettings::version), QString::fromUtf8(BuildSettings::buildNumber),
        QString::fromUtf8(BuildSettings::copyright), QString::fromUtf8(BuildSettings::imprintUrl),
        QString::fromUtf8(BuildSettings::privacyUrl)};
}

QString version(const Settings &settings)
{
    return orUnknown(settings.version);
}

QString build(const Settings &settings)
{
    return orUnknown(settings.build);
}

QString copyright(const Settings &settings)
{
    return settings.copyright;
}

std::optional<QUrl> imprintURL(const Settings &settings)
{
    return address(settings.imprintAddress);
}

std::optional<QUrl> privacyURL(const Settings &settings)
{
    return address(settings.privacyAddress);
}

std::optional<QUrl> address(const QString &setting)
{
    if (setting.isEmpty())
        return std::nullopt;
    const QUrl url(setting, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

QIcon ownIcon()
{
    return QIcon(QStringLiteral(":/icons/zandrit.svg"));
}

QIcon icon()
{
    const QIcon window = QGuiApplication::windowIcon();
    if (!window.isNull())
        return window;
    return ownIcon();
}

} // namespace AppInfo
