#include "widget/headers.h"

#include "widget/textfit.h"
#include "widget/widgetscene.h"
#include "widget/widgettext.h"

using WidgetText::tr;

namespace {

constexpr qreal spacing = 6;
constexpr qreal labelSpacing = 4;

} // namespace

bool GroupHeader::draw(WidgetScene &scene, const QRectF &rect) const
{
    const WidgetStyle &style = scene.style();
    const qreal edge = style.symbolSize(TextStyle::Caption);
    scene.add(SceneSymbol{QRectF(rect.left(), rect.center().y() - edge / 2, edge, edge),
                          group.symbol, style.primary()});
    const qreal width = std::max<qreal>(0, rect.width() - edge - labelSpacing);
    const QString name = scene.elided(group.name, TextStyle::Caption, true, width);
    scene.addText(QRectF(rect.left() + edge + labelSpacing, rect.top(), width, rect.height()),
                  name, group.name, TextStyle::Caption, true, style.primary());
    return name != group.name;
}

qreal CollapsibleHeader::height(const WidgetStyle &style)
{
    constexpr qreal least = 16;
    const qreal text = std::max(style.metrics(TextStyle::Caption, true).height(),
                                style.lineHeight(TextStyle::Caption2));
    const qreal symbols =
        std::max(style.symbolSize(TextStyle::Caption), style.symbolSize(TextStyle::Caption2));
    return std::max(least, std::ceil(std::max(text, symbols)));
}

QString CollapsibleHeader::countText() const
{
    return collapsedCount ? tr("%1").arg(*collapsedCount) : QString();
}

QString CollapsibleHeader::chevron() const
{
    return isCollapsed() ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down");
}

QString CollapsibleHeader::accessibilityLabel() const
{
    return (isCollapsed() ? tr("%1 ausklappen") : tr("%1 einklappen"))
        .arg(TextFit::bounded(group.name));
}

void CollapsibleHeader::draw(WidgetScene &scene, const QRectF &rect) const
{
    const WidgetStyle &style = scene.style();
    const qreal edge = style.symbolSize(TextStyle::Caption2);
    qreal right = rect.right();
    const QRectF chevronRect(right - edge, rect.center().y() - edge / 2, edge, edge);
    scene.add(SceneSymbol{chevronRect, chevron(), style.secondary()});
    right = chevronRect.left() - spacing;
    if (isCollapsed()) {
        const QString count = countText();
        const qreal width = std::ceil(scene.textWidth(count, TextStyle::Caption2));
        scene.add(SceneText{QRectF(right - width, rect.top(), width, rect.height()), count,
                            TextStyle::Caption2, false, style.secondary(),
                            Qt::AlignRight | Qt::AlignVCenter});
        right -= width + spacing;
    }
    const bool shortened = GroupHeader{group}.draw(
        scene,
        QRectF(rect.left(), rect.top(), std::max<qreal>(0, right - rect.left()), rect.height()));
    scene.addHotspot({WidgetHotspot::Role::Header, group.id, rect,
                      ToggleGroupCollapseIntent{group.id},
                      shortened ? TextFit::bounded(group.name) : QString(),
                      accessibilityLabel()});
}
