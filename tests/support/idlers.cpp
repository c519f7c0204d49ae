#include "support/idlers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

const char *const variable = "ZANDRIT_IDLER_PIDS";

bool exists(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0;
}

} // namespace

Idlers::Idlers()
{
    QVERIFY2(m_dir.isValid(), "cannot make a temporary folder");
    if (qEnvironmentVariableIsSet(variable))
        m_saved = qgetenv(variable);
    qputenv(variable, QFile::encodeName(m_dir.path()));
}

Idlers::~Idlers()
{
    const QStringList labels = QDir(m_dir.path()).entryList({}, QDir::Files);
    for (const QString &label : labels) {
        if (!label.endsWith(QLatin1String(".part")))
            end(label);
    }
    if (m_saved)
        qputenv(variable, *m_saved);
    else
        qunsetenv(variable);
}

QString Idlers::program()
{
    return QStringLiteral(ZANDRIT_IDLER);
}

QByteArray Idlers::desktopEntry(const QString &label)
{
    return "[Desktop Entry]\nType=Application\nName=Idle\nExec=" + QFile::encodeName(program())
           + ' ' + label.toUtf8() + '\n';
}

QString Idlers::uniqueLabel(const QString &name)
{
    return QStringLiteral("zandrit-%1-%2").arg(name).arg(QCoreApplication::applicationPid());
}

qint64 Idlers::pid(const QString &label) const
{
    QFile file(m_dir.path() + QLatin1Char('/') + label);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toLongLong();
}

void Idlers::end(const QString &label)
{
    const qint64 id = pid(label);
    if (id <= 0)
        return;
    ::kill(pid_t(id), SIGTERM);
    if (!QTest::qWaitFor([id] { return !exists(id); }, 10000))
        qWarning("idler %lld did not end", id);
}

qint64 Idlers::start(const QString &label, const QStringList &environment)
{
    QProcess process;
    process.setProgram(program());
    process.setArguments({label});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    if (!process.startDetached())
        return 0;
    if (!QTest::qWaitFor([&] { return pid(label) > 0; }, 10000))
        return 0;
    return pid(label);
}
