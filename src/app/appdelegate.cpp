#include "app/appdelegate.h"

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
{
}

void AppDelegate::applicationDidFinishLaunching()
{
}

void AppDelegate::open(const QList<QUrl> &)
{
}
