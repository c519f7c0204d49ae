#include "widget/tiles.h"

#include "shared/widgetshared.h"
#include "widget/rowfit.h"
#include "widget/statusdot.h"
#include "widget/widgetscene.h"
#include "widget/widgettext.h"

namespace {

constexpr qreal lineSpacing = 3;
const QString separator = QStringLiteral("·");
const QString branchSymbol = QStringLiteral("arrow.triangle.branch");

qreal secondLineHeight(const WidgetStyle &style)
{
    return std::ceil(
        std::max(style.lineHeight(TextStyle::Caption2), style.symbolSize(TextStyle::Caption2)));
}

} // namespace

QRectF IconImage::dotRect(const QPointF &at) const
{
    const qreal edge = dotEdge();
    return QRectF(at.x() + size - edge + dotShift(), at.y() + size - edge + dotShift(), edge, edge);
}

void IconImage::draw(WidgetScene &scene, const QPointF &at) const
{
    const QRectF frame(at, QSizeF(size, size));
    if (icon && !icon->isNull()) {
        scene.add(SceneImage{frame, *icon});
    } else {
        const qreal inset = fallbackPadding();
        scene.add(SceneSymbol{frame.adjusted(inset, inset, -inset, -inset),
                              QStringLiteral("terminal"), scene.style().secondary()});
    }
    if (running)
        scene.add(SceneImage{dotRect(at), StatusDot::green()});
}

QString AppIcon::accessibilityLabel() const
{
    return tile.isRunning ? WidgetText::tr("%1, läuft").arg(tile.name) : tile.name;
}

void AppIcon::draw(WidgetScene &scene, const QPointF &at) const
{
    IconImage{tile.icon, size, tile.isRunning}.draw(scene, at);
    const QString label = accessibilityLabel();
    scene.addHotspot({WidgetHotspot::Role::Tile, tile.id, QRectF(at, QSizeF(size, size)),
                      WidgetShared::runURL(tile.id), label, label});
}

QString RowTile::accessibilityLabel() const
{
    QStringList said{tile.name};
    if (!tile.branch.isEmpty()) {
        said << tile.branch;
        if (!tile.gitSummary.isEmpty())
            said << WidgetText::tr("Git-Stand %1").arg(tile.gitSummary);
    }
    if (!tile.subtitle.isEmpty())
        said << tile.subtitle;
    return said.join(QStringLiteral(", "));
}

QList<RowTile::Piece> RowTile::secondLine() const
{
    QList<Piece> pieces;
    if (!tile.branch.isEmpty()) {
        pieces << Piece::BranchSymbol << Piece::Branch;
        if (!tile.gitSummary.isEmpty())
            pieces << Piece::Summary;
        if (!tile.subtitle.isEmpty())
            pieces << Piece::Separator;
    }
    if (!tile.subtitle.isEmpty())
        pieces << Piece::Subtitle;
    return pieces;
}

QList<qreal> RowTile::pieceWidths(const QList<Piece> &pieces, const QList<qreal> &natural,
                                  qreal available)
{
    QList<RowFit::Part> parts;
    for (int i = 0; i < pieces.size(); ++i) {
        int priority = 0;
        switch (pieces[i]) {
        case Piece::BranchSymbol:
        case Piece::Separator: priority = 2; break;
        case Piece::Branch:
        case Piece::Summary: priority = 1; break;
        case Piece::Subtitle: priority = 0; break;
        }
        parts.append(RowFit::Part{natural.value(i), priority});
    }
    return RowFit::widths(parts, available);
}

