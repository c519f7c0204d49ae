#pragma once

#include <QString>

// Makes a program the desktop's handler of a URL scheme for the current user, the way a desktop
// entry with "MimeType=x-scheme-handler/<scheme>" and a default in mimeapps.list do it, so that
// xdg-open (and QDesktopServices) start `program` with the URL as its one argument. Written into
// $XDG_DATA_HOME/applications and $XDG_CONFIG_HOME/mimeapps.list of the current environment.
namespace SchemeHandler {

// Returns the desktop entry's file name ("<name>.desktop").
QString install(const QString &scheme, const QString &program,
                const QString &name = QStringLiteral("zandrit-test-handler"));

// What `xdg-mime query default x-scheme-handler/<scheme>` answers, trimmed.
QString queryDefault(const QString &scheme);

} // namespace SchemeHandler
