#pragma once

#include "core/launchitem.h"
#include "core/statussettings.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <optional>

// What opened files and "zandrit:" URLs may ask of the application. The router decides what a
// URL means; an implementation of this carries it out.
class UrlActions
{
public:
    virtual ~UrlActions() = default;

    // Adds the files as entries and reports the outcome in one notification.
    virtual void addFiles(const QList<QUrl> &files) = 0;
    // The current entries, in list order.
    virtual QList<LaunchItem> items() const = 0;
    // Launches one entry.
    virtual void launch(const LaunchItem &item) = 0;
    // Opens the all-entries panel, limited to the group when one is given.
    virtual void showAllPanel(const std::optional<QUuid> &groupID) = 0;
    // The configured ports and hosts of the status settings, read now.
    virtual QList<int> ports() const = 0;
    virtual QList<StatusSettings::Host> hosts() const = 0;
    // Opens the dialog of a configured port; may wait for the user.
    virtual void handlePortClick(int port) = 0;
    // Opens a web address.
    virtual void openUrl(const QUrl &url) = 0;
    // Opens the folder where removable media are mounted.
    virtual void openVolumes() = 0;
    // Opens the desktop's network settings ("network") or the backup tool ("timemachine"), when
    // there is one.
    virtual void openSettingsPage(const QString &page) = 0;
};

// Handles the files and URLs opened with the application. URLs come from outside and are
// untrusted: a URL that fits no form does nothing beyond its log line. Main thread.
class UrlRouter : public QObject
{
    Q_OBJECT
public:
    explicit UrlRouter(UrlActions &actions, QObject *parent = nullptr);

    // `urls` are the texts exactly as received. First adds all file URLs with one addFiles();
    // then, in order, logs each URL whose scheme is exactly "zandrit" (its text unchanged) and
    // acts on its host, also compared exactly: "run" launches inside this call; "all" and
    // "open" act in tasks queued on the main thread, after this call has returned. Nothing is
    // normalised before the comparisons; path parts and query items are percent-decoded one by
    // one, so "%2F" stays inside its part.
    void open(const QStringList &urls);

    // An optional "+" or "-" and one or more ASCII digits, in the range of int; else nothing.
    static std::optional<int> parseDecimal(const QString &text);

private:
    void run(const QStringList &pathParts);
    void openTarget(const QStringList &parts);
    void openSystemTarget(const QString &name);

    UrlActions &m_actions;
};
