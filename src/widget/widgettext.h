#pragma once

#include <QCoreApplication>
#include <QString>

// The widget's texts: German source texts that are also the localisation keys.
namespace WidgetText {

inline QString tr(const char *source)
{
    return QCoreApplication::translate("Zandrit", source);
}

} // namespace WidgetText
