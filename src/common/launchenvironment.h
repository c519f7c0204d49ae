#pragma once

#include <QProcessEnvironment>

namespace LaunchEnvironment {

// The environment of a program that Zandrit starts for the user: Zandrit's own, without the marks
// that GIO leaves on a program it launches from a desktop entry (GIO_LAUNCHED_DESKTOP_FILE and
// GIO_LAUNCHED_DESKTOP_FILE_PID). When a desktop menu, gtk-launch or autostart started Zandrit,
// those marks are Zandrit's own; passed on, they would make every program started here count as
// a child of Zandrit's launch, and a program is known as an entry's application by them.
inline QProcessEnvironment clean()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"));
    environment.remove(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE_PID"));
    return environment;
}

} // namespace LaunchEnvironment
