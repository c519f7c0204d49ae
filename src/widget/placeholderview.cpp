#include "widget/placeholderview.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>

namespace {

constexpr int rowHeight = 24;
constexpr int chipHeight = 22;
constexpr int chipPadding = 8;
constexpr int gap = 8;
constexpr int systemHeight = 20;
constexpr int runningGutter = 10;

int columns(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::Small: return 1;
    case WidgetFamily::Medium: return 3;
    case WidgetFamily::Large: return 2;
    case WidgetFamily::ExtraLarge: return 4;
    }
    return 2;
}

QString mark(bool on)
{
    return on ? QStringLiteral("●") : QStringLiteral("○");
}

QString systemText(const SystemSnapshot &system)
{
    QStringList parts;
    if (system.showDisk)
        parts << system.freeSpace.value_or(QStringLiteral("—"));
    if (system.showNetwork)
        parts << system.ip.value_or(QCoreApplication::translate("Zandrit", "offline"));
    if (system.status) {
        for (const WidgetStatus::Port &port : system.status->ports)
            parts << QStringLiteral(":%1 %2").arg(port.port).arg(mark(port.open));
        if (system.status->tailscale)
            parts << QStringLiteral("Tailscale ") + mark(*system.status->tailscale);
        for (const WidgetStatus::Host &host : system.status->hosts)
            parts << host.name + QLatin1Char(' ') + mark(host.ok);
    }
    return parts.join(QStringLiteral("   "));
}

// Places rows of tiles and headers from the top of `area` until it is full.
class Rows
{
public:
    Rows(const QRect &area, int columns, QList<PlaceholderRegion> &out)
        : m_area(area)
        , m_columns(columns)
        , m_out(out)
        , m_y(area.top())
    {
    }

    void header(const WidgetGroup &group, bool collapsed)
    {
        section();
        const QRect rect(m_area.left(), m_y, m_area.width(), rowHeight);
        if (fits(rect)) {
            m_out.append({PlaceholderRegion::Kind::Header, rect,
                          (collapsed ? QStringLiteral("▸ ") : QStringLiteral("▾ ")) + group.name,
                          group.id, collapsed});
        }
        m_y += rowHeight;
    }

    void tile(const Tile &tile)
    {
        if (m_column == m_columns)
            newRow();
        const int width = m_area.width() / m_columns;
        const QRect rect(m_area.left() + m_column * width, m_y, width, rowHeight);
        if (fits(rect)) {
            m_out.append({PlaceholderRegion::Kind::Tile, rect, tile.name, tile.id, tile.isRunning});
        }
        ++m_column;
    }

    // Starts a new block of rows, a little apart from the one before.
    void section()
    {
        newRow();
        if (m_y > m_area.top())
            m_y += gap;
    }

    // Starts the next row unless the current one is still empty.
    void newRow()
    {
        if (m_column > 0)
            m_y += rowHeight;
        m_column = 0;
    }

private:
    bool fits(const QRect &rect) const { return rect.bottom() <= m_area.bottom(); }

    QRect m_area;
    int m_columns;
    QList<PlaceholderRegion> &m_out;
    int m_y;
    int m_column = 0;
};

} // namespace

QList<PlaceholderRegion> placeholderLayout(const ZandritEntry &entry, WidgetFamily family,
                                           const QFontMetrics &metrics)
{
    QList<PlaceholderRegion> regions;
    QRect area(QPoint(0, 0), WidgetFamilies::size(family));
    area =
        area.marginsRemoved(QMargins(WidgetFamilies::contentMargin, WidgetFamilies::contentMargin,
                                     WidgetFamilies::contentMargin, WidgetFamilies::contentMargin));

    if (entry.system) {
        const QRect rect(area.left(), area.bottom() - systemHeight + 1, area.width(), systemHeight);
        regions.append(
            {PlaceholderRegion::Kind::System, rect, systemText(*entry.system), {}, false});
        area.setBottom(rect.top() - gap - 1);
    }

    if (!entry.chips.isEmpty()) {
        int x = area.left();
        int y = area.top();
        for (const FilterChip &chip : entry.chips) {
            const int width = metrics.horizontalAdvance(chip.name) + 2 * chipPadding;
            if (x > area.left() && x + width > area.right() + 1) {
                x = area.left();
                y += chipHeight + gap / 2;
            }
            regions.append({PlaceholderRegion::Kind::Chip, QRect(x, y, width, chipHeight),
                            chip.name, chip.id, chip.isActive});
            x += width + gap / 2;
        }
        area.setTop(y + chipHeight + gap);
    }

    if (entry.tiles.isEmpty()) {
        regions.append(
            {PlaceholderRegion::Kind::Empty,
             area,
             QCoreApplication::translate("Zandrit", "Keine Einträge.\nZandrit öffnen und anlegen."),
             {},
             false});
        return regions;
    }
    if (family == WidgetFamily::Small) {
        const Tile &tile = entry.tiles.first();
        regions.append({PlaceholderRegion::Kind::Tile, area, tile.name, tile.id, tile.isRunning});
        return regions;
    }

    Rows rows(area, columns(family), regions);
    if (!entry.sectioned) {
        for (const Tile &tile : entry.tiles)
            rows.tile(tile);
        return regions;
    }
    QSet<QString> grouped;
    for (const WidgetGroup &group : entry.groups) {
        QList<Tile> members;
        for (const Tile &tile : entry.tiles) {
            if (tile.groupID == group.id)
                members.append(tile);
        }
        if (members.isEmpty())
            continue;
        grouped.insert(group.id);
        const bool collapsed = entry.collapsed.contains(group.id);
        rows.header(group, collapsed);
        if (!collapsed) {
            for (const Tile &tile : members)
                rows.tile(tile);
        }
    }
    rows.section();
    for (const Tile &tile : entry.tiles) {
        if (!grouped.contains(tile.groupID))
            rows.tile(tile);
    }
    return regions;
}

