#include "widget/systembar.h"

#include "shared/widgetshared.h"
#include "widget/rowfit.h"
#include "widget/statusrow.h"
#include "widget/textfit.h"
#include "widget/widgetscene.h"
#include "widget/widgettext.h"

using WidgetText::tr;

namespace {

constexpr qreal spacing = 4;
constexpr qreal itemSpacing = 16;
constexpr qreal labelSpacing = 4;

qreal infoHeight(const WidgetStyle &style)
{
    return std::ceil(
        std::max(style.lineHeight(TextStyle::Caption2), style.symbolSize(TextStyle::Caption2)));
}

} // namespace

QList<InfoItem> SystemBar::infoItems() const
{
    QList<InfoItem> items;
    if (info.showDisk) {
        const QString disks = QStringLiteral("disks");
        items.append({disks, info.freeSpace.value_or(QStringLiteral("—")),
                      QStringLiteral("internaldrive"), WidgetShared::openURL(disks),
                      tr("Datenträger öffnen, %1").arg(info.freeSpace.value_or(tr("unbekannt")))});
    }
    if (info.showNetwork) {
        const QString network = QStringLiteral("network");
        const QString address = info.ip.value_or(tr("offline"));
        items.append({network, address, QStringLiteral("network"), WidgetShared::openURL(network),
                      tr("Netzwerk öffnen, %1").arg(address)});
    }
    return items;
}

bool SystemBar::showsStatusRow() const
{
    return info.status && !info.status->isEmpty();
}

qreal SystemBar::height(const WidgetStyle &style) const
{
    qreal height = 1;
    if (info.showDisk || info.showNetwork)
        height += spacing + infoHeight(style);
    if (showsStatusRow())
        height += spacing + StatusRow::height(style);
    return height;
}

void SystemBar::draw(WidgetScene &scene, const QRectF &rect, const QDateTime &now) const
{
    const WidgetStyle &style = scene.style();
    scene.setSystemBar(QRectF(rect.topLeft(), QSizeF(rect.width(), height(style))));
    scene.add(SceneShape{QRectF(rect.left(), rect.top(), rect.width(), 1), 0, style.primary(0.15)});
    qreal y = rect.top() + 1;

    const QList<InfoItem> items = infoItems();
    if (!items.isEmpty()) {
        y += spacing;
        const qreal lineHeight = infoHeight(style);
        const qreal symbol = style.symbolSize(TextStyle::Caption2);
        QList<RowFit::Part> parts;
        for (const InfoItem &item : items)
            parts.append(RowFit::Part{scene.textWidth(item.title, TextStyle::Caption2)});
        const qreal fixed =
            items.size() * (symbol + labelSpacing) + (items.size() - 1) * itemSpacing;
        const QList<qreal> widths = RowFit::widths(parts, rect.width() - fixed);
        qreal x = rect.left();
        for (int i = 0; i < items.size(); ++i) {
            const InfoItem &item = items[i];
            const QString shown = scene.elided(item.title, TextStyle::Caption2, false, widths[i]);
            scene.add(SceneSymbol{QRectF(x, y + (lineHeight - symbol) / 2, symbol, symbol),
                                  item.symbol, style.secondary()});
            const QRectF text(x + symbol + labelSpacing, y, widths[i], lineHeight);
            scene.addText(text, shown, item.title, TextStyle::Caption2, false, style.secondary());
            scene.addHotspot({WidgetHotspot::Role::Status, item.target,
                              QRectF(x, y, text.right() - x, lineHeight), item.url,
                              shown == item.title ? QString() : TextFit::bounded(item.title),
                              item.accessibilityLabel});
            x = text.right() + itemSpacing;
        }
        y += lineHeight;
    }
    if (showsStatusRow()) {
        y += spacing;
        StatusRow{*info.status}.draw(
            scene, QRectF(rect.left(), y, rect.width(), StatusRow::height(style)), now);
    }
}
