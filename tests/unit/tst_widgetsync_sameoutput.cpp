// The feed writer writes exactly the files that the first writer (which drew, encoded and
// replaced every icon at every call) wrote: the same names with the same bytes, for a fresh
// container, a repeated call, a container with stale, missing and stranger files, and an icon
// name that is a link. A copy of that first writer runs beside the real one, each in a container
// of its own, and the two trees are compared.

#include "core/widgetsync.h"

#include "common/atomicfile.h"
#include "common/uuidtext.h"
#include "core/iconcache.h"
#include "core/runningmonitor.h"
#include "platform/fileicons.h"
#include "shared/widgetshared.h"
#include "support/capturinglog.h"
#include "support/colourapp.h"
#include "support/feedcontainer.h"
#include "support/filetree.h"
#include "support/recordingwidgetcenter.h"
#include "support/sampleentries.h"
#include "support/testhome.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// The first writer, kept as it was: the feed document, then every icon drawn, encoded and
// written through an atomic write whatever stood at its name, then the pruning.
namespace FirstWriter {

WidgetItem feedItem(const LaunchItem &item)
{
    WidgetItem feed;
    feed.id = UuidText::format(item.id);
    feed.name = item.name;
    feed.isApp = item.kind == LaunchKind::Application;
    feed.subtitle = WidgetSync::detail::subtitle(item);
    feed.groupID = item.groupID ? UuidText::format(*item.groupID) : QString();
    feed.isRunning = RunningMonitor::isRunning(item);
    feed.branch = item.branch().value_or(QString());
    if (const auto git = item.gitStatus()) {
        feed.gitChanges = git->changes;
        feed.gitAhead = git->ahead;
        feed.gitBehind = git->behind;
    }
    return feed;
}

std::optional<QByteArray> iconPng(const LaunchItem &item)
{
    const QImage image = IconCache::bitmap(IconCache::icon(item.iconSourcePath(), 128), 128);
    if (image.isNull())
        return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || data.isEmpty())
        return std::nullopt;
    return data;
}

void prune(const QString &folder, const QSet<QString> &keep)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden
                                                             | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (keep.contains(entry.fileName()))
            continue;
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

void sync(const QList<ItemGroup> &groups, const QList<LaunchItem> &items)
{
    const auto container = WidgetShared::containerURL();
    QVERIFY(container);
    const QString iconsFolder = WidgetShared::filePath(*container, WidgetShared::iconsFolderName);
    QVERIFY(QDir().mkpath(iconsFolder));
    WidgetData data;
    QSet<QString> iconNames;
    for (const LaunchItem &item : items) {
        const WidgetItem feed = feedItem(item);
        data.items.append(feed);
        iconNames.insert(feed.id + QLatin1String(".png"));
        const auto png = iconPng(item);
        if (!png)
            continue;
        QVERIFY(AtomicFile::write(*WidgetShared::iconPath(*container, feed.id), *png));
    }
    prune(iconsFolder, iconNames);
    for (const ItemGroup &group : groups)
        data.groups.append({UuidText::format(group.id), group.name, group.symbol});
    data.showDisk = true;
    data.showNetwork = true;
    QVERIFY(AtomicFile::write(WidgetShared::filePath(*container, WidgetShared::feedFileName),
                              *data.encode()));
    QFile::remove(WidgetShared::filePath(*container, WidgetShared::legacyFeedFileName));
}

} // namespace FirstWriter

// Two containers in one HOME: the first writer's and the real writer's. The data folder is
// switched between them, so each writer finds its own container where it always looks.
struct Fixture
{
    TestHome home;
    CapturingLog log;
    RecordingWidgetCenter center;
    const QString firstData = home.path() + QStringLiteral("/first-data");
    const QString realData = home.path() + QStringLiteral("/real-data");
    const QString apps = home.path() + QStringLiteral("/apps");

    ~Fixture() { qputenv("XDG_DATA_HOME", QFile::encodeName(home.dataHome())); }

