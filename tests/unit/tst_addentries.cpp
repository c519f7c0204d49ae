// Adding opened and handed-over files as entries, and the one notification that reports it:
// Store::addAndNotify and the file manager's request, against real files in a temporary HOME.

#include "app/serviceprovider.h"
#include "core/store.h"

#include "platform/storedhotkeys.h"
#include "support/capturinglog.h"
#include "support/recordingalerts.h"
#include "support/recordingnotifications.h"
#include "support/recordingworkspace.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"

#include <QDir>
#include <QTest>

namespace {

const QString noFiles = QStringLiteral("Keine Dateien oder Ordner übergeben.");
const QString nothingAdded = QStringLiteral("Bereits vorhanden, nichts hinzugefügt.");

struct Services
{
    CapturingLog log;
    RecordingAlerts alerts;
    RecordingWorkspace workspace;
    RecordingNotifications notifications;
    TestHotKeys hotKeys;
};

// "@/name" stands for a file of that name in `folder`, made when missing; "@@/name" for one that
// does not exist; anything else is a URL as it is.
QList<QUrl> urlsOf(const QStringList &texts, const QString &folder)
{
    QList<QUrl> urls;
    for (const QString &text : texts) {
        if (text.startsWith(QLatin1String("@@/"))) {
            urls.append(QUrl::fromLocalFile(folder + text.mid(2)));
        } else if (text.startsWith(QLatin1String("@/"))) {
            const QString path = folder + text.mid(1);
            if (path.endsWith(QLatin1Char('/')))
                QDir().mkpath(path);
            else if (!QFileInfo::exists(path))
                TestHome::writeFile(path, "x");
            urls.append(QUrl::fromLocalFile(path));
        } else {
            urls.append(QUrl(text));
        }
    }
    return urls;
}

QStringList namesOf(const QList<LaunchItem> &items)
{
    QStringList names;
    for (const LaunchItem &item : items)
        names.append(item.name);
    return names;
}

} // namespace

