#pragma once

#include <QObject>
#include <memory>

class AppDelegate;
class Scenes;
class Store;

// The composition root: makes the single instances in start-up order and wires them together.
class ZandritApp : public QObject
{
    Q_OBJECT
public:
    // The process entry: runs the application and returns its exit status.
    static int run(int argc, char *argv[]);

    ZandritApp();
    ~ZandritApp() override;

private:
    // Members in start-up order.
    std::unique_ptr<AppDelegate> m_appDelegate;
    Store *m_store = nullptr;
    std::unique_ptr<Scenes> m_scenes;
};
