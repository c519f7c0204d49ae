// What the set-up script installs for the desktop, used the way the desktop uses it: the desktop
// entry claims only "zandrit:" URLs (xdg-mime names no Zandrit for desktop entries, programs,
// AppImages or folders), and the file managers' "Zu Zandrit hinzufügen" (Nautilus's script,
// Nemo's action, Dolphin's service menu), started as each file manager starts it, adds the
// chosen files to the running Zandrit.

#include "buildsettings.h"
#include "support/testhome.h"
#include "support/zandritprogram.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <glib.h>

namespace {

QString appId()
{
    return QString::fromLatin1(BuildSettings::appId);
}

QString dataHome()
{
    return qEnvironmentVariable("XDG_DATA_HOME");
}

struct Finished
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs `argv` in `folder` to its end, while this process keeps answering on the bus.
Finished run(const QStringList &argv, const QString &folder = QDir::homePath())
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(argv.first(), argv.mid(1));
    Finished result;
    QDeadlineTimer deadline(60000);
    while (!process.waitForFinished(10) && process.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents();
        if (deadline.hasExpired()) {
            process.kill();
            process.waitForFinished();
            break;
        }
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// The value of `key` in the first group of the key file at `path`, as GLib reads it.
QString keyFileValue(const QString &path, const char *group, const char *key)
{
    GKeyFile *file = g_key_file_new();
    QString value;
    if (g_key_file_load_from_file(file, QFile::encodeName(path).constData(), G_KEY_FILE_NONE,
                                  nullptr)) {
        gchar *text = g_key_file_get_string(file, group, key, nullptr);
        value = QString::fromUtf8(text);
        g_free(text);
    }
    g_key_file_free(file);
    return value;
}

// A command line split as GLib splits it (g_spawn_command_line_async, Nemo's way).
QStringList shellWords(const QString &line)
{
    gchar **argv = nullptr;
    QStringList words;
    if (!g_shell_parse_argv(line.toUtf8().constData(), nullptr, &argv, nullptr))
        return words;
    for (gchar **word = argv; *word; ++word)
        words << QString::fromUtf8(*word);
    g_strfreev(argv);
    return words;
}

// The file paths of the store's entries.
QStringList storedFiles()
{
    QStringList paths;
    const QJsonArray items =
        QJsonDocument::fromJson(
            TestHome::readFile(dataHome() + QStringLiteral("/Zandrit/items.json")))
            .object()
            .value(QStringLiteral("items"))
            .toArray();
    for (const QJsonValue &item : items)
        paths << item.toObject().value(QStringLiteral("filePath")).toString();
    return paths;
}

} // namespace

class TestFileManagerActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs the desktop lane's bus");
        const QString source = QStringLiteral(ZANDRIT_TEST_TOOLS) + QStringLiteral("/../..");
        const Finished install =
            run({QStringLiteral("/bin/sh"), source + QStringLiteral("/scripts/install-user"),
                 qEnvironmentVariable("ZANDRIT_BINARY_DIR"), prefix()});
        QVERIFY2(install.exitCode == 0, qPrintable(install.err));

        m_zandrit.setProcessChannelMode(QProcess::ForwardedChannels);
        m_zandrit.start(ZandritProgram::program());
        QVERIFY(m_zandrit.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(ZandritProgram::instanceRuns(), 20000);
    }

    void cleanupTestCase()
    {
        m_zandrit.terminate();
        if (!m_zandrit.waitForFinished(10000))
            m_zandrit.kill();
    }

    // Only the URL scheme: opening a desktop entry, a program or an AppImage stays with
    // whatever else handles it.
    void claimsOnlyItsScheme()
    {
        const QString entry =
            dataHome() + QStringLiteral("/applications/") + appId() + QStringLiteral(".desktop");
        QCOMPARE(keyFileValue(entry, "Desktop Entry", "MimeType"),
                 QStringLiteral("x-scheme-handler/zandrit;"));
        const QString ours = appId() + QStringLiteral(".desktop");
        QCOMPARE(run({QStringLiteral("xdg-mime"), QStringLiteral("query"),
                      QStringLiteral("default"), QStringLiteral("x-scheme-handler/zandrit")})
                     .out.trimmed(),
                 ours);
        for (const char *type : {"application/x-desktop", "application/vnd.appimage",
                                 "application/x-executable", "inode/directory"}) {
            const Finished query = run({QStringLiteral("xdg-mime"), QStringLiteral("query"),
                                        QStringLiteral("default"), QString::fromLatin1(type)});
            QVERIFY2(!query.out.contains(ours), type);
        }
        const QByteArray cache =
            TestHome::readFile(dataHome() + QStringLiteral("/applications/mimeinfo.cache"));
        QCOMPARE(cache.count(ours.toUtf8()), 1);
    }

