// The atomic writer that every file of Zandrit goes through, against real failures: a full file
// system (a small tmpfs, where the test runs as root) and a file size limit (anywhere). A write
// that fails reports it, keeps the old file and leaves no temporary file. Also which left-over
// temporary files the start-up clean-up removes, and that it touches nothing else.

#include "common/atomicfile.h"

#include "support/smalltmpfs.h"
#include "support/testhome.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>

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

    // Small documents used to stay in the write buffer until the commit, whose failed flush
    // went unnoticed; large ones fail while they are written.
    void sizes_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("small document") << 3000;
        QTest::newRow("large document") << 400 * 1024;
    }

    void fullDisk_data() { sizes_data(); }

    void fullDisk()
    {
        QFETCH(int, size);
        SmallTmpfs disk(QStringLiteral("256k"));
        if (!disk.mounted())
            QSKIP("mounting a tmpfs needs root");
        const QString path = disk.path() + QStringLiteral("/items.json");
        QVERIFY(AtomicFile::write(path, oldContent));
        QVERIFY(disk.fill() > 0);

        QString error;
        QVERIFY(!AtomicFile::write(path, QByteArray(size, 'n'), &error));

        QCOMPARE(error, systemError(ENOSPC));
        QCOMPARE(TestHome::readFile(path), oldContent);
        QCOMPARE(entries(disk.path()),
                 (QStringList{QStringLiteral("filler"), QStringLiteral("items.json")}));
    }

    void fileSizeLimit_data() { sizes_data(); }

    void fileSizeLimit()
    {
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("widget-data.json"));
        QVERIFY(AtomicFile::write(path, oldContent));

        QString error;
        bool written;
        {
            FileSizeLimit limit(size / 2);
            written = AtomicFile::write(path, QByteArray(size, 'n'), &error);
        }

        QVERIFY(!written);
        QCOMPARE(error, systemError(EFBIG));
        QCOMPARE(TestHome::readFile(path), oldContent);
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("widget-data.json")});
        // Within the limit the same write goes through.
        QVERIFY(AtomicFile::write(path, QByteArray(size, 'n')));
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

    // What the clean-up removes: only regular files named like a target, a point and six
    // random letters. Words, other lengths, digits, other names, links and folders stay.
    void removeLeftovers()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("elsewhere.txt"));
        TestHome::writeFile(target, "the link's target");
        const QStringList removed{QStringLiteral("items.json.XjIsev"),
                                  QStringLiteral("items.json.ABCDEf"),
                                  QStringLiteral("widget-data.json.qWeRtY")};
        const QStringList kept{
            QStringLiteral("items.json"),
            QStringLiteral("items.json.backup"),
            QStringLiteral("items.json.Backup"),
            QStringLiteral("items.json.BACKUP"),
            QStringLiteral("items.json.v1.bak"),
            QStringLiteral("items.json.AbCdE1"),
            QStringLiteral("items.json.AbCdEfG"),
            QStringLiteral("items.json.AbCdE"),
            QStringLiteral("items.json.Ab-dEf"),
            QStringLiteral("items.jsonXAbCdEf"),
            QStringLiteral("notes.txt.AbCdEf"),
            QStringLiteral("xitems.json.AbCdEf"),
            QStringLiteral("collapsed-groups.txt.AbCdEf"),
            QStringLiteral("items.json.corrupt-20240101-120000"),
        };
        for (const QString &name : removed + kept)
            TestHome::writeFile(dir.filePath(name), "x");
        QVERIFY(QFile::link(target, dir.filePath(QStringLiteral("items.json.LiNkEd"))));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("items.json.FoLdEr")));
        TestHome::writeFile(dir.filePath(QStringLiteral("items.json.FoLdEr/inside")), "x");

        QCOMPARE(AtomicFile::removeLeftovers(dir.path(), {QStringLiteral("items.json"),
                                                          QStringLiteral("widget-data.json")}),
                 removed.size());

        QStringList expected = kept;
        expected << QStringLiteral("elsewhere.txt") << QStringLiteral("items.json.LiNkEd")
                 << QStringLiteral("items.json.FoLdEr");
        expected.sort();
        QCOMPARE(entries(dir.path()), expected);
        QCOMPARE(TestHome::readFile(target), QByteArray("the link's target"));
        QCOMPARE(entries(dir.filePath(QStringLiteral("items.json.FoLdEr"))),
                 QStringList{QStringLiteral("inside")});
        // A folder that does not exist is nothing to clean.
        QCOMPARE(AtomicFile::removeLeftovers(dir.filePath(QStringLiteral("none")),
                                             {QStringLiteral("items.json")}),
                 0);
    }
};

QTEST_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