void RowTile::draw(WidgetScene &scene, const QRectF &rect) const
{
    const WidgetStyle &style = scene.style();
    scene.add(SceneShape{rect, 8, style.quaternaryFill()});
    const QPointF iconAt(rect.left() + 8, rect.center().y() - iconSize / 2);
    IconImage{tile.icon, iconSize, false}.draw(scene, iconAt);

    const qreal left = iconAt.x() + iconSize + 8;
    const qreal width = std::max<qreal>(0, rect.right() - 8 - left);
    const qreal nameHeight = style.metrics(TextStyle::Caption, true).height();
    const QList<Piece> pieces = secondLine();
    const qreal lineHeight = secondLineHeight(style);
    const qreal columnHeight = nameHeight + (pieces.isEmpty() ? 0 : 1 + lineHeight);
    const qreal top = rect.center().y() - columnHeight / 2;

    QStringList shortened;
    const QString name = scene.elided(tile.name, TextStyle::Caption, true, width);
    if (name != tile.name)
        shortened << tile.name;
    scene.add(SceneText{QRectF(left, top, width, nameHeight), name, TextStyle::Caption, true,
                        style.primary()});

    if (!pieces.isEmpty()) {
        const qreal symbol = style.symbolSize(TextStyle::Caption2);
        QList<qreal> natural;
        QStringList texts;
        for (const Piece piece : pieces) {
            QString text;
            switch (piece) {
            case Piece::BranchSymbol: break;
            case Piece::Branch: text = tile.branch; break;
            case Piece::Summary: text = tile.gitSummary; break;
            case Piece::Separator: text = separator; break;
            case Piece::Subtitle: text = tile.subtitle; break;
            }
            texts << text;
            natural << (piece == Piece::BranchSymbol ? symbol
                                                     : scene.textWidth(text, TextStyle::Caption2));
        }
        const QList<qreal> widths =
            pieceWidths(pieces, natural, width - lineSpacing * (pieces.size() - 1));
        const qreal y = top + nameHeight + 1;
        qreal x = left;
        bool cut = false;
        for (int i = 0; i < pieces.size(); ++i) {
            if (pieces[i] == Piece::BranchSymbol) {
                scene.add(SceneSymbol{QRectF(x, y + (lineHeight - symbol) / 2, symbol, symbol),
                                      branchSymbol, style.secondary()});
            } else {
                const Qt::TextElideMode mode =
                    pieces[i] == Piece::Subtitle ? Qt::ElideLeft : Qt::ElideRight;
                const QString shown =
                    scene.elided(texts[i], TextStyle::Caption2, false, widths[i], mode);
                cut = cut || shown != texts[i];
                if (!shown.isEmpty())
                    scene.add(SceneText{QRectF(x, y, widths[i], lineHeight), shown,
                                        TextStyle::Caption2, false, style.secondary()});
            }
            x += widths[i] + lineSpacing;
        }
        if (cut) {
            texts.removeAll(QString());
            shortened << texts.join(QLatin1Char(' '));
        }
    }
    scene.addHotspot({WidgetHotspot::Role::Tile, tile.id, rect, WidgetShared::runURL(tile.id),
                      shortened.join(QLatin1Char('\n')), accessibilityLabel()});
}

void SmallTile::draw(WidgetScene &scene, const QRectF &rect) const
{
    const WidgetStyle &style = scene.style();
    constexpr qreal spacing = 6;
    const qreal nameHeight = style.lineHeight(TextStyle::Caption);
    const bool hasBranch = !tile.branch.isEmpty();
    const qreal branchHeight = secondLineHeight(style);
    const qreal height = iconSize + spacing + nameHeight + (hasBranch ? spacing + branchHeight : 0);
    qreal y = rect.center().y() - height / 2;
    IconImage{tile.icon, iconSize, tile.isRunning}.draw(
        scene, QPointF(rect.center().x() - iconSize / 2, y));
    y += iconSize + spacing;

    const QString name = scene.elided(tile.name, TextStyle::Caption, false, rect.width());
    scene.add(SceneText{QRectF(rect.left(), y, rect.width(), nameHeight), name, TextStyle::Caption,
                        false, style.primary(), Qt::AlignCenter});
    y += nameHeight;
    if (!hasBranch)
        return;
    y += spacing;
    const qreal symbol = style.symbolSize(TextStyle::Caption2);
    const qreal room = std::max<qreal>(0, rect.width() - symbol - 4);
    const QString branch = scene.elided(tile.branch, TextStyle::Caption2, false, room);
    const qreal textWidth = scene.textWidth(branch, TextStyle::Caption2);
    const qreal left = rect.center().x() - (symbol + 4 + textWidth) / 2;
    scene.add(SceneSymbol{QRectF(left, y + (branchHeight - symbol) / 2, symbol, symbol),
                          branchSymbol, style.secondary()});
    scene.add(SceneText{QRectF(left + symbol + 4, y, textWidth + 1, branchHeight), branch,
                        TextStyle::Caption2, false, style.secondary()});
}
