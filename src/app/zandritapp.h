#pragma once

#include <QObject>
#include <memory>

class AppDelegate;
class Scenes;
class Store;
namespace WidgetSync {
class Postponement;
}

// The composition root: makes the single instances in start-up order and wires them together.
class ZandritApp : public QObject
{
    Q_OBJECT
public:
    // The process entry: answers --help and --version, becomes the running instance, or hands
    // the arguments to the one that runs (without setting up anything graphical); returns the
    // exit status (0: ran, handed over or answered; 1: could not hand over; 2: the arguments
    // are not understood; 3: no graphical session could be reached).
    static int run(int argc, char *argv[]);

    ZandritApp();
    ~ZandritApp() override;

    AppDelegate &appDelegate() { return *m_appDelegate; }

    // Opens the editor window (as the tray menu's "Einträge bearbeiten …" does) and brings it
    // to the front: for a start without arguments while Zandrit runs, for --editor, and for the
    // first start where no tray shows the menu.
    void openEditor();
    // Whether a tray showed the icon (and so the menu) at the start.
    bool trayAvailable() const;

private:
    // Members in start-up order.
    std::unique_ptr<AppDelegate> m_appDelegate;
    // Holds the feed of the store's creation back until the tray icon is up.
    std::unique_ptr<WidgetSync::Postponement> m_firstFeed;
    // The tray icon comes before the store: the tray host docks it while the store loads.
    std::unique_ptr<Scenes> m_scenes;
    Store *m_store = nullptr;
};
