#include "support/fakeprograms.h"

#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <algorithm>

namespace {

QString terminalLog(const QString &root)
{
    return root + QStringLiteral("/terminal-log");
}

QString recordLog(const QString &root)
{
    return root + QStringLiteral("/record-log");
}

// The process ids of the finished records named "<prefix>.<id>" in `dir`, in the order in
// which the files were written.
QStringList finishedRuns(const QString &dir, const QString &prefix)
{
    QFileInfoList files = QDir(dir).entryInfoList({prefix + QStringLiteral(".*")}, QDir::Files);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const QFileInfo &f) { return f.suffix() == u"tmp"; }),
                files.end());
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() < b.lastModified();
    });
    QStringList ids;
    for (const QFileInfo &file : files)
        ids << file.suffix();
    return ids;
}

} // namespace

FakePrograms::FakePrograms()
{
    QVERIFY2(m_dir.isValid(), "cannot make a temporary folder");
    for (const QString &dir : {binDir(), terminalLog(m_dir.path()), recordLog(m_dir.path())})
        QDir().mkpath(dir);
    set("PATH", binDir() + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    set("ZANDRIT_FAKE_TERMINAL_LOG", terminalLog(m_dir.path()));
    set("ZANDRIT_RECORD_DIR", recordLog(m_dir.path()));
}

FakePrograms::~FakePrograms()
{
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
}

void FakePrograms::set(const char *name, const QString &value)
{
    m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                         : std::nullopt);
    qputenv(name, QFile::encodeName(value));
}

QString FakePrograms::install(const QString &fixture, const QString &name)
{
    const QString target = binDir() + QLatin1Char('/') + name;
    QFile::remove(target);
    if (!QFile::copy(QStringLiteral(ZANDRIT_FIXTURES "/launcher/") + fixture, target))
        qWarning("cannot install %s", qPrintable(target));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return target;
}

QString FakePrograms::installTerminal(const QString &name)
{
    return install(QStringLiteral("fake-terminal"), name);
}

QString FakePrograms::installRecorder(const QString &name)
{
    return install(QStringLiteral("record-args"), name);
}

QList<FakePrograms::TerminalRun> FakePrograms::terminalRuns() const
{
    const QString log = terminalLog(m_dir.path());
    QList<TerminalRun> runs;
    for (const QString &id : finishedRuns(log, QStringLiteral("status"))) {
        const auto part = [&](const char *name) {
            return TestHome::readFile(log + QLatin1Char('/') + QLatin1String(name)
                                      + QLatin1Char('.') + id);
        };
        TerminalRun run;
        run.argv = splitAtNul(part("argv"));
        run.script = part("script");
        run.mode = QString::fromLatin1(part("mode").trimmed());
        run.output = part("output");
        run.status = part("status").trimmed().toInt();
        runs << run;
    }
    return runs;
}

QList<QStringList> FakePrograms::recordedArguments() const
{
    const QString log = recordLog(m_dir.path());
    QList<QStringList> runs;
    for (const QString &id : finishedRuns(log, QStringLiteral("args")))
        runs << splitAtNul(TestHome::readFile(log + QStringLiteral("/args.") + id));
    return runs;
}

QStringList FakePrograms::recordedFolders() const
{
    const QString log = recordLog(m_dir.path());
    QStringList folders;
    for (const QString &id : finishedRuns(log, QStringLiteral("args")))
        folders << QString::fromUtf8(
            TestHome::readFile(log + QStringLiteral("/cwd.") + id).trimmed());
    return folders;
}

QStringList FakePrograms::splitAtNul(const QByteArray &data)
{
    QStringList parts;
    for (const QByteArray &part : data.split('\0'))
        parts << QString::fromUtf8(part);
    parts.removeLast(); // after the last NUL
    return parts;
}
