// Prints two figures of the all-entries card under X11, each beside its floor measured in the
// same run (medians of interleaved rounds, with min..max):
//
//   keystroke, 10,000 entries: one letter typed into the search field (or one Backspace), until
//     the entries have been filtered, the list's lines rebuilt, the highlight moved to the first
//     row and the whole card repainted at once (a synchronous repaint, flushed to the X server).
//     Beside it "filter only": building the card's lines for the new query from the store.
//     Floor: the same key into a bare line edit in a frameless window of the card's size,
//     repainted the same way.
//   open, 500 entries: from handing "zandrit://all" to the application's delegate until the
//     card's window is mapped by the X server, exposed and painted (the delegate queues the
//     opening, as for a URL from outside). The first opening of the process, which also loads
//     fonts, icons and symbols, is printed apart. Floor: a bare frameless window of the card's
//     size with a line edit, made, shown and painted the same way.
//   first: the first opening of a fresh process, `rounds` processes each: with nothing drawn
//     before, and after the card drawn unseen as the program does a second after its start
//     (also timed); floor: the first bare window of a fresh process. Beside them, in this
//     process, 20 warm openings and bare windows.
//
// The entries: a third terminal commands working in a git repository, a third in plain
// folders, a third files of several types; names of two words and a number.
//
// Needs an X display; without one it runs itself under xvfb-run and dbus-run-session.
// Usage: bench_allpanel [rounds [keystroke|open|first]]

#include "app/panel/allitemsrows.h"
#include "app/panel/allitemsview.h"
#include "app/panel/allpanelcontroller.h"
#include "app/panel/allpanelwindow.h"
#include "app/appdelegate.h"
#include "buildsettings.h"
#include "core/store.h"
#include "support/capturinglog.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"
#include "virtualdisplay.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

// The processor time of this thread, in milliseconds.
double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A stopwatch of wall time and of this thread's processor time.
struct Stopwatch
{
    QElapsedTimer wall;
    double cpu = 0;

    void start()
    {
        cpu = threadMs();
        wall.start();
    }
};

// One figure over its rounds: wall time (median, min..max) and the median processor time of
// the main thread (which leaves out the X server and Qt's helper threads, and the time the
// thread waited for the processor on a busy machine).
// One measurement: wall and processor milliseconds since a stopwatch started.
struct Sample
{
    double ms = 0;
    double cpu = 0;

    static Sample of(const Stopwatch &watch)
    {
        return {double(watch.wall.nsecsElapsed()) / 1e6, threadMs() - watch.cpu};
    }
};

struct Figure
{
    std::vector<double> ms;
    std::vector<double> cpu;

    void add(const Stopwatch &watch) { add(Sample::of(watch)); }
    void add(const Sample &sample)
    {
        ms.push_back(sample.ms);
        cpu.push_back(sample.cpu);
    }
    static double median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
    void print(const char *label) const
    {
        std::printf("  %-52s %8.3f ms  (%.3f..%.3f)  cpu %.3f ms  %zu rounds\n", label, median(ms),
                    *std::min_element(ms.cbegin(), ms.cend()),
                    *std::max_element(ms.cbegin(), ms.cend()), median(cpu), ms.size());
    }
};

