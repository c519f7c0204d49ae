// Prints the time of one character typed into the name field of the editor's entry form, from
// the key event until the store file is saved and the widget feed written (the form writes the
// whole entry list once per keystroke), for stores of 10, 200, 1,000 and 5,000 entries. Beside
// it, in the same rounds: the repaint of the window that follows, the store's own assignment of
// the same list (save, hot keys, feed, git request, without the editor), the feed write alone,
// the git request alone, and the floor: the two files a keystroke must change, the store file
// and the feed document, written plainly with their bytes of the moment (already encoded:
// write, fdatasync, rename, nothing else).

#include "app/editor/editorstate.h"
#include "app/editor/itemform.h"
#include "app/editor/editorview.h"
#include "benchentries.h"
#include "benchfloor.h"
#include "benchtiming.h"
#include "core/gitmonitor.h"
#include "core/store.h"
#include "core/storefile.h"
#include "shared/widgetshared.h"
#include "core/widgetsync.h"
#include "support/capturinglog.h"
#include "support/recordingwidgetcenter.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdio>

namespace {

constexpr int rounds = 21;

} // namespace

using BenchTiming::median;
using BenchTiming::ms;

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestHome home;
    CapturingLog log;
    RecordingWidgetCenter center;
    TestHotKeys hotKeys;

    std::printf("one character typed into the entry form's name field, median of %d rounds (ms)\n",
                rounds);
    std::printf("%8s %11s %9s | %12s %10s %11s | %12s %10s\n", "entries", "keystroke", "+ repaint",
                "store assign", "feed write", "git request", "floor: files", "file bytes");
    for (const int count : {10, 200, 1000, 5000}) {
        QList<ItemGroup> groups(10);
        const QList<LaunchItem> items =
            BenchEntries::make(home.path() + QStringLiteral("/files-%1").arg(count), count, groups);
        TestHome::writeFile(Store::defaultFilePath(), StoreFile::encode(groups, items));
        Store store(Store::defaultFilePath());
        EditorView view(store);
        view.resize(760, 480);
        view.show();
        view.state().setSelection(items.first().id);
        QLineEdit *name = qobject_cast<ItemForm *>(view.detail())->nameField();
        name->setFocus();
        name->end(false);
        QCoreApplication::processEvents();
        QTest::keyClick(name, Qt::Key_A); // the first write fills the icon caches
        QTest::keyClick(name, Qt::Key_Backspace);
        view.repaint();
        if (!log.lines.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(log.lines.join(QLatin1Char('\n'))));
            return 1;
        }

        // One sample of each per round, so that a change in the machine's load hits all alike.
        QList<double> keystroke, repaint, assign, feed, git, save;
        // Beside the store file and the feed, not over them: the store keeps a copy of a file
        // changed behind its back.
        const QString feedPath =
            WidgetShared::filePath(*WidgetShared::containerURL(), WidgetShared::feedFileName);
        const QString storeFloorPath = store.filePath() + QStringLiteral(".floor");
        const QString feedFloorPath = feedPath + QStringLiteral(".floor");
        for (int round = 0; round < rounds; ++round) {
            // Typing, then deleting: the name keeps its length.
            const Qt::Key key = round % 2 == 0 ? Qt::Key_A : Qt::Key_Backspace;
            keystroke.append(ms([&] { QTest::keyClick(name, key); }));
            repaint.append(ms([&] { view.repaint(); }));
            assign.append(ms([&] { store.setItems(store.items()); }));
            feed.append(ms([&] { WidgetSync::sync(store.groups(), store.items()); }));
            git.append(ms([&] { GitMonitor::shared().refresh(store.items(), store); }));
            const QByteArray storeBytes = TestHome::readFile(store.filePath());
            const QByteArray feedBytes = TestHome::readFile(feedPath);
            save.append(ms([&] {
                BenchFloor::plainWrite(storeFloorPath, storeBytes);
                BenchFloor::plainWrite(feedFloorPath, feedBytes);
            }));
        }
        std::printf("%8d %11.2f %9.2f | %12.2f %10.2f %11.2f | %12.2f %10lld\n", count,
                    median(keystroke), median(repaint), median(assign), median(feed), median(git),
                    median(save),
                    static_cast<long long>(TestHome::readFile(store.filePath()).size()));
    }
    std::printf(
        "keystroke: key press and release in the name field until the handler returns: the "
        "entry written back in one assignment of the list, the lists and form updated, the file "
        "saved, hot keys checked, the feed written, a git refresh requested\n"
        "+ repaint: the window's repaint that follows (offscreen)\n"
        "store assign: Store::setItems of the same list, without the editor\n"
        "feed write: WidgetSync::sync alone\n"
        "git request: GitMonitor::refresh alone (git folders looked up, branches read, the "
        "status refresh scheduled)\n"
        "floor: files: the store file and the feed, already encoded, written plainly (write, "
        "fdatasync, rename), nothing else\n"
        "goal: a keystroke with 5,000 entries within 50 ms\n");
    return 0;
}
