#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

class UrlActions;
class UrlRouter;

// The application's contact with the desktop: the start-up sequence, and the files and
// "zandrit:" URLs handed to the application.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // Runs once, when the event loop has started: starts the running-applications, status and
    // git monitors in this order, offers the file manager's entry, then launches the
    // auto-start entries one after another in list order; a moment later the all-entries card
    // is drawn once unseen (AllPanelController::warmUpLater), and then the memory of the
    // start's work released (releaseStartUpMemory()).
    void applicationDidFinishLaunching();

    // Lets go of what the start's work left behind and nothing needs: the source images in Qt's
    // pixmap cache, and the heap's free pages.
    void releaseStartUpMemory();

    // Files and URLs opened with the application, as the texts received, in the order given:
    // all files become entries first (one notification), then each "zandrit:" URL is logged
    // and acted on.
    void open(const QStringList &urls);

private:
    std::unique_ptr<UrlActions> m_actions;
    std::unique_ptr<UrlRouter> m_router;
};