// Entries of three kinds with names of two words and a number; the git repository and the
// files lie in the current HOME.
QList<LaunchItem> entries(int count, const QList<ItemGroup> &groups)
{
    static const QStringList words = {
        QStringLiteral("Web"),       QStringLiteral("Shop"),    QStringLiteral("Server"),
        QStringLiteral("Backup"),    QStringLiteral("Notizen"), QStringLiteral("Projekt"),
        QStringLiteral("Editor"),    QStringLiteral("Dienst"),  QStringLiteral("Build"),
        QStringLiteral("Datenbank"), QStringLiteral("Mail"),    QStringLiteral("Kalender")};
    static const QStringList types = {QStringLiteral("txt"),  QStringLiteral("pdf"),
                                      QStringLiteral("png"),  QStringLiteral("md"),
                                      QStringLiteral("html"), QStringLiteral("zip")};
    const QString home = QDir::homePath();
    const QString repository = home + QStringLiteral("/src/zandrit");
    QDir().mkpath(repository + QStringLiteral("/sub"));
    QProcess::execute(QStringLiteral("git"),
                      {QStringLiteral("init"), QStringLiteral("-q"), repository});
    QDir().mkpath(home + QStringLiteral("/plain"));
    QList<LaunchItem> items;
    for (int i = 0; i < count; ++i) {
        LaunchItem item;
        item.name = words.at(i % words.size()) + QLatin1Char(' ')
                    + words.at((i / words.size() + 5) % words.size()) + QLatin1Char(' ')
                    + QString::number(i);
        switch (i % 3) {
        case 0:
            item.kind = LaunchKind::Terminal;
            item.workingDirectory = repository + QStringLiteral("/sub");
            item.command = QStringLiteral("make");
            break;
        case 1:
            item.kind = LaunchKind::Terminal;
            item.workingDirectory = home + QStringLiteral("/plain");
            item.command = QStringLiteral("ls");
            break;
        default:
            item.kind = LaunchKind::File;
            item.filePath = home + QStringLiteral("/files/file") + QString::number(i % 60)
                            + QLatin1Char('.') + types.at(i % types.size());
            TestHome::writeFile(item.filePath, "x");
        }
        if (!groups.isEmpty() && i % 4 != 0)
            item.groupID = groups.at(i % groups.size()).id;
        items.append(item);
    }
    return items;
}

QList<ItemGroup> makeGroups()
{
    QList<ItemGroup> groups;
    for (const char *name : {"Arbeit", "Projekte", "Werkzeuge", "Privat", "Server"}) {
        ItemGroup group;
        group.name = QString::fromLatin1(name);
        groups.append(group);
    }
    return groups;
}

// Without the widget's container the store writes no feed and no icons at each save.
void blockContainer()
{
    TestHome::writeFile(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                            + QLatin1Char('/') + QString::fromUtf8(BuildSettings::appGroup),
                        "in the way");
}

// Notes the first paint of a watched window after arm().
class PaintWatch : public QObject
{
public:
    using Watched = std::function<bool(QObject *)>;
    explicit PaintWatch(Watched watched)
        : m_watched(std::move(watched))
    {
        qApp->installEventFilter(this);
    }
    void arm() { painted = false; }
    bool painted = false;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_watched(object))
            painted = true;
        return false;
    }

private:
    Watched m_watched;
};

// Processes events until `done`; false after 5 s.
template <typename Done>
bool spinUntil(Done done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (limit.elapsed() > 5000)
            return false;
    }
    return true;
}

// A frameless window of the card's size holding only a line edit. `passive`: it never takes
// the keyboard focus (its keys are sent to the line edit directly), so that a window manager
// does not hand it the focus when it appears beside an open card, which would close the card.
class BareCard : public QWidget
{
public:
    explicit BareCard(bool passive = false)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                               | (passive ? Qt::WindowDoesNotAcceptFocus : Qt::Widget))
        , edit(new QLineEdit(this))
    {
        if (passive)
            setAttribute(Qt::WA_ShowWithoutActivating);
        edit->setGeometry(10, 10, 320, 24);
        setGeometry(QRect(QPoint(200, 200), AllPanelController::panelSize));
    }
    QLineEdit *edit;
};

