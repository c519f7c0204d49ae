#include "core/store.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zandrit"));
    QApplication::setQuitOnLastWindowClosed(false);
    Store::shared();
    return app.exec();
}
