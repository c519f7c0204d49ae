#pragma once

#include <QStyledItemDelegate>

// The rows of the editor's two lists: a leading image (an icon, or a symbol name drawn in the
// accent colour), the title, an optional suffix in the secondary colour, and at the right edge
// an optional symbol or text in the secondary colour, with a tooltip of its own.
class SidebarRow : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // What a list model gives for a row beside the title (Qt::DisplayRole) and the leading
    // icon (Qt::DecorationRole).
    enum Role {
        IdRole = Qt::UserRole + 1, // QUuid of the element
        LeadingSymbolRole,         // symbol name, in place of an icon
        SuffixRole,                // text after the title
        TrailingSymbolRole,        // symbol name at the right edge
        TrailingTextRole,          // text at the right edge
        TrailingToolTipRole,       // tooltip of the right edge's symbol
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Where the right edge's symbol is drawn in a row of `rect`.
    static QRect trailingSymbolRect(const QRect &rect);
};
