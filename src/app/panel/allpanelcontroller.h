#pragma once

#include "app/panel/allpanelwindow.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QUuid>
#include <chrono>
#include <optional>

class AllItemsView;
class Store;

// The floating all-entries card, opened at the mouse pointer for "zandrit://all". There is never
// more than one: opening closes the card that is open. The card closes on Escape, after a
// launch, and as soon as it stops being the active window (a click elsewhere, another window
// or program taking the focus). Main thread.
class AllPanelController : public QObject
{
    Q_OBJECT
public:
    // The card's size in points.
    static constexpr QSize panelSize{340, 460};

    // A screen as the placement sees it: its whole area and the part left free by panels and
    // docks, in screen coordinates.
    struct ScreenArea
    {
        QRect frame;
        QRect available;
    };

    // The process-wide controller of the process-wide store, made on first use.
    static AllPanelController &shared();

    // A controller of the entries of `store`.
    explicit AllPanelController(Store &store, QObject *parent = nullptr);
    ~AllPanelController() override;

    // Closes any open card and opens a new one at the pointer, with an empty search, listing
    // the entries of `groupID` when given (none at all when it names no group), else all.
    void show(std::optional<QUuid> groupID);

    // Closes the open card, if any; it reports nothing more.
    void close();

    // Has warmUp() run once `delay` from now (a later call moves it), then warmUpDone()
    // emitted; without a delay, after startDelay().
    void warmUpLater();
    void warmUpLater(std::chrono::milliseconds delay);

    // Draws one card of all entries, window and content, into an image that is thrown away, so
    // that the first card the user opens finds the fonts, the entries' icons, the symbols and
    // the card's background ready. Nothing is mapped on screen, nothing takes the focus or any
    // input. Draws at most once, and not at all once a card was opened: then the work is done.
    // Whether it drew.
    bool warmUp();

    // Whether warmUp() has drawn its card.
    bool warmedUp() const { return m_warmedUp; }

    // How long after the start-up sequence the card is drawn unseen: one second, or the
    // milliseconds in ZANDRIT_TEST_WARMUP_DELAY where that holds a number (for tests).
    static std::chrono::milliseconds startDelay();

    // What happens when the card stops being the active window: the same as close().
    void windowDidResignKey();

    // The open card's window; null when none is open.
    AllPanelWindow *panel() const { return m_panel; }

    // The open card's content; null when none is open.
    AllItemsView *view() const;

    // Where a card of `size` goes for the pointer at `pointer`: centred on it horizontally, its
    // top edge 20 points above it, inside the available area of the first screen whose frame
    // holds the pointer (else of `primary`, else of 1200 × 800 at the origin) with 8 points to
    // spare on each side; in an area too small the right and top margins win.
    static QRect frame(QSize size, QPoint pointer, const QList<ScreenArea> &screens,
                       const std::optional<QRect> &primary);

    // frame() for the current pointer and screens.
    static QRect frame(QSize size);

signals:
    // warmUpLater()'s warmUp() has run, whether it drew or not.
    void warmUpDone();

private:
    Store &m_store;
    QPointer<AllPanelWindow> m_panel;
    QTimer m_warmUpTimer;
    // Whether show() was ever called, and whether warmUp() drew.
    bool m_opened = false;
    bool m_warmedUp = false;
};
