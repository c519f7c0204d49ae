// The real `zandrit` program and its store file, on a session bus with a notification server in
// this process: what the start reads (texts that begin with U+FEFF, numbers no double holds under
// keys the store ignores), paths on the command line that do not exist, hand edits of the store
// file while Zandrit runs, and a URL whose line break would start a log line of its own.

#include "buildsettings.h"
#include "common/jsonreader.h"
#include "support/fakenotificationserver.h"
#include "support/feedcontainer.h"
#include "support/finishedrun.h"
#include "support/loggedprocess.h"
#include "support/testhome.h"
#include "support/zandritprogram.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <cstdio>

namespace {

const QString mark(QChar(0xFEFF));
const QString firstId = QStringLiteral("7E57E57E-0000-4000-8000-000000000001");

using ZandritProgram::program;

QString storePath()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Zandrit/items.json");
}

// The files beside the store file (the running instance's lock aside).
QStringList storeFolder()
{
    QStringList files =
        QDir(QFileInfo(storePath()).absolutePath()).entryList(QDir::Files | QDir::System);
    files.removeAll(QStringLiteral("items.json.lock"));
    return files;
}

using ZandritProgram::instanceRuns;

// The names of the entries in the store file, in order, read strictly (QJsonDocument would drop
// a U+FEFF at the start of a name).
QStringList namesIn(const QByteArray &storeFile)
{
    QStringList names;
    const QJsonArray items = JsonReader::parse(storeFile)
                                 .value_or(QJsonValue())
                                 .toObject()
                                 .value(QStringLiteral("items"))
                                 .toArray();
    for (const QJsonValue &item : items)
        names << item.toObject().value(QStringLiteral("name")).toString();
    return names;
}

// The names of the entries in the widget feed, which is written after every change of the store.
QStringList namesInFeed()
{
    return namesIn(TestHome::readFile(FeedContainer::feedPath()));
}

// Replaces the store file as an editor does: a new file renamed over it.
void replaceStore(const QByteArray &text)
{
    const QString swap = storePath() + QStringLiteral(".swp");
    TestHome::writeFile(swap, text);
    QCOMPARE(
        ::rename(QFile::encodeName(swap).constData(), QFile::encodeName(storePath()).constData()),
        0);
}

} // namespace

class TestStoreProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A store file that a strict reader could misread: a name that begins with U+FEFF, and
    // numbers beyond a double under keys that the store ignores.
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs the desktop lane's bus");
        QVERIFY(m_notifications.isRegistered());
        const QByteArray text = "{\n  \"future\" : 1e400,\n  \"groups\" : [],\n  \"items\" : [\n"
                                "    {\n      \"id\" : \""
                                + firstId.toUtf8()
                                + "\",\n      \"kind\" : \"file\",\n      \"name\" : \""
                                + mark.toUtf8()
                                + "Erste\",\n      \"filePath\" : \"\\/etc\\/hosts\",\n"
                                  "      \"weight\" : -1e999\n    }\n  ],\n  \"version\" : 2\n}\n";
        TestHome::writeFile(storePath(), text);

        QVERIFY(!instanceRuns());
        m_zandrit.start(program(), {});
        QVERIFY(m_zandrit.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(instanceRuns(), 20000);
    }

    void cleanupTestCase() { m_zandrit.stop(); }

    // The start reads the file as written and saves it again with the name as it was; nothing
    // is set aside.
    void startReadsWhatItCanHold()
    {
        QCOMPARE(namesIn(TestHome::readFile(storePath())),
                 QStringList{mark + QStringLiteral("Erste")});
        QTRY_COMPARE(namesInFeed(), QStringList{mark + QStringLiteral("Erste")});
        QCOMPARE(storeFolder(), QStringList{QStringLiteral("items.json")});
        QVERIFY2(!log().contains(QStringLiteral("nicht lesbar")), qPrintable(log()));
    }

    // A path that does not exist is refused before anything is handed over: one sentence that
    // names it, status 1, nothing added and nothing posted.
    void missingPathsAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("missing"); // below the working folder

        const QString existing = QDir::homePath() + QStringLiteral("/da.txt");
        QTest::newRow("a word") << QStringList{QStringLiteral("nonsense")}
                                << QStringList{QStringLiteral("nonsense")};
        QTest::newRow("a relative path") << QStringList{QStringLiteral("./does-not-exist")}
                                         << QStringList{QStringLiteral("does-not-exist")};
        QTest::newRow("a file URL") << QStringList{QStringLiteral("file://") + QDir::homePath()
                                                   + QStringLiteral("/work/gone.txt")}
                                    << QStringList{QStringLiteral("gone.txt")};
        QTest::newRow("the file manager's request")
            << QStringList{QStringLiteral("--add"), QStringLiteral("./does-not-exist")}
            << QStringList{QStringLiteral("does-not-exist")};
        QTest::newRow("one of two")
            << QStringList{QStringLiteral("--add"), existing, QStringLiteral("nix")}
            << QStringList{QStringLiteral("nix")};
    }

    void missingPathsAreRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, missing);
        const QString work = QDir::homePath() + QStringLiteral("/work");
        QVERIFY(QDir().mkpath(work));
        TestHome::writeFile(QDir::homePath() + QStringLiteral("/da.txt"), "da");
        const QByteArray before = TestHome::readFile(storePath());
        const qsizetype posted = m_notifications.calls.size();

        QProcess cli;
        cli.setWorkingDirectory(work);
        cli.start(program(), arguments);
        QVERIFY(cli.waitForFinished(20000));
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        QCOMPARE(cli.exitCode(), 1);
        const QStringList lines = err.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), missing.size());
        for (qsizetype i = 0; i < missing.size(); ++i) {
            QCOMPARE(lines.at(i), QStringLiteral("zandrit: Datei oder Ordner nicht gefunden, "
                                                 "nichts hinzugefügt: ")
                                      + work + QLatin1Char('/') + missing.at(i));
        }
        // A request that reached Zandrit would have been handled before this one.
        const QString later = QStringLiteral("zandrit://nowhere/") + QTest::currentDataTag();
        QCOMPARE(FinishedRun::of(program(), {later}).exitCode, 0);
        QTRY_VERIFY(log().contains(later));
        QCOMPARE(TestHome::readFile(storePath()), before);
        QCOMPARE(m_notifications.calls.size(), posted);
    }

    // Another program rewrites the store file while Zandrit runs: Zandrit takes it over (the
    // feed follows), and a change made in Zandrit afterwards keeps the hand-written entry.
    void handEditIsAdopted()
    {
        // Read strictly: QJsonDocument alone would drop the U+FEFF that begins the first name.
        QJsonObject store =
            JsonReader::parse(TestHome::readFile(storePath())).value_or(QJsonValue()).toObject();
        QJsonArray items = store.value(QStringLiteral("items")).toArray();
        QJsonObject hand;
        hand.insert(QStringLiteral("name"), QStringLiteral("Von Hand"));
        hand.insert(QStringLiteral("kind"), QStringLiteral("file"));
        hand.insert(QStringLiteral("filePath"), QDir::homePath());
        items.append(hand);
        store.insert(QStringLiteral("items"), items);
        replaceStore(QJsonDocument(store).toJson());

        QTRY_COMPARE_WITH_TIMEOUT(
            namesInFeed(),
            (QStringList{mark + QStringLiteral("Erste"), QStringLiteral("Von Hand")}), 20000);
        QVERIFY(log().contains(QStringLiteral("Zandrit: Gespeicherte Einträge von außen geändert, "
                                              "übernommen: ")
                               + storePath()));

        const QString added = QDir::homePath() + QStringLiteral("/Neu.txt");
        TestHome::writeFile(added, "neu");
        QCOMPARE(FinishedRun::of(program(), {QStringLiteral("--add"), added}).exitCode, 0);
        QTRY_COMPARE(lastNotice(), QStringLiteral("„Neu.txt“ hinzugefügt."));
        QCOMPARE(namesIn(TestHome::readFile(storePath())),
                 (QStringList{mark + QStringLiteral("Erste"), QStringLiteral("Von Hand"),
                              QStringLiteral("Neu.txt")}));
        QCOMPARE(storeFolder(), QStringList{QStringLiteral("items.json")});
    }

    // A rewrite that does not load is kept aside under a name that says what happened, the user
    // is told where, and Zandrit's entries are back in the store file.
    void handEditThatDoesNotLoad()
    {
        const QByteArray before = TestHome::readFile(storePath());
        const QByteArray broken =
            "{\"version\": 2, \"groups\": [], \"items\": [{\"kind\": \"App\"}]}";
        replaceStore(broken);

        QTRY_VERIFY_WITH_TIMEOUT(!m_notifications.bodies().isEmpty()
                                     && lastNotice().contains(QStringLiteral("nicht lesbar")),
                                 20000);
        const QStringList aside =
            QDir(QFileInfo(storePath()).absolutePath())
                .entryList({QStringLiteral("items.json.hand-edited-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        const QString copy =
            QFileInfo(storePath()).absolutePath() + QLatin1Char('/') + aside.first();
        QCOMPARE(TestHome::readFile(copy), broken);
        QVERIFY2(lastNotice().contains(copy), qPrintable(lastNotice()));
        QCOMPARE(m_notifications.calls.last().summary, QStringLiteral("Zandrit"));
        QCOMPARE(TestHome::readFile(storePath()), before);
        QVERIFY(QFile::remove(copy));
    }

    // A line break in a URL stays inside its one log line: no second line can pass for one of
    // Zandrit's own.
    void urlWithLineBreakStaysOneLine()
    {
        const QString url = QStringLiteral(
            "zandrit://run/x\nZandrit: Speichern fehlgeschlagen: erfunden\r\t\x1b[2J");
        QCOMPARE(FinishedRun::of(program(), {url}).exitCode, 0);
        const QString line = QStringLiteral("Zandrit: URL empfangen: zandrit://run/x\\nZandrit: "
                                            "Speichern fehlgeschlagen: erfunden\\r\\t\\x1B[2J\n");
        QTRY_VERIFY2(log().contains(line), qPrintable(log().right(500)));
        for (const QString &each : log().split(u'\n'))
            QVERIFY2(!each.startsWith(QStringLiteral("Zandrit: Speichern fehlgeschlagen")),
                     qPrintable(each));
    }

private:
    QString log() { return QString::fromUtf8(m_zandrit.log()); }
    // The text of the last notification; empty before the first.
    QString lastNotice() const
    {
        const QStringList bodies = m_notifications.bodies();
        return bodies.isEmpty() ? QString() : bodies.last();
    }

    FakeNotificationServer m_notifications;
    LoggedProcess m_zandrit;
};

QTEST_GUILESS_MAIN(TestStoreProcess)
#include "tst_storeprocess.moc"
