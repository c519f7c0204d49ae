// The shared container, the widget's view-state files and the application URLs.

#include "shared/widgetshared.h"

#include "buildsettings.h"
#include "support/testhome.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>
#include <QUrlQuery>

namespace {

// Fixed ids in UUID form, used as the item and group ids in the tables below.
const QString itemA = QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
const QString groupA = QStringLiteral("11111111-2222-3333-4444-555555555555");

// The path the container is expected at: the data home followed by the build's app group name.
QString containerPath(const TestHome &home)
{
    return home.dataHome() + QLatin1Char('/') + QString::fromUtf8(BuildSettings::appGroup);
}

QString collapsedFile(const TestHome &home)
{
    return containerPath(home) + QStringLiteral("/collapsed-groups.txt");
}

QString filterFile(const TestHome &home)
{
    return containerPath(home) + QStringLiteral("/group-filter.txt");
}

// Every file and folder below `root` with its content, to see that nothing was made or changed.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    // Hidden and System are included so dot files count too. Folders are stored as a marker, so
    // even an empty new folder changes the snapshot.
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries.insert(path,
                       it.fileInfo().isDir() ? QByteArray("<folder>") : TestHome::readFile(path));
    }
    return entries;
}

// Lists only the container's top level by name; the writer tests use it to see that no temporary
// file stays behind.
QStringList containerEntries(const TestHome &home)
{
    return QDir(containerPath(home))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Sets compare without regard to order or duplicates, which matches what loadCollapsed() returns.
QSet<QString> setOf(const QStringList &list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

} // namespace

class TestWidgetShared : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileNames()
    {
        // Pins the file names, since the app and the widget both have to find these files.
        QCOMPARE(WidgetShared::feedFileName, QLatin1String("widget-data.json"));
        QCOMPARE(WidgetShared::iconsFolderName, QLatin1String("icons"));
        QCOMPARE(WidgetShared::collapsedFileName, QLatin1String("collapsed-groups.txt"));
        QCOMPARE(WidgetShared::filterFileName, QLatin1String("group-filter.txt"));
        QCOMPARE(WidgetShared::legacyFeedFileName, QLatin1String("widget-items.json"));
    }

    void containerIsMadeInTheDataFolder()
    {
        TestHome home;
        // Not even the data folder exists yet.
        QVERIFY(QDir(home.dataHome()).removeRecursively());

        // containerURL() makes the whole missing path, the data home included, before returning
        // it.
        const auto url = WidgetShared::containerURL();
        QVERIFY(url);
        QVERIFY(url->isLocalFile());
        QCOMPARE(url->toLocalFile(), containerPath(home));
        QVERIFY(QFileInfo(containerPath(home)).isDir());
        QCOMPARE(WidgetShared::filePath(*url, WidgetShared::feedFileName),
                 containerPath(home) + QStringLiteral("/widget-data.json"));
    }

    // The URL follows the current environment instead of being cached. Inside the nested scope it
    // points at the second home, and afterwards it points at the first again.
    void containerIsAskedAnewEachTime()
    {
        TestHome first;
        const auto url = WidgetShared::containerURL();
        QVERIFY(url);
        {
            TestHome second;
            QCOMPARE(WidgetShared::containerURL(), QUrl::fromLocalFile(containerPath(second)));
        }
        QCOMPARE(WidgetShared::containerURL(), url);
        // A container removed in between is made again.
        QVERIFY(QDir(containerPath(first)).removeRecursively());
        // Asking again after the folder was removed makes it again and returns the same URL.
        QCOMPARE(WidgetShared::containerURL(), url);
        QVERIFY(QFileInfo(containerPath(first)).isDir());
    }

    void withoutContainer_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("data folder is a file") << QStringLiteral("data");
        QTest::newRow("data folder below a file") << QStringLiteral("data-below-file");
        QTest::newRow("container name taken by a file") << QStringLiteral("container");
    }

    // Readers give empty values; writers make nothing anywhere.
    void withoutContainer()
    {
        QFETCH(QString, blocker);

        TestHome home;
        if (blocker == QLatin1String("data")) {
            QVERIFY(QDir(home.dataHome()).removeRecursively());
            // The data home itself becomes a file, so no folder can be made inside it.
            TestHome::writeFile(home.dataHome(), "not a folder");
        } else if (blocker == QLatin1String("data-below-file")) {
            TestHome::writeFile(home.path() + QStringLiteral("/blocker"), "not a folder");
            const QString below = home.path() + QStringLiteral("/blocker/data");
            // The data home is pointed below a regular file, so the path can never be made.
            qputenv("XDG_DATA_HOME", QFile::encodeName(below));
        } else {
            // A file takes the container's own name, so the folder cannot be made.
            TestHome::writeFile(containerPath(home), "not a folder");
        }
        // Records the home and the working folder, so a write anywhere, including through a
        // relative path, would show as a difference.
        const QMap<QString, QByteArray> before = snapshot(home.path());
        const QStringList inWorkingFolder = QDir::current().entryList();

        QVERIFY(!WidgetShared::containerURL());
        QVERIFY(WidgetShared::loadCollapsed().isEmpty());
        QVERIFY(WidgetShared::loadFilter().isEmpty());
        // With no container the writers must do nothing, and the readers stay empty afterwards.
        WidgetShared::toggleCollapsed(groupA);
        WidgetShared::saveFilter(groupA);
        QVERIFY(WidgetShared::loadCollapsed().isEmpty());
        QVERIFY(WidgetShared::loadFilter().isEmpty());

        QCOMPARE(snapshot(home.path()), before);
        QCOMPARE(QDir::current().entryList(), inWorkingFolder);
    }

    void loadCollapsed_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected");

        // The file is split at every line break, each line is trimmed of horizontal space, blank
        // lines are dropped and duplicates merge. Any invalid UTF-8 empties the whole result, so
        // the "not UTF-8" row loses A as well.
        QTest::newRow("blank line, leading blanks, CR LF")
            << QByteArray("B\n\n  A\r\n") << QStringList{"A", "B"};
        QTest::newRow("written form") << QByteArray("A\nC") << QStringList{"A", "C"};
        QTest::newRow("empty file") << QByteArray() << QStringList();
        QTest::newRow("every line break")
            << QByteArray("A\vB\fC\rD\u0085E\u2028F\u2029G\r\nH\nI")
            << QStringList{"A", "B", "C", "D", "E", "F", "G", "H", "I"};
        QTest::newRow("horizontal space trimmed")
            << QByteArray("\tA \u00A0\n\u3000B\u2003\u202F\n \t ") << QStringList{"A", "B"};
        QTest::newRow("inner blanks kept") << QByteArray(" A  B \n") << QStringList{"A  B"};
        QTest::newRow("no space separator is kept")
            << QByteArray("\u200BA\uFEFF") << QStringList{"\u200BA\uFEFF"};
        QTest::newRow("duplicates collapse") << QByteArray("A\nA\r\n A\t") << QStringList{"A"};
        QTest::newRow("only blank lines") << QByteArray(" \n\t\r\n\u2028") << QStringList();
        QTest::newRow("not UTF-8") << QByteArray("A\nB\xff\n") << QStringList();
    }

    void loadCollapsed()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);

        TestHome home;
        TestHome::writeFile(collapsedFile(home), content);
        // Compared as sets, so the order of the lines in the file does not matter.
        QCOMPARE(WidgetShared::loadCollapsed(), setOf(expected));
    }

    void loadCollapsedWithoutReadableFile()
    {
        TestHome home;
        QVERIFY(WidgetShared::loadCollapsed().isEmpty());
        // A folder at the file's path makes the read fail, and that counts as no ids.
        QVERIFY(QDir().mkpath(collapsedFile(home)));
        QVERIFY(WidgetShared::loadCollapsed().isEmpty());
    }

    void toggleCollapsed_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("start"); // nothing: no file
        QTest::addColumn<QStringList>("toggles");
        QTest::addColumn<QByteArray>("written");

        // The file is written sorted, one id per line joined by '\n', with no final line break,
        // whatever order the toggles came in.
        QTest::newRow("A then C") << std::optional<QByteArray>() << QStringList{"A", "C"}
                                  << QByteArray("A\nC");
        QTest::newRow("C then A") << std::optional<QByteArray>() << QStringList{"C", "A"}
                                  << QByteArray("A\nC");
        QTest::newRow("one id, no final line break")
            << std::optional<QByteArray>() << QStringList{groupA} << groupA.toUtf8();
        QTest::newRow("toggling a present id removes it")
            << std::optional<QByteArray>("A\nB\nC") << QStringList{"B"} << QByteArray("A\nC");
        // Removing the last id still leaves a file; it is empty.
        QTest::newRow("the last id leaves an empty file")
            << std::optional<QByteArray>("A") << QStringList{"A"} << QByteArray();
        QTest::newRow("twice is nothing")
            << std::optional<QByteArray>() << QStringList{"A", "A"} << QByteArray();
        QTest::newRow("a messy file is rewritten clean")
            << std::optional<QByteArray>("B\n\n  A\r\n") << QStringList{"C"}
            << QByteArray("A\nB\nC");
        QTest::newRow("a trimmed id matches")
            << std::optional<QByteArray>(" A \n B") << QStringList{"A"} << QByteArray("B");
        // The unreadable start yields no ids, so the old A is dropped and only B is written.
        QTest::newRow("unreadable start counts as empty")
            << std::optional<QByteArray>("A\n\xff") << QStringList{"B"} << QByteArray("B");
        // Code point order, which UTF-16 order is not: U+FF21 comes before U+1F600.
        QTest::newRow("code point order")
            << std::optional<QByteArray>()
            << QStringList{QStringLiteral("\U0001F600"), QStringLiteral("\uFF21"),
                           QStringLiteral("b"),          QStringLiteral("\u00C4"),
                           QStringLiteral("B"),          QStringLiteral("a")}
            << QByteArray("B\na\nb\n\u00C4\n\uFF21\n\U0001F600");
    }

    void toggleCollapsed()
    {
        QFETCH(std::optional<QByteArray>, start);
        QFETCH(QStringList, toggles);
        QFETCH(QByteArray, written);

        TestHome home;
        if (start)
            TestHome::writeFile(collapsedFile(home), *start);
        for (const QString &id : toggles)
            WidgetShared::toggleCollapsed(id);

        // The file must exist even when its content is empty.
        QVERIFY(QFileInfo(collapsedFile(home)).isFile());
        QCOMPARE(TestHome::readFile(collapsedFile(home)), written);
        // SkipEmptyParts makes an empty file give an empty set, to match loadCollapsed().
        const QStringList lines =
            QString::fromUtf8(written).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(WidgetShared::loadCollapsed(), setOf(lines));
        // Replaced whole: no temporary file stays behind.
        QCOMPARE(containerEntries(home), QStringList{"collapsed-groups.txt"});
    }

    void loadFilter_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");

        // Surrounding white space, Unicode spaces and line separators included, is trimmed from
        // the whole content while inner spaces stay. Invalid UTF-8 gives an empty string.
        QTest::newRow("id") << groupA.toUtf8() << groupA;
        QTest::newRow("id with a line break") << (groupA + u'\n').toUtf8() << groupA;
        QTest::newRow("blanks and CR LF around") << QByteArray(" \t A \r\n") << QStringLiteral("A");
        QTest::newRow("Unicode space and separators")
            << QByteArray("\u2028\u00A0A B\u3000\u0085") << QStringLiteral("A B");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("only line breaks") << QByteArray("\n\r\n") << QString();
        QTest::newRow("not UTF-8") << QByteArray("A\xff") << QString();
    }

    void loadFilter()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);

        TestHome home;
        TestHome::writeFile(filterFile(home), content);
        QCOMPARE(WidgetShared::loadFilter(), expected);
    }

    void loadFilterWithoutReadableFile()
    {
        TestHome home;
        QCOMPARE(WidgetShared::loadFilter(), QString());
        // A folder where the file should be reads as no filter.
        QVERIFY(QDir().mkpath(filterFile(home)));
        QCOMPARE(WidgetShared::loadFilter(), QString());
    }

    void saveFilter_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("group id") << groupA;
        QTest::newRow("empty for all groups") << QString();
        // The id is written byte for byte, with no trimming and no added line break; only reading
        // trims it.
        QTest::newRow("kept unchanged") << QStringLiteral(" Gr\u00FCn\n");
    }

    void saveFilter()
    {
        QFETCH(QString, id);

        TestHome home;
        // The older, longer content shows that the file is replaced whole, with no leftover tail.
        TestHome::writeFile(filterFile(home), "an older and longer choice\n");
        WidgetShared::saveFilter(id);

        QVERIFY(QFileInfo(filterFile(home)).isFile());
        // An empty id still leaves a file, one with no bytes.
        QCOMPARE(TestHome::readFile(filterFile(home)), id.toUtf8());
        QCOMPARE(WidgetShared::loadFilter(), id.trimmed());
        QCOMPARE(containerEntries(home), QStringList{"group-filter.txt"});
    }

    void urls_data()
    {
        // Each URL has the zandrit scheme, the action as host, the path parts percent-encoded one
        // by one and an optional group query.
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("segments"); // the path's parts, decoded
        QTest::addColumn<QString>("group");        // null: no query

        using namespace WidgetShared;
        // A null string marks "no query", which is different from an empty group value.
        const QString none;
        QTest::newRow("run") << runURL(itemA) << "zandrit://run/" + itemA << "run"
                             << QStringList{itemA} << none;
        // The slash in the id is encoded as %2F, so it stays inside a single path part.
        QTest::newRow("run, id needing encoding")
            << runURL(QStringLiteral("a/b c?#%\u00FC")) << "zandrit://run/a%2Fb%20c%3F%23%25%C3%BC"
            << "run" << QStringList{QStringLiteral("a/b c?#%\u00FC")} << none;
        // An empty group gives no query. The path is empty, so dropping the first character and
        // splitting gives the single part "".
        QTest::newRow("all") << allURL(QString()) << "zandrit://all"
                             << "all" << QStringList{""} << none;
        QTest::newRow("all of a group") << allURL(groupA) << "zandrit://all?group=" + groupA
                                        << "all" << QStringList{""} << groupA;
        // The query value encodes &, =, +, space, # and %, so the id comes back as one group item.
        QTest::newRow("all, id needing encoding")
            << allURL(QStringLiteral("a&b=c+d e#f%"))
            << "zandrit://all?group=a%26b%3Dc%2Bd%20e%23f%25"
            << "all" << QStringList{""} << QStringLiteral("a&b=c+d e#f%");
        QTest::newRow("disks") << openURL(QStringLiteral("disks")) << "zandrit://open/disks"
                               << "open" << QStringList{"disks"} << none;
        QTest::newRow("network") << openURL(QStringLiteral("network")) << "zandrit://open/network"
                                 << "open" << QStringList{"network"} << none;
        QTest::newRow("timemachine")
            << openURL(QStringLiteral("timemachine")) << "zandrit://open/timemachine"
            << "open" << QStringList{"timemachine"} << none;
        QTest::newRow("port") << openURL(QStringLiteral("port/8080")) << "zandrit://open/port/8080"
                              << "open" << QStringList{"port", "8080"} << none;
        QTest::newRow("first host") << openURL(QStringLiteral("host/0")) << "zandrit://open/host/0"
                                    << "open" << QStringList{"host", "0"} << none;
    }

    void urls()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(QStringList, segments);
        QFETCH(QString, group);

        QVERIFY2(url.isValid(), qPrintable(url.errorString()));
        // The exact encoded text must match, and parsing that text must give an equal URL.
        QCOMPARE(url.toString(QUrl::FullyEncoded), text);
        QCOMPARE(QUrl(text), url);
        QCOMPARE(url.scheme(), QStringLiteral("zandrit"));
        QCOMPARE(url.host(), host);
        // The leading '/' is dropped and the raw path is split before decoding, so an encoded %2F
        // stays inside its part.
        QStringList parts = url.path(QUrl::FullyEncoded).mid(1).split(QLatin1Char('/'));
        for (QString &part : parts)
            part = QUrl::fromPercentEncoding(part.toUtf8());
        QCOMPARE(parts, segments);
        QCOMPARE(url.hasQuery(), !group.isNull());
        if (!group.isNull()) {
            const QUrlQuery query(url);
            // Exactly one query item, so nothing beyond the group is added.
            QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 1);
            QCOMPARE(query.queryItemValue(QStringLiteral("group"), QUrl::FullyDecoded), group);
        }
    }

    void iconPath_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("relative"); // null: no path

        // A valid id maps to icons/<id>.png below the container. Empty ids, "." and "..", any
        // slash and NUL give no path.
        QTest::newRow("entry id") << itemA << "icons/" + itemA + ".png";
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("parent folder") << QStringLiteral("..") << QString();
        QTest::newRow("this folder") << QStringLiteral(".") << QString();
        QTest::newRow("with a slash") << QStringLiteral("../../secret") << QString();
        // The literal's length includes the NUL and the B, so the id really holds three
        // characters.
        QTest::newRow("with NUL") << QStringLiteral("A\0B") << QString();
    }

    void iconPath()
    {
        QFETCH(QString, id);
        QFETCH(QString, relative);

        // The folder is never made here, so the path comes from the URL alone.
        const QUrl container = QUrl::fromLocalFile(QStringLiteral("/data/group"));
        const auto path = WidgetShared::iconPath(container, id);
        if (relative.isNull()) {
            QVERIFY(!path);
        } else {
            QVERIFY(path);
            QCOMPARE(*path, QStringLiteral("/data/group/") + relative);
        }
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestWidgetShared)
#include "tst_widgetshared.moc"
