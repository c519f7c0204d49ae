#pragma once

#include <QString>

class QMenu;

// Menu item labels that show a name exactly as it is written, whoever draws the menu: Qt
// itself, or the desktop's panel that the tray icon hands its context menu to.
namespace MenuLabels {

// The text to give an item of `menu` so that it shows `name` verbatim: no character of it is
// taken as a mnemonic marker or dropped.
QString verbatim(const QString &name, QMenu &menu);

// Whether the desktop's panel, not Qt, draws `menu` (a tray icon's context menu exported over
// D-Bus); its labels then follow that protocol's rules.
bool isExported(QMenu &menu);

} // namespace MenuLabels
