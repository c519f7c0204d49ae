#pragma once

#include "widget/zandritentry.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <optional>

class WidgetScene;
class WidgetStyle;

// An entry's icon in a square of `size` points: the icon fitted and centred, or the "terminal"
// symbol inset by 15 % in the secondary colour; with the green running dot (26 % of the size)
// over the bottom-trailing corner, shifted out by 4 % of the size.
struct IconImage
{
    std::optional<QImage> icon;
    qreal size = 40;
    bool running = false;

    qreal dotEdge() const { return size * 0.26; }
    qreal dotShift() const { return size * 0.04; }
    qreal fallbackPadding() const { return size * 0.15; }
    // Where the running dot goes for an icon whose top-left corner is at `at`.
    QRectF dotRect(const QPointF &at) const;

    void draw(WidgetScene &scene, const QPointF &at) const;
};

// An application entry in the icon grid: a 40-point icon with its running dot that runs the
// entry when clicked.
struct AppIcon
{
    static constexpr qreal size = 40;

    Tile tile;

    // "<name>, läuft" while the entry runs, else the name.
    QString accessibilityLabel() const;
    void draw(WidgetScene &scene, const QPointF &at) const;
};

// An entry as a text row: a 26-point icon (never with the running dot), the name and, when
// there is a branch or a subtitle, a second line with the branch, the git summary and the
// subtitle, on a rounded quaternary fill. Runs the entry when clicked.
struct RowTile
{
    static constexpr qreal iconSize = 26;

    // The height of every row tile: 35 points, or more when the desktop's font needs it for the
    // name, the second line and the padding of 5 above and below them.
    static qreal height(const WidgetStyle &style);

    // The pieces of the second line.
    enum class Piece { BranchSymbol, Branch, Summary, Separator, Subtitle };

    Tile tile;

    // The pieces of the second line in order; empty when there is neither branch nor subtitle.
    // The summary shows only with a branch, the separator only between branch and subtitle.
    QList<Piece> secondLine() const;
    // The width of each piece of `pieces` (natural widths given) on a line `available` wide
    // less spacing: the symbol and the separator first, then branch and summary, and what is
    // left for the subtitle, so a narrow line shortens the subtitle first.
    static QList<qreal> pieceWidths(const QList<Piece> &pieces, const QList<qreal> &natural,
                                    qreal available);
    // What a screen reader says for the tile, which has no label of its own: what it shows in
    // reading order (name, branch, "Git-Stand <summary>", subtitle), without symbols and the
    // separator, each whole even where the drawing shortens it.
    QString accessibilityLabel() const;

    void draw(WidgetScene &scene, const QRectF &rect) const;
};

// The small widget's one entry: a 64-point icon with its running dot, the name and, when there
// is one, the branch, centred in `rect`. Not a link itself: the whole small widget is.
struct SmallTile
{
    static constexpr qreal iconSize = 64;

    Tile tile;

    void draw(WidgetScene &scene, const QRectF &rect) const;
};
