#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

// Stand-in programs for launch tests: a terminal emulator that records its arguments and the
// script it was given and then runs that script, and an application that records its
// arguments. They are installed under any name into a folder put first on PATH; their records
// go to folders of their own. The previous PATH comes back when the object is destroyed.
class FakePrograms
{
public:
    // What one run of the fake terminal saw.
    struct TerminalRun
    {
        QStringList argv;  // program name first, then the arguments
        QByteArray script; // the script's content when the terminal started
        QString mode;      // the script's mode in octal, for example "700"
        QByteArray output; // what the script wrote
        int status = -1;   // the script's exit status
    };

    FakePrograms();
    ~FakePrograms();
    FakePrograms(const FakePrograms &) = delete;
    FakePrograms &operator=(const FakePrograms &) = delete;

    // Installs the fake terminal as `name` in the folder on PATH; returns its path.
    QString installTerminal(const QString &name);
    // Installs the recording application as `name` in the folder on PATH; returns its path.
    QString installRecorder(const QString &name);

    // The folder on PATH.
    QString binDir() const { return m_dir.path() + QStringLiteral("/bin"); }

    // The finished runs of the fake terminal, oldest first.
    QList<TerminalRun> terminalRuns() const;
    // The argument lists of the finished runs of the recording application, oldest first.
    QList<QStringList> recordedArguments() const;
    // The working folders of the recording application's runs, oldest first.
    QStringList recordedFolders() const;

    // The texts of `data` that each end in a NUL, as the stand-ins write lists.
    static QStringList splitAtNul(const QByteArray &data);

private:
    QString install(const QString &fixture, const QString &name);
    void set(const char *name, const QString &value);

    QTemporaryDir m_dir;
    QHash<QByteArray, std::optional<QByteArray>> m_saved;
};
