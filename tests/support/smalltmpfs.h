#pragma once

#include <QString>
#include <QTemporaryDir>

// A real, small tmpfs mounted on a fresh folder for the life of the object, to fill a file
// system up. Only root may mount: `mounted()` tells whether it worked.
class SmallTmpfs
{
public:
    // Mounts a tmpfs of `size` (mount's "size=" option, for example "256k").
    explicit SmallTmpfs(const QString &size);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path() + QStringLiteral("/mnt"); }

    // Fills the file system with the file `name` until no byte more fits; returns its size.
    qint64 fill(const QString &name = QStringLiteral("filler")) const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// A limit on the size of files this process writes (RLIMIT_FSIZE), with SIGXFSZ ignored so that
// a write beyond it fails with EFBIG instead of ending the process. The old limit and signal
// action come back when the object is destroyed.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    qint64 m_oldSoft;
    void (*m_oldHandler)(int);
};
