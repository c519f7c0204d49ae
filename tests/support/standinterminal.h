#pragma once

#include <QString>
#include <QStringList>

// A terminal emulator stand-in for runs of the real `zandrit`: a script that keeps, per launch,
// the store file of that moment, the command script it was given and (written last) its
// arguments, in a folder of `records` named by the time of the launch.
class StandInTerminal
{
public:
    // Installs the stand-in as the executable `path`; each launch copies `storePath`.
    StandInTerminal(const QString &path, const QString &records, const QString &storePath);

    const QString &path() const { return m_path; }

    // The finished launches (their folders), oldest first.
    QStringList launches() const;

    // The arguments the terminal was started with in `launch`.
    static QStringList argumentsOf(const QString &launch);

private:
    QString m_path;
    QString m_records;
};
