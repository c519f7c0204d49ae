#include "widget/widgetfeed.h"

#include "shared/widgetshared.h"

#include <QFile>

namespace WidgetFeed {

WidgetData read()
{
    const auto container = WidgetShared::containerURL();
    if (!container)
        return {};
    QFile file(WidgetShared::filePath(*container, WidgetShared::feedFileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    return WidgetData::decode(text).value_or(WidgetData());
}

} // namespace WidgetFeed
