#include "support/gitrepos.h"

#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace GitRepos {

QByteArray git(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"})
        environment.insert(QString::fromLatin1(name), QStringLiteral("Zandrit Test"));
    for (const char *name : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"})
        environment.insert(QString::fromLatin1(name), QStringLiteral("test@zandrit.invalid"));
    environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
    process.setProcessEnvironment(environment);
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

void writeScript(const QString &path, const QByteArray &body)
{
    TestHome::writeFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace GitRepos
