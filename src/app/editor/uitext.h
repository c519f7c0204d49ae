#pragma once

#include <QCoreApplication>
#include <QString>

namespace EditorText {

// A text of the editor's user interface: the German text, passed through the localisation.
inline QString ui(const char *text)
{
    return QCoreApplication::translate("Zandrit", text);
}

} // namespace EditorText
