// The store and the hot-key service: a change asks the service only about the entries whose id
// or shortcut changed (unless another writer stored a value meanwhile), and a start with many
// shortcuts writes the settings file once, not once per shortcut.

#include "core/store.h"

#include "core/storefile.h"
#include "platform/storedhotkeys.h"
#include "support/capturinglog.h"
#include "support/recordingwidgetcenter.h"
#include "support/testhome.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The settings-backed service, installed as the shared one, recording what the store asks of
// it.
class CountingHotKeys final : public StoredHotKeys
{
public:
    CountingHotKeys()
        : m_scope(this)
    {
    }

    std::optional<KeyCombo> shortcut(const QString &name) const override
    {
        reads.append(name);
        return StoredHotKeys::shortcut(name);
    }

    void setShortcut(const std::optional<KeyCombo> &combo, const QString &name) override
    {
        writes.append(name);
        StoredHotKeys::setShortcut(combo, name);
    }

    void onKeyUp(const QString &name, std::function<void()> handler) override
    {
        handlers.append(name);
        StoredHotKeys::onKeyUp(name, std::move(handler));
    }

    void clear()
    {
        reads.clear();
        writes.clear();
        handlers.clear();
    }

    mutable QStringList reads;
    QStringList writes;
    QStringList handlers;

private:
    ScopedService<HotKeyService> m_scope;
};

QList<LaunchItem> entries(int count)
{
    QList<LaunchItem> items;
    for (int i = 0; i < count; ++i) {
        LaunchItem item;
        item.name = QStringLiteral("Eintrag %1").arg(i);
        if (i % 10 == 0)
            item.shortcut = KeyCombo{i % 40, 256};
        items.append(item);
    }
    return items;
}

// The names of the files that were put into the watched folder since the watch began, one per
// write of a whole file, as inotify reported them.
QStringList writtenFiles(int watch)
{
    QStringList names;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t size = ::read(watch, buffer, sizeof buffer);
        if (size <= 0)
            break;
        for (ssize_t at = 0; at < size;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // A file is written into place by a rename over the old one, or, when it is new, by
            // linking a file made without a name (O_TMPFILE).
            if (event->len > 0 && (event->mask & (IN_CREATE | IN_MOVED_TO)))
                names.append(QString::fromLocal8Bit(event->name));
            at += sizeof(inotify_event) + event->len;
        }
    }
    return names;
}

} // namespace

class TestStoreHotKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyChangedEntriesAskTheService()
    {
        TestHome home;
        CapturingLog log;
        RecordingWidgetCenter center;
        CountingHotKeys hotKeys;
        QList<LaunchItem> items = entries(100);
        TestHome::writeFile(Store::defaultFilePath(), StoreFile::encode({}, items));

        // At the start every entry is compared with the service; the ids with a shortcut get
        // their handlers (a key exists only for a stored shortcut).
        Store store(Store::defaultFilePath());
        QCOMPARE(hotKeys.reads.size(), 100);
        QCOMPARE(hotKeys.handlers.size(), 10);
        QCOMPARE(hotKeys.writes.size(), 10);

        hotKeys.clear();
        items[50].name = QStringLiteral("umbenannt");
        store.setItems(items);
        store.setItems(items);
        QCOMPARE(hotKeys.reads, QStringList());
        QCOMPARE(hotKeys.writes, QStringList());
        QCOMPARE(hotKeys.handlers, QStringList());

        // A changed shortcut: that entry alone; the first shortcut of an entry brings its
        // handler.
        hotKeys.clear();
        items[20].shortcut = KeyCombo{7, 4096};
        items[30].shortcut.reset();
        items[31].shortcut = KeyCombo{8, 4096};
        store.setItems(items);
        const QStringList changed = {Store::shortcutName(items[20].id),
                                     Store::shortcutName(items[30].id),
                                     Store::shortcutName(items[31].id)};
        QCOMPARE(hotKeys.reads, changed);
        QCOMPARE(hotKeys.writes, changed);
        QCOMPARE(hotKeys.handlers, QStringList{changed.at(2)});

        // Losing the shortcut and getting one again: the handler it has is kept, none is added.
        hotKeys.clear();
        items[31].shortcut.reset();
        store.setItems(items);
        items[31].shortcut = KeyCombo{8, 4096};
        store.setItems(items);
        QCOMPARE(hotKeys.handlers, QStringList());
        QCOMPARE(hotKeys.StoredHotKeys::shortcut(changed.at(0)),
                 std::optional<KeyCombo>(KeyCombo{7, 4096}));
        QVERIFY(!hotKeys.StoredHotKeys::shortcut(changed.at(1)));

        // A new entry gets its handler and is compared; a removed one is reset.
        hotKeys.clear();
        LaunchItem added;
        added.shortcut = KeyCombo{9, 256};
        const QString removedName = Store::shortcutName(items.first().id);
        items.removeFirst();
        items.append(added);
        store.setItems(items);
        QCOMPARE(hotKeys.handlers, QStringList{Store::shortcutName(added.id)});
        QCOMPARE(hotKeys.reads, QStringList{Store::shortcutName(added.id)});
        QCOMPARE(hotKeys.writes, (QStringList{removedName, Store::shortcutName(added.id)}));
        QVERIFY(!hotKeys.StoredHotKeys::shortcut(removedName));

        // Another writer (the editor's recorder) stored a value: the next change compares every
        // entry again, and the store file's value wins.
        const QString recorded = Store::shortcutName(items[39].id);
        hotKeys.StoredHotKeys::setShortcut(KeyCombo{1, 2}, recorded);
        hotKeys.clear();
        store.setItems(items);
        QCOMPARE(hotKeys.reads.size(), items.size());
        QCOMPARE(hotKeys.writes, QStringList{recorded});
        QCOMPARE(hotKeys.StoredHotKeys::shortcut(recorded), items[39].shortcut);
        QCOMPARE(log.lines, QStringList());
    }

    // The settings file is written once for all the shortcuts a start stores, in the event
    // loop's next turn, and then holds every one of them.
    void startWritesTheSettingsOnce()
    {
        TestHome home;
        CapturingLog log;
        RecordingWidgetCenter center;
        CountingHotKeys hotKeys;
        const QList<LaunchItem> items = entries(300);
        TestHome::writeFile(Store::defaultFilePath(), StoreFile::encode({}, items));
        const QString folder = home.configHome() + QStringLiteral("/Zandrit");
        QVERIFY(QDir().mkpath(folder));
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(folder).constData(),
                                  IN_CREATE | IN_MOVED_TO)
                >= 0);

        Store store(Store::defaultFilePath());
        QCOMPARE(hotKeys.writes.size(), 30);
        QCoreApplication::processEvents();
        const QStringList written = writtenFiles(watch);
        ::close(watch);
        QCOMPARE(written.count(QStringLiteral("Zandrit.conf")), 1);

        const QByteArray settings = TestHome::readFile(folder + QStringLiteral("/Zandrit.conf"));
        for (const LaunchItem &item : items) {
            if (item.shortcut)
                QVERIFY(settings.contains(Store::shortcutName(item.id).toUtf8() + '='));
        }
        QCOMPARE(log.lines, QStringList());
    }
};

QTEST_MAIN(TestStoreHotKeys)
#include "tst_storehotkeys.moc"
