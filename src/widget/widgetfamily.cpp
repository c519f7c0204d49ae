#include "widget/widgetfamily.h"

#include <QCoreApplication>

namespace WidgetFamilies {

int tileCap(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::Small: return 1;
    case WidgetFamily::Medium: return 7;
    case WidgetFamily::Large: return 17;
    case WidgetFamily::ExtraLarge: return 40;
    }
    return 17;
}

QSize size(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::Small: return {170, 170};
    case WidgetFamily::Medium: return {364, 170};
    case WidgetFamily::Large: return {364, 382};
    case WidgetFamily::ExtraLarge: return {768, 382};
    }
    return {364, 382};
}

QString key(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::Small: return QStringLiteral("small");
    case WidgetFamily::Medium: return QStringLiteral("medium");
    case WidgetFamily::Large: return QStringLiteral("large");
    case WidgetFamily::ExtraLarge: return QStringLiteral("extraLarge");
    }
    return QStringLiteral("large");
}

std::optional<WidgetFamily> fromKey(const QString &text)
{
    for (const WidgetFamily family : all) {
        if (key(family) == text)
            return family;
    }
    return std::nullopt;
}

QString displayName(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::Small: return QCoreApplication::translate("Zandrit", "Klein");
    case WidgetFamily::Medium: return QCoreApplication::translate("Zandrit", "Mittel");
    case WidgetFamily::Large: return QCoreApplication::translate("Zandrit", "Groß");
    case WidgetFamily::ExtraLarge: return QCoreApplication::translate("Zandrit", "Extragroß");
    }
    return QString();
}

} // namespace WidgetFamilies
