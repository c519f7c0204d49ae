#include "app/panel/allpanelcontroller.h"

#include "app/panel/allitemsview.h"
#include "app/panel/allpanelwindow.h"
#include "core/store.h"
#include "platform/desktopwindows.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

using namespace std::chrono_literals;

namespace {

Q_LOGGING_CATEGORY(lcAllPanel, "zandrit.allpanel", QtWarningMsg)

// The space kept between the card and the edges of the available area.
constexpr int edgeMargin = 8;
// How far the card's top edge lies above the pointer.
constexpr int aboveThePointer = 20;

// One axis: `v` moved inside [lo + margin, hi - extent - margin]; where both cannot hold, the
// upper bound wins.
int clamped(int v, int lo, int hi, int extent)
{
    if (v <= lo + edgeMargin)
        v = lo + edgeMargin;
    if (hi - extent - edgeMargin < v)
        v = hi - extent - edgeMargin;
    return v;
}

} // namespace

AllPanelController &AllPanelController::shared()
{
    static AllPanelController *instance = new AllPanelController(Store::shared());
    return *instance;
}

AllPanelController::AllPanelController(Store &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    m_warmUpTimer.setSingleShot(true);
    connect(&m_warmUpTimer, &QTimer::timeout, this, [this] {
        warmUp();
        emit warmUpDone();
    });
}

AllPanelController::~AllPanelController()
{
    close();
}

AllItemsView *AllPanelController::view() const
{
    return m_panel ? m_panel->findChild<AllItemsView *>() : nullptr;
}

void AllPanelController::show(std::optional<QUuid> groupID)
{
    close();
    m_opened = true;
    auto *content = new AllItemsView(m_store, groupID, [self = QPointer(this)] {
        if (self)
            self->close();
    });
    auto *panel =
        new AllPanelWindow(content, DesktopWindows::shared().composited(), [self = QPointer(this)] {
            if (self)
                self->windowDidResignKey();
        });
    panel->setCardGeometry(frame(panelSize));
    m_panel = panel;
    panel->show();
    panel->raise();
    panel->activateWindow();
    DesktopWindows::shared().activate(*panel->windowHandle());
}

void AllPanelController::close()
{
    AllPanelWindow *panel = m_panel;
    if (!panel)
        return;
    // Nothing is reported back while the card goes away.
    panel->clearDeactivated();
    panel->hide();
    m_panel = nullptr;
    // Closing may come from inside the card's own event handling.
    panel->deleteLater();
}

void AllPanelController::warmUpLater()
{
    warmUpLater(startDelay());
}

void AllPanelController::warmUpLater(std::chrono::milliseconds delay)
{
    m_warmUpTimer.start(delay);
}

bool AllPanelController::warmUp()
{
    m_warmUpTimer.stop();
    if (m_warmedUp)
        return false;
    if (m_opened) {
        qCInfo(lcAllPanel, "no card drawn unseen: a card was opened before");
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    {
        // Never shown: its native window is made but not mapped, so it neither appears nor
        // takes the focus, and it reports nothing. The card draws itself into an image.
        AllPanelWindow window(new AllItemsView(m_store, std::nullopt, [] {}),
                              DesktopWindows::shared().composited(), nullptr);
        window.setCardGeometry(frame(panelSize));
        window.grab();
    }
    m_warmedUp = true;
    qCInfo(lcAllPanel, "all-entries card drawn unseen in %.1f ms",
           double(timer.nsecsElapsed()) / 1e6);
    return true;
}

std::chrono::milliseconds AllPanelController::startDelay()
{
    bool ok = false;
    const int fromTest = qEnvironmentVariableIntValue("ZANDRIT_TEST_WARMUP_DELAY", &ok);
    return ok && fromTest >= 0 ? std::chrono::milliseconds(fromTest) : 1000ms;
}

void AllPanelController::windowDidResignKey()
{
    close();
}

QRect AllPanelController::frame(QSize size, QPoint pointer, const QList<ScreenArea> &screens,
                                const std::optional<QRect> &primary)
{
    QRect area(0, 0, 1200, 800);
    const auto holder = std::find_if(screens.cbegin(), screens.cend(), [&](const ScreenArea &s) {
        return s.frame.contains(pointer);
    });
    if (holder != screens.cend())
        area = holder->available;
    else if (primary)
        area = *primary;

    // Screen coordinates grow downwards: the top edge is kept last, as it holds the search.
    const int x =
        clamped(pointer.x() - size.width() / 2, area.x(), area.x() + area.width(), size.width());
    int y = pointer.y() - aboveThePointer;
    const int bottom = area.y() + area.height();
    if (y + size.height() >= bottom - edgeMargin)
        y = bottom - edgeMargin - size.height();
    if (y < area.y() + edgeMargin)
        y = area.y() + edgeMargin;
    return QRect(QPoint(x, y), size);
}

QRect AllPanelController::frame(QSize size)
{
    QList<ScreenArea> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append({screen->geometry(), screen->availableGeometry()});
    std::optional<QRect> primary;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        primary = screen->availableGeometry();
    return frame(size, QCursor::pos(), screens, primary);
}
