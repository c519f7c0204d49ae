// The atomic writer that every file of Zandrit goes through, against real failures: a full file
// system (a small tmpfs, where the test runs as root) and a file size limit (anywhere). A write
// that fails reports it, keeps the old file and leaves no temporary file. Also which left-over
// temporary files the start-up clean-up removes, and that it touches nothing else.

#include "common/atomicfile.h"

#include "support/smalltmpfs.h"
#include "support/testhome.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

const QByteArray oldContent = "{\"old\":true}\n";

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Writes `data` with AtomicFile::write(), in one piece when `pieceSize` is 0, else handed to the
// sink in pieces of `pieceSize` bytes, every piece also after one was refused. `taken` is then
// the number of pieces taken before the first refusal, or -1 when a later piece was taken.
bool write(const QString &path, const QByteArray &data, int pieceSize, QString *error,
           int *taken = nullptr)
{
    if (pieceSize == 0)
        return AtomicFile::write(path, data, error);
    int accepted = 0;
    bool refused = false;
    bool takenAfterRefusal = false;
    const bool written = AtomicFile::write(
        path,
        [&](const AtomicFile::Sink &sink) {
            for (qsizetype at = 0; at < data.size(); at += pieceSize) {
                const bool ok = sink(data.constData() + at, std::min<qsizetype>(pieceSize,
                                                                                data.size() - at));
                if (ok && refused)
                    takenAfterRefusal = true;
                if (!ok)
                    refused = true;
                else if (!refused)
                    ++accepted;
            }
        },
        error);
    if (taken)
        *taken = takenAfterRefusal ? -1 : accepted;
    return written;
}

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replacesTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("items.json"));
        QString error;
        QVERIFY(AtomicFile::write(path, "first", &error));
        QVERIFY(AtomicFile::write(path, "second, longer", &error));
        QCOMPARE(TestHome::readFile(path), QByteArray("second, longer"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("items.json")});
        QVERIFY(error.isEmpty());
    }

    // A link at the path is followed: the file it leads to is replaced and the link stays. The
    // replaced file keeps its permissions; a new file gets the usual ones.
    void linkAndPermissions()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("dotfiles/items.json"));
        const QString link = dir.filePath(QStringLiteral("items.json"));
        TestHome::writeFile(real, oldContent);
        QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QFile::link(QStringLiteral("dotfiles/items.json"), link));

        QVERIFY(AtomicFile::write(link, "new"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(TestHome::readFile(real), QByteArray("new"));
        QCOMPARE(QFileInfo(real).permissions() & QFile::Permissions(0x7777),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QCOMPARE(entries(dir.filePath(QStringLiteral("dotfiles"))),
                 QStringList{QStringLiteral("items.json")});

        const QString fresh = dir.filePath(QStringLiteral("fresh.json"));
        QVERIFY(AtomicFile::write(fresh, "x"));
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(fresh).constData(), &info), 0);
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(info.st_mode & 0777, 0666 & ~mask);
    }

    // A writer killed at any step of its write (strace stops it at that system call) leaves the
    // old file whole and at most one temporary file, which the clean-up always recognises.
    void killedWriteLeavesOnlyItsOwnLeftover_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("first write") << "write";
        QTest::newRow("permissions") << "fchmod";
        QTest::newRow("sync") << "fdatasync";
        QTest::newRow("rename") << "rename,renameat,renameat2";
    }

    void killedWriteLeavesOnlyItsOwnLeftover()
    {
        QFETCH(QString, call);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("items.json"));
        QVERIFY(AtomicFile::write(path, oldContent));
        // Each of these calls is made once by the writer, on its temporary file.
        QProcess writer;
        writer.start(QStringLiteral("strace"),
                     {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                      QStringLiteral("/dev/null"), QStringLiteral("-e"),
                      QStringLiteral("trace=") + call, QStringLiteral("-e"),
                      QStringLiteral("inject=") + call + QStringLiteral(":signal=KILL"),
                      QStringLiteral(ATOMIC_WRITER), path, QStringLiteral("{}")});
        if (!writer.waitForStarted(5000))
            QSKIP("strace is not installed");
        QVERIFY(writer.waitForFinished(20000));
        if (writer.exitStatus() != QProcess::CrashExit)
            QSKIP("strace cannot stop a process here");
        QCOMPARE(TestHome::readFile(path), oldContent);
        const QStringList left = entries(dir.path());
        QVERIFY2(left.size() <= 2, qPrintable(left.join(QLatin1Char(' '))));
        QCOMPARE(AtomicFile::removeLeftovers(dir.path(), {QStringLiteral("items.json")}),
                 left.size() - 1);
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("items.json")});
    }

    // Small documents used to stay in the write buffer until the commit, whose failed flush
    // went unnoticed; large ones fail while they are written.
    // Also written in pieces, as the store file is: a failure part-way, after the first pieces
    // went into the temporary file, keeps the old file just the same.
    void sizes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("pieceSize");
        QTest::newRow("small document") << 3000 << 0;
        QTest::newRow("large document") << 400 * 1024 << 0;
        QTest::newRow("small document in pieces") << 3000 << 100;
        QTest::newRow("large document in pieces") << 400 * 1024 << 4096;
    }

    void fullDisk_data() { sizes_data(); }

    void fullDisk()
    {
        QFETCH(int, size);
        QFETCH(int, pieceSize);
        SmallTmpfs disk(QStringLiteral("256k"));
        if (!disk.mounted())
            QSKIP("mounting a tmpfs needs root");
        const QString path = disk.path() + QStringLiteral("/items.json");
        QVERIFY(AtomicFile::write(path, oldContent));
        QVERIFY(disk.fill() > 0);

        QString error;
        int taken = 0;
        QVERIFY(!write(path, QByteArray(size, 'n'), pieceSize, &error, &taken));

        QCOMPARE(error, systemError(ENOSPC));
        QVERIFY(taken >= 0);
        QCOMPARE(TestHome::readFile(path), oldContent);
        QCOMPARE(entries(disk.path()),
                 (QStringList{QStringLiteral("filler"), QStringLiteral("items.json")}));
    }

    void fileSizeLimit_data() { sizes_data(); }

    void fileSizeLimit()
    {
        QFETCH(int, size);
        QFETCH(int, pieceSize);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("widget-data.json"));
        QVERIFY(AtomicFile::write(path, oldContent));

        QString error;
        bool written;
        int taken = 0;
        {
            FileSizeLimit limit(size / 2);
            written = write(path, QByteArray(size, 'n'), pieceSize, &error, &taken);
        }

        QVERIFY(!written);
        QCOMPARE(error, systemError(EFBIG));
        // In pieces: the pieces within the limit went into the file, none after the failure.
        if (pieceSize > 0)
            QCOMPARE(taken, size / 2 / pieceSize);
        QCOMPARE(TestHome::readFile(path), oldContent);
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("widget-data.json")});
        // Within the limit the same write goes through.
        QString none;
        QVERIFY(write(path, QByteArray(size, 'n'), pieceSize, &none));
        QCOMPARE(TestHome::readFile(path), QByteArray(size, 'n'));
    }

    void folderThatCannotBeWritten()
    {
        if (::geteuid() == 0)
            QSKIP("root writes into any folder");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("items.json"));
        QVERIFY(AtomicFile::write(path, oldContent));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        QString error;
        QVERIFY(!AtomicFile::write(path, "new", &error));
        QVERIFY(!error.isEmpty());
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(TestHome::readFile(path), oldContent);
    }

    // What the clean-up removes: only regular files named as the writer names its temporary
    // files for one of the targets. Other names (also the random ones of other writers), links
    // and folders stay.
    void removeLeftovers()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("elsewhere.txt"));
        TestHome::writeFile(target, "the link's target");
        const QStringList removed{QStringLiteral("items.json.zandrit-save-4711-1"),
                                  QStringLiteral("items.json.zandrit-save-1-18446744073709551615"),
                                  QStringLiteral("widget-data.json.zandrit-save-99-0")};
        const QStringList kept{
            QStringLiteral("items.json"),
            QStringLiteral("items.json.backup"),
            QStringLiteral("items.json.XjIsev"),
            QStringLiteral("items.json.v1.bak"),
            QStringLiteral("items.json.zandrit-save-"),
            QStringLiteral("items.json.zandrit-save-12"),
            QStringLiteral("items.json.zandrit-save-12-"),
            QStringLiteral("items.json.zandrit-save--1"),
            QStringLiteral("items.json.zandrit-save-a-1"),
            QStringLiteral("items.json.zandrit-save-012-1"),
            QStringLiteral("items.json.zandrit-save-1-2-3"),
            QStringLiteral("items.json.zandrit-save-1-2.bak"),
            QStringLiteral("items.json.zandrit-save-1-2 Kopie"),
            QStringLiteral("items.jsonXzandrit-save-1-2"),
            QStringLiteral("notes.txt.zandrit-save-1-2"),
            QStringLiteral("xitems.json.zandrit-save-1-2"),
            QStringLiteral("collapsed-groups.txt.zandrit-save-1-2"),
            QStringLiteral("items.json.corrupt-20240101-120000"),
        };
        for (const QString &name : removed + kept)
            TestHome::writeFile(dir.filePath(name), "x");
        QVERIFY(QFile::link(target, dir.filePath(QStringLiteral("items.json.zandrit-save-7-7"))));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("items.json.zandrit-save-8-8")));
        TestHome::writeFile(dir.filePath(QStringLiteral("items.json.zandrit-save-8-8/inside")),
                            "x");

        QCOMPARE(AtomicFile::removeLeftovers(dir.path(), {QStringLiteral("items.json"),
                                                          QStringLiteral("widget-data.json")}),
                 removed.size());

        QStringList expected = kept;
        expected << QStringLiteral("elsewhere.txt") << QStringLiteral("items.json.zandrit-save-7-7")
                 << QStringLiteral("items.json.zandrit-save-8-8");
        expected.sort();
        QCOMPARE(entries(dir.path()), expected);
        QCOMPARE(TestHome::readFile(target), QByteArray("the link's target"));
        QCOMPARE(entries(dir.filePath(QStringLiteral("items.json.zandrit-save-8-8"))),
                 QStringList{QStringLiteral("inside")});
        // A folder that does not exist is nothing to clean.
        QCOMPARE(AtomicFile::removeLeftovers(dir.filePath(QStringLiteral("none")),
                                             {QStringLiteral("items.json")}),
                 0);
    }
};

QTEST_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
