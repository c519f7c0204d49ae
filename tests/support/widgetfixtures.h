#pragma once

// Entries, palettes and checks for the tests of the widget's views: entries as the provider
// makes them for each family, light and dark desktops, and the geometry every drawing keeps.

#include "widget/widgetfamily.h"
#include "widget/widgetscene.h"
#include "widget/zandritentry.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QStringList>

namespace WidgetFixtures {

// When the fixtures' entries were built; backup ages count from here.
inline QDateTime when()
{
    return QDateTime(QDate(2024, 5, 6), QTime(12, 0), Qt::UTC);
}

inline QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xf6, 0xf5, 0xf4));
    palette.setColor(QPalette::WindowText, QColor(0x24, 0x1f, 0x31));
    palette.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, QColor(0x24, 0x1f, 0x31));
    return palette;
}

inline QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x24, 0x24, 0x24));
    palette.setColor(QPalette::WindowText, QColor(0xf6, 0xf5, 0xf4));
    palette.setColor(QPalette::Highlight, QColor(0x78, 0xae, 0xed));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::Text, QColor(0xf6, 0xf5, 0xf4));
    return palette;
}

// An application icon: a rounded square of `colour` with a white letter.
inline QImage icon(const QColor &colour, const QString &letter)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(4, 4, 56, 56), 12, 12);
    QFont font = painter.font();
    font.setPixelSize(32);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(4, 4, 56, 56), Qt::AlignCenter, letter);
    return image;
}

