#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The applications installed for the user, as a desktop's "open with" dialog lists them.
namespace InstalledApplications {

struct Application
{
    QString name;        // the localised name the desktop shows
    QString path;        // its desktop entry, the path an application entry stores
    QStringList aliases; // further words it is found by: generic name, keywords, file id
};

// Every application the desktop would show in its menus (desktop entries of Type=Application
// in the user's and the system's application folders that are neither hidden nor meant for
// another desktop), one per desktop-file id as the desktop resolves it, sorted by name as a
// German reader expects.
QList<Application> list();

} // namespace InstalledApplications
