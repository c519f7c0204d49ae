#include "app/panel/allpanelwindow.h"

#include "app/panel/allitemsview.h"
#include "platform/desktopwindows.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Room around the card for its shadow, and how far the shadow falls downwards.
constexpr int shadowMargin = 18;
constexpr int shadowOffset = 4;
// The shadow's layers from its outer edge to the card, and the darkness of the innermost.
constexpr int shadowLayers = 14;
constexpr qreal shadowAlpha = 0.03;

} // namespace

AllPanelWindow::AllPanelWindow(QWidget *content, bool composited, Deactivated deactivated)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_composited(composited)
    , m_margin(composited ? shadowMargin : 0)
    , m_deactivated(std::move(deactivated))
{
    if (m_composited)
        setAttribute(Qt::WA_TranslucentBackground);
    else
        setAttribute(Qt::WA_OpaquePaintEvent); // the card covers all that the mask leaves
    auto *layout = new QVBoxLayout(this);
    // The content stays inside the border and, at the bottom, clear of the rounded corners.
    layout->setContentsMargins(m_margin + 1, m_margin + 1, m_margin + 3, m_margin + 10);
    layout->addWidget(content);
    setFocusProxy(content);
    create();
    DesktopWindows::shared().skipTaskbar(*windowHandle());
}

void AllPanelWindow::setCardGeometry(const QRect &card)
{
    setGeometry(card.adjusted(-m_margin, -m_margin, m_margin, m_margin));
}

QRect AllPanelWindow::cardRect() const
{
    return rect().adjusted(m_margin, m_margin, -m_margin, -m_margin);
}

void AllPanelWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_composited) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(cardRect()), cornerRadius, cornerRadius);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
}

void AllPanelWindow::paintEvent(QPaintEvent *)
{
    // The card looks the same each time: drawn once for a size, scale, palette and form, then
    // copied for each repaint of the rows above it and for the next card.
    const qreal ratio = devicePixelRatioF();
    const QString key = QStringLiteral("%1x%2@%3|%4|%5")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(palette().cacheKey())
                            .arg(m_composited);
    if (key != m_backgroundKey) {
        static QHash<QString, QPixmap> drawn;
        auto found = drawn.find(key);
        if (found == drawn.end()) {
            if (drawn.size() > 8)
                drawn.clear();
            found = drawn.insert(key, drawBackground(ratio));
        }
        m_background = *found;
        m_backgroundKey = key;
    }
    QPainter painter(this);
    if (m_composited)
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(0, 0, m_background);
}

QPixmap AllPanelWindow::drawBackground(qreal ratio) const
{
    QPixmap background(size() * ratio);
    background.setDevicePixelRatio(ratio);
    background.fill(Qt::transparent);
    QPainter painter(&background);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (m_composited) {
        // Rounded rectangles from the outer edge inwards, each a little darker: a soft edge.
        const QRectF card = QRectF(cardRect()).translated(0, shadowOffset);
        for (int layer = 0; layer < shadowLayers; ++layer) {
            const qreal grow = shadowMargin - shadowOffset - layer;
            const qreal alpha = shadowAlpha * (layer + 1) / shadowLayers;
            painter.setBrush(QColor::fromRgbF(0, 0, 0, float(alpha)));
            painter.drawRoundedRect(card.adjusted(-grow, -grow, grow, grow), cornerRadius + grow,
                                    cornerRadius + grow);
        }
    }
    const QRectF card = QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(palette().color(QPalette::Window));
    painter.setPen(QPen(AllItemsView::separatorColour(), 1));
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);
    return background;
}

void AllPanelWindow::mousePressEvent(QMouseEvent *event)
{
    // The shadow belongs to the window but is not the card: a click there is a click outside.
    QPainterPath card;
    card.addRoundedRect(QRectF(cardRect()), cornerRadius, cornerRadius);
    if (!card.contains(event->position()) && m_deactivated) {
        const Deactivated deactivated = m_deactivated;
        deactivated();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool AllPanelWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate && m_deactivated) {
        const Deactivated deactivated = m_deactivated;
        deactivated();
    }
    return QWidget::event(event);
}