inline QString groupId(int n)
{
    return QStringLiteral("11111111-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

inline QString itemId(int n)
{
    return QStringLiteral("AAAAAAAA-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

inline Tile appTile(int n, const QString &name, const QString &group = QString(),
                    bool running = false)
{
    static const QList<QColor> colours = {QColor(0x35, 0x84, 0xe4), QColor(0xe0, 0x1b, 0x24),
                                          QColor(0x26, 0xa2, 0x69), QColor(0xf6, 0xd3, 0x2d),
                                          QColor(0x91, 0x41, 0xac), QColor(0xff, 0x78, 0x00),
                                          QColor(0x98, 0x6a, 0x44), QColor(0x5e, 0x5c, 0x64)};
    Tile tile;
    tile.id = itemId(n);
    tile.name = name;
    tile.isApp = true;
    tile.icon = icon(colours[n % colours.size()], name.left(1));
    tile.isRunning = running;
    tile.groupID = group;
    return tile;
}

inline Tile rowTile(int n, const QString &name, const QString &subtitle,
                    const QString &branch = QString(), const QString &summary = QString(),
                    const QString &group = QString(), bool withIcon = false)
{
    Tile tile;
    tile.id = itemId(n);
    tile.name = name;
    tile.subtitle = subtitle;
    tile.branch = branch;
    tile.gitSummary = summary;
    tile.groupID = group;
    if (withIcon)
        tile.icon = icon(QColor(0x5e, 0x5c, 0x64), name.left(1));
    return tile;
}

// A status with every kind of item: an open and a closed port, a backup of 5 hours, Tailscale
// up, a reachable and an unreachable host.
inline WidgetStatus fullStatus()
{
    WidgetStatus status;
    status.ports = {{8080, true}, {5432, false}};
    WidgetStatus::Backup backup;
    backup.last = double(when().toSecsSinceEpoch() - 5 * 3600);
    backup.running = false;
    status.backup = backup;
    status.tailscale = true;
    status.hosts = {{QStringLiteral("intranet"), true, QStringLiteral("https://intranet.example")},
                    {QStringLiteral("status.example.org"), false,
                     QStringLiteral("https://status.example.org")}};
    return status;
}

inline SystemSnapshot snapshot(WidgetFamily family)
{
    SystemSnapshot system;
    system.freeSpace = QStringLiteral("123,45 GB frei");
    system.ip = QStringLiteral("192.168.178.24");
    if (family == WidgetFamily::Large || family == WidgetFamily::ExtraLarge)
        system.status = fullStatus();
    return system;
}

inline QList<FilterChip> chips(const QString &active = QString())
{
    return {
        {QString(), QStringLiteral("Alle"), QStringLiteral("square.grid.2x2"), active.isEmpty()},
        {groupId(1), QStringLiteral("Werkzeuge"), QStringLiteral("hammer"), active == groupId(1)},
        {groupId(2), QStringLiteral("Projekte"), QStringLiteral("folder"), active == groupId(2)}};
}

// The mixed entries of a full feed: applications (two of them running) and terminal entries
// with branches, git summaries and subtitles, one of them with a long subtitle and name.
inline QList<Tile> mixedTiles(int count)
{
    const QStringList apps = {"Firefox",  "Terminal", "Dateien", "Editor", "Rechner",
                              "Kalender", "Musik",    "Fotos",   "Karten", "Uhr"};
    QList<Tile> tiles;
    for (int i = 0; i < count; ++i) {
        if (i % 3 != 2) {
            tiles.append(appTile(i + 1, apps[i % apps.size()] + (i >= 10 ? QString::number(i) : ""),
                                 QString(), i == 0 || i == 4));
        } else {
            const int k = i / 3;
            if (k % 3 == 0)
                tiles.append(rowTile(i + 1, QStringLiteral("zandrit Server %1").arg(k),
                                     QStringLiteral("~/dev/zandrit"), QStringLiteral("main"),
                                     QStringLiteral("●3 ↑1")));
            else if (k % 3 == 1)
                tiles.append(
                    rowTile(i + 1, QStringLiteral("Website bauen und veröffentlichen %1").arg(k),
                            QStringLiteral("~/Projekte/kunden/sehr-langer-ordnername/website"),
                            QStringLiteral("feature/neues-layout"), QStringLiteral("↓2")));
            else
                tiles.append(rowTile(i + 1, QStringLiteral("Notizen %1").arg(k),
                                     QStringLiteral("~/Dokumente/notizen.md")));
        }
    }
    return tiles;
}

// A full, flat (not sectioned) entry of the family: as many tiles as it shows, running entries,
// git summaries, the chips of two groups (not for small) and the full status (large and extra
// large).
inline ZandritEntry fullEntry(WidgetFamily family, bool withChips = true)
{
    ZandritEntry entry;
    entry.date = when();
    entry.tiles = mixedTiles(WidgetFamilies::tileCap(family));
    entry.total = int(entry.tiles.size());
    if (family != WidgetFamily::Small) {
        if (withChips)
            entry.chips = chips();
        entry.system = snapshot(family);
    }
    return entry;
}

inline ZandritEntry emptyEntry(WidgetFamily family, bool withChips)
{
    ZandritEntry entry;
    entry.date = when();
    if (withChips && family != WidgetFamily::Small)
        entry.chips = chips(groupId(2));
    if (family != WidgetFamily::Small)
        entry.system = snapshot(family);
    return entry;
}

inline QList<WidgetGroup> groups(int count)
{
    static const QStringList names = {"Werkzeuge", "Projekte", "Kunden", "Privat",
                                      "Musik",     "Server",   "Grafik", "Büro",
                                      "Spiele",    "Lernen",   "Reisen", "Einkauf"};
    static const QStringList symbols = {"hammer",         "folder",        "briefcase",  "house",
                                        "music.note",     "terminal",      "paintbrush", "doc.text",
                                        "gamecontroller", "graduationcap", "airplane",   "cart"};
    QList<WidgetGroup> list;
    for (int i = 0; i < count; ++i)
        list.append({groupId(i + 1), names[i % names.size()], symbols[i % symbols.size()]});
    return list;
}

// A sectioned entry: `count` tiles spread over `groupCount` groups in turn (every fifth tile
// without a group), the groups in `collapsed` folded in, the full status and no chips.
inline ZandritEntry sectionedEntry(WidgetFamily family, int count, int groupCount,
                                   const QSet<QString> &collapsed = {}, int total = -1)
{
    ZandritEntry entry;
    entry.date = when();
    entry.groups = groups(groupCount);
    entry.tiles = mixedTiles(count);
    for (int i = 0; i < entry.tiles.size(); ++i)
        entry.tiles[i].groupID = i % 5 == 4 ? QString() : groupId(i % groupCount + 1);
    entry.total = total < 0 ? int(entry.tiles.size()) : total;
    entry.sectioned = true;
    entry.collapsed = collapsed;
    entry.system = snapshot(family);
    return entry;
}

// What is wrong with the geometry of a drawing: a part outside the widget, or a tile that
// overlaps another part. Empty when nothing is.
inline QStringList geometryProblems(const WidgetScene &scene)
{
    QStringList problems;
    const QList<WidgetHotspot> &hotspots = scene.hotspots();
    const QRectF widget = scene.rect();
    for (int i = 0; i < hotspots.size(); ++i) {
        const WidgetHotspot &a = hotspots[i];
        if (!widget.contains(a.rect))
            problems << QStringLiteral("%1 outside the widget").arg(a.target);
        if (a.role == WidgetHotspot::Role::Widget)
            continue;
        for (int j = i + 1; j < hotspots.size(); ++j) {
            const WidgetHotspot &b = hotspots[j];
            if (b.role == WidgetHotspot::Role::Widget)
                continue;
            if (a.rect.intersected(b.rect).width() > 0.01
                && a.rect.intersected(b.rect).height() > 0.01)
                problems << QStringLiteral("%1 overlaps %2").arg(a.target, b.target);
        }
    }
    return problems;
}

// Chips of "Alle" and `groupCount` groups with names of different lengths; the chip at
// `active` (0: "Alle") is on.
inline QList<FilterChip> manyChips(int groupCount, int active = 0)
{
    static const QStringList names = {"Werkzeuge", "Projekte", "Kunden",  "Privat",
                                      "Musik",     "Server",   "Grafik",  "Büro",
                                      "Spiele",    "Lernen",   "Reisen",  "Einkauf",
                                      "Ein sehr langer Gruppenname mit vielen Wörtern"};
    static const QStringList symbols = {"hammer", "folder", "briefcase", "house", "music.note",
                                        "terminal", "paintbrush", "doc.text", "gamecontroller"};
    QList<FilterChip> list{{QString(), QStringLiteral("Alle"), QStringLiteral("square.grid.2x2"),
                            active == 0}};
    for (int i = 1; i <= groupCount; ++i)
        list.append({groupId(i), names[(i - 1) % names.size()] + QStringLiteral(" %1").arg(i),
                     symbols[(i - 1) % symbols.size()], active == i});
    return list;
}

// Where a primitive of the drawing lies.
inline QRectF primitiveRect(const ScenePrimitive &primitive)
{
    return std::visit([](const auto &each) { return each.rect; }, primitive);
}

// What is wrong with the filter bar of a drawing: a drawn part outside the widget, a chip that
// a click at its centre does not reach, chips shown out of their order or with a gap (the
// inactive chips shown are the first inactive ones), and an active chip that is not shown or
// does not show its name (whole, or its beginning and an ellipsis).
inline QStringList chipProblems(const WidgetScene &scene, const QList<FilterChip> &chips)
{
    QStringList problems;
    for (const ScenePrimitive &primitive : scene.primitives()) {
        if (!scene.rect().contains(primitiveRect(primitive)))
            problems << QStringLiteral("something drawn outside the widget");
    }
    QStringList shown;
    QHash<QString, QRectF> rects;
    for (const WidgetHotspot &hotspot : scene.hotspots()) {
        if (hotspot.role != WidgetHotspot::Role::Chip)
            continue;
        shown << hotspot.target;
        rects.insert(hotspot.target, hotspot.rect);
        if (scene.hotspotAt(hotspot.rect.center()) != &hotspot)
            problems << QStringLiteral("chip \"%1\" cannot be clicked").arg(hotspot.target);
    }
    QStringList inOrder;
    QStringList inactiveShown;
    QStringList firstInactive;
    for (const FilterChip &chip : chips) {
        if (shown.contains(chip.id))
            inOrder << chip.id;
        if (!chip.isActive && shown.contains(chip.id))
            inactiveShown << chip.id;
    }
    for (const FilterChip &chip : chips) {
        if (!chip.isActive && firstInactive.size() < inactiveShown.size())
            firstInactive << chip.id;
    }
    if (inOrder != shown || inactiveShown != firstInactive)
        problems << QStringLiteral("chips shown out of order or with a gap: %1")
                        .arg(shown.join(QLatin1Char(',')));
    for (const FilterChip &chip : chips) {
        if (!chip.isActive)
            continue;
        if (!rects.contains(chip.id)) {
            problems << QStringLiteral("the active chip is not shown");
            continue;
        }
        bool named = false;
        for (const ScenePrimitive &primitive : scene.primitives()) {
            const auto *text = std::get_if<SceneText>(&primitive);
            if (!text || !rects.value(chip.id).contains(text->rect) || text->text.isEmpty())
                continue;
            named = named || text->text == chip.name
                    || (text->text.size() > 1 && text->text.endsWith(QStringLiteral("…"))
                        && chip.name.startsWith(text->text.chopped(1)));
        }
        if (!named)
            problems << QStringLiteral("the active chip's name is not drawn");
    }
    return problems;
}

inline QList<WidgetHotspot> hotspots(const WidgetScene &scene, WidgetHotspot::Role role)
{
    QList<WidgetHotspot> found;
    for (const WidgetHotspot &hotspot : scene.hotspots()) {
        if (hotspot.role == role)
            found.append(hotspot);
    }
    return found;
}

inline QStringList targets(const QList<WidgetHotspot> &hotspots)
{
    QStringList list;
    for (const WidgetHotspot &hotspot : hotspots)
        list << hotspot.target;
    return list;
}

inline QString artifact(const QString &name)
{
    const QString folder = qEnvironmentVariable("ZANDRIT_TEST_ARTIFACTS", QDir::tempPath());
    return folder + QLatin1Char('/') + name;
}

} // namespace WidgetFixtures
