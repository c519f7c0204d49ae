// Déjà Dup as the backup service, as installed on this machine: the newest backup from its real
// settings schema (written with the real gsettings tool into a key file in the test's own
// folder), a running backup from real processes named as Déjà Dup's, and its desktop entry
// found through GIO. The probe with Déjà Dup switched off and without Déjà Dup is in
// tst_statusprobe.

#include "core/statusmonitor.h"
#include "platform/backups.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString schema = QStringLiteral("org.gnome.DejaDup");
const QString entryName = QStringLiteral("applications/org.gnome.DejaDup.desktop");

WidgetStatus probed(const StatusSettings &settings)
{
    QFuture<WidgetStatus> future = StatusMonitor::probe(settings);
    const QDeadlineTimer deadline(20s);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!future.isFinished())
        qFatal("the probe did not finish");
    return future.result();
}

// Runs the real gsettings tool with `arguments`; its standard output.
QByteArray gsettings(const QStringList &arguments)
{
    QProcess run;
    run.start(QStringLiteral("gsettings"), arguments);
    if (!run.waitForFinished(30000) || run.exitStatus() != QProcess::NormalExit
        || run.exitCode() != 0)
        qFatal("gsettings %s failed", qPrintable(arguments.join(u' ')));
    return run.readAllStandardOutput();
}

void writeProgram(const QString &path, const QByteArray &script)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(script);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A program named `parent` that runs a program named `child` with the given arguments and
// waits for it, both real processes with those names; the child waits until the object goes.
// Without a child the parent itself waits.
class ProcessPair
{
public:
    ProcessPair(const QString &parent, const QString &child, const QStringList &arguments)
    {
        const QByteArray pidFile = QFile::encodeName(m_dir.filePath(QStringLiteral("pid")));
        const QByteArray notePid = "echo $$ > '" + pidFile + ".part' && mv '" + pidFile + ".part' '"
                                   + pidFile + "'\nread line\n";
        if (child.isEmpty()) {
            writeProgram(m_dir.filePath(parent), "#!/bin/sh\n" + notePid);
        } else {
            writeProgram(m_dir.filePath(parent),
                         "#!/bin/sh\n\"${0%/*}/" + QFile::encodeName(child) + "\" \"$@\"\nexit $?\n");
            writeProgram(m_dir.filePath(child), "#!/bin/sh\n" + notePid);
        }
        m_process.start(m_dir.filePath(parent), arguments);
        const QDeadlineTimer deadline(20s);
        while (!QFile::exists(QString::fromLocal8Bit(pidFile)) && !deadline.hasExpired())
            QTest::qWait(10);
        if (!QFile::exists(QString::fromLocal8Bit(pidFile)))
            qFatal("the processes did not start");
    }

    ~ProcessPair() { end(); }

