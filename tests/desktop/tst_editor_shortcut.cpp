// A shortcut recorded in the real zandrit's editor with keys typed through the X server
// (xdotool) launches its entry when pressed, and again after zandrit has quit and started anew.
// A combination that another entry already has is recorded too, without launching that entry,
// and every shortcut works again once the recording is over.

#include "support/traysession.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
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

QJsonObject storedEntry(const TrayZandrit &zandrit, int index = 0)
{
    const QByteArray text = TestHome::readFile(zandrit.storePath());
    return QJsonDocument::fromJson(text)
        .object()
        .value(QStringLiteral("items"))
        .toArray()
        .at(index)
        .toObject();
}

// Whether the fake terminal ran `command` since the record was last removed.
bool launched(const TrayZandrit &zandrit,
              const QByteArray &command = QByteArrayLiteral("echo zandrit-shortcut"))
{
    return TestHome::readFile(zandrit.record() + QStringLiteral(".script"))
        .contains("\n" + command + "\n");
}

// Whether the fake terminal ran anything since the record was last removed. Its record is
// written last, after the script's copy.
bool launchedAny(const TrayZandrit &zandrit)
{
    return QFile::exists(zandrit.record());
}

// Whether the fake terminal has finished a start that ran `command`.
bool finished(const TrayZandrit &zandrit, const QByteArray &command)
{
    return launchedAny(zandrit) && launched(zandrit, command);
}

LaunchItem shellEntry(const TrayZandrit &zandrit, const QString &name, const QString &command)
{
    LaunchItem shell;
    shell.name = name;
    shell.terminalAppPath = zandrit.terminalPath();
    shell.workingDirectory = QDir::tempPath();
    shell.command = command;
    return shell;
}

// Opens the editor from the tray menu and gives it the keyboard focus; its entry list has it.
QString openEditor(TrayZandrit &zandrit)
{
    if (zandrit.openMenu().isEmpty())
        return {};
    key(QStringLiteral("ctrl+comma"));
    // The window found is used as found: a second search may briefly miss it while it maps.
    const QString editor = waitFor([&] { return zandrit.editors().value(0); }, 30000);
    if (editor.isEmpty())
        return {};
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), editor});
    return editor;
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
        QVERIFY(!openEditor(zandrit).isEmpty());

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

    // The second entry gets the first one's Ctrl+Alt+K: the keys reach the recorder and launch
    // nothing. Afterwards the third entry's Ctrl+Alt+J launches it again, and Ctrl+Alt+K
    // launches both entries that have it.
    void combinationOfAnotherEntryIsRecorded()
    {
        TrayHost trayHost;
        trayHost.start();
        TrayZandrit zandrit;
        LaunchItem first = shellEntry(zandrit, QStringLiteral("Erster"), QStringLiteral("echo first"));
        first.shortcut = KeyCombo{0x28, 6144};
        const LaunchItem second =
            shellEntry(zandrit, QStringLiteral("Zweiter"), QStringLiteral("echo second"));
        LaunchItem third = shellEntry(zandrit, QStringLiteral("Dritter"), QStringLiteral("echo third"));
        third.shortcut = KeyCombo{0x26, 6144};
        zandrit.writeStore({}, {first, second, third});
        // Zandrit saves its store once it has loaded it and bound its hot keys; the file's time
        // tells when.
        const QDateTime written(QDate(2000, 1, 1), QTime(0, 0));
        {
            QFile file(zandrit.storePath());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
        }
        zandrit.start();

        // The stored shortcut works before anything is recorded.
        QVERIFY(!zandrit.waitForTrayIcon().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(zandrit.storePath()).lastModified() > written, 20000);
        key(QStringLiteral("ctrl+alt+k"));
        QTRY_VERIFY_WITH_TIMEOUT(finished(zandrit, "echo first"), 10000);
        forgetLaunch(zandrit);

        QVERIFY(!openEditor(zandrit).isEmpty());
        // The second entry, its recorder (kind, name, group, recorder), recording.
        key(QStringLiteral("Down Down"));
        key(QStringLiteral("Tab Tab Tab Tab Tab Tab space"));
        key(QStringLiteral("ctrl+alt+k"));
        QTRY_VERIFY_WITH_TIMEOUT(storedEntry(zandrit, 1).contains(QStringLiteral("shortcut")),
                                 10000);
        const QJsonObject shortcut =
            storedEntry(zandrit, 1).value(QStringLiteral("shortcut")).toObject();
        QCOMPARE(shortcut.value(QStringLiteral("carbonKeyCode")).toInt(), 0x28);
        QCOMPARE(shortcut.value(QStringLiteral("carbonModifiers")).toInt(), 6144);
        QCOMPARE(storedEntry(zandrit, 0).value(QStringLiteral("shortcut")).toObject(), shortcut);

        // Ctrl+Alt+J, pressed after the recording, launches the third entry; had the recorded
        // Ctrl+Alt+K launched anything, it would have come before.
        key(QStringLiteral("ctrl+alt+j"));
        QTRY_VERIFY_WITH_TIMEOUT(launchedAny(zandrit), 10000);
        QVERIFY(launched(zandrit, "echo third"));
        forgetLaunch(zandrit);

        // Both entries with Ctrl+Alt+K start; nothing else did since the start.
        key(QStringLiteral("ctrl+alt+k"));
        const QString all = zandrit.record() + QStringLiteral(".all");
        QTRY_VERIFY_WITH_TIMEOUT(TestHome::readFile(all).count("\necho first\n") == 2
                                     && TestHome::readFile(all).contains("\necho second\n"),
                                 10000);
        const QByteArray scripts = TestHome::readFile(all);
        QCOMPARE(scripts.count("\necho second\n"), 1);
        QCOMPARE(scripts.count("\necho third\n"), 1);
    }
};

QTEST_GUILESS_MAIN(TestEditorShortcut)
#include "tst_editor_shortcut.moc"