    // Nautilus runs its scripts in the folder it shows, with the chosen names as arguments.
    void nautilusScript()
    {
        const QString script =
            dataHome() + QStringLiteral("/nautilus/scripts/Zu Zandrit hinzufügen");
        QVERIFY(QFileInfo(script).isExecutable());
        const QString folder = QDir::homePath() + QStringLiteral("/Nautilus");
        const QStringList chosen = {QStringLiteral("Notiz's 1.txt"), QStringLiteral("-Ordner")};
        TestHome::writeFile(folder + u'/' + chosen.first(), "x");
        QVERIFY(QDir(folder).mkpath(chosen.last()));

        QCOMPARE(run(QStringList{script} + chosen, folder).exitCode, 0);
        for (const QString &name : chosen)
            QTRY_VERIFY2(storedFiles().contains(folder + u'/' + name), qPrintable(name));
    }

    // Nemo puts the paths into its Exec line (with EscapeSpaces, quotes and blanks get a
    // backslash) and splits the line with GLib's shell rules.
    void nemoAction()
    {
        const QString action = dataHome() + QStringLiteral("/nemo/actions/") + appId()
                               + QStringLiteral(".add.nemo_action");
        QCOMPARE(keyFileValue(action, "Nemo Action", "Selection"), QStringLiteral("notnone"));
        QCOMPARE(keyFileValue(action, "Nemo Action", "EscapeSpaces"), QStringLiteral("true"));
        const QString folder = QDir::homePath() + QStringLiteral("/Nemo");
        const QStringList paths = {folder + QStringLiteral("/Bericht \"final\" it's.odt"),
                                   folder + QStringLiteral("/Projekt")};
        TestHome::writeFile(paths.first(), "x");
        QVERIFY(QDir().mkpath(paths.last()));
        QStringList inserted;
        for (QString path : paths) {
            path.replace(u'\'', QStringLiteral("\\'")).replace(u'"', QStringLiteral("\\\""));
            inserted << path.replace(u' ', QStringLiteral("\\ "));
        }
        QString exec = keyFileValue(action, "Nemo Action", "Exec");
        QVERIFY2(exec.contains(QStringLiteral(" --add -- %F")), qPrintable(exec));
        exec.replace(QStringLiteral("%F"), inserted.join(u' '));

        QCOMPARE(run(shellWords(exec)).exitCode, 0);
        for (const QString &path : paths)
            QTRY_VERIFY2(storedFiles().contains(path), qPrintable(path));
    }

    // Dolphin runs the service menu's Exec with each path quoted for it.
    void dolphinServiceMenu()
    {
        const QString menu = dataHome() + QStringLiteral("/kio/servicemenus/") + appId()
                             + QStringLiteral(".add.desktop");
        QVERIFY(QFileInfo(menu).isExecutable());
        const QString path = QDir::homePath() + QStringLiteral("/Dolphin/Skizze (2).png");
        TestHome::writeFile(path, "x");
        QString exec = keyFileValue(menu, "Desktop Action addToZandrit", "Exec");
        QVERIFY2(exec.endsWith(QStringLiteral(" --add %F")), qPrintable(exec));
        gchar *quoted = g_shell_quote(path.toUtf8().constData());
        exec.replace(QStringLiteral("%F"), QString::fromUtf8(quoted));
        g_free(quoted);

        QCOMPARE(run(shellWords(exec)).exitCode, 0);
        QTRY_VERIFY(storedFiles().contains(path));
    }

private:
    static QString prefix() { return QDir::homePath() + QStringLiteral("/prefix"); }

    QProcess m_zandrit;
};

QTEST_GUILESS_MAIN(TestFileManagerActions)
#include "tst_filemanageractions.moc"