    void use(const QString &data) { qputenv("XDG_DATA_HOME", QFile::encodeName(data)); }

    QString container(const QString &data) const
    {
        return data + QLatin1Char('/') + QFileInfo(FeedContainer::path()).fileName();
    }

    // Runs the same call through both writers.
    void syncBoth(const QList<ItemGroup> &groups, const QList<LaunchItem> &items)
    {
        use(firstData);
        FirstWriter::sync(groups, items);
        use(realData);
        WidgetSync::detail::sync(groups, items, WidgetStatus(), true, true);
    }

    // Lays out the same files in both containers (relative to the container).
    void prepareBoth(const std::function<void(const QString &container)> &prepare)
    {
        for (const QString &data : {firstData, realData})
            prepare(container(data));
    }

    void compare()
    {
        const auto first = FileTree::snapshot(container(firstData));
        const auto real = FileTree::snapshot(container(realData));
        QCOMPARE(real.keys(), first.keys());
        for (auto it = first.cbegin(); it != first.cend(); ++it)
            QVERIFY2(real.value(it.key()) == it.value(), qPrintable(it.key()));
        QCOMPARE(log.lines, QStringList());
    }
};

// Entries of every kind: two that share an application icon, a terminal, a folder, a file, and
// one whose path is missing (the question mark).
QList<LaunchItem> sampleEntries(const Fixture &f, QList<ItemGroup> *groups)
{
    ItemGroup group;
    group.name = QStringLiteral("Entwicklung");
    group.symbol = QStringLiteral("hammer");
    *groups = {group};

    const QString red = writeColourApp(f.apps, QStringLiteral("red"), Qt::red);
    const QString green = writeColourApp(f.apps, QStringLiteral("green"), Qt::green);
    const QString folder = f.home.home() + QStringLiteral("/dev/site");
    QDir().mkpath(folder);
    const QString file = f.home.home() + QStringLiteral("/Dokumente/plan.txt");
    TestHome::writeFile(file, "plan");

    LaunchItem editor = SampleEntries::make(LaunchKind::Application, QStringLiteral("Editor"));
    editor.appPath = red;
    editor.groupID = group.id;
    LaunchItem second = SampleEntries::make(LaunchKind::Application, QStringLiteral("Editor 2"));
    second.appPath = red;
    LaunchItem shell = SampleEntries::make(LaunchKind::Terminal, QStringLiteral("Server"));
    shell.command = QStringLiteral("npm start");
    shell.workingDirectory = folder;
    shell.terminalAppPath = green;
    LaunchItem site = SampleEntries::make(LaunchKind::File, QStringLiteral("Site"));
    site.filePath = folder;
    site.groupID = group.id;
    LaunchItem plan = SampleEntries::make(LaunchKind::File, QStringLiteral("Plan"));
    plan.filePath = file;
    LaunchItem gone = SampleEntries::make(LaunchKind::File, QStringLiteral("Weg"));
    gone.filePath = f.home.home() + QStringLiteral("/gone.txt");
    return {editor, second, shell, site, plan, gone};
}

QString iconName(const LaunchItem &item)
{
    return QStringLiteral("icons/") + UuidText::format(item.id) + QStringLiteral(".png");
}

} // namespace

class TestWidgetSyncSameOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FileIcons::shared(); }

    void freshContainer()
    {
        Fixture f;
        QList<ItemGroup> groups;
        const QList<LaunchItem> items = sampleEntries(f, &groups);
        f.syncBoth(groups, items);
        f.compare();
        QCOMPARE(FileTree::snapshot(f.container(f.realData)).size(), items.size() + 2);
    }

    // A second call after a one-character rename, a third after an entry went and the order
    // changed, a fourth with nothing.
    void repeatedCalls()
    {
        Fixture f;
        QList<ItemGroup> groups;
        QList<LaunchItem> items = sampleEntries(f, &groups);
        f.syncBoth(groups, items);
        f.compare();

        items[2].name += QLatin1Char('x');
        f.syncBoth(groups, items);
        f.compare();

        items.removeAt(1);
        items.move(0, 3);
        f.syncBoth({}, items);
        f.compare();

        f.syncBoth({}, {});
        f.compare();
        QCOMPARE(FileTree::snapshot(f.container(f.realData)).keys(),
                 QStringList({QStringLiteral("icons"), QStringLiteral("widget-data.json")}));
    }

    // Stale bytes under an entry's name, an entry's icon missing, an empty file, and strangers
    // of every sort: other names, hidden files, folders with content, links, the old feed file.
    void staleMissingAndStrangerFiles()
    {
        Fixture f;
        QList<ItemGroup> groups;
        const QList<LaunchItem> items = sampleEntries(f, &groups);
        f.syncBoth(groups, items);
        const QString outside = f.home.home() + QStringLiteral("/outside");
        TestHome::writeFile(outside + QStringLiteral("/keep.txt"), "keep");

        f.prepareBoth([&](const QString &container) {
            TestHome::writeFile(container + u'/' + iconName(items.at(0)), "stale");
            QFile::remove(container + u'/' + iconName(items.at(2)));
            TestHome::writeFile(container + u'/' + iconName(items.at(3)), QByteArray());
            // The same picture as the icon of another entry, under a stranger's name.
            QFile::copy(container + u'/' + iconName(items.at(4)),
                        container + QStringLiteral("/icons/plan-copy.png"));
            TestHome::writeFile(container + QStringLiteral("/icons/notes.txt"), "stranger");
            TestHome::writeFile(container + QStringLiteral("/icons/.hidden"), "hidden");
            TestHome::writeFile(container + QStringLiteral("/icons/sub/deeper/.file"), "deep");
            QFile::link(outside, container + QStringLiteral("/icons/folder-link"));
            QFile::link(outside + QStringLiteral("/keep.txt"),
                        container + QStringLiteral("/icons/file-link.png"));
            TestHome::writeFile(container + QStringLiteral("/widget-items.json"), "[]");
            TestHome::writeFile(container + QStringLiteral("/group-filter.txt"), "A");
        });
        f.syncBoth(groups, items);
        f.compare();
        QCOMPARE(TestHome::readFile(outside + QStringLiteral("/keep.txt")), QByteArray("keep"));
        QCOMPARE(
            FileTree::snapshot(f.container(f.realData)).value(QStringLiteral("group-filter.txt")),
            QByteArray("A"));
    }

    // An entry's icon name is a link: the first writer wrote through it, the real writer puts a
    // file in its place and leaves the link's target alone. What the widget reads under the
    // name is the same.
    void iconNameIsALink()
    {
        Fixture f;
        QList<ItemGroup> groups;
        const QList<LaunchItem> items = sampleEntries(f, &groups);
        f.syncBoth(groups, items);
        const QString name = iconName(items.at(0));

        QHash<QString, QString> targets;
        f.prepareBoth([&](const QString &container) {
            const QString target = container + QStringLiteral("-target.png");
            TestHome::writeFile(target, "target");
            QFile::remove(container + u'/' + name);
            QVERIFY(QFile::link(target, container + u'/' + name));
            targets.insert(container, target);
        });
        f.syncBoth(groups, items);

        const QString first = f.container(f.firstData);
        const QString real = f.container(f.realData);
        QVERIFY(QFileInfo(first + u'/' + name).isSymLink());
        QVERIFY(!QFileInfo(real + u'/' + name).isSymLink());
        QCOMPARE(TestHome::readFile(real + u'/' + name), TestHome::readFile(first + u'/' + name));
        QCOMPARE(TestHome::readFile(targets.value(real)), QByteArray("target"));

        // Apart from the link, both trees are the same.
        QFile::remove(first + u'/' + name);
        QVERIFY(QFile::copy(targets.value(first), first + u'/' + name));
        f.compare();
    }
};

QTEST_MAIN(TestWidgetSyncSameOutput)
#include "tst_widgetsync_sameoutput.moc"
