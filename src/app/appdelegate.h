#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// The application's contact with the desktop: the start-up sequence, and the files and
// "zandrit:" URLs handed to the application.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);

    // Runs once, when the event loop has started: starts the monitors, offers the Services
    // entry, then launches the auto-start entries in list order.
    void applicationDidFinishLaunching();

    // Files and URLs opened with the application, in the order given.
    void open(const QList<QUrl> &urls);
};