class TestAddEntries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addAndNotify_data()
    {
        QTest::addColumn<QStringList>("before"); // added quietly first
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names"); // of all entries afterwards

        QTest::newRow("one new file")
            << QStringList() << QStringList{QStringLiteral("@/Notizen.txt")}
            << QStringLiteral("„Notizen.txt“ hinzugefügt.")
            << QStringList{QStringLiteral("Notizen.txt")};
        QTest::newRow("one new folder, with a trailing slash")
            << QStringList() << QStringList{QStringLiteral("@/Projekte/")}
            << QStringLiteral("„Projekte“ hinzugefügt.") << QStringList{QStringLiteral("Projekte")};
        QTest::newRow("a file that does not exist")
            << QStringList() << QStringList{QStringLiteral("@@/fehlt.txt")}
            << QStringLiteral("„fehlt.txt“ hinzugefügt.")
            << QStringList{QStringLiteral("fehlt.txt")};
        QTest::newRow("an application takes its own name")
            << QStringList() << QStringList{QStringLiteral("@/rechner.desktop")}
            << QStringLiteral("„Rechner“ hinzugefügt.") << QStringList{QStringLiteral("Rechner")};
        QTest::newRow("two new files")
            << QStringList() << QStringList{QStringLiteral("@/a"), QStringLiteral("@/b")}
            << QStringLiteral("2 Einträge hinzugefügt.")
            << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("twelve new files")
            << QStringList()
            << QStringList{QStringLiteral("@/1"),  QStringLiteral("@/2"),  QStringLiteral("@/3"),
                           QStringLiteral("@/4"),  QStringLiteral("@/5"),  QStringLiteral("@/6"),
                           QStringLiteral("@/7"),  QStringLiteral("@/8"),  QStringLiteral("@/9"),
                           QStringLiteral("@/10"), QStringLiteral("@/11"), QStringLiteral("@/12")}
            << QStringLiteral("12 Einträge hinzugefügt.")
            << QStringList{QStringLiteral("1"),  QStringLiteral("2"),  QStringLiteral("3"),
                           QStringLiteral("4"),  QStringLiteral("5"),  QStringLiteral("6"),
                           QStringLiteral("7"),  QStringLiteral("8"),  QStringLiteral("9"),
                           QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")};
        QTest::newRow("the same file twice counts once")
            << QStringList() << QStringList{QStringLiteral("@/a"), QStringLiteral("@/a")}
            << QStringLiteral("„a“ hinzugefügt.") << QStringList{QStringLiteral("a")};
        QTest::newRow("a file that is already an entry")
            << QStringList{QStringLiteral("@/a")} << QStringList{QStringLiteral("@/a")}
            << nothingAdded << QStringList{QStringLiteral("a")};
        QTest::newRow("one old and one new file")
            << QStringList{QStringLiteral("@/a")}
            << QStringList{QStringLiteral("@/a"), QStringLiteral("@/b")}
            << QStringLiteral("„b“ hinzugefügt.")
            << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("only a web address")
            << QStringList() << QStringList{QStringLiteral("https://example.org/a")} << nothingAdded
            << QStringList();
        QTest::newRow("a name with percent signs stays as it is")
            << QStringList() << QStringList{QStringLiteral("@/100%1 %2 %L1")}
            << QStringLiteral("„100%1 %2 %L1“ hinzugefügt.")
            << QStringList{QStringLiteral("100%1 %2 %L1")};
    }

    void addAndNotify()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, urls);
        QFETCH(QString, text);
        QFETCH(QStringList, names);

        TestHome home;
        Services services;
        const QString folder = home.path() + QStringLiteral("/files");
        TestHome::writeFile(folder + QStringLiteral("/rechner.desktop"),
                            "[Desktop Entry]\nType=Application\nName=Rechner\nExec=true\n");
        Store store(Store::defaultFilePath());
        store.add(urlsOf(before, folder));

        store.addAndNotify(urlsOf(urls, folder));
        QCOMPARE(services.notifications.posted, QStringList{QStringLiteral("Zandrit|") + text});
        QCOMPARE(namesOf(store.items()), names);
        // What is added is on disk at once.
        QCOMPARE(namesOf(Store(Store::defaultFilePath()).items()), names);
    }

    // The notification comes after the entries are saved: it reports what is already there.
    void notificationFollowsTheSave()
    {
        TestHome home;
        Services services;
        Store store(Store::defaultFilePath());
        QStringList seen;
        services.notifications.onPost = [&] {
            seen = namesOf(Store(Store::defaultFilePath()).items());
        };
        store.addAndNotify(urlsOf({QStringLiteral("@/a"), QStringLiteral("@/b")}, home.path()));
        QCOMPARE(seen, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    }

    // Without a notification service (no session bus here) the entries are added all the same.
    void addsWithoutNotificationService()
    {
        TestHome home;
        CapturingLog log;
        RecordingWorkspace workspace;
        TestHotKeys hotKeys;
        Store store(Store::defaultFilePath());
        store.addAndNotify(urlsOf({QStringLiteral("@/a")}, home.path()));
        QCOMPARE(namesOf(store.items()), QStringList{QStringLiteral("a")});
        QVERIFY(log.lines.isEmpty());
    }

    // The file manager's request goes to the process-wide store, so each row uses its own files.
    void servicesRequest_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("posted");
        QTest::addColumn<QStringList>("added");

        QTest::newRow("no files") << QStringList() << noFiles << QStringList() << QStringList();
        QTest::newRow("only web addresses")
            << QStringList{QStringLiteral("https://example.org/"), QStringLiteral("mailto:a@b.c")}
            << noFiles << QStringList() << QStringList();
        QTest::newRow("a text that is no URL spoils the list")
            << QStringList{QStringLiteral("@/s1"), QStringLiteral("http://[::1")} << noFiles
            << QStringList() << QStringList();
        QTest::newRow("a path without a scheme is no file URL")
            << QStringList{QStringLiteral("/etc/hosts")} << noFiles << QStringList()
            << QStringList();
        QTest::newRow("one file") << QStringList{QStringLiteral("@/s2")} << QString()
                                  << QStringList{QStringLiteral("„s2“ hinzugefügt.")}
                                  << QStringList{QStringLiteral("s2")};
        QTest::newRow("a file and a web address")
            << QStringList{QStringLiteral("https://example.org/"), QStringLiteral("@/s3")}
            << QString() << QStringList{QStringLiteral("„s3“ hinzugefügt.")}
            << QStringList{QStringLiteral("s3")};
        QTest::newRow("two files")
            << QStringList{QStringLiteral("@/s4"), QStringLiteral("@/s5/")} << QString()
            << QStringList{QStringLiteral("2 Einträge hinzugefügt.")}
            << QStringList{QStringLiteral("s4"), QStringLiteral("s5")};
        QTest::newRow("a file that is already an entry")
            << QStringList{QStringLiteral("@/s6")} << QString() << QStringList{nothingAdded}
            << QStringList();
    }

    void servicesRequest()
    {
        QFETCH(QStringList, urls);
        QFETCH(QString, answer);
        QFETCH(QStringList, posted);
        QFETCH(QStringList, added);

        Services services;
        Store &store = Store::shared();
        if (QByteArray(QTest::currentDataTag()) == "a file that is already an entry")
            store.add(urlsOf(urls, m_home.path()));
        const QList<LaunchItem> before = store.items();
        const QList<QUrl> request = urlsOf(urls, m_home.path());
        for (const QString &text : urls) {
            if (text.contains(QLatin1Char('[')))
                QVERIFY(!request.at(urls.indexOf(text)).isValid());
        }

        QCOMPARE(ServiceProvider::shared().addToZandrit(request, QStringLiteral("ignored")),
                 answer);
        QStringList expectedPosts;
        for (const QString &text : posted)
            expectedPosts.append(QStringLiteral("Zandrit|") + text);
        QCOMPARE(services.notifications.posted, expectedPosts);
        QCOMPARE(namesOf(store.items().mid(before.size())), added);
        QCOMPARE(store.items().mid(0, before.size()), before);
    }

private:
    // The process-wide store lives in this HOME for the whole run.
    TestHome m_home;
};

QTEST_MAIN(TestAddEntries)
#include "tst_addentries.moc"
