// Prints the time to load and to save a store of 1,000 entries.

#include "core/store.h"

#include "core/storefile.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    // Every save also writes the widget feed, whose icons need a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestHome home;
    TestHotKeys hotKeys;

    QList<ItemGroup> groups(10);
    QList<LaunchItem> items;
    for (int i = 0; i < 1000; ++i) {
        LaunchItem item;
        item.name = QStringLiteral("Entry %1").arg(i);
        item.command = QStringLiteral("cd /srv/project-%1 && make run").arg(i);
        item.workingDirectory = QStringLiteral("~/dev/project-%1").arg(i);
        item.groupID = groups.at(i % 10).id;
        items.append(item);
    }
    const QString path = Store::defaultFilePath();
    TestHome::writeFile(path, StoreFile::encode(groups, items));

    constexpr int rounds = 20;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        Store store(path); // load, bind 1,000 hot keys, save once
    const double loadMs = timer.nsecsElapsed() / 1e6 / rounds;

    Store store(path);
    timer.restart();
    for (int i = 0; i < rounds; ++i)
        store.setItems(store.items());
    const double assignMs = timer.nsecsElapsed() / 1e6 / rounds;

    timer.restart();
    for (int i = 0; i < rounds; ++i)
        (void)StoreFile::decode(TestHome::readFile(path));
    const double decodeMs = timer.nsecsElapsed() / 1e6 / rounds;
    timer.restart();
    for (int i = 0; i < rounds; ++i)
        (void)StoreFile::encode(store.groups(), store.items());
    const double encodeMs = timer.nsecsElapsed() / 1e6 / rounds;

    std::printf("store of 1000 entries (%lld bytes), mean of %d rounds\n",
                static_cast<long long>(TestHome::readFile(path).size()), rounds);
    std::printf("  start (read, decode, bind hot keys, save): %8.2f ms\n", loadMs);
    std::printf("  assignment (re-bind, encode, atomic save): %8.2f ms\n", assignMs);
    std::printf("  decode only:                               %8.2f ms\n", decodeMs);
    std::printf("  encode only:                               %8.2f ms\n", encodeMs);
    return 0;
}
