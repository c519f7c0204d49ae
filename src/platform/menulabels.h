#pragma once

#include <QString>

class QMenu;
class QObject;

// Menu item labels that show a name exactly as it is written, whoever draws the menu: Qt
// itself, or the desktop's panel that the tray icon hands its context menu to.
namespace MenuLabels {

// The text to give an item of `menu` so that it shows `name` verbatim: no character of it is
// taken as a mnemonic marker or dropped.
QString verbatim(const QString &name, QMenu &menu);
// The same for a menu that the panel draws (`exported`, see isExported()) or Qt.
QString verbatim(const QString &name, bool exported);

// Whether the desktop's panel, not Qt, draws `menu` (a tray icon's context menu exported over
// D-Bus); its labels then follow that protocol's rules.
bool isExported(QMenu &menu);

// The object whose signals tell the panel of every change to `menu` (the exported copy); null
// when Qt draws the menu. Blocking its signals holds those notifications back.
QObject *panelNotifier(QMenu &menu);

} // namespace MenuLabels