    void end()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// Where GIO looks for a desktop entry first: the user's data folder, then the system's.
QString systemEntry()
{
    QStringList folders = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
    if (folders.isEmpty())
        folders = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    for (const QString &folder : folders) {
        const QString path = QDir::cleanPath(folder + u'/' + entryName);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

} // namespace

class TestBackups : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!gsettings({QStringLiteral("list-schemas")}).split('\n').contains(schema.toUtf8()))
            QSKIP("Déjà Dup's settings schema is not installed (Debian package deja-dup)");
    }

    // Déjà Dup notes each completed backup as an ISO 8601 time; a time without a zone is UTC,
    // an empty or unreadable one is no backup.
    void lastBackup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("msecs");
        const qint64 newYear = 1767225600000; // 2026-01-01 00:00 UTC
        QTest::newRow("UTC") << "2026-01-01T00:00:00Z" << std::optional(newYear);
        QTest::newRow("never (the schema's default)") << "" << std::optional<qint64>();
        QTest::newRow("another zone, fractions of seconds")
            << "2026-01-01T01:30:00.250000+01:00" << std::optional(newYear + 1800250);
        QTest::newRow("no time") << "gestern" << std::optional<qint64>();
        QTest::newRow("no zone is UTC") << "2026-01-01T00:00:01" << std::optional(newYear + 1000);
    }

    void lastBackup()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, msecs);
        gsettings({QStringLiteral("set"), schema, QStringLiteral("last-backup"), text});

        // Read anew when the key file changes, with no process per read.
        const auto last = [] {
            const std::optional<QDateTime> date = Backups::shared().lastBackupDate();
            return date ? std::optional(date->toMSecsSinceEpoch()) : std::nullopt;
        };
        QTRY_COMPARE(last(), msecs);

        StatusSettings settings;
        settings.timeMachine = true;
        const std::optional<WidgetStatus::Backup> backup = probed(settings).backup;
        QVERIFY(backup);
        QCOMPARE(backup->last, msecs ? std::optional(double(*msecs) / 1000.0) : std::nullopt);
        QCOMPARE(backup->percent, std::nullopt);
    }

    // A backup runs while Déjà Dup runs its engine for anything but a restore.
    void running_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("child");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("running");
        const QStringList target = {QStringLiteral("/home/nutzer"),
                                    QStringLiteral("file:///media/sicherung")};
        QTest::newRow("incremental backup")
            << "deja-dup" << "duplicity" << QStringList{"--volsize=50"} + target << true;
        QTest::newRow("full backup") << "deja-dup" << "duplicity" << QStringList{"full"} + target
                                     << true;
        QTest::newRow("backup with restic")
            << "deja-dup" << "restic" << QStringList{"backup", "/home/nutzer"} << true;
        QTest::newRow("restore")
            << "deja-dup" << "duplicity"
            << QStringList{"restore", "--force", "file:///media/sicherung", "/tmp/zurück"} << false;
        QTest::newRow("listing a backup's files to restore")
            << "deja-dup" << "duplicity"
            << QStringList{"list-current-files", "file:///media/sicherung"} << false;
        QTest::newRow("duplicity run by something else")
            << "nightly-backup" << "duplicity" << QStringList{"--volsize=50"} + target << false;
        QTest::newRow("Déjà Dup showing its window") << "deja-dup" << "" << QStringList() << false;
    }

    void running()
    {
        QFETCH(QString, parent);
        QFETCH(QString, child);
        QFETCH(QStringList, arguments);
        QFETCH(bool, running);
        QVERIFY(!Backups::shared().isRunning());

        ProcessPair processes(parent, child, arguments);
        QCOMPARE(Backups::shared().isRunning(), running);
        StatusSettings settings;
        settings.timeMachine = true;
        const std::optional<WidgetStatus::Backup> backup = probed(settings).backup;
        QVERIFY(backup);
        QCOMPARE(backup->running, std::optional(running));
        QCOMPARE(backup->percent, std::nullopt);

        processes.end();
        QVERIFY(!Backups::shared().isRunning());
    }

    // The entry that opens Déjà Dup is the one the desktop would start: the system's, unless the
    // user has one of the same name, as GIO finds it at the moment of asking.
    void applicationEntry()
    {
        const QString installed = systemEntry();
        QVERIFY2(!installed.isEmpty(), "Déjà Dup's schema is installed, but its entry is not");
        const QString userFolder = qEnvironmentVariable("XDG_DATA_HOME");
        QVERIFY(QDir().mkpath(userFolder + QStringLiteral("/applications")));
        QCOMPARE(Backups::shared().applicationEntry(), installed);

        const QString own = userFolder + u'/' + entryName;
        writeProgram(own, "[Desktop Entry]\nType=Application\nName=Sicherungen\nExec=deja-dup\n");
        QTRY_COMPARE(Backups::shared().applicationEntry(), own);
        QFile::remove(own);
        QTRY_COMPARE(Backups::shared().applicationEntry(), installed);
    }
};

int main(int argc, char **argv)
{
    // Settings in a key file of this run's own folder, through GIO's key-file backend, before
    // anything of GLib reads where the user's folders are.
    QTemporaryDir folder;
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath(QStringLiteral("data"))));
    QCoreApplication app(argc, argv);
    TestBackups test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backups.moc"
