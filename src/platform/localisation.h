#pragma once

#include <QString>

// Qt's own texts in the language of the user interface, which is German: the file dialogs, the
// context menus of text fields and the standard buttons come from Qt's German translations.
namespace Localisation {

// Loads Qt's German translations from Qt's translations folder into the application (made
// before); false, and Qt's texts stay English, when they are not installed there. Later calls
// change nothing.
bool installQtTranslations();

// The file the translations are read from.
QString qtTranslationsFile();

} // namespace Localisation
