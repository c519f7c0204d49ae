#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <optional>

// The sizes a placed widget comes in.
enum class WidgetFamily { Small, Medium, Large, ExtraLarge };

namespace WidgetFamilies {

// Every family, smallest first.
inline constexpr WidgetFamily all[] = {WidgetFamily::Small, WidgetFamily::Medium,
                                       WidgetFamily::Large, WidgetFamily::ExtraLarge};

// The most tiles a widget of the family shows, and the most entries its configuration may
// choose: 1, 7, 17, 40; 17 for a value outside the enumeration.
int tileCap(WidgetFamily family);

// The size of the widget's window in pixels: 170×170, 364×170, 364×382, 768×382.
QSize size(WidgetFamily family);

// The space between the window's edge and its content on every side.
inline constexpr int contentMargin = 16;

// The stable name kept in settings: "small", "medium", "large", "extraLarge".
QString key(WidgetFamily family);
// The family of a settings name; nothing for any other text.
std::optional<WidgetFamily> fromKey(const QString &key);

// The German name shown in menus: "Klein", "Mittel", "Groß", "Extragroß".
QString displayName(WidgetFamily family);

} // namespace WidgetFamilies
