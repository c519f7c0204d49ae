// The X11 hot-key service against a real X server: keys sent with xdotool launch the store's
// entries, every lock state is grabbed and given back, a key held by another program is
// reported, and presses and releases are matched the way keyboards and servers send them.

#include "core/store.h"
#include "platform/linux/x11hotkeys.h"
#include "support/capturinglog.h"
#include "support/recordingalerts.h"
#include "support/recordingworkspace.h"
#include "support/testhome.h"
#include "xkeys.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QThread>

namespace {

// Carbon codes: K = 0x28, J = 0x26; control 4096 + option 2048.
const KeyCombo ctrlAltK{0x28, 6144};
const KeyCombo ctrlAltJ{0x26, 6144};
const QString nameK = QStringLiteral("item-AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");

xcb_connection_t *connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Runs xdotool, which types through XTEST like a keyboard.
void xdotool(const QString &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments.split(QLatin1Char(' ')));
    QVERIFY2(process.waitForFinished(10000), qPrintable(arguments));
    QCOMPARE(process.exitCode(), 0);
}

// Another program holding a key combination on the root window, until the object goes.
class Holder
{
public:
    ~Holder()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // "grabbed", "refused" or "no key"; `modifiers` as "ctrl+alt+numlock".
    QString start(quint32 keysym, const QString &modifiers)
    {
        m_process.start(
            QStringLiteral(HOTKEY_HOLDER),
            {QString::number(keysym), modifiers.isEmpty() ? QStringLiteral("none") : modifiers});
        if (!m_process.waitForStarted())
            return QStringLiteral("not started");
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

private:
    QProcess m_process;
};

struct Fixture
{
    TestHome home;
    CapturingLog log;
    RecordingAlerts alerts;
    RecordingWorkspace workspace;
};

std::unique_ptr<X11HotKeys> newService()
{
    auto service = X11HotKeys::create();
    if (!service)
        qFatal("no X11 connection");
    return service;
}

QByteArray fileEntry(const QString &id, const QString &path, const QByteArray &shortcut)
{
    return "{\"appPath\":\"\",\"autoStart\":false,\"command\":\"\",\"filePath\":\"" + path.toUtf8()
           + "\",\"iconAppPath\":\"\",\"id\":\"" + id.toUtf8()
           + "\",\"kind\":\"file\",\"name\":\"Notiz\"," + shortcut
           + "\"terminalAppPath\":\"/usr/bin/x-terminal-emulator\",\"workingDirectory\":\"\"}";
}

} // namespace

class TestHotKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultServiceGrabsOnX11()
    {
        Fixture f;
        const std::unique_ptr<HotKeyService> service = HotKeyService::createDefault();
        QVERIFY(dynamic_cast<X11HotKeys *>(service.get()));
        QVERIFY(f.log.lines.isEmpty());
    }

    void storeLaunchesEntryThroughItsKey()
    {
        Fixture f;
        const QString target = f.home.home() + QStringLiteral("/notiz.txt");
        const QString other = f.home.home() + QStringLiteral("/andere.txt");
        TestHome::writeFile(target, "Notiz");
        TestHome::writeFile(other, "Andere");
        TestHome::writeFile(
            Store::defaultFilePath(),
            "{\"groups\":[],\"items\":["
                + fileEntry(nameK.mid(5), target,
                            "\"shortcut\":{\"carbonKeyCode\":40,\"carbonModifiers\":6144},")
                + "],\"version\":2}");

        const auto service = newService();
        ScopedService<HotKeyService> scope(service.get());
        Store store(Store::defaultFilePath());
        QCOMPARE(store.items().size(), 1);
        QCOMPARE(Store::shortcutName(store.items().first().id), nameK);
        QCOMPARE(service->shortcut(nameK), ctrlAltK);
        QVERIFY(service->isActive(nameK));

        xdotool(QStringLiteral("key ctrl+alt+k"));
        QTRY_COMPARE(f.workspace.requests, QStringList{QStringLiteral("file ") + target});

        // Deleting the entry frees its key. A second entry on Ctrl+Alt+J is pressed after K:
        // once J has launched, a K press would have been handled before it.
        LaunchItem marker;
        marker.kind = LaunchKind::File;
        marker.filePath = other;
        marker.shortcut = ctrlAltJ;
        store.setItems({marker});
        QVERIFY(!service->shortcut(nameK));
        QVERIFY(!service->isActive(nameK));
        xdotool(QStringLiteral("key ctrl+alt+k ctrl+alt+j"));
        QTRY_COMPARE(f.workspace.requests, (QStringList{QStringLiteral("file ") + target,
                                                        QStringLiteral("file ") + other}));
        QVERIFY(f.alerts.shown.isEmpty());

        Holder holder;
        QCOMPARE(holder.start(XK_k, QStringLiteral("ctrl+alt")), QStringLiteral("grabbed"));
    }

    void storedShortcutsAreActiveAtStart_data()
    {
        QTest::addColumn<QStringList>("typing");
        QTest::newRow("tap") << QStringList{QStringLiteral("key ctrl+alt+k")};
        QTest::newRow("modifiers released first")
            << QStringList{QStringLiteral("keydown ctrl+alt+k"), QStringLiteral("keyup ctrl+alt"),
                           QStringLiteral("keyup k")};
        QTest::newRow("with NumLock on")
            << QStringList{QStringLiteral("key Num_Lock"), QStringLiteral("key ctrl+alt+k"),
                           QStringLiteral("key Num_Lock")};
    }

    void storedShortcutsAreActiveAtStart()
    {
        QFETCH(QStringList, typing);
        Fixture f;
        newService()->setShortcut(ctrlAltK, nameK);

        const auto service = newService();
        QVERIFY(service->isActive(nameK));
        QStringList calls;
        service->onKeyUp(nameK, [&] {
            QCOMPARE(QThread::currentThread(), qApp->thread());
            calls.append(QStringLiteral("first"));
        });
        service->onKeyUp(nameK, [&] { calls.append(QStringLiteral("second")); });
        service->onKeyUp(QStringLiteral("item-other"),
                         [&] { calls.append(QStringLiteral("other")); });

        for (const QString &step : std::as_const(typing))
            xdotool(step);
        QTRY_COMPARE(calls, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        QVERIFY(f.log.lines.isEmpty());
    }

    void everyLockStateIsGrabbedAndGivenBack_data()
    {
        QTest::addColumn<QString>("modifiers");
        QTest::newRow("no lock") << QStringLiteral("ctrl+alt");
        QTest::newRow("CapsLock") << QStringLiteral("ctrl+alt+lock");
        QTest::newRow("NumLock") << QStringLiteral("ctrl+alt+numlock");
        QTest::newRow("both") << QStringLiteral("ctrl+alt+numlock+lock");
    }

    void everyLockStateIsGrabbedAndGivenBack()
    {
        QFETCH(QString, modifiers);
        Fixture f;
        QVERIFY2(XKeys::numLockMask(connection()), "the server maps no modifier to NumLock");
        const auto service = newService();

        service->setShortcut(ctrlAltK, nameK);
        {
            Holder holder;
            QCOMPARE(holder.start(XK_k, modifiers), QStringLiteral("refused"));
        }
        service->reset({nameK});
        QVERIFY(!service->shortcut(nameK));
        Holder holder;
        QCOMPARE(holder.start(XK_k, modifiers), QStringLiteral("grabbed"));
    }

    void keyHeldByAnotherProgram_data()
    {
        QTest::addColumn<bool>("storedBeforeStart");
        QTest::newRow("stored while running") << false;
        QTest::newRow("stored before start") << true;
    }

    void keyHeldByAnotherProgram()
    {
        QFETCH(bool, storedBeforeStart);
        Fixture f;
        Holder holder;
        QCOMPARE(holder.start(XK_j, QStringLiteral("ctrl+alt")), QStringLiteral("grabbed"));

        std::unique_ptr<X11HotKeys> service;
        if (storedBeforeStart) {
            StoredHotKeys().setShortcut(ctrlAltJ, nameK);
            service = newService();
        } else {
            service = newService();
            service->setShortcut(ctrlAltJ, nameK);
        }
        QCOMPARE(f.log.lines,
                 QStringList{QStringLiteral("Zandrit: Tastenkürzel ") + nameK
                             + QStringLiteral(" ist bereits von einem anderen Programm belegt")});
        QCOMPARE(service->shortcut(nameK), ctrlAltJ);
        QVERIFY(!service->isActive(nameK));
        QCOMPARE(service->state(nameK), HotKeyService::State::Taken);

        // The lock states the server did grant were given back at once.
        Holder numLock;
        QCOMPARE(numLock.start(XK_j, QStringLiteral("ctrl+alt+numlock")),
                 QStringLiteral("grabbed"));

        // Other shortcuts keep working, and the refused one can be cleared.
        int fired = 0;
        service->onKeyUp(QStringLiteral("item-k"), [&] { ++fired; });
        service->setShortcut(ctrlAltK, QStringLiteral("item-k"));
        xdotool(QStringLiteral("key ctrl+alt+j ctrl+alt+k"));
        QTRY_COMPARE(fired, 1);
        QCOMPARE(service->state(QStringLiteral("item-k")), HotKeyService::State::Active);
        service->reset({nameK});
        QVERIFY(!service->shortcut(nameK));
        QCOMPARE(service->state(nameK), HotKeyService::State::None);
        QCOMPARE(f.log.lines.size(), 1);
    }

    // Paused, the service holds no key: another program may grab the combination and a press
    // runs no handler; a shortcut stored meanwhile is grabbed with the others at the resume.
    void pausedServiceHoldsNoKey()
    {
        Fixture f;
        const auto service = newService();
        int firedK = 0;
        int firedJ = 0;
        service->onKeyUp(nameK, [&] { ++firedK; });
        service->onKeyUp(QStringLiteral("item-j"), [&] { ++firedJ; });
        service->setShortcut(ctrlAltK, nameK);

        service->pause();
        service->pause(); // pauses nest
        QVERIFY(service->isPaused());
        QVERIFY(!service->isActive(nameK));
        {
            Holder holder;
            QCOMPARE(holder.start(XK_k, QStringLiteral("ctrl+alt+numlock")),
                     QStringLiteral("grabbed"));
        }
        service->setShortcut(ctrlAltJ, QStringLiteral("item-j"));
        QVERIFY(!service->isActive(QStringLiteral("item-j")));
        QCOMPARE(service->state(QStringLiteral("item-j")), HotKeyService::State::Active);
        xdotool(QStringLiteral("key ctrl+alt+k ctrl+alt+j"));
        service->resume();
        QVERIFY(service->isPaused());
        QVERIFY(!service->isActive(nameK));

        service->resume();
        QVERIFY(!service->isPaused());
        QVERIFY(service->isActive(nameK));
        QVERIFY(service->isActive(QStringLiteral("item-j")));
        // The presses while paused went by; K after J shows nothing of them is left waiting.
        xdotool(QStringLiteral("key ctrl+alt+j ctrl+alt+k"));
        QTRY_COMPARE(firedK, 1);
        QCOMPARE(firedJ, 1);
        Holder holder;
        QCOMPARE(holder.start(XK_k, QStringLiteral("ctrl+alt")), QStringLiteral("refused"));
        QVERIFY(f.log.lines.isEmpty());
        service->resume(); // one too many changes nothing
        QVERIFY(service->isActive(nameK));
    }

    // A combination another program took while the service was paused is reported as taken.
    void keyTakenWhilePaused()
    {
        Fixture f;
        const auto service = newService();
        service->setShortcut(ctrlAltK, nameK);
        service->pause();
        Holder holder;
        QCOMPARE(holder.start(XK_k, QStringLiteral("ctrl+alt")), QStringLiteral("grabbed"));
        service->resume();
        QVERIFY(!service->isActive(nameK));
        QCOMPARE(service->state(nameK), HotKeyService::State::Taken);
        QCOMPARE(f.log.lines,
                 QStringList{QStringLiteral("Zandrit: Tastenkürzel ") + nameK
                             + QStringLiteral(" ist bereits von einem anderen Programm belegt")});
    }

    void unknownKeyIsReported()
    {
        Fixture f;
        const auto service = newService();
        service->setShortcut(KeyCombo{0x0A, 256}, nameK);
        QCOMPARE(f.log.lines,
                 QStringList{QStringLiteral("Zandrit: Tastenkürzel ") + nameK
                             + QStringLiteral(" hat keine Taste auf dieser Tastatur")});
        QCOMPARE(service->shortcut(nameK), (KeyCombo{0x0A, 256}));
        QVERIFY(!service->isActive(nameK));
        QCOMPARE(service->state(nameK), HotKeyService::State::Failed);
    }

    // Events as the server may send them, fed to the filter directly. Each step is
    // "<kind><key>:<modifiers>:<time>": kind + press, - release, ~ release sent by a client.
    void pressAndReleaseMatching_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("fired");
        QTest::addColumn<QString>("consumed");
        QTest::newRow("tap") << "+k:ctrl+alt:1 -k:ctrl+alt:2" << 1 << "yy";
        QTest::newRow("modifiers up before the key") << "+k:ctrl+alt:1 -k::5" << 1 << "yy";
        QTest::newRow("locks on") << "+k:ctrl+alt+lock+numlock:1 -k:lock+numlock:2" << 1 << "yy";
        QTest::newRow("release sent by a client") << "+k:ctrl+alt:1 ~k::2" << 1 << "yy";
        QTest::newRow("held, repeat as presses")
            << "+k:ctrl+alt:1 +k:ctrl+alt:30 +k:ctrl+alt:60 -k:ctrl+alt:70" << 1 << "yyyy";
        QTest::newRow("held, repeat as release and press")
            << "+k:ctrl+alt:1 -k:ctrl+alt:30 +k:ctrl+alt:30 -k:ctrl+alt:60 +k:ctrl+alt:60 "
               "-k:ctrl+alt:90"
            << 1 << "yyyyyy";
        QTest::newRow("pressed twice")
            << "+k:ctrl+alt:1 -k:ctrl+alt:2 +k:ctrl+alt:3 -k::4" << 2 << "yyyy";
        QTest::newRow("modifier missing") << "+k:ctrl:1 -k:ctrl:2" << 0 << "nn";
        QTest::newRow("extra modifier") << "+k:ctrl+alt+shift:1 -k:ctrl+alt+shift:2" << 0 << "nn";
        QTest::newRow("release without press") << "-k:ctrl+alt:1" << 0 << "n";
        QTest::newRow("other key released") << "+k:ctrl+alt:1 -j:ctrl+alt:2" << 0 << "yn";
        QTest::newRow("other key, same modifiers") << "+j:ctrl+alt:1 -j:ctrl+alt:2" << 0 << "nn";
    }

    void pressAndReleaseMatching()
    {
        QFETCH(QString, steps);
        QFETCH(int, fired);
        QFETCH(QString, consumed);
        Fixture f;
        const auto service = newService();
        int count = 0;
        service->onKeyUp(nameK, [&] { ++count; });
        service->setShortcut(ctrlAltK, nameK);
        QVERIFY(service->isActive(nameK));

        const xcb_keycode_t k = XKeys::keycode(connection(), XK_k);
        const xcb_keycode_t j = XKeys::keycode(connection(), XK_j);
        const uint16_t numLock = XKeys::numLockMask(connection());
        QString taken;
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            const QStringList parts = step.mid(1).split(QLatin1Char(':'));
            xcb_key_press_event_t event{};
            event.response_type =
                step.startsWith(QLatin1Char('+')) ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
            if (step.startsWith(QLatin1Char('~')))
                event.response_type |= 0x80;
            event.detail = parts[0] == QLatin1String("k") ? k : j;
            for (const QString &word : parts[1].split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
                const QHash<QString, uint16_t> bits{{QStringLiteral("shift"), XCB_MOD_MASK_SHIFT},
                                                    {QStringLiteral("lock"), XCB_MOD_MASK_LOCK},
                                                    {QStringLiteral("ctrl"), XCB_MOD_MASK_CONTROL},
                                                    {QStringLiteral("alt"), XCB_MOD_MASK_1},
                                                    {QStringLiteral("numlock"), numLock}};
                event.state |= bits.value(word);
            }
            event.time = parts[2].toUInt();
            event.root = event.event = XCB_WINDOW_NONE;
            const bool took = service->nativeEventFilter("xcb_generic_event_t", &event, nullptr);
            taken += took ? QLatin1Char('y') : QLatin1Char('n');
        }
        QCOMPARE(taken, consumed);
        QCOMPARE(count, 0); // never while the events are read
        QCoreApplication::sendPostedEvents();
        QCOMPARE(count, fired);
    }
};

QTEST_MAIN(TestHotKeys)
#include "tst_hotkeys.moc"
