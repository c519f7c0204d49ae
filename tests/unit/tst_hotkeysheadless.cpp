// The hot-key service where there is no X11 display (here: the offscreen platform): shortcuts
// are kept and answered across launches, nothing is grabbed, and the log says so once.

#include "platform/hotkeyservice.h"
#include "support/capturinglog.h"
#include "support/testhome.h"

#include <QGuiApplication>
#include <QTest>

class TestHotKeysHeadless : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsShortcutsWithoutActivatingThem()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        TestHome home;
        CapturingLog log;
        const QString line = QStringLiteral(
            "Zandrit: Keine X11-Anzeige: Tastenkürzel werden gespeichert, sind aber nicht aktiv");
        const QString name = QStringLiteral("item-AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
        const QString other = QStringLiteral("item-BBBBBBBB-CCCC-DDDD-EEEE-FFFFFFFFFFFF");

        {
            const auto service = HotKeyService::createDefault();
            QCOMPARE(log.lines, QStringList{line});
            int fired = 0;
            service->onKeyUp(name, [&] { ++fired; });
            service->setShortcut(KeyCombo{0x28, 6144}, name);
            service->setShortcut(KeyCombo{0x7A, 256}, other);
            service->setShortcut(KeyCombo{0x31, 4096}, other);
            QCOMPARE(service->shortcut(name), (KeyCombo{0x28, 6144}));
            QCOMPARE(service->shortcut(other), (KeyCombo{0x31, 4096}));
            QCOMPARE(service->state(name), HotKeyService::State::Unsupported);
            QCoreApplication::processEvents();
            QCOMPARE(fired, 0);
            QCOMPARE(log.lines, QStringList{line});
        }

        // The next launch answers the same values; a reset removes them for good.
        const auto next = HotKeyService::createDefault();
        QCOMPARE(log.lines, (QStringList{line, line}));
        QCOMPARE(next->shortcut(name), (KeyCombo{0x28, 6144}));
        QCOMPARE(next->shortcut(other), (KeyCombo{0x31, 4096}));
        next->reset({name});
        next->setShortcut(std::nullopt, other);
        QVERIFY(!next->shortcut(name));
        QCOMPARE(next->state(name), HotKeyService::State::None);
        QVERIFY(!HotKeyService::createDefault()->shortcut(other));
    }

    // Numbers beyond 32 bits are kept as they are, across launches.
    void keeps64BitNumbers()
    {
        TestHome home;
        CapturingLog log;
        const QString name = QStringLiteral("item-AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
        const KeyCombo big{0x100000028LL, std::numeric_limits<qint64>::min()};
        HotKeyService::createDefault()->setShortcut(big, name);
        QCOMPARE(HotKeyService::createDefault()->shortcut(name), big);
    }
};

QTEST_MAIN(TestHotKeysHeadless)
#include "tst_hotkeysheadless.moc"
