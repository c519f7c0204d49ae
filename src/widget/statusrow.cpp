#include "widget/statusrow.h"

#include "shared/widgetshared.h"
#include "widget/rowfit.h"
#include "widget/textfit.h"
#include "widget/widgetscene.h"
#include "widget/widgettext.h"

#include <cmath>

using WidgetText::tr;

namespace {

constexpr qreal spacing = 12;
constexpr qreal dotEdge = 9;
constexpr qreal dotGap = 3;
constexpr qreal smallest = 0.8;

// The whole hours of `age`, when they fit a signed 64-bit integer.
std::optional<qint64> hours(double age)
{
    const double count = age / 3600;
    if (!std::isfinite(count) || count < -9.223372036854775808e18
        || count >= 9.223372036854775808e18)
        return std::nullopt;
    return qint64(count);
}

StatusItem entry(QString id, QString text, bool ok, std::optional<QUrl> url, QString label)
{
    return {std::move(id), std::move(text), ok ? StatusDot::Colour::Green : StatusDot::Colour::Red,
            std::move(url), std::move(label)};
}

} // namespace

QString StatusRow::runningText(std::optional<qint64> percent)
{
    if (!percent)
        return tr("Backup: läuft");
    return tr("Backup: läuft %1 %").arg(*percent);
}

QString StatusRow::backupText(std::optional<double> age)
{
    const std::optional<qint64> count = age ? hours(*age) : std::nullopt;
    if (!count)
        return tr("Backup: keins");
    if (*count <= 0)
        return tr("Backup: eben");
    if (*count >= 48)
        return tr("Backup: %1 T").arg(*count / 24);
    return tr("Backup: %1 Std").arg(*count);
}

std::optional<double> StatusRow::backupAge(const WidgetStatus::Backup &backup, const QDateTime &now)
{
    if (!backup.last)
        return std::nullopt;
    const double age = double(now.toMSecsSinceEpoch()) / 1000.0 - *backup.last;
    if (!hours(age))
        return std::nullopt;
    return age;
}

StatusItem StatusRow::backupItem(const WidgetStatus::Backup &backup, const QDateTime &now)
{
    StatusItem item;
    item.id = QStringLiteral("timemachine");
    item.url = WidgetShared::openURL(item.id);
    if (backup.running.value_or(false)) {
        item.text = runningText(backup.percent);
        item.dot = StatusDot::Colour::Orange;
    } else {
        const std::optional<double> age = backupAge(backup, now);
        item.text = backupText(age);
        item.dot = age && *age <= 259200 ? StatusDot::Colour::Green : StatusDot::Colour::Red;
    }
    item.accessibilityLabel = tr("Déjà Dup, %1, öffnen").arg(item.text);
    return item;
}

QList<StatusItem> StatusRow::items(const QDateTime &now) const
{
    QList<StatusItem> items;
    for (const WidgetStatus::Port &port : status.ports) {
        const QString target = QStringLiteral("port/%1").arg(port.port);
        items.append(entry(target, QStringLiteral(":%1").arg(port.port), port.open,
                           WidgetShared::openURL(target),
                           (port.open ? tr("Port %1, läuft, im Browser öffnen")
                                      : tr("Port %1, nicht erreichbar, im Browser öffnen"))
                               .arg(port.port)));
    }
    if (status.backup)
        items.append(backupItem(*status.backup, now));
    if (status.tailscale) {
        items.append(
            entry(QStringLiteral("tailscale"), QStringLiteral("Tailscale"), *status.tailscale,
                  std::nullopt,
                  *status.tailscale ? tr("Tailscale, verbunden") : tr("Tailscale, getrennt")));
    }
    for (int i = 0; i < status.hosts.size(); ++i) {
        const WidgetStatus::Host &host = status.hosts[i];
        const QString target = QStringLiteral("host/%1").arg(i);
        items.append(entry(target, host.name, host.ok, WidgetShared::openURL(target),
                           (host.ok ? tr("%1, erreichbar, im Browser öffnen")
                                    : tr("%1, nicht erreichbar, im Browser öffnen"))
                               .arg(TextFit::bounded(host.name))));
    }
    return items;
}

qreal StatusRow::height(const WidgetStyle &style)
{
    return std::max(dotEdge, std::ceil(style.lineHeight(TextStyle::Caption2)));
}

void StatusRow::draw(WidgetScene &scene, const QRectF &rect, const QDateTime &now) const
{
    const QList<StatusItem> all = items(now);
    if (all.isEmpty())
        return;
    const WidgetStyle &style = scene.style();
    const qreal fixed = all.size() * (dotEdge + dotGap) + (all.size() - 1) * spacing;
    qreal texts = 0;
    for (const StatusItem &item : all)
        texts += scene.textWidth(item.text, TextStyle::Caption2);
    const qreal room = rect.width() - fixed;
    const qreal scale = texts > room && texts > 0 ? std::max(smallest, room / texts) : 1.0;
    const QFontMetricsF metrics(style.font(TextStyle::Caption2, false, scale));
    QList<RowFit::Part> parts;
    for (const StatusItem &item : all)
        parts.append(RowFit::Part{TextFit::width(metrics, item.text)});
    const QList<qreal> widths = RowFit::widths(parts, room);

    qreal x = rect.left();
    for (int i = 0; i < all.size(); ++i) {
        const StatusItem &item = all[i];
        const QString shown = TextFit::elided(metrics, item.text, widths[i]);
        const QRectF dot(x, rect.center().y() - dotEdge / 2, dotEdge, dotEdge);
        scene.add(SceneImage{dot, StatusDot::image(item.dot)});
        const QRectF text(dot.right() + dotGap, rect.top(), widths[i], rect.height());
        scene.addText(text, shown, item.text, TextStyle::Caption2, false, style.secondary(),
                      Qt::AlignLeft | Qt::AlignVCenter, scale);
        if (item.url) {
            scene.addHotspot({WidgetHotspot::Role::Status, item.id,
                              QRectF(x, rect.top(), text.right() - x, rect.height()), *item.url,
                              shown == item.text ? QString() : TextFit::bounded(item.text),
                              item.accessibilityLabel});
        } else {
            scene.addLabel(QRectF(x, rect.top(), text.right() - x, rect.height()),
                           item.accessibilityLabel);
        }
        x = text.right() + spacing;
    }
}