PlaceholderView::PlaceholderView(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(WidgetFamilies::size(m_family));
}

void PlaceholderView::setEntry(const ZandritEntry &entry, WidgetFamily family)
{
    m_entry = entry;
    m_family = family;
    m_pressed = -1;
    setFixedSize(WidgetFamilies::size(family));
    update();
}

QList<PlaceholderRegion> PlaceholderView::regions() const
{
    return placeholderLayout(m_entry, m_family, fontMetrics());
}

void PlaceholderView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Window));
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QColor text = colours.color(QPalette::WindowText);
    const QColor quiet = colours.color(QPalette::PlaceholderText);
    for (const PlaceholderRegion &region : regions()) {
        switch (region.kind) {
        case PlaceholderRegion::Kind::Chip:
            painter.setPen(Qt::NoPen);
            painter.setBrush(region.highlighted ? colours.color(QPalette::Highlight)
                                                : colours.color(QPalette::Button));
            painter.drawRoundedRect(region.rect, chipHeight / 2.0, chipHeight / 2.0);
            painter.setPen(region.highlighted ? colours.color(QPalette::HighlightedText) : text);
            painter.drawText(region.rect, Qt::AlignCenter, region.text);
            break;
        case PlaceholderRegion::Kind::Header: {
            QFont bold = font();
            bold.setBold(true);
            painter.setFont(bold);
            painter.setPen(text);
            painter.drawText(region.rect, Qt::AlignLeft | Qt::AlignVCenter, region.text);
            painter.setFont(font());
            break;
        }
        case PlaceholderRegion::Kind::Tile: {
            // A dot before the name while the entry runs, then its icon, then the name.
            QRect label = region.rect.adjusted(0, 0, -gap, 0);
            if (region.highlighted) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(0x2e, 0xa0, 0x43));
                painter.drawEllipse(QPoint(label.left() + 3, label.center().y()), 3, 3);
            }
            label.setLeft(label.left() + runningGutter);
            const auto tile = std::find_if(m_entry.tiles.cbegin(), m_entry.tiles.cend(),
                                           [&](const Tile &t) { return t.id == region.target; });
            if (tile != m_entry.tiles.cend() && tile->icon) {
                const QRect icon(label.left(), label.center().y() - 8, 16, 16);
                painter.drawImage(icon, *tile->icon);
                label.setLeft(icon.right() + 6);
            }
            painter.setPen(text);
            painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                             fontMetrics().elidedText(region.text, Qt::ElideRight, label.width()));
            break;
        }
        case PlaceholderRegion::Kind::Empty:
            painter.setPen(quiet);
            painter.drawText(region.rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                             region.text);
            break;
        case PlaceholderRegion::Kind::System:
            painter.setPen(quiet);
            painter.drawText(
                region.rect, Qt::AlignLeft | Qt::AlignVCenter,
                fontMetrics().elidedText(region.text, Qt::ElideRight, region.rect.width()));
            break;
        }
    }
}

const PlaceholderRegion *PlaceholderView::regionAt(const QList<PlaceholderRegion> &regions,
                                                   const QPoint &point) const
{
    for (const PlaceholderRegion &region : regions) {
        if (region.rect.contains(point))
            return &region;
    }
    return nullptr;
}

void PlaceholderView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = -1;
    if (event->button() != Qt::LeftButton)
        return;
    const QList<PlaceholderRegion> all = regions();
    if (const PlaceholderRegion *region = regionAt(all, event->position().toPoint()))
        m_pressed = int(region - all.constData());
}

void PlaceholderView::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = std::exchange(m_pressed, -1);
    if (event->button() != Qt::LeftButton || pressed < 0)
        return;
    const QList<PlaceholderRegion> all = regions();
    const PlaceholderRegion *region = regionAt(all, event->position().toPoint());
    if (!region || int(region - all.constData()) != pressed)
        return;
    switch (region->kind) {
    case PlaceholderRegion::Kind::Tile: Q_EMIT tileClicked(region->target); break;
    case PlaceholderRegion::Kind::Chip: Q_EMIT chipClicked(region->target); break;
    case PlaceholderRegion::Kind::Header: Q_EMIT headerClicked(region->target); break;
    default: break;
    }
}
