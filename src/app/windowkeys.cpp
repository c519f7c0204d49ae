#include "app/windowkeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace WindowKeys {

void closeOnEscape(QWidget *widget)
{
    for (const QKeySequence &keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto *shortcut = new QShortcut(keys, widget);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, widget,
                         [widget] { widget->window()->close(); });
    }
}

} // namespace WindowKeys
