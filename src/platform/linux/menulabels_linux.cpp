#include "platform/menulabels.h"

#include <QMenu>
#include <qpa/qplatformmenu.h>

namespace MenuLabels {

bool isExported(QMenu &menu)
{
    // Qt's own StatusNotifierItem tray gives the context menu a QDBusPlatformMenu, which the
    // panel reads as com.canonical.dbusmenu. A desktop's own Qt platform plug-in (KDE's, LXQt's)
    // exports the menu with its own code, which takes the labels in Qt's form and translates
    // them itself.
    const QPlatformMenu *platformMenu = menu.platformMenu();
    return platformMenu && platformMenu->inherits("QDBusPlatformMenu");
}

QObject *panelNotifier(QMenu &menu)
{
    return isExported(menu) ? menu.platformMenu() : nullptr;
}

QString verbatim(const QString &name, QMenu &menu)
{
    return verbatim(name, isExported(menu));
}

QString verbatim(const QString &name, bool exported)
{
    QString text = name;
    if (!exported)
        return text.replace(QLatin1Char('&'), QLatin1String("&&"));
    // In dbusmenu labels "_" marks the mnemonic and "__" is a plain underscore, while "&" is
    // plain text. Qt's export turns the first "&" of a label into "_" and leaves the rest alone:
    // doubled, that first "&" arrives as "_&", a plain "&" that carries the mnemonic.
    text.replace(QLatin1Char('_'), QLatin1String("__"));
    const qsizetype ampersand = text.indexOf(QLatin1Char('&'));
    if (ampersand >= 0)
        text.insert(ampersand, QLatin1Char('&'));
    return text;
}

} // namespace MenuLabels
