#pragma once

#include <QIcon>
#include <QString>
#include <QUrl>
#include <optional>

// What the about window shows of the application itself: version, build, copyright and the
// imprint and privacy addresses, all build settings compiled in (see the top CMakeLists.txt).
namespace AppInfo {

// The build settings as texts, before their fallbacks are applied. Empty means not set.
struct Settings
{
    QString version;
    QString build;
    QString copyright;
    QString imprintAddress;
    QString privacyAddress;

    // The settings compiled into this program.
    static Settings compiled();
};

// The version, or "?" when the setting is empty.
QString version(const Settings &settings = Settings::compiled());

// The build number, or "?" when the setting is empty.
QString build(const Settings &settings = Settings::compiled());

// The copyright line, shown as it is; empty when not set.
QString copyright(const Settings &settings = Settings::compiled());

// The imprint page; nothing when the setting is empty or forms no valid absolute URL.
std::optional<QUrl> imprintURL(const Settings &settings = Settings::compiled());

// The privacy page; nothing when the setting is empty or forms no valid absolute URL.
std::optional<QUrl> privacyURL(const Settings &settings = Settings::compiled());

// `setting` as an address: nothing when it is empty, or not a valid URL with a scheme.
std::optional<QUrl> address(const QString &setting);

// Zandrit's own icon as compiled into the program: the drawing that is installed into the
// icon theme under the name the desktop entry gives.
QIcon ownIcon();

// The application's icon: the application's window icon when one is set, else ownIcon().
QIcon icon();

} // namespace AppInfo
