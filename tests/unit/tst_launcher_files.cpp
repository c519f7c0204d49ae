// Launching file and folder entries with the real launcher and workspace: the desktop's
// settings of this test (desktop entries and mimeapps.list in a temporary HOME, no system
// applications) name a stand-in application that records what it was given. A folder that no
// application opens, and an application that cannot start, show the launcher's alert; a path
// that reads like an option reaches the application as an absolute path.

#include "core/launcher.h"

#include "support/fakeprograms.h"
#include "support/recordingalerts.h"
#include "support/testhome.h"

#include <QDir>
#include <QTest>

namespace {

constexpr int runTimeout = 20000;

LaunchItem fileItem(const QString &name, const QString &path)
{
    LaunchItem item;
    item.name = name;
    item.kind = LaunchKind::File;
    item.filePath = path;
    return item;
}

} // namespace

class TestLauncherFiles : public QObject
{
    Q_OBJECT

    // One HOME for the whole run: GIO reads the desktop's folders once per process.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<FakePrograms> m_programs;
    QString m_recorder;

    QString docs() const { return m_home->home() + QStringLiteral("/Dokumente"); }

private Q_SLOTS:
    void initTestCase()
    {
        m_home = std::make_unique<TestHome>();
        m_programs = std::make_unique<FakePrograms>();
        m_recorder = m_programs->installRecorder(QStringLiteral("textviewer"));
        // Only this HOME's applications; the MIME types from the system's database.
        const QString share = m_home->path() + QStringLiteral("/share");
        QVERIFY(QDir().mkpath(share));
        QVERIFY(QFile::link(QStringLiteral("/usr/share/mime"), share + QStringLiteral("/mime")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(share));
        const QString apps = m_home->dataHome() + QStringLiteral("/applications/");
        TestHome::writeFile(apps + QStringLiteral("textviewer.desktop"),
                            "[Desktop Entry]\nType=Application\nName=Textansicht\nExec="
                                + QFile::encodeName(m_recorder) + " %f\nMimeType=text/plain;\n");
        // A program that is there but cannot start: the folder it is to start in is missing.
        TestHome::writeFile(apps + QStringLiteral("imageviewer.desktop"),
                            "[Desktop Entry]\nType=Application\nName=Bildansicht\nExec="
                                + QFile::encodeName(m_recorder)
                                + " %u\nPath=/nonexistent/folder\nMimeType=image/png;\n");
        TestHome::writeFile(m_home->configHome() + QStringLiteral("/mimeapps.list"),
                            "[Default Applications]\ntext/plain=textviewer.desktop\n"
                            "image/png=imageviewer.desktop\n");
        QVERIFY(QDir().mkpath(docs()));
        TestHome::writeFile(docs() + QStringLiteral("/notiz.txt"), "Notiz\n");
        TestHome::writeFile(docs() + QStringLiteral("/-x"), "eine Notiz\n");
        TestHome::writeFile(docs() + QStringLiteral("/bild.png"), "\x89PNG\r\n\x1a\n");
    }

    void cleanupTestCase()
    {
        m_programs.reset();
        m_home.reset();
    }

    // The application that the settings name for the file's type gets its absolute path, and
    // starts at home.
    void fileOpensInItsApplication()
    {
        RecordingAlerts alerts;
        const QString path = docs() + QStringLiteral("/notiz.txt");
        const qsizetype before = m_programs->recordedArguments().size();
        Launcher::run(fileItem(QStringLiteral("Notiz"), path));
        QTRY_COMPARE_WITH_TIMEOUT(m_programs->recordedArguments().size(), before + 1, runTimeout);
        QCOMPARE(m_programs->recordedArguments().constLast(), QStringList{path});
        QCOMPARE(m_programs->recordedFolders().constLast(), m_home->home());
        QCOMPARE(alerts.shown, QStringList());
    }

    // A relative path that reads like an option ("-x" in the working folder) reaches the
    // application as an absolute path.
    void pathLikeAnOptionArrivesAbsolute()
    {
        RecordingAlerts alerts;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(docs()));
        const qsizetype before = m_programs->recordedArguments().size();
        Launcher::run(fileItem(QStringLiteral("Strich"), QStringLiteral("-x")));
        QVERIFY(QDir::setCurrent(previous));
        QTRY_COMPARE_WITH_TIMEOUT(m_programs->recordedArguments().size(), before + 1, runTimeout);
        QCOMPARE(m_programs->recordedArguments().constLast(),
                 QStringList{docs() + QStringLiteral("/-x")});
        QCOMPARE(alerts.shown, QStringList());
    }

    // No application opens folders here: the launcher says so, as for a missing file.
    void folderThatNoApplicationOpens()
    {
        RecordingAlerts alerts;
        Launcher::run(fileItem(QStringLiteral("Dokumente"), docs()));
        QTRY_COMPARE(alerts.shown.size(), 1);
        QCOMPARE(alerts.shown.first(),
                 QStringLiteral("„Dokumente“ konnte nicht gestartet werden|Kein Programm zum "
                                "Öffnen gefunden:\n")
                     + docs());
    }

    // The application for the type cannot be started: its name and the system's reason.
    void applicationThatCannotStart()
    {
        RecordingAlerts alerts;
        Launcher::run(fileItem(QStringLiteral("Bild"), docs() + QStringLiteral("/bild.png")));
        QTRY_COMPARE(alerts.shown.size(), 1);
        const QString prefix =
            QStringLiteral("„Bild“ konnte nicht gestartet werden|Bildansicht:\n");
        QVERIFY2(alerts.shown.first().startsWith(prefix), qPrintable(alerts.shown.first()));
        QVERIFY2(alerts.shown.first().contains(QStringLiteral("/nonexistent/folder")),
                 qPrintable(alerts.shown.first()));
    }
};

QTEST_MAIN(TestLauncherFiles)
#include "tst_launcher_files.moc"
