// The icon cache and the file icons behind it, against real files in a temporary HOME and the
// installed icon theme.

#include "core/iconcache.h"

#include "platform/fileicons.h"
#include "platform/symbols.h"
#include "support/recordingfileicons.h"
#include "support/testhome.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmapCache>
#include <QScopeGuard>
#include <QTest>
#include <limits>

namespace {

QImage drawn(const QIcon &icon, int side)
{
    return IconCache::bitmap(icon, side);
}

QImage themeIcon(const QString &name, int side)
{
    return drawn(QIcon::fromTheme(name), side);
}

} // namespace

class TestIconCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The icon theme is set up by the platform's icon services when they are first used.
    void initTestCase() { FileIcons::shared(); }

    void key_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("size");
        QTest::addColumn<QString>("key");

        QTest::newRow("menu") << QStringLiteral("/usr/bin") << 16.0
                              << QStringLiteral("/usr/bin#16.0");
        QTest::newRow("panel") << QStringLiteral("/usr/bin") << 24.0
                               << QStringLiteral("/usr/bin#24.0");
        QTest::newRow("widget") << QStringLiteral("/a b/c#d") << 128.0
                                << QStringLiteral("/a b/c#d#128.0");
        QTest::newRow("fraction") << QStringLiteral("/x") << 16.5 << QStringLiteral("/x#16.5");
        QTest::newRow("empty path") << QString() << 16.0 << QStringLiteral("#16.0");
        QTest::newRow("negative") << QStringLiteral("/x") << -3.0 << QStringLiteral("/x#-3.0");
        QTest::newRow("negative zero") << QStringLiteral("/x") << -0.0 << QStringLiteral("/x#0.0");
        QTest::newRow("large") << QStringLiteral("/x") << 1e15 << QStringLiteral("/x#1000000000000000.0");
        QTest::newRow("beyond integers") << QStringLiteral("/x") << 1e16 << QStringLiteral("/x#1e+16");
    }

    void key()
    {
        QFETCH(QString, path);
        QFETCH(double, size);
        QFETCH(QString, key);
        QCOMPARE(IconCache::key(path, size), key);
    }

    // The same path and size give the identical object, looked up once; another size is a
    // second entry of its own size.
    void oneObjectPerKey()
    {
        TestHome home;
        RecordingFileIcons fileIcons;
        const QString path = home.home() + QStringLiteral("/notes.txt");
        TestHome::writeFile(path, "text");
        const qsizetype before = IconCache::count();

        const QIcon &first = IconCache::icon(path, 16);
        const QIcon &again = IconCache::icon(path, 16);
        QCOMPARE(&again, &first);
        QCOMPARE(again.cacheKey(), first.cacheKey());
        QCOMPARE(fileIcons.requests, QStringList{path});
        QCOMPARE(IconCache::count(), before + 1);

        const QIcon &larger = IconCache::icon(path, 24);
        QVERIFY(&larger != &first);
        QCOMPARE(fileIcons.requests, QStringList({path, path}));
        QCOMPARE(IconCache::count(), before + 2);
        QCOMPARE(first.availableSizes(), QList<QSize>{QSize(16, 16)});
        QCOMPARE(larger.availableSizes(), QList<QSize>{QSize(24, 24)});
        QCOMPARE(drawn(first, 16), themeIcon(QStringLiteral("text-x-generic"), 16));
        QCOMPARE(drawn(larger, 24), themeIcon(QStringLiteral("text-x-generic"), 24));

        // Many other keys later, the first object is still the one handed out.
        for (int i = 0; i < 200; ++i)
            IconCache::icon(path, 30 + i);
        QCOMPARE(&IconCache::icon(path, 16), &first);
        QCOMPARE(fileIcons.requests.size(), 202);
    }

    // Keys whose images come out equal share one picture: the memory follows the pictures, not
    // the entries.
    void equalImagesShareOnePicture()
    {
        TestHome home;
        IconCache::retain({});
        QCOMPARE(IconCache::count(), 0);
        QStringList paths;
        for (int i = 0; i < 40; ++i) {
            paths.append(home.home() + QStringLiteral("/note-%1.txt").arg(i));
            TestHome::writeFile(paths.last(), "text");
        }
        const QString folder = home.home() + QStringLiteral("/folder");
        QVERIFY(QDir().mkpath(folder));
        for (const QString &path : std::as_const(paths))
            IconCache::icon(path, 128);
        IconCache::icon(folder, 128);
        IconCache::icon(folder, 16);

        QCOMPARE(IconCache::count(), 42);
        QCOMPARE(IconCache::pictureCount(), 3);
        const QIcon &first = IconCache::icon(paths.first(), 128);
        QCOMPARE(drawn(IconCache::icon(paths.last(), 128), 128), drawn(first, 128));
        QCOMPARE(drawn(first, 128), themeIcon(QStringLiteral("text-x-generic"), 128));
        QCOMPARE(drawn(IconCache::icon(folder, 128), 128),
                 drawn(FileIcons::shared().icon(folder), 128));
    }

    // retain() keeps the keys of the given paths, at every size, as the same objects, and
    // forgets the others with the pictures no kept key uses; a forgotten key is made anew.
    void retainKeepsOnlyTheGivenPaths()
    {
        TestHome home;
        RecordingFileIcons fileIcons;
        IconCache::retain({});
        const QString note = home.home() + QStringLiteral("/note.txt");
        const QString other = home.home() + QStringLiteral("/other.txt");
        const QString folder = home.home() + QStringLiteral("/folder");
        TestHome::writeFile(note, "text");
        TestHome::writeFile(other, "text");
        QVERIFY(QDir().mkpath(folder));
        const QIcon *kept16 = &IconCache::icon(note, 16);
        const QIcon *kept128 = &IconCache::icon(note, 128);
        IconCache::icon(other, 16);
        const QIcon folderCopy = IconCache::icon(folder, 16);
        IconCache::icon(QString(), 16);
        QCOMPARE(IconCache::count(), 5);
        QCOMPARE(IconCache::pictureCount(), 4);

        IconCache::retain({note, QString()});

        QCOMPARE(IconCache::count(), 3);
        QCOMPARE(IconCache::pictureCount(), 3);
        QCOMPARE(&IconCache::icon(note, 16), kept16);
        QCOMPARE(&IconCache::icon(note, 128), kept128);
        QCOMPARE(fileIcons.requests.size(), 4);
        // A forgotten key is looked up anew; a copy handed out earlier still draws the same.
        QCOMPARE(drawn(IconCache::icon(folder, 16), 16), drawn(folderCopy, 16));
        QCOMPARE(fileIcons.requests.size(), 5);

        LaunchItem item;
        item.kind = LaunchKind::File;
        item.filePath = folder;
        IconCache::retainFor({item});
        QCOMPARE(IconCache::count(), 1);
        QCOMPARE(IconCache::pictureCount(), 1);
    }

    // Two sizes of one path are one key exactly when their key texts are equal.
    void sizesOfOneKey_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");

        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("equal") << 16.0 << 16.0;
        QTest::newRow("other size") << 16.0 << 24.0;
        QTest::newRow("fraction") << 16.0 << 16.5;
        QTest::newRow("zero and negative zero") << 0.0 << -0.0;
        QTest::newRow("not a number twice") << nan << nan;
        QTest::newRow("infinities") << inf << -inf;
        QTest::newRow("beyond integers") << 1e16 << 1e16 + 2;
        QTest::newRow("beyond integers, equal") << 1e16 << 1e16;
    }

    void sizesOfOneKey()
    {
        QFETCH(double, first);
        QFETCH(double, second);
        TestHome home;
        const QString path = home.home() + QStringLiteral("/notes.txt");
        TestHome::writeFile(path, "text");
        const qsizetype before = IconCache::count();
        const bool oneKey = IconCache::key(path, first) == IconCache::key(path, second);
        QCOMPARE(&IconCache::icon(path, first) == &IconCache::icon(path, second), oneKey);
        QCOMPARE(IconCache::count(), before + (oneKey ? 1 : 2));
    }

    // A size far beyond any screen draws a bounded picture instead of one whose side wrapped
    // around the range of an int.
    void hugeSizeIsBounded()
    {
        TestHome home;
        const QString path = home.home() + QStringLiteral("/notes.txt");
        TestHome::writeFile(path, "text");
        for (const double size : {5000.0, 1e16, 3e9}) {
            const QIcon &icon = IconCache::icon(path, size);
            QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(1024, 1024)});
        }
    }

    // retainFor() keeps the paths of the given entries, also when an entry's path is there twice
    // or was never asked for, and forgets the others.
    void retainForKeepsTheEntriesPaths_data()
    {
        QTest::addColumn<QStringList>("cached");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("kept");

        QTest::newRow("all kept") << QStringList{"a", "b"} << QStringList{"b", "a"}
                                  << QStringList{"a", "b"};
        QTest::newRow("one twice, one gone")
            << QStringList{"a", "b"} << QStringList{"a", "a"} << QStringList{"a"};
        QTest::newRow("one twice, one never asked for")
            << QStringList{"a", "b"} << QStringList{"a", "c", "a"} << QStringList{"a"};
        QTest::newRow("as many entries as paths, one of them new")
            << QStringList{"a", "b"} << QStringList{"a", "c"} << QStringList{"a"};
        QTest::newRow("none") << QStringList{"a", "b"} << QStringList{} << QStringList{};
    }

    void retainForKeepsTheEntriesPaths()
    {
        QFETCH(QStringList, cached);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, kept);
        TestHome home;
        const auto path = [&](const QString &name) { return home.home() + u'/' + name + ".txt"; };
        IconCache::retain({});
        QList<const QIcon *> objects;
        for (const QString &name : std::as_const(cached)) {
            TestHome::writeFile(path(name), "text");
            objects.append(&IconCache::icon(path(name), 16));
        }
        QList<LaunchItem> items;
        for (const QString &name : std::as_const(entries)) {
            LaunchItem item;
            item.kind = LaunchKind::File;
            item.filePath = path(name);
            items.append(item);
        }
        RecordingFileIcons fileIcons;
        IconCache::retainFor(items);
        QCOMPARE(IconCache::count(), kept.size());
        for (const QString &name : std::as_const(kept))
            QCOMPARE(&IconCache::icon(path(name), 16), objects.at(cached.indexOf(name)));
        QVERIFY(fileIcons.requests.isEmpty());
    }

    void questionMark_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<int>("side");

        QTest::newRow("empty path") << QString() << 16;
        QTest::newRow("missing file") << QStringLiteral("gone.txt") << 16;
        QTest::newRow("missing file, widget size") << QStringLiteral("gone.txt") << 128;
        QTest::newRow("missing folder") << QStringLiteral("no/such/folder") << 24;
    }

    // Without anything at the path the image is the question-mark symbol at the asked size, and
    // no file icon is looked up.
    void questionMark()
    {
        QFETCH(QString, relative);
        QFETCH(int, side);
        TestHome home;
        RecordingFileIcons fileIcons;
        const QString path = relative.isEmpty() ? QString() : home.home() + u'/' + relative;

        const QIcon &icon = IconCache::icon(path, side);
        QCOMPARE(&IconCache::icon(path, side), &icon);
        QVERIFY(fileIcons.requests.isEmpty());
        const QImage expected =
            drawn(Symbols::shared().icon(QStringLiteral("questionmark.app")), side);
        QCOMPARE(drawn(icon, side), expected);
        QCOMPARE(icon.pixmap(QSize(side, side), 1.0).size(), QSize(side, side));
    }

    // A path that names one of the program's resources names a file of that name, which is not
    // there: the question mark, and no file icon looked up.
    void resourceNameIsNoFile()
    {
        RecordingFileIcons fileIcons;
        const QString path = QStringLiteral(":/symbols/cart.svg");
        QVERIFY(QFileInfo::exists(path));
        const QIcon &icon = IconCache::icon(path, 24);
        QVERIFY(fileIcons.requests.isEmpty());
        QCOMPARE(drawn(icon, 24),
                 drawn(Symbols::shared().icon(QStringLiteral("questionmark.app")), 24));
    }

    // The empty path and a missing file share the picture but each has its own entry.
    void questionMarkKeysAreSeparate()
    {
        TestHome home;
        const QString missing = home.home() + QStringLiteral("/missing");
        const qsizetype before = IconCache::count();
        const QIcon &empty = IconCache::icon(QString(), 20);
        const QIcon &gone = IconCache::icon(missing, 20);
        QVERIFY(&empty != &gone);
        QCOMPARE(IconCache::count(), before + 2);
        QCOMPARE(drawn(empty, 20), drawn(gone, 20));
    }

    // A file created after its first request keeps the question mark for the process.
    void madeOnceForTheProcess()
    {
        TestHome home;
        const QString path = home.home() + QStringLiteral("/later.txt");
        const QImage before = drawn(IconCache::icon(path, 16), 16);
        TestHome::writeFile(path, "now it exists");
        QCOMPARE(drawn(IconCache::icon(path, 16), 16), before);
    }

    // A small source picture still fills the whole asked size.
    void smallSourceIsScaledUp()
    {
        TestHome home;
        const QString picture = home.home() + QStringLiteral("/tiny.png");
        QImage tiny(8, 8, QImage::Format_ARGB32);
        tiny.fill(Qt::red);
        QVERIFY(tiny.save(picture));
        const QString entry = home.home() + QStringLiteral("/tiny.desktop");
        TestHome::writeFile(entry, "[Desktop Entry]\nType=Application\nName=Tiny\nExec=true\nIcon="
                                       + picture.toUtf8() + "\n");
        const QImage image = drawn(IconCache::icon(entry, 64), 64);
        QCOMPARE(image.size(), QSize(64, 64));
        QCOMPARE(QColor(image.pixel(0, 0)), QColor(Qt::red));
        QCOMPARE(QColor(image.pixel(63, 63)), QColor(Qt::red));
    }

    // A theme icon is drawn from a copy of its own: the theme's source file, decoded at its
    // own size (512 px here, for a 128 px picture), stays with neither the icon cache nor the
    // theme icon that Qt keeps for the name. Once Qt's pixmap cache lets go of it, the theme
    // icon reads the file as it is then, and the cache's picture stays as drawn.
    void themeSourceIsNotKept()
    {
        TestHome home;
        const QString folder = home.dataHome() + QStringLiteral("/icons/ZandritLarge");
        TestHome::writeFile(folder + QStringLiteral("/index.theme"),
                            "[Icon Theme]\nName=ZandritLarge\nDirectories=512x512/apps\n\n"
                            "[512x512/apps]\nSize=512\nType=Fixed\n");
        const QString source = folder + QStringLiteral("/512x512/apps/zandrit-large-source.png");
        const auto paint = [&](Qt::GlobalColor colour) {
            QImage image(512, 512, QImage::Format_ARGB32);
            image.fill(colour);
            QVERIFY(QDir().mkpath(QFileInfo(source).path()));
            QVERIFY(image.save(source));
        };
        paint(Qt::red);
        const QStringList searchPaths = QIcon::themeSearchPaths();
        const QString themeName = QIcon::themeName();
        const auto restore = qScopeGuard([&] {
            QIcon::setThemeName(themeName);
            QIcon::setThemeSearchPaths(searchPaths);
        });
        QIcon::setThemeSearchPaths(searchPaths
                                   + QStringList{home.dataHome() + QStringLiteral("/icons")});
        QIcon::setThemeName(QStringLiteral("ZandritLarge"));
        const QString entry = home.home() + QStringLiteral("/large.desktop");
        TestHome::writeFile(entry, "[Desktop Entry]\nType=Application\nName=Large\nExec=true\n"
                                   "Icon=zandrit-large-source\n");

        const QIcon &icon = IconCache::icon(entry, 128);
        QCOMPARE(QColor(drawn(icon, 128).pixel(64, 64)), QColor(Qt::red));

        paint(Qt::blue);
        QPixmapCache::clear();
        const QImage theme =
            QIcon::fromTheme(QStringLiteral("zandrit-large-source")).pixmap(512, 512).toImage();
        QCOMPARE(theme.size(), QSize(512, 512));
        QCOMPARE(QColor(theme.pixel(256, 256)), QColor(Qt::blue));
        QCOMPARE(QColor(drawn(IconCache::icon(entry, 128), 128).pixel(64, 64)), QColor(Qt::red));
    }

    void fileIcon_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("themeIcon");

        const QByteArray entry = "[Desktop Entry]\nType=Application\nName=App\nExec=true\n";
        QTest::newRow("folder") << QStringLiteral("folder/") << QByteArray() << "folder";
        QTest::newRow("text file")
            << QStringLiteral("a.txt") << QByteArray("x") << "text-x-generic";
        QTest::newRow("archive") << QStringLiteral("a.tar.gz") << QByteArray("\x1f\x8b\x08\0", 4)
                                 << "package-x-generic";
        QTest::newRow("desktop entry, theme icon")
            << QStringLiteral("app.desktop") << entry + "Icon=utilities-terminal\n"
            << "utilities-terminal";
        QTest::newRow("desktop entry, icon with extension")
            << QStringLiteral("app.desktop") << entry + "Icon=utilities-terminal.png\n"
            << "utilities-terminal";
        QTest::newRow("desktop entry, unknown icon")
            << QStringLiteral("app.desktop") << entry + "Icon=no-such-icon-anywhere\n"
            << "application-x-executable";
        QTest::newRow("desktop entry, no icon")
            << QStringLiteral("app.desktop") << entry << "application-x-executable";
        QTest::newRow("desktop entry, missing icon file")
            << QStringLiteral("app.desktop") << entry + "Icon=/no/such/icon.png\n"
            << "application-x-executable";
    }

    // What the desktop shows for each kind of path, as a theme icon.
    void fileIcon()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, themeIcon);
        TestHome home;
        const QString path = home.home() + u'/' + name;
        if (name.endsWith(u'/'))
            QVERIFY(QDir().mkpath(path));
        else
            TestHome::writeFile(path, content);
        QVERIFY(!QIcon::fromTheme(themeIcon).isNull());
        QCOMPARE(drawn(FileIcons::shared().icon(path), 32), ::themeIcon(themeIcon, 32));
    }
};

QTEST_MAIN(TestIconCache)
#include "tst_iconcache.moc"
