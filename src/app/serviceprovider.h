#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The file manager's "Zu Zandrit hinzufügen": turns the files and folders handed over by other
// programs into entries. One process-wide instance. Main thread.
class ServiceProvider
{
public:
    static ServiceProvider &shared();

    // Adds the file URLs of `urls` with one notification and returns an empty text. Without a
    // file URL (an empty list, no file among them, or any text that is no URL) nothing is
    // added, nothing is posted, and the error text for the sender is returned. `userData` is
    // not used.
    QString addToZandrit(const QList<QUrl> &urls, const QString &userData);

private:
    ServiceProvider() = default;
};
