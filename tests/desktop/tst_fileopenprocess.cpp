// The real `zandrit` program opens its file and folder entries (reached by zandrit://run/<id>)
// with the applications that the desktop's settings of this session name: desktop entries and
// mimeapps.list in the session's HOME, no system applications. A stand-in application records
// what it was given. An entry whose relative path reads like an option reaches it as an
// absolute path; a folder that no application opens brings up the entry's alert, which is
// photographed.

#include "buildsettings.h"
#include "support/fakeprograms.h"
#include "support/finishedrun.h"
#include "support/loggedprocess.h"
#include "support/testhome.h"
#include "support/traysession.h"
#include "support/zandritprogram.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

using namespace TraySession;

const QString optionId = QStringLiteral("7E57E57E-0000-4000-8000-0000000000F1");
const QString folderId = QStringLiteral("7E57E57E-0000-4000-8000-0000000000F2");

using ZandritProgram::program;

using ZandritProgram::instanceRuns;

QJsonObject fileEntry(const QString &id, const QString &name, const QString &path)
{
    QJsonObject entry;
    entry.insert(QStringLiteral("id"), id);
    entry.insert(QStringLiteral("kind"), QStringLiteral("file"));
    entry.insert(QStringLiteral("name"), name);
    entry.insert(QStringLiteral("filePath"), path);
    return entry;
}

} // namespace

class TestFileOpenProcess : public QObject
{
    Q_OBJECT

    FakePrograms m_programs;
    LoggedProcess m_zandrit;

    static QString docs() { return QDir::homePath() + QStringLiteral("/Dokumente"); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs the desktop lane's bus");
        const QString recorder = m_programs.installRecorder(QStringLiteral("textviewer"));
        // Only this session's applications; the MIME types from the system's database.
        const QString share = QDir::homePath() + QStringLiteral("/share");
        QVERIFY(QDir().mkpath(share));
        QVERIFY(QFile::link(QStringLiteral("/usr/share/mime"), share + QStringLiteral("/mime")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(share));
        TestHome::writeFile(qEnvironmentVariable("XDG_DATA_HOME")
                                + QStringLiteral("/applications/textviewer.desktop"),
                            "[Desktop Entry]\nType=Application\nName=Textansicht\nExec="
                                + QFile::encodeName(recorder) + " %f\nMimeType=text/plain;\n");
        TestHome::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME")
                                + QStringLiteral("/mimeapps.list"),
                            "[Default Applications]\ntext/plain=textviewer.desktop\n");
        TestHome::writeFile(docs() + QStringLiteral("/-x"), "eine Notiz\n");

        QJsonObject store;
        store.insert(QStringLiteral("version"), 2);
        store.insert(QStringLiteral("groups"), QJsonArray());
        store.insert(QStringLiteral("items"),
                     QJsonArray{fileEntry(optionId, QStringLiteral("Strich"), QStringLiteral("-x")),
                                fileEntry(folderId, QStringLiteral("Dokumente"), docs())});
        TestHome::writeFile(qEnvironmentVariable("XDG_DATA_HOME")
                                + QStringLiteral("/Zandrit/items.json"),
                            QJsonDocument(store).toJson());

        QVERIFY(!instanceRuns());
        // The relative path of the first entry is read against Zandrit's working folder.
        m_zandrit.setWorkingDirectory(docs());
        m_zandrit.start(program(), {});
        QVERIFY(m_zandrit.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(instanceRuns(), 20000);
    }

    void cleanupTestCase() { m_zandrit.stop(); }

    // "-x" in the working folder reaches the text viewer as the absolute path of that file.
    void pathLikeAnOptionArrivesAbsolute()
    {
        QCOMPARE(FinishedRun::of(program(), {QStringLiteral("zandrit://run/") + optionId}).exitCode,
                 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_programs.recordedArguments().size(), 1, 20000);
        QCOMPARE(m_programs.recordedArguments().constFirst(),
                 QStringList{docs() + QStringLiteral("/-x")});
    }

    // No application opens folders here: Zandrit shows the entry's alert (and starts nothing).
    void folderThatNoApplicationOpensIsShown()
    {
        const QStringList before = visibleWindows(m_zandrit.processId());
        QCOMPARE(FinishedRun::of(program(), {QStringLiteral("zandrit://run/") + folderId}).exitCode,
                 0);
        const QString alert = waitFor(
            [&] {
                for (const QString &window : visibleWindows(m_zandrit.processId())) {
                    if (!before.contains(window))
                        return window;
                }
                return QString();
            },
            20000);
        QVERIFY2(!alert.isEmpty(), "no alert");
        QVERIFY(QTest::qWaitFor([&] { return geometry(alert).width() > 100; }, 10000));
        const QString shot = qEnvironmentVariable("ZANDRIT_TEST_ARTIFACTS", QDir::tempPath())
                             + QStringLiteral("/file-open-alert.png");
        QFile::remove(shot);
        QCOMPARE(output(QStringLiteral("import"), {QStringLiteral("-window"), alert, shot}),
                 QString());
        QVERIFY(!QImage(shot).isNull());
        QCOMPARE(m_programs.recordedArguments().size(), 1);

        // Return answers the alert, which goes.
        xdotool({QStringLiteral("key"), QStringLiteral("--window"), alert,
                 QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(!visibleWindows(m_zandrit.processId()).contains(alert), 10000);
    }
};

QTEST_GUILESS_MAIN(TestFileOpenProcess)
#include "tst_fileopenprocess.moc"
