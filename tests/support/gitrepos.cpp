#include "support/gitrepos.h"

#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace GitRepos {
namespace {

QProcessEnvironment gitEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"})
        environment.insert(QString::fromLatin1(name), QStringLiteral("Zandrit Test"));
    for (const char *name : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"})
        environment.insert(QString::fromLatin1(name), QStringLiteral("test@zandrit.invalid"));
    environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
    return environment;
}

} // namespace

QByteArray git(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(gitEnvironment());
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("/usr/bin/git"), arguments);
    const bool ended = process.waitForFinished(30000);
    const QByteArray errors = process.readAllStandardError();
    if (!ended || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qWarning("git %s in %s failed: %s", qPrintable(arguments.join(u' ')), qPrintable(folder),
                 errors.constData());
    return process.readAllStandardOutput();
}

void init(const QString &folder)
{
    QDir().mkpath(folder);
    git(folder, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"),
                 QStringLiteral("main")});
    commit(folder, QStringLiteral("README"), "first\n", QStringLiteral("first"));
}

void commit(const QString &folder, const QString &file, const QByteArray &text,
            const QString &message)
{
    TestHome::writeFile(folder + QLatin1Char('/') + file, text);
    git(folder, {QStringLiteral("add"), QStringLiteral("-A")});
    git(folder, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), message});
}

QString head(const QString &folder)
{
    return QString::fromLatin1(git(folder, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}))
        .trimmed();
}

void cloneWithUpstream(const QString &folder, const QString &bare, const QString &clone)
{
    git(folder,
        {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), folder, bare});
    git(folder, {QStringLiteral("clone"), QStringLiteral("-q"), bare, clone});
}

void shell(const QString &folder, const QByteArray &script)
{
    QDir().mkpath(folder);
    QProcess process;
    process.setProcessEnvironment(gitEnvironment());
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-ec"), QString::fromUtf8(script)});
    const bool ended = process.waitForFinished(60000);
    const QByteArray errors = process.readAllStandardError();
    QVERIFY2(ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             qPrintable(QStringLiteral("%1 in %2 failed: %3")
                            .arg(QString::fromUtf8(script), folder, QString::fromUtf8(errors))));
}

void writeScript(const QString &path, const QByteArray &body)
{
    TestHome::writeFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace GitRepos

HeldReads::~HeldReads()
{
    std::unique_lock lock(m_mutex);
    m_held.clear();
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_active == 0; });
}

std::optional<QByteArray> HeldReads::read(const QString &folder)
{
    {
        std::unique_lock lock(m_mutex);
        ++m_active;
        m_folders.append(folder);
        ++m_waiting[folder];
        m_changed.wait(lock, [&] {
            if (!m_held.contains(folder))
                return true;
            if (m_passes.value(folder) == 0)
                return false;
            --m_passes[folder];
            return true;
        });
        --m_waiting[folder];
    }
    std::optional<QByteArray> listing = m_real->statusListing(folder);
    const std::lock_guard lock(m_mutex);
    --m_active;
    m_changed.notify_all();
    return listing;
}

QStringList HeldReads::folders() const
{
    const std::lock_guard lock(m_mutex);
    return m_folders;
}

void HeldReads::forget()
{
    const std::lock_guard lock(m_mutex);
    m_folders.clear();
}

void HeldReads::hold(const QString &folder)
{
    const std::lock_guard lock(m_mutex);
    m_held.insert(folder);
    m_passes.remove(folder);
}

void HeldReads::letOneGo(const QString &folder)
{
    const std::lock_guard lock(m_mutex);
    ++m_passes[folder];
    m_changed.notify_all();
}

void HeldReads::release(const QString &folder)
{
    const std::lock_guard lock(m_mutex);
    m_held.remove(folder);
    m_passes.remove(folder);
    m_changed.notify_all();
}

int HeldReads::waiting(const QString &folder) const
{
    const std::lock_guard lock(m_mutex);
    return m_waiting.value(folder);
}