int keystrokes(int rounds)
{
    TestHome home;
    CapturingLog log;
    TestHotKeys hotKeys;
    blockContainer();
    Store store(Store::defaultFilePath());
    const QList<ItemGroup> groups = makeGroups();
    store.setGroups(groups);
    store.setItems(entries(10000, groups));

    AllPanelController controller(store);
    controller.show(std::nullopt);
    if (!QTest::qWaitForWindowExposed(controller.panel()))
        return 1;
    // The floor's window beside the card; it takes no focus, so the card stays open.
    BareCard bare(true);
    bare.show();
    if (!QTest::qWaitForWindowExposed(&bare))
        return 1;
    // Should the card close all the same (another program took the focus), it is opened again
    // and the round is not counted; its search field is never used after it is gone.
    int reopened = 0;
    QPointer<AllItemsView> view;
    const auto card = [&]() -> QLineEdit * {
        if (!controller.panel()) {
            ++reopened;
            controller.show(std::nullopt);
            if (!QTest::qWaitForWindowExposed(controller.panel()))
                return nullptr;
        }
        view = controller.view();
        return view ? view->searchField() : nullptr;
    };

    // The names as the card keeps them between two changes of the store.
    const QStringList names = AllItemsRows::searchNames(store);
    // Letters that match many, some and few names.
    const QList<Qt::Key> letters = {Qt::Key_E, Qt::Key_S, Qt::Key_K,
                                    Qt::Key_D, Qt::Key_9, Qt::Key_W};
    Figure typed, deleted, filtered, floorTyped, floorDeleted;
    Stopwatch timer;
    for (int round = 0, done = 0; done < rounds; ++round) {
        if (round > 4 * rounds + 20) {
            std::fprintf(stderr, "bench_allpanel: the card keeps closing (%d times)\n", reopened);
            return 1;
        }
        const Qt::Key key = letters.at(round % letters.size());
        QLineEdit *search = card();
        if (!search)
            return 1;
        timer.start();
        QTest::keyClick(search, key);
        if (!view)
            continue; // closed while typing: not a round
        controller.panel()->repaint();
        const Sample typing = Sample::of(timer);

        timer.start();
        AllItemsRows::rows(store, std::nullopt, view->query(), names);
        const Sample filtering = Sample::of(timer);

        timer.start();
        QTest::keyClick(search, Qt::Key_Backspace);
        if (!view)
            continue;
        controller.panel()->repaint();
        typed.add(typing);
        filtered.add(filtering);
        deleted.add(timer);

        timer.start();
        QTest::keyClick(bare.edit, key);
        bare.repaint();
        floorTyped.add(timer);

        timer.start();
        QTest::keyClick(bare.edit, Qt::Key_Backspace);
        bare.repaint();
        floorDeleted.add(timer);

        QCoreApplication::processEvents();
        ++done;
    }
    std::printf("keystroke with 10,000 entries, the whole card repainted:\n");
    typed.print("one letter typed (filter, lines, highlight, repaint)");
    deleted.print("Backspace to the empty query (everything listed)");
    filtered.print("  of which filter only: the card's lines, one query");
    floorTyped.print("floor: one letter into a bare line edit, repainted");
    floorDeleted.print("floor: Backspace in a bare line edit, repainted");
    if (reopened)
        std::printf("  (the card closed %d times meanwhile and was opened again; those rounds "
                    "are not counted)\n", reopened);
    controller.close();
    return 0;
}

// The application's own store with 500 entries and its card, as the delegate reaches them,
// and a bare card for the floor.
class Openings
{
public:
    Openings()
        : m_blocked((blockContainer(), true))
        , m_controller(AllPanelController::shared())
    {
        Store &store = Store::shared();
        const QList<ItemGroup> groups = makeGroups();
        store.setGroups(groups);
        store.setItems(entries(500, groups));
    }

    AllPanelController &controller() { return m_controller; }

    // One "zandrit://all" until the card is shown, then the card closed.
    bool card(Figure &figure)
    {
        Stopwatch timer;
        m_cardPaint.arm();
        timer.start();
        m_delegate.open({QStringLiteral("zandrit://all")});
        const bool shown = spinUntil([&] {
            return m_controller.panel() && m_controller.panel()->windowHandle()->isExposed()
                   && m_cardPaint.painted;
        });
        figure.add(timer);
        m_controller.close();
        settle();
        return shown;
    }

    // The bare card made, shown and painted, then gone.
    bool bare(Figure &figure)
    {
        Stopwatch timer;
        m_barePaint.arm();
        timer.start();
        m_bare = new BareCard;
        m_bare->show();
        m_bare->activateWindow();
        const bool shown =
            spinUntil([&] { return m_bare->windowHandle()->isExposed() && m_barePaint.painted; });
        figure.add(timer);
        delete std::exchange(m_bare, nullptr);
        settle();
        return shown;
    }

    // The card drawn unseen, as the program does a second after its start.
    void unseen(Figure &figure)
    {
        Stopwatch timer;
        timer.start();
        m_controller.warmUp();
        figure.add(timer);
        settle();
    }

    static void settle()
    {
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 30)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

private:
    TestHome m_home;
    CapturingLog m_log;
    TestHotKeys m_hotKeys;
    bool m_blocked;
    AppDelegate m_delegate;
    AllPanelController &m_controller;
    PaintWatch m_cardPaint{
        [](QObject *object) { return qobject_cast<AllPanelWindow *>(object) != nullptr; }};
    BareCard *m_bare = nullptr;
    PaintWatch m_barePaint{[this](QObject *object) { return m_bare && object == m_bare; }};
};

