// A shortcut recorded in the real zandrit's editor with keys typed through the X server
// (xdotool) launches its entry when pressed, and again after zandrit has quit and started anew.

#include "support/traysession.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace TraySession;

namespace {

void key(const QString &keys)
{
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")}
            + keys.split(QLatin1Char(' ')));
}

QJsonObject storedEntry(const TrayZandrit &zandrit)
{
    const QByteArray text = TestHome::readFile(zandrit.storePath());
    return QJsonDocument::fromJson(text)
        .object()
        .value(QStringLiteral("items"))
        .toArray()
        .first()
        .toObject();
}

// Whether the fake terminal ran the entry's command since the record was last removed.
bool launched(const TrayZandrit &zandrit)
{
    return TestHome::readFile(zandrit.record() + QStringLiteral(".script"))
        .contains("\necho zandrit-shortcut\n");
}

void forgetLaunch(const TrayZandrit &zandrit)
{
    QFile::remove(zandrit.record());
    QFile::remove(zandrit.record() + QStringLiteral(".script"));
}

} // namespace

class TestEditorShortcut : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordedShortcutLaunchesAndSurvivesARestart()
    {
        TrayHost trayHost;
        trayHost.start();
        TrayZandrit zandrit;
        LaunchItem shell;
        shell.name = QStringLiteral("Konsole");
        shell.terminalAppPath = zandrit.terminalPath();
        shell.workingDirectory = QDir::tempPath();
        shell.command = QStringLiteral("echo zandrit-shortcut");
        zandrit.writeStore({}, {shell});
        zandrit.start();

        // Open the editor from the menu; it has the keyboard focus in its entry list.
        QVERIFY(!zandrit.openMenu().isEmpty());
        key(QStringLiteral("ctrl+comma"));
        QTRY_COMPARE_WITH_TIMEOUT(zandrit.editors().size(), 1, 30000);
        const QString editor = zandrit.editors().first();
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), editor});

        // The first entry, then through its form to the recorder: the kind, the name, the
        // group, the recorder. Space starts recording; Ctrl+Alt+K is recorded.
        key(QStringLiteral("Down"));
        key(QStringLiteral("Tab Tab Tab Tab Tab Tab space"));
        key(QStringLiteral("ctrl+alt+k"));
        QTRY_VERIFY_WITH_TIMEOUT(storedEntry(zandrit).contains(QStringLiteral("shortcut")), 10000);
        const QJsonObject shortcut =
            storedEntry(zandrit).value(QStringLiteral("shortcut")).toObject();
        QCOMPARE(shortcut.value(QStringLiteral("carbonKeyCode")).toInt(), 0x28);
        QCOMPARE(shortcut.value(QStringLiteral("carbonModifiers")).toInt(), 6144);
        QVERIFY(!launched(zandrit));

        // Pressed now, the shortcut launches the entry.
        key(QStringLiteral("ctrl+alt+k"));
        QTRY_VERIFY_WITH_TIMEOUT(launched(zandrit), 10000);

        // Quit ("Beenden") and start again: the shortcut still launches it.
        QVERIFY(!zandrit.openMenu().isEmpty());
        key(QStringLiteral("ctrl+q"));
        zandrit.waitForExit();
        forgetLaunch(zandrit);
        zandrit.start();
        QVERIFY(!zandrit.waitForTrayIcon().isEmpty());
        key(QStringLiteral("ctrl+alt+k"));
        QTRY_VERIFY_WITH_TIMEOUT(launched(zandrit), 10000);
    }
};

QTEST_GUILESS_MAIN(TestEditorShortcut)
#include "tst_editor_shortcut.moc"
