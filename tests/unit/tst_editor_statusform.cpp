// The status form of the editor, driven with clicks and keys, against a status monitor with a
// stand-in probe and feed writer: every toggle and keystroke is one change of the monitor's
// settings, stored at once in the application's settings, and the texts stay as typed.

#include "app/editor/editorstate.h"
#include "app/editor/growingtextedit.h"
#include "app/editor/segmentedcontrol.h"
#include "app/editor/statusform.h"
#include "core/statusmonitor.h"
#include "platform/defaults.h"
#include "support/editorfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The settings as stored in the application's settings.
QJsonObject stored()
{
    const std::unique_ptr<QSettings> settings(Defaults::newSettings());
    return QJsonDocument::fromJson(settings->value(QStringLiteral("statusSettings")).toByteArray())
        .object();
}

// Types `text` into `widget` one character at a time, as a keyboard layout that has them would.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

struct Form
{
    Form()
    {
        StatusMonitor::Options options;
        options.changeDelay = 50ms;
        options.probe = [this](const StatusSettings &settings) {
            ++probes;
            Q_UNUSED(settings);
            return QtFuture::makeReadyFuture(WidgetStatus());
        };
        options.writeFeed = [this] { ++feedWrites; };
        monitor = std::make_unique<StatusMonitor>(options);
        view = std::make_unique<EditorView>(f.store, *monitor);
        view->resize(760, 480);
        view->show();
        view->modePicker()->segment(2)->click();
    }

    StatusForm *form() const { return qobject_cast<StatusForm *>(view->detail()); }

    void click(QCheckBox *box)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    }

    EditorFixture f;
    int probes = 0;
    int feedWrites = 0;
    std::unique_ptr<StatusMonitor> monitor;
    std::unique_ptr<EditorView> view;
};

} // namespace

class TestEditorStatusForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The sections and their rows, in order, with the defaults of the settings.
    void rows()
    {
        Form f;
        QVERIFY(f.form());
        QStringList headers;
        for (const QLabel *label : f.form()->widget()->findChildren<QLabel *>()) {
            if (label->font().bold())
                headers.append(label->text());
        }
        QCOMPARE(headers,
                 (QStringList{"Erste Zeile der Systemleiste", "Backup", "Lokale Server (Ports)",
                              "Verbindungen", "Server erreichbar"}));
        QVERIFY(f.form()->diskToggle()->isChecked());
        QVERIFY(f.form()->networkToggle()->isChecked());
        QVERIFY(!f.form()->timeMachineToggle()->isChecked());
        QVERIFY(!f.form()->tailscaleToggle()->isChecked());
        QCOMPARE(f.form()->diskToggle()->text(), QStringLiteral("Freier Speicher"));
        QCOMPARE(f.form()->portsField()->placeholderText(),
                 QStringLiteral("z. B. 4200, 8000, 3000"));
        QCOMPARE(f.form()->hostsField()->placeholderText(),
                 QStringLiteral("Name = http://adresse:port"));
        // The sidebar shows the note in this mode.
        bool note = false;
        for (const QLabel *label : f.view->findChildren<QLabel *>()) {
            note |= label->isVisible()
                    && label->text()
                           == QStringLiteral("Zusätzliche Zeile in der Systemleiste des Widgets "
                                             "(Groß und Extragroß).");
        }
        QVERIFY(note);
    }

    // "Freier Speicher" off and on: two changes, each stored, each rewriting the feed.
    void toggles()
    {
        Form f;
        QSignalSpy changes(f.monitor.get(), &StatusMonitor::settingsChanged);
        f.click(f.form()->diskToggle());
        QCOMPARE(f.monitor->settings().showDisk, false);
        QCOMPARE(stored().value(QStringLiteral("showDisk")).toBool(), false);
        f.click(f.form()->diskToggle());
        QCOMPARE(f.monitor->settings().showDisk, true);
        QCOMPARE(stored().value(QStringLiteral("showDisk")).toBool(), true);
        QCOMPARE(changes.size(), 2);
        QCOMPARE(f.feedWrites, 2);

        f.click(f.form()->networkToggle());
        f.click(f.form()->timeMachineToggle());
        f.click(f.form()->tailscaleToggle());
        const StatusSettings settings = f.monitor->settings();
        QCOMPARE(settings.showNetwork, false);
        QCOMPARE(settings.timeMachine, true);
        QCOMPARE(settings.tailscale, true);
        QCOMPARE(stored().value(QStringLiteral("tailscale")).toBool(), true);
        // A burst of changes gives one probe after the delay.
        QTRY_COMPARE(f.probes, 1);
    }

    // What is typed is kept exactly, also what the port and host rules skip.
    void textsAsTyped()
    {
        Form f;
        QSignalSpy changes(f.monitor.get(), &StatusMonitor::settingsChanged);
        const QString ports = QStringLiteral("8080, abc;; 99999");
        QTest::keyClicks(f.form()->portsField(), ports);
        QCOMPARE(changes.size(), ports.size());
        QCOMPARE(f.monitor->settings().portsText, ports);
        QCOMPARE(stored().value(QStringLiteral("portsText")).toString(), ports);
        QCOMPARE(f.monitor->settings().ports(), QList<int>{8080});

        GrowingTextEdit *hosts = f.form()->hostsField();
        QTest::keyClicks(hosts, QStringLiteral("NAS = http://nas.local:5000"));
        QTest::keyClick(hosts, Qt::Key_Return);
        QTest::keyClicks(hosts, QStringLiteral("ftp://alt "));
        QCOMPARE(f.monitor->settings().hostsText,
                 QStringLiteral("NAS = http://nas.local:5000\nftp://alt "));
        QCOMPARE(stored().value(QStringLiteral("hostsText")).toString(),
                 QStringLiteral("NAS = http://nas.local:5000\nftp://alt "));
        QCOMPARE(f.monitor->settings().hosts().size(), 1);
        // The field keeps its cursor at the end while the monitor answers each keystroke.
        QCOMPARE(hosts->textCursor().position(), hosts->toPlainText().size());
    }

    // The "Server" field keeps what Qt's plain text would change: a no-break space, a line
    // separator, a paragraph separator and a carriage return with line feed, typed or pasted.
    // The host rules read each of those breaks as the end of a line.
    void serverFieldKeepsSpecialCharacters()
    {
        Form f;
        GrowingTextEdit *hosts = f.form()->hostsField();
        typeText(hosts, QStringLiteral("A\u00a0= http://a.local"));
        QApplication::clipboard()->setText(QStringLiteral(
            "\u2029B = http://b.local\u2028C = http://c.local\r\nD = http://d.local"));
        QTest::keyClick(hosts, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(hosts, Qt::Key_Return);
        QTest::keyClicks(hosts, QStringLiteral("E = http://e"));

        const QString typed = QStringLiteral("A\u00a0= http://a.local\u2029B = http://b.local\u2028C = "
                                             "http://c.local\r\nD = http://d.local\nE = http://e");
        QCOMPARE(f.monitor->settings().hostsText, typed);
        QCOMPARE(stored().value(QStringLiteral("hostsText")).toString(), typed);
        QCOMPARE(hosts->text(), typed);
        QStringList names;
        for (const StatusSettings::Host &host : f.monitor->settings().hosts())
            names << host.name;
        QCOMPARE(names, (QStringList{"A", "B", "C", "D", "E"}));

        // Shown from elsewhere, then typed into: the separators stay.
        StatusSettings settings = f.monitor->settings();
        settings.hostsText = QStringLiteral("X = http://x\u2029Y\u00a0= http://y");
        f.monitor->setSettings(settings);
        hosts->moveCursor(QTextCursor::End);
        QTest::keyClicks(hosts, QStringLiteral("z"));
        QCOMPARE(f.monitor->settings().hostsText,
                 QStringLiteral("X = http://x\u2029Y\u00a0= http://yz"));
    }

    // Where the form names the backup tool and the network, it names this desktop's: Déjà Dup,
    // and no question of another system about the local network.
    void desktopTexts()
    {
        Form f;
        QCOMPARE(f.form()->timeMachineToggle()->text(),
                 QStringLiteral("Déjà Dup: Alter des letzten Backups"));
        QStringList labels;
        for (const QLabel *label : f.form()->widget()->findChildren<QLabel *>())
            labels << label->text();
        QVERIFY(labels.contains(QStringLiteral("Rot, wenn das letzte Backup älter als drei Tage "
                                               "ist oder keines gefunden wurde. Ein Klick öffnet "
                                               "Déjà Dup.")));
        QVERIFY(labels.contains(QStringLiteral("Eine Zeile je Server, nur http und https. "
                                               "Erreichbar heißt: irgendeine Antwort (auch 401 "
                                               "oder 404). Geprüft wird jede Minute.")));
    }

    // "Server" shows two lines when empty or short and grows with its text up to six.
    void serverFieldGrows()
    {
        Form f;
        GrowingTextEdit *hosts = f.form()->hostsField();
        QCOMPARE(hosts->shownLines(), 2);
        QTest::keyClicks(hosts, QStringLiteral("a = http://a"));
        QCOMPARE(hosts->shownLines(), 2);
        const int twoLines = hosts->height();
        for (int line = 0; line < 3; ++line) {
            QTest::keyClick(hosts, Qt::Key_Return);
            QTest::keyClicks(hosts, QStringLiteral("b = http://b"));
        }
        QCOMPARE(hosts->shownLines(), 4);
        QVERIFY(hosts->height() > twoLines);
        for (int line = 0; line < 5; ++line)
            QTest::keyClick(hosts, Qt::Key_Return);
        QCOMPARE(hosts->shownLines(), 6);
    }

    // A change made elsewhere shows in the form.
    void followsTheMonitor()
    {
        Form f;
        StatusSettings settings = f.monitor->settings();
        settings.portsText = QStringLiteral("3000");
        settings.showNetwork = false;
        f.monitor->setSettings(settings);
        QCOMPARE(f.form()->portsField()->text(), QStringLiteral("3000"));
        QVERIFY(!f.form()->networkToggle()->isChecked());
    }
};

QTEST_MAIN(TestEditorStatusForm)
#include "tst_editor_statusform.moc"
