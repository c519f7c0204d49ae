// The git reader loads libgit2 (in the git module) with the first status it reads, not before:
// a process whose entries hold no git folder never maps libgit2 and the TLS, SSH and Kerberos
// libraries it brings. The first status read that way is git's.

#include "platform/gitreader.h"
#include "support/gitrepos.h"
#include "support/testhome.h"

#include <QFile>
#include <QTest>

namespace {

// Whether a file whose name holds `name` is mapped into this process.
bool mapped(const QByteArray &name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    return maps.readAll().contains(name);
}

} // namespace

class TestGitReaderLoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadedWithTheFirstStatus()
    {
        TestHome home;
        const QString repository = home.home() + QStringLiteral("/project");
        GitRepos::init(repository);
        TestHome::writeFile(repository + QStringLiteral("/new.txt"), "new");
        const QString head = GitRepos::head(repository);

        const GitReader &reader = GitReader::shared();
        QCOMPARE(reader.availabilityCheck(),
                 QStringList({QStringLiteral("/usr/bin/git"), QStringLiteral("--version")}));
        QVERIFY(!mapped("zandrit-git.so"));
        QVERIFY(!mapped("libgit2"));

        const std::optional<QByteArray> listing = reader.statusListing(repository);
        QVERIFY(mapped("zandrit-git.so"));
        QVERIFY(mapped("libgit2"));
        QVERIFY(listing);
        QCOMPARE(*listing, "# branch.oid " + head.toLatin1() + "\n# branch.head main\n? new.txt\n");
        // Outside any repository there is no status, as git gives none.
        QCOMPARE(reader.statusListing(home.home()), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestGitReaderLoad)
#include "tst_gitreader_load.moc"
