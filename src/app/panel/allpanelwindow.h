#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <functional>

// The window of the all-entries card: frameless, above other windows, out of the task bar,
// taking the keyboard focus. It draws the card, a rounded rectangle with a thin border, around
// its content. Where a compositor draws the screen the window is transparent around the card
// and casts a soft shadow; elsewhere it is exactly the card, its corners cut by a mask.
class AllPanelWindow : public QWidget
{
    Q_OBJECT
public:
    // Called once the window has stopped being the active window.
    using Deactivated = std::function<void()>;

    // `content` fills the card; `composited` chooses the transparent form.
    AllPanelWindow(QWidget *content, bool composited, Deactivated deactivated);

    // Places the card (not the window, which may be larger for the shadow) at `card`, in
    // screen coordinates.
    void setCardGeometry(const QRect &card);

    // The card's rectangle in this window's coordinates.
    QRect cardRect() const;

    // Forgets the deactivation callback: nothing is reported any more.
    void clearDeactivated() { m_deactivated = nullptr; }

    // The corner radius of the card.
    static constexpr int cornerRadius = 14;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    QPixmap drawBackground(qreal ratio) const;

    bool m_composited;
    int m_margin;
    Deactivated m_deactivated;
    // The card with its shadow, as drawn for the current size, scale and palette.
    QPixmap m_background;
    QString m_backgroundKey;
};
