#include "widget/tiles.h"

#include "shared/widgetshared.h"
#include "widget/rowfit.h"
#include "widget/statusdot.h"
#include "widget/textfit.h"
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
    const QString name = TextFit::bounded(tile.name);
    return tile.isRunning ? WidgetText::tr("%1, läuft").arg(name) : name;
}

void AppIcon::draw(WidgetScene &scene, const QPointF &at) const
{
    IconImage{tile.icon, size, tile.isRunning}.draw(scene, at);
    const QString label = accessibilityLabel();
    scene.addHotspot({WidgetHotspot::Role::Tile, tile.id, QRectF(at, QSizeF(size, size)),
                      WidgetShared::runURL(tile.id), label, label});
}

qreal RowTile::height(const WidgetStyle &style)
{
    constexpr qreal least = 35;
    constexpr qreal padY = 5;
    const qreal column =
        style.metrics(TextStyle::Caption, true).height() + 1 + secondLineHeight(style);
    // The 26-point icon is centred in the 35 points; it is the text that needs the padding.
    return std::max(least, std::ceil(padY + column + padY));
}

QString RowTile::accessibilityLabel() const
{
    QStringList said{TextFit::bounded(tile.name)};
    if (!tile.branch.isEmpty()) {
        said << TextFit::bounded(tile.branch);
        if (!tile.gitSummary.isEmpty())
            said << WidgetText::tr("Git-Stand %1").arg(TextFit::bounded(tile.gitSummary));
    }
    if (!tile.subtitle.isEmpty())
        said << TextFit::bounded(tile.subtitle);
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
        shortened << TextFit::bounded(tile.name);
    scene.addText(QRectF(left, top, width, nameHeight), name, tile.name, TextStyle::Caption, true,
                  style.primary());

    if (!pieces.isEmpty()) {
        const qreal symbol = style.symbolSize(TextStyle::Caption2);
        QList<Piece> shownPieces = pieces;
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
        const auto shownText = [&](qsizetype i, qreal room) {
            const Qt::TextElideMode mode =
                shownPieces[i] == Piece::Subtitle ? Qt::ElideLeft : Qt::ElideRight;
            return scene.elided(texts[i], TextStyle::Caption2, false, room, mode);
        };
        const auto share = [&] {
            return pieceWidths(shownPieces, natural, width - lineSpacing * (shownPieces.size() - 1));
        };
        QList<qreal> widths = share();
        bool cut = false;
        // A subtitle that gets no room for any of its characters takes its separator with it,
        // and its room goes to the branch and the summary.
        const auto nothingOf = [&](const QString &shown) {
            return shown.isEmpty() || (shown == QStringLiteral("…") && shown != tile.subtitle);
        };
        if (shownPieces.last() == Piece::Subtitle
            && nothingOf(shownText(shownPieces.size() - 1, widths.last()))) {
            cut = true;
            const qsizetype drop = shownPieces.size() >= 2
                                           && shownPieces[shownPieces.size() - 2] == Piece::Separator
                                       ? 2
                                       : 1;
            shownPieces.resize(shownPieces.size() - drop);
            natural.resize(natural.size() - drop);
            widths = share();
        }
        const qreal y = top + nameHeight + 1;
        qreal x = left;
        for (int i = 0; i < shownPieces.size(); ++i) {
            if (shownPieces[i] == Piece::BranchSymbol) {
                scene.add(SceneSymbol{QRectF(x, y + (lineHeight - symbol) / 2, symbol, symbol),
                                      branchSymbol, style.secondary()});
            } else {
                const QString shown = shownText(i, widths[i]);
                cut = cut || shown != texts[i];
                if (!shown.isEmpty())
                    scene.addText(QRectF(x, y, widths[i], lineHeight), shown, texts[i],
                                  TextStyle::Caption2, false, style.secondary());
            }
            x += widths[i] + lineSpacing;
        }
        if (cut) {
            texts.removeAll(QString());
            for (QString &text : texts)
                text = TextFit::bounded(text);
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
    scene.addText(QRectF(rect.left(), y, rect.width(), nameHeight), name, tile.name,
                  TextStyle::Caption, false, style.primary(), Qt::AlignCenter);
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
    scene.addText(QRectF(left + symbol + 4, y, textWidth + 1, branchHeight), branch, tile.branch,
                  TextStyle::Caption2, false, style.secondary());
}
