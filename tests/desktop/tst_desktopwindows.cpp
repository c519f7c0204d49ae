// Windows kept out of the taskbar and the pager on a real X server: the state written before
// the window is mapped and kept when Qt maps it, and for a mapped window the request to the
// window manager as a client message to the root window, seen by a stand-in window manager.

#include "platform/desktopwindows.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

xcb_connection_t *qtConnection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

QByteArray atomName(xcb_connection_t *connection, xcb_atom_t atom)
{
    xcb_get_atom_name_reply_t *reply =
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr);
    QByteArray name;
    if (reply)
        name = QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    std::free(reply);
    return name;
}

// The names in the window's _NET_WM_STATE property, in the property's order.
QByteArrayList netWmState(xcb_window_t window)
{
    xcb_connection_t *connection = qtConnection();
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0,
                         1024),
        nullptr);
    QByteArrayList names;
    if (reply && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            names.append(atomName(connection, atoms[i]));
    }
    std::free(reply);
    return names;
}

// Listens on the root window for the client messages a window manager would be sent.
class StandInWindowManager
{
public:
    StandInWindowManager()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~StandInWindowManager() { xcb_disconnect(m_connection); }

    // One _NET_WM_STATE request: the action, then the names of the two states, then the source.
    struct Request
    {
        xcb_window_t window = 0;
        uint32_t action = 0;
        QByteArray first;
        QByteArray second;
        uint32_t source = 0;
    };

    // The _NET_WM_STATE requests that arrived so far.
    QList<Request> requests()
    {
        const xcb_atom_t state = atom(m_connection, "_NET_WM_STATE");
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
                if (message->type == state && message->format == 32) {
                    const uint32_t *data = message->data.data32;
                    m_requests.append({message->window, data[0], atomName(m_connection, data[1]),
                                       data[2] ? atomName(m_connection, data[2]) : QByteArray(),
                                       data[3]});
                }
            }
            std::free(event);
        }
        return m_requests;
    }

private:
    xcb_connection_t *m_connection;
    QList<Request> m_requests;
};

const QByteArrayList skipStates = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};

} // namespace

class TestDesktopWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    // Qt adds the states of the window flags to the property when it maps the window.
    void stateBeforeTheFirstShow_data()
    {
        QTest::addColumn<Qt::WindowFlags>("flags");
        QTest::addColumn<QByteArrayList>("qtStates");
        QTest::newRow("widget window")
            << (Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint)
            << QByteArrayList{"_NET_WM_STATE_BELOW"};
        QTest::newRow("plain window") << Qt::WindowFlags(Qt::Window) << QByteArrayList{};
        QTest::newRow("kept on top")
            << (Qt::Tool | Qt::WindowStaysOnTopHint)
            << QByteArrayList{"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STAYS_ON_TOP"};
    }

    void stateBeforeTheFirstShow()
    {
        QFETCH(Qt::WindowFlags, flags);
        QFETCH(QByteArrayList, qtStates);
        StandInWindowManager manager;
        QWidget widget(nullptr, flags);
        widget.resize(120, 80);
        widget.winId();
        QWindow &window = *widget.windowHandle();
        const auto id = xcb_window_t(window.winId());

        DesktopWindows::shared().skipTaskbar(window);
        QCOMPARE(netWmState(id), skipStates);
        // Asking twice lists each state once.
        DesktopWindows::shared().skipTaskbar(window);
        QCOMPARE(netWmState(id), skipStates);

        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QCOMPARE(netWmState(id), skipStates + qtStates);
        QVERIFY(manager.requests().isEmpty());
    }

    // Once mapped, the property is the window manager's: the window asks it with a client
    // message and leaves the property alone.
    void shownWindowAsksTheWindowManager()
    {
        StandInWindowManager manager;
        QWidget widget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
        widget.resize(120, 80);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        const auto id = xcb_window_t(widget.winId());
        QCOMPARE(netWmState(id), QByteArrayList{"_NET_WM_STATE_BELOW"});

        DesktopWindows::shared().skipTaskbar(*widget.windowHandle());
        QTRY_COMPARE(manager.requests().size(), 1);
        const StandInWindowManager::Request request = manager.requests().first();
        QCOMPARE(request.window, id);
        QCOMPARE(request.action, 1u); // add
        QCOMPARE(request.first, skipStates[0]);
        QCOMPARE(request.second, skipStates[1]);
        QCOMPARE(request.source, 1u); // an application
        QCOMPARE(netWmState(id), QByteArrayList{"_NET_WM_STATE_BELOW"});
    }
};

QTEST_MAIN(TestDesktopWindows)
#include "tst_desktopwindows.moc"
