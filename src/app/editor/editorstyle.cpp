#include "app/editor/editorstyle.h"

#include "widget/statusdot.h"

#include <QGuiApplication>
#include <QWidget>
#include <memory>

namespace EditorStyle {
namespace {

// The widget style of the application's current palette and font, made again only when
// either changes (the rows of the lists ask for it at every paint).
const WidgetStyle &current()
{
    static std::unique_ptr<WidgetStyle> style;
    static qint64 palette = 0;
    static QString font;
    const qint64 paletteKey = QGuiApplication::palette().cacheKey();
    const QString fontKey = QGuiApplication::font().toString();
    if (!style || paletteKey != palette || fontKey != font) {
        style = std::make_unique<WidgetStyle>(WidgetStyle::current());
        palette = paletteKey;
        font = fontKey;
    }
    return *style;
}

} // namespace

QFont font(TextStyle style)
{
    return current().font(style);
}

void setTextStyle(QWidget *widget, TextStyle style)
{
    widget->setFont(font(style));
}

namespace {

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
        palette.setColor(role, colour);
    widget->setPalette(palette);
}

} // namespace

void setSecondary(QWidget *widget)
{
    setTextColour(widget, secondary());
}

void setRed(QWidget *widget)
{
    setTextColour(widget, red());
}

QColor primary()
{
    return current().primary();
}

QColor secondary()
{
    return current().secondary();
}

QColor red()
{
    return StatusDot::colour(StatusDot::Colour::Red);
}

QColor accent(qreal opacity)
{
    return current().accent(opacity);
}

QPixmap symbol(const QString &name, const QColor &colour, int size, const QWidget *widget)
{
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    const QImage image = current().symbol(name, colour, size, ratio);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

} // namespace EditorStyle
