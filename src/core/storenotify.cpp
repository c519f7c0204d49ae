/*
 * Adds the given URLs to the store, then posts one notice of the result: the name of a single
 * added entry, the count of several, or that nothing was added.
 */
#include "core/notifier.h"
#include "core/store.h"

#include <QCoreApplication>

void Store::addAndNotify(const QList<QUrl> &urls)
{
    const QList<LaunchItem> added = add(urls);
    QString text;
    if (added.size() == 1) {
        text = QCoreApplication::translate("Zandrit", "„%1“ hinzugefügt.").arg(added.first().name);
    } else if (added.size() > 1) {
        text = QCoreApplication::translate("Zandrit", "%1 Einträge hinzugefügt.")
                   .arg(QString::number(added.size()));
    } else {
        // Reached when add() returns no entries, however many URLs were given.
        text = QCoreApplication::translate("Zandrit", "Bereits vorhanden, nichts hinzugefügt.");
    }
    Notifier::post(text);
}
