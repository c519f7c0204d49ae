#include "app/zandritapp.h"

#include "app/appdelegate.h"
#include "app/scenes.h"
#include "core/store.h"

#include <QApplication>
#include <QTimer>

ZandritApp::ZandritApp()
    : m_appDelegate(std::make_unique<AppDelegate>())
    , m_store(&Store::shared())
    , m_scenes(std::make_unique<Scenes>(*m_store))
{
}

ZandritApp::~ZandritApp() = default;

int ZandritApp::run(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zandrit"));
    QApplication::setQuitOnLastWindowClosed(false);

    ZandritApp zandrit;
    QTimer::singleShot(0, zandrit.m_appDelegate.get(), &AppDelegate::applicationDidFinishLaunching);
    return application.exec();
}