// `rounds` openings of the card, each beside a bare card.
bool warmOpenings(Openings &openings, int rounds, Figure &opened, Figure &floor)
{
    for (int round = 0; round < rounds; ++round) {
        if (!openings.card(opened) || !openings.bare(floor))
            return false;
    }
    return true;
}

int opening(int rounds)
{
    Openings openings;
    Figure first, opened, floor;
    if (!openings.card(first) || !warmOpenings(openings, rounds, opened, floor))
        return 1;
    std::printf("from \"zandrit://all\" received until the card is shown, 500 entries:\n");
    first.print("first opening of the process");
    opened.print("opening (the card made, shown, exposed, painted)");
    floor.print("floor: a bare frameless window with a line edit");
    return 0;
}

// What a fresh process measures for `firsts`: its first card (after the card drawn unseen when
// asked) or its first bare card, printed as "wall cpu" milliseconds, the unseen card's after.
int freshProcess(const QString &what)
{
    Openings openings;
    Figure first, unseen;
    if (what == QLatin1String("first-warmed"))
        openings.unseen(unseen);
    const bool shown =
        what == QLatin1String("first-bare") ? openings.bare(first) : openings.card(first);
    if (!shown)
        return 1;
    std::printf("%.3f %.3f", first.ms.front(), first.cpu.front());
    if (!unseen.ms.empty())
        std::printf(" %.3f %.3f", unseen.ms.front(), unseen.cpu.front());
    std::printf("\n");
    return 0;
}

// The first opening in fresh processes, with and without the card drawn unseen before it,
// beside the first bare card of a fresh process; then, in this process, warm openings beside
// the bare card.
int firsts(int processes, const char *self)
{
    Figure cold, warmed, bareFirst, unseen;
    const auto measure = [&](const QString &what, Figure &figure) {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start(QString::fromLocal8Bit(self), {QStringLiteral("1"), what});
        if (!child.waitForFinished(60000) || child.exitCode() != 0)
            return false;
        const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
        if (values.size() < 2)
            return false;
        figure.ms.push_back(values.at(0).toDouble());
        figure.cpu.push_back(values.at(1).toDouble());
        if (values.size() >= 4) {
            unseen.ms.push_back(values.at(2).toDouble());
            unseen.cpu.push_back(values.at(3).toDouble());
        }
        return true;
    };
    for (int round = 0; round < processes; ++round) {
        if (!measure(QStringLiteral("first-cold"), cold)
            || !measure(QStringLiteral("first-warmed"), warmed)
            || !measure(QStringLiteral("first-bare"), bareFirst))
            return 1;
    }
    Openings openings;
    Figure first, opened, floor;
    if (!openings.card(first) || !warmOpenings(openings, 20, opened, floor))
        return 1;
    std::printf("from \"zandrit://all\" received until the card is shown, 500 entries; the first "
                "opening in %d fresh processes each:\n",
                processes);
    cold.print("first opening, nothing drawn before");
    warmed.print("first opening, after the card drawn unseen");
    bareFirst.print("floor: first bare frameless window of a process");
    unseen.print("the card drawn unseen itself (once, after start)");
    std::printf("in one process, after its first opening:\n");
    opened.print("opening (the card made, shown, exposed, painted)");
    floor.print("floor: a bare frameless window with a line edit");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!VirtualDisplay::available())
        return VirtualDisplay::rerunUnder(argv[0], argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (only.startsWith(QLatin1String("first-")))
        return freshProcess(only);
    if (only == QLatin1String("first")) {
        if (firsts(rounds, argv[0]) != 0) {
            std::fprintf(stderr, "a card did not show\n");
            return 1;
        }
        return 0;
    }
    if (only != QLatin1String("open") && keystrokes(rounds) != 0) {
        std::fprintf(stderr, "the card did not show\n");
        return 1;
    }
    if (only != QLatin1String("keystroke") && opening(std::max(5, rounds / 3)) != 0) {
        std::fprintf(stderr, "the card did not show\n");
        return 1;
    }
    return 0;
}
