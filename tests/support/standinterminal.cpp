#include "support/standinterminal.h"

#include "support/testhome.h"

#include <QDir>
#include <QFile>

StandInTerminal::StandInTerminal(const QString &path, const QString &records,
                                 const QString &storePath)
    : m_path(path)
    , m_records(records)
{
    QDir().mkpath(records);
    const QByteArray script =
        "#!/bin/sh\n"
        "dir=$(mktemp -d \""
        + QFile::encodeName(records)
        + "/$(date +%s%N).XXXXXX\")\n"
          "cp '"
        + QFile::encodeName(storePath)
        + "' \"$dir/store\"\n"
          "for argument in \"$@\"; do\n"
          "    [ -f \"$argument\" ] && cp \"$argument\" \"$dir/script\"\n"
          "done\n"
          "printf '%s\\n' \"$@\" > \"$dir/args.tmp\" && mv \"$dir/args.tmp\" \"$dir/args\"\n";
    TestHome::writeProgram(path, script);
}

QStringList StandInTerminal::launches() const
{
    QStringList done;
    const QFileInfoList dirs =
        QDir(m_records).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &dir : dirs) {
        if (QFile::exists(dir.filePath() + QStringLiteral("/args")))
            done.append(dir.filePath());
    }
    return done;
}

QStringList StandInTerminal::argumentsOf(const QString &launch)
{
    return QString::fromUtf8(TestHome::readFile(launch + QStringLiteral("/args")))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
