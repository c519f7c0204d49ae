#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <optional>

// Long-running test programs (tests/programs/idler.cpp) that the code under test starts. While
// the object lives, the environment names a folder of its own where each idler leaves its
// process id under its label; when it goes, every idler that left one is ended.
class Idlers
{
public:
    Idlers();
    ~Idlers();
    Idlers(const Idlers &) = delete;
    Idlers &operator=(const Idlers &) = delete;

    // The idler program. Its label is its first argument, else its own file name.
    static QString program();

    // A desktop entry whose program is the idler labelled `label`.
    static QByteArray desktopEntry(const QString &label);

    // A label (and file name) made of `name` that no test running beside this one uses.
    static QString uniqueLabel(const QString &name);

    // The process id the idler labelled `label` left; 0 until it has.
    qint64 pid(const QString &label) const;

    // Ends the idler labelled `label` and waits until it has gone, at most 10 s.
    void end(const QString &label);

    // Starts the idler as `label` directly (not through the code under test), detached; returns
    // its process id once it has left it, 0 when it did not start.
    qint64 start(const QString &label, const QStringList &environment = {});

private:
    QTemporaryDir m_dir;
    std::optional<QByteArray> m_saved;
};
