#include "app/serviceprovider.h"

#include "core/store.h"

#include <QCoreApplication>

ServiceProvider &ServiceProvider::shared()
{
    static ServiceProvider *instance = new ServiceProvider;
    return *instance;
}

QString ServiceProvider::addToZandrit(const QList<QUrl> &urls, const QString &)
{
    QList<QUrl> files;
    for (const QUrl &url : urls) {
        if (!url.isValid()) {
            files.clear();
            break;
        }
        if (url.isLocalFile())
            files.append(url);
    }
    if (files.isEmpty())
        return QCoreApplication::translate("Zandrit", "Keine Dateien oder Ordner übergeben.");
    Store::shared().addAndNotify(files);
    return {};
}
