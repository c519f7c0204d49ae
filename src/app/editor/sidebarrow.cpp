#include "app/editor/sidebarrow.h"

#include "app/editor/editorstyle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QIcon>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int iconSize = 16;
constexpr int padding = 6;
constexpr int gap = 6;

QColor faded(const QColor &colour, qreal opacity)
{
    QColor result = colour;
    result.setAlphaF(float(colour.alphaF() * opacity));
    return result;
}

constexpr char32_t playMark = 0x23F5;

// Draws `suffix` at the left of `rect`; a play mark that no font here has is drawn as a small
// triangle of the same size instead of a missing-glyph box.
void paintSuffix(QPainter *painter, const QRect &rect, const QString &suffix,
                 const QFontMetrics &metrics, const QColor &colour)
{
    painter->setPen(colour);
    const QString mark = QString::fromUcs4(&playMark, 1);
    if (!suffix.endsWith(mark) || metrics.inFontUcs4(playMark)) {
        painter->drawText(rect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, suffix);
        return;
    }
    const QString before = suffix.chopped(mark.size());
    painter->drawText(rect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, before);
    const qreal height = metrics.ascent() * 0.62;
    const qreal left = rect.left() + metrics.horizontalAdvance(before) + 1;
    const qreal middle = rect.top() + rect.height() / 2.0 + 0.5;
    const QPointF corners[] = {
        {left, middle - height / 2}, {left + height * 0.87, middle}, {left, middle + height / 2}};
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawPolygon(corners, 3);
}

} // namespace

QRect SidebarRow::trailingSymbolRect(const QRect &rect)
{
    return QRect(rect.right() - padding - iconSize + 1, rect.center().y() - iconSize / 2 + 1,
                 iconSize, iconSize);
}

void SidebarRow::paint(QPainter *painter, const QStyleOptionViewItem &option,
                       const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The list's current row is only a place for the arrow keys to start from: a row that is
    // not selected shows no frame (the list makes its first row current when it takes the
    // focus, which would look like a choice).
    if (!(opt.state & QStyle::State_Selected))
        opt.state &= ~QStyle::State_HasFocus;
    // The background and selection of the row, without its text and icon.
    opt.text.clear();
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        opt.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const QColor text =
        opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor secondary = faded(text, 0.55);

    QRect rest = opt.rect.adjusted(padding, 0, -padding, 0);
    painter->save();

    // The right edge first: the title gets what is left.
    const QString trailingSymbol = index.data(TrailingSymbolRole).toString();
    const QString trailingText = index.data(TrailingTextRole).toString();
    if (!trailingSymbol.isEmpty()) {
        const QPixmap symbol = EditorStyle::symbol(trailingSymbol, secondary, iconSize, widget);
        const QRect target = trailingSymbolRect(opt.rect);
        if (!symbol.isNull())
            painter->drawPixmap(target, symbol);
        rest.setRight(target.left() - gap);
    } else if (!trailingText.isEmpty()) {
        const int width = opt.fontMetrics.horizontalAdvance(trailingText);
        const QRect target(rest.right() - width + 1, rest.top(), width, rest.height());
        painter->setPen(secondary);
        painter->drawText(target, Qt::AlignVCenter | Qt::AlignRight, trailingText);
        rest.setRight(target.left() - gap);
    }

    const QRect iconRect(rest.left(), opt.rect.center().y() - iconSize / 2 + 1, iconSize, iconSize);
    const QString leadingSymbol = index.data(LeadingSymbolRole).toString();
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!leadingSymbol.isEmpty()) {
        const QColor tint = selected ? text : EditorStyle::accent();
        const QPixmap symbol = EditorStyle::symbol(leadingSymbol, tint, iconSize, widget);
        if (!symbol.isNull())
            painter->drawPixmap(iconRect, symbol);
        rest.setLeft(iconRect.right() + 1 + gap);
    } else if (!icon.isNull()) {
        icon.paint(painter, iconRect);
        rest.setLeft(iconRect.right() + 1 + gap);
    }

    const QString title = index.data(Qt::DisplayRole).toString();
    const QString suffix = index.data(SuffixRole).toString();
    const int suffixWidth = suffix.isEmpty() ? 0 : opt.fontMetrics.horizontalAdvance(suffix);
    const QString shown =
        opt.fontMetrics.elidedText(title, Qt::ElideRight, std::max(0, rest.width() - suffixWidth));
    painter->setPen(text);
    painter->drawText(rest, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
    if (!suffix.isEmpty()) {
        QRect suffixRect = rest;
        suffixRect.setLeft(rest.left() + opt.fontMetrics.horizontalAdvance(shown));
        paintSuffix(painter, suffixRect, suffix, opt.fontMetrics, secondary);
    }
    painter->restore();
}

QSize SidebarRow::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int height = std::max(iconSize, option.fontMetrics.height()) + 8;
    const int width = option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString())
                      + 2 * padding + 2 * (iconSize + gap);
    return QSize(width, height);
}

bool SidebarRow::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                           const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = index.data(TrailingToolTipRole).toString();
    if (!tip.isEmpty() && trailingSymbolRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), tip, view, trailingSymbolRect(option.rect));
        return true;
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}
