// The editor window's sidebar driven as a user would: the entry list with its filter, the plus
// and minus buttons, drags within the list and files dropped on it, the group list, and which
// form the detail pane shows. Every check ends on the store file or the store's lists.

#include "app/editor/editorstate.h"
#include "app/editor/groupcolumn.h"
#include "app/editor/groupform.h"
#include "app/editor/itemcolumn.h"
#include "app/editor/itemform.h"
#include "app/editor/listmodels.h"
#include "app/editor/segmentedcontrol.h"
#include "app/editor/sidebarlist.h"
#include "app/editor/sidebarrow.h"
#include "support/editorfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

using namespace EditorSamples;

namespace {

const QString pickEntry = QStringLiteral("Eintrag auswählen oder mit + anlegen");
const QString pickGroup = QStringLiteral("Gruppe auswählen oder mit + anlegen");
const QString dropHint = QStringLiteral("Apps, Dateien oder Ordner\nhierher ziehen");

// A store written in short: "A1 B2 C- D?" is the entries A in group 1, B in group 2, C without
// a group and D in a group that does not exist; the groups are "G1" and "G2".
struct Shorthand
{
    explicit Shorthand(const QString &text)
        : groups({group(QStringLiteral("G1"), QStringLiteral("hammer")),
                  group(QStringLiteral("G2"), QStringLiteral("globe"))})
    {
        for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QChar mark = word.back();
            std::optional<QUuid> id;
            if (mark == QLatin1Char('1') || mark == QLatin1Char('2'))
                id = groups.at(mark.digitValue() - 1).id;
            else if (mark == QLatin1Char('?'))
                id = QUuid::createUuid();
            items.append(entry(word.chopped(1), id));
        }
    }

    QList<ItemGroup> groups;
    QList<LaunchItem> items;
};

// The editor on a store, shown in a window of its default size.
struct Editor
{
    explicit Editor(const QList<ItemGroup> &groups = {}, const QList<LaunchItem> &items = {})
        : f(groups, items)
        , view(f.store)
    {
        view.resize(760, 480);
        view.show();
    }
    explicit Editor(const Shorthand &store)
        : Editor(store.groups, store.items)
    {
    }

    ItemColumn *column() const { return view.itemColumn(); }
    SidebarList *list() const { return column()->list(); }
    QAbstractItemModel *model() const { return list()->model(); }
    SidebarList *groupList() const { return view.groupColumn()->list(); }
    EditorState &state() const { return view.state(); }

    // The names the entry list shows, top to bottom.
    QStringList shown() const
    {
        QStringList names;
        for (int row = 0; row < model()->rowCount(); ++row)
            names.append(model()->index(row, 0).data().toString());
        return names;
    }

    // Chooses the row of the filter picker with `text`, as a click would.
    void chooseFilter(const QString &text)
    {
        QComboBox *picker = column()->filterPicker();
        const int index = picker->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
    }

    void clickRow(SidebarList *in, int row)
    {
        const QRect rect = in->visualRect(in->model()->index(row, 0));
        QTest::mouseClick(in->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // The text of the placeholder the detail pane shows; empty when it shows a form.
    QString placeholder() const
    {
        const auto *label = qobject_cast<QLabel *>(view.detail());
        return label ? label->text() : QString();
    }

    QUuid formId() const
    {
        if (const auto *form = qobject_cast<ItemForm *>(view.detail()))
            return form->id();
        if (const auto *form = qobject_cast<GroupForm *>(view.detail()))
            return form->id();
        return {};
    }

    // The names of the store file's entries, in order.
    QStringList fileNames() const
    {
        QStringList names;
        for (const QJsonValue &item : f.fileItems())
            names.append(item.toObject().value(QStringLiteral("name")).toString());
        return names;
    }

    QUuid id(const QString &name) const
    {
        for (const LaunchItem &item : f.store.items()) {
            if (item.name == name)
                return item.id;
        }
        return {};
    }

    EditorFixture f;
    EditorView view;
};

// Drags the visible rows `rows` of `list` and drops them before row `destination` (-1: on
// no row, at the end), through the list's own mime data.
bool drag(SidebarList *list, const QList<int> &rows, int destination,
          const QModelIndex &onto = QModelIndex())
{
    QModelIndexList indexes;
    for (const int row : rows)
        indexes.append(list->model()->index(row, 0));
    const std::unique_ptr<QMimeData> data(list->model()->mimeData(indexes));
    return list->model()->dropMimeData(data.get(), Qt::MoveAction, destination, 0, onto);
}

// Drops `urls` on the entry list through the view's drag and drop events, at the top row, as
// a drag from another program that offers `actions` and proposes the first of move, copy and
// link it offers (as a drag without a modifier key does). Gives the action the drop was taken
// with, after every step agreed on it; IgnoreAction when a step refused.
// A drag event whose proposed action is `proposed`, as the platform's drag reports what the
// source proposes.
template <typename Event>
struct Proposed : Event
{
    Proposed(const QPoint &pos, Qt::DropActions actions, const QMimeData *data,
             Qt::DropAction proposed)
        : Event(pos, actions, data, Qt::LeftButton, {})
    {
        this->m_defaultAction = proposed;
        this->m_dropAction = proposed;
    }
};

Qt::DropAction dropOnView(SidebarList *list, const QList<QUrl> &urls,
                          Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
    const QPoint pos = list->model()->rowCount() > 0 ? at : QPoint(20, 20);
    const Qt::DropAction proposed = actions & Qt::MoveAction   ? Qt::MoveAction
                                    : actions & Qt::CopyAction ? Qt::CopyAction
                                                               : Qt::LinkAction;
    Proposed<QDragEnterEvent> enter(pos, actions, &data, proposed);
    QApplication::sendEvent(list->viewport(), &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    Proposed<QDragMoveEvent> move(pos, actions, &data, proposed);
    QApplication::sendEvent(list->viewport(), &move);
    if (!move.isAccepted() || move.dropAction() != enter.dropAction())
        return Qt::IgnoreAction;
    Proposed<QDropEvent> drop(pos, actions, &data, proposed);
    QApplication::sendEvent(list->viewport(), &drop);
    if (!drop.isAccepted() || drop.dropAction() != move.dropAction())
        return Qt::IgnoreAction;
    return drop.dropAction();
}

QString makeFile(const QString &name)
{
    const QString path = QDir::homePath() + QLatin1Char('/') + name;
    TestHome::writeFile(path, "x");
    return path;
}

} // namespace

class TestEditorLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyStore_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("all") << "Alle Gruppen";
        QTest::newRow("without group") << "Ohne Gruppe";
        QTest::newRow("group") << "G1";
    }

    // The drop hint shows over an empty store whatever the filter; the pane asks for a choice.
    void emptyStore()
    {
        QFETCH(QString, filter);
        Editor e{Shorthand(QString())};
        e.chooseFilter(filter);
        QCOMPARE(e.list()->hint(), dropHint);
        QCOMPARE(e.placeholder(), pickEntry);
        QVERIFY(!e.column()->minusButton()->isEnabled());
        // Entries that the filter hides are still entries: no hint.
        e.f.store.setItems({entry(QStringLiteral("A"))});
        QCOMPARE(e.shown(), filter == QLatin1String("G1") ? QStringList() : QStringList{"A"});
        QCOMPARE(e.list()->hint(), QString());
    }

    void filter_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all") << "A1 B- C? D2"
                             << "Alle Gruppen" << QStringList{"A", "B", "C", "D"};
        QTest::newRow("without group, also a group that is gone")
            << "A1 B- C? D2"
            << "Ohne Gruppe" << QStringList{"B", "C"};
        QTest::newRow("group") << "A1 B- C? D2 E1"
                               << "G1" << QStringList{"A", "E"};
    }

    void filter()
    {
        QFETCH(QString, store);
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        Editor e{Shorthand(store)};
        e.chooseFilter(filter);
        QCOMPARE(e.shown(), shown);
    }

    // The picker lists "Alle Gruppen", "Ohne Gruppe", a divider only with groups, then the
    // groups by name; it follows renamed and new groups.
    void filterPickerRows()
    {
        Editor e;
        QComboBox *picker = e.column()->filterPicker();
        QCOMPARE(picker->count(), 2);
        QCOMPARE(picker->itemText(0), QStringLiteral("Alle Gruppen"));
        QCOMPARE(picker->itemText(1), QStringLiteral("Ohne Gruppe"));
        ItemGroup g = group(QStringLiteral("Büro & Co"), QStringLiteral("briefcase"));
        e.f.store.setGroups({g});
        QCOMPARE(picker->count(), 4);
        QCOMPARE(picker->itemText(3), QStringLiteral("Büro & Co"));
        QVERIFY(!picker->itemIcon(3).isNull());
        e.chooseFilter(QStringLiteral("Büro & Co"));
        QCOMPARE(e.state().filter(), GroupFilter::of(g.id));
        g.name = QStringLiteral("Büro");
        e.f.store.setGroups({g});
        QCOMPARE(picker->currentText(), QStringLiteral("Büro"));
    }

    void plusButton_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("grouped");
        QTest::newRow("all") << "Alle Gruppen" << false;
        QTest::newRow("without group") << "Ohne Gruppe" << false;
        QTest::newRow("group") << "G2" << true;
    }

    // A new entry is appended in one save and selected; under a group filter it joins the group.
    void plusButton()
    {
        QFETCH(QString, filter);
        QFETCH(bool, grouped);
        Shorthand store(QStringLiteral("A1 B2"));
        Editor e(store);
        e.chooseFilter(filter);
        QSignalSpy saves(&e.f.store, &Store::changed);
        QTest::mouseClick(e.column()->plusButton(), Qt::LeftButton);
        QCOMPARE(saves.size(), 1);

        QCOMPARE(e.fileNames(), (QStringList{"A", "B", "Neuer Eintrag"}));
        const QJsonObject added = e.f.fileItems().last().toObject();
        QCOMPARE(added.value(QStringLiteral("kind")).toString(), QStringLiteral("terminal"));
        QCOMPARE(added.contains(QStringLiteral("groupID")), grouped);
        if (grouped) {
            QCOMPARE(QUuid::fromString(added.value(QStringLiteral("groupID")).toString()),
                     store.groups.at(1).id);
        }
        const QUuid id = e.f.store.items().last().id;
        QCOMPARE(e.state().selection(), id);
        QCOMPARE(e.formId(), id);
        QCOMPARE(e.list()->selectionModel()->selectedIndexes().first().data(SidebarRow::IdRole),
                 QVariant(id));
        QVERIFY(e.column()->minusButton()->isEnabled());
    }

    void dropFiles_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("grouped");
        QTest::newRow("all") << "Alle Gruppen" << false;
        QTest::newRow("without group") << "Ohne Gruppe" << false;
        QTest::newRow("group") << "G1" << true;
    }

    // Two files dropped on the first row go to the end of the store, in one save, the second
    // selected; a file that an entry already uses gives another entry.
    void dropFiles()
    {
        QFETCH(QString, filter);
        QFETCH(bool, grouped);
        const QString notes = makeFile(QStringLiteral("notes.txt"));
        QDir().mkpath(QDir::homePath() + QStringLiteral("/Projekte"));
        Shorthand store(QStringLiteral("A1 B-"));
        store.items[0].kind = LaunchKind::File;
        store.items[0].filePath = notes;
        Editor e(store);
        e.chooseFilter(filter);

        QSignalSpy saves(&e.f.store, &Store::changed);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(notes),
                      QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/Projekte/"))});
        QVERIFY(e.model()->canDropMimeData(&data, Qt::CopyAction, 0, 0, {}));
        QVERIFY(e.model()->dropMimeData(&data, Qt::CopyAction, 0, 0, {}));
        QCOMPARE(saves.size(), 1);

        QCOMPARE(e.fileNames(), (QStringList{"A", "B", "notes.txt", "Projekte"}));
        const QJsonArray items = e.f.fileItems();
        QCOMPARE(items.at(2).toObject().value(QStringLiteral("filePath")).toString(), notes);
        QCOMPARE(items.at(3).toObject().value(QStringLiteral("filePath")).toString(),
                 QDir::homePath() + QStringLiteral("/Projekte"));
        for (const int i : {2, 3}) {
            const QJsonObject added = items.at(i).toObject();
            QCOMPARE(added.value(QStringLiteral("kind")).toString(), QStringLiteral("file"));
            QCOMPARE(added.contains(QStringLiteral("groupID")), grouped);
        }
        QCOMPARE(e.state().selection(), e.f.store.items().last().id);
        // Whatever the filter, the dropped entries show.
        QCOMPARE(e.shown().mid(e.shown().size() - 2), (QStringList{"notes.txt", "Projekte"}));
        QCOMPARE(e.formId(), e.f.store.items().last().id);
    }

    // Only web links: refused, and the file stays as it was.
    void dropWebLinksOnly()
    {
        Editor e{Shorthand(QStringLiteral("A-"))};
        const QByteArray before = e.f.fileBytes();
        QMimeData data;
        data.setUrls({QUrl(QStringLiteral("https://example.org/")),
                      QUrl(QStringLiteral("zandrit://run/x"))});
        QVERIFY(!e.model()->canDropMimeData(&data, Qt::CopyAction, -1, -1, {}));
        QVERIFY(!e.model()->dropMimeData(&data, Qt::CopyAction, -1, -1, {}));
        QCOMPARE(dropOnView(e.list(), data.urls()), Qt::IgnoreAction);
        QMimeData text;
        text.setText(QStringLiteral("/etc/hosts"));
        QVERIFY(!e.model()->canDropMimeData(&text, Qt::CopyAction, -1, -1, {}));
        QCOMPARE(e.f.fileBytes(), before);
        QCOMPARE(e.f.store.items().size(), 1);
    }

    // A file from the file manager, through the list's drag and drop events.
    void dropThroughTheView()
    {
        const QString file = makeFile(QStringLiteral("bericht.pdf"));
        Editor e{Shorthand(QStringLiteral("A- B-"))};
        QVERIFY(dropOnView(e.list(), {QUrl::fromLocalFile(file)}) != Qt::IgnoreAction);
        QCOMPARE(e.fileNames(), (QStringList{"A", "B", "bericht.pdf"}));
        QCOMPARE(e.state().selection(), e.f.store.items().last().id);
        // Into an empty list as well.
        Editor empty;
        QVERIFY(dropOnView(empty.list(), {QUrl::fromLocalFile(file)}) != Qt::IgnoreAction);
        QCOMPARE(empty.fileNames(), QStringList{"bericht.pdf"});
        QCOMPARE(empty.list()->hint(), QString());
    }

    // Files from another program are taken as a copy where the program offers one, else as a
    // link, and never as a move, which would tell it that its files went away; a drag that
    // offers only a move is refused.
    void dropsAreCopiesOrLinks_data()
    {
        QTest::addColumn<int>("actions");
        QTest::addColumn<int>("taken");
        QTest::newRow("copy, move or link") << int(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction)
                                            << int(Qt::CopyAction);
        QTest::newRow("copy or move") << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::CopyAction);
        QTest::newRow("move or link") << int(Qt::MoveAction | Qt::LinkAction) << int(Qt::LinkAction);
        QTest::newRow("link") << int(Qt::LinkAction) << int(Qt::LinkAction);
        QTest::newRow("move only") << int(Qt::MoveAction) << int(Qt::IgnoreAction);
    }

    void dropsAreCopiesOrLinks()
    {
        QFETCH(int, actions);
        QFETCH(int, taken);
        const QString file = makeFile(QStringLiteral("bericht.pdf"));
        Editor e{Shorthand(QStringLiteral("A-"))};
        QCOMPARE(int(dropOnView(e.list(), {QUrl::fromLocalFile(file)}, Qt::DropActions(actions))),
                 taken);
        const QStringList after = taken == Qt::IgnoreAction ? QStringList{"A"}
                                                            : QStringList{"A", "bericht.pdf"};
        QCOMPARE(e.fileNames(), after);
        QVERIFY(QFile::exists(file));
    }

    // Delete in a list removes its selected entry or group as the minus button does; without a
    // selection it does nothing.
    void deleteKeyRemoves()
    {
        Editor e{Shorthand(QStringLiteral("A1 B- C2"))};
        QTest::keyClick(e.list(), Qt::Key_Delete);
        QCOMPARE(e.fileNames(), (QStringList{"A", "B", "C"}));
        e.clickRow(e.list(), 1);
        QTest::keyClick(e.list(), Qt::Key_Delete);
        QCOMPARE(e.fileNames(), (QStringList{"A", "C"}));
        QCOMPARE(e.state().selection(), e.id(QStringLiteral("C")));
        // With a modifier it is not the key that removes.
        QTest::keyClick(e.list(), Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(e.fileNames(), (QStringList{"A", "C"}));

        e.view.modePicker()->segment(1)->click();
        e.clickRow(e.groupList(), 0);
        QTest::keyClick(e.groupList(), Qt::Key_Delete);
        QCOMPARE(e.f.store.groups().size(), 1);
        QCOMPARE(e.f.store.groups().first().name, QStringLiteral("G2"));
        QCOMPARE(e.f.store.items().first().groupID, std::nullopt); // A stays, without group
    }

    // Escape and Ctrl+W close the editor's window wherever the focus is in it.
    void keysCloseTheWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("inForm");
        QTest::newRow("Escape in the list") << int(Qt::Key_Escape) << 0 << false;
        QTest::newRow("Ctrl+W in the list") << int(Qt::Key_W) << int(Qt::ControlModifier) << false;
        QTest::newRow("Escape in the name field") << int(Qt::Key_Escape) << 0 << true;
        QTest::newRow("Ctrl+W in the name field") << int(Qt::Key_W) << int(Qt::ControlModifier)
                                                  << true;
    }

    void keysCloseTheWindow()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, inForm);
        Editor e{Shorthand(QStringLiteral("A-"))};
        QApplication::setActiveWindow(&e.view);
        QVERIFY(QTest::qWaitForWindowActive(&e.view));
        QWidget *target = e.list();
        if (inForm) {
            e.clickRow(e.list(), 0);
            target = qobject_cast<ItemForm *>(e.view.detail())->nameField();
        }
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(!e.view.isVisible());
        QCOMPARE(e.fileNames(), QStringList{"A"});
    }

    // Nothing selected: no row looks chosen, not even the one the list would start from.
    void noFrameWithoutSelection()
    {
        Editor e{Shorthand(QStringLiteral("A- B-"))};
        QApplication::setActiveWindow(&e.view);
        QVERIFY(QTest::qWaitForWindowActive(&e.view));
        e.list()->setFocus();
        QVERIFY(e.list()->hasFocus());
        QCOMPARE(e.state().selection(), std::nullopt);
        QCoreApplication::processEvents();
        // The list's current row, a place to start from, is drawn as any other row.
        QStyleOptionViewItem option;
        option.initFrom(e.list()->viewport());
        option.widget = e.list();
        option.rect = QRect(0, 0, 220, 26);
        option.state |= QStyle::State_Active | QStyle::State_Enabled;
        const auto paint = [&](QStyle::State extra) {
            QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            QStyleOptionViewItem row = option;
            row.state |= extra;
            e.list()->itemDelegate()->paint(&painter, row, e.model()->index(0, 0));
            return image;
        };
        QCOMPARE(paint(QStyle::State_HasFocus), paint(QStyle::State_None));
        QVERIFY(paint(QStyle::State_Selected) != paint(QStyle::State_None));
        // And the list as it is drawn: its current row looks like the second.
        const QImage shown = e.list()->viewport()->grab().toImage();
        const QRect first = e.list()->visualRect(e.model()->index(0, 0));
        const QRect second = e.list()->visualRect(e.model()->index(1, 0));
        const QRect strip(0, 0, first.width(), first.height());
        QImage a = shown.copy(first).copy(strip);
        QImage b = shown.copy(second).copy(strip);
        // The names differ ("A", "B"): compare the rows' edges only, where a frame would be.
        for (int x = 0; x < strip.width(); ++x) {
            QCOMPARE(a.pixel(x, 0), b.pixel(x, 0));
            QCOMPARE(a.pixel(x, strip.height() - 1), b.pixel(x, strip.height() - 1));
        }
    }

    // The filter's title "Gruppe" keeps a gap to its picker.
    void filterTitleKeepsAGap()
    {
        Editor e{Shorthand(QStringLiteral("A1"))};
        QCoreApplication::processEvents();
        const QLabel *title = e.column()->filterTitle();
        QCOMPARE(title->text(), QStringLiteral("Gruppe"));
        const int gap = e.column()->filterPicker()->x() - (title->x() + title->width());
        QVERIFY2(gap >= 4, qPrintable(QString::number(gap)));
    }

    void dragWithinTheList_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QStringList>("after");
        // Only the visible entries change places; the hidden ones keep theirs.
        QTest::newRow("filtered: last to the top")
            << "A1 B2 C1 D2 E1"
            << "G1" << QList<int>{2} << 0 << QStringList{"E", "B", "A", "D", "C"};
        QTest::newRow("filtered: first to the end")
            << "A1 B2 C1 D2 E1"
            << "G1" << QList<int>{0} << -1 << QStringList{"C", "B", "E", "D", "A"};
        QTest::newRow("all: down by one")
            << "A- B- C-"
            << "Alle Gruppen" << QList<int>{0} << 2 << QStringList{"B", "A", "C"};
        QTest::newRow("onto its own place")
            << "A- B- C-"
            << "Alle Gruppen" << QList<int>{1} << 1 << QStringList{"A", "B", "C"};
        QTest::newRow("without group")
            << "A- B1 C? D-"
            << "Ohne Gruppe" << QList<int>{2} << 0 << QStringList{"D", "B", "A", "C"};
    }

    void dragWithinTheList()
    {
        QFETCH(QString, store);
        QFETCH(QString, filter);
        QFETCH(QList<int>, rows);
        QFETCH(int, destination);
        QFETCH(QStringList, after);
        Editor e{Shorthand(store)};
        e.chooseFilter(filter);
        QSignalSpy saves(&e.f.store, &Store::changed);
        QVERIFY(drag(e.list(), rows, destination));
        QCOMPARE(saves.size(), 1);
        QCOMPARE(e.fileNames(), after);
    }

    // Dragging the selected entry keeps it selected and its form shown.
    void dragKeepsTheSelection()
    {
        Editor e{Shorthand(QStringLiteral("A- B- C-"))};
        e.clickRow(e.list(), 2);
        const QUuid c = e.id(QStringLiteral("C"));
        QCOMPARE(e.state().selection(), c);
        QVERIFY(drag(e.list(), {2}, 0));
        QCOMPARE(e.fileNames(), (QStringList{"C", "A", "B"}));
        QCOMPARE(e.state().selection(), c);
        QCOMPARE(e.list()->currentIndex().row(), 0);
        QCOMPARE(e.formId(), c);
    }

    void removeSelected_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("next"); // empty: no selection
        QTest::newRow("middle: the next one") << "A- B- C-"
                                              << "Alle Gruppen"
                                              << "B"
                                              << "C";
        QTest::newRow("last: the new last") << "A- B- C-"
                                            << "Alle Gruppen"
                                            << "C"
                                            << "B";
        QTest::newRow("the only one: none") << "A-"
                                            << "Alle Gruppen"
                                            << "A"
                                            << "";
        // Store order counts, not the filter: the successor may be hidden.
        QTest::newRow("successor hidden by the filter") << "A1 B2 C1"
                                                        << "G1"
                                                        << "A"
                                                        << "B";
    }

    void removeSelected()
    {
        QFETCH(QString, store);
        QFETCH(QString, filter);
        QFETCH(QString, removed);
        QFETCH(QString, next);
        Editor e{Shorthand(store)};
        e.chooseFilter(filter);
        e.clickRow(e.list(), int(e.shown().indexOf(removed)));
        QCOMPARE(e.formId(), e.id(removed));

        QSignalSpy saves(&e.f.store, &Store::changed);
        QTest::mouseClick(e.column()->minusButton(), Qt::LeftButton);
        QCOMPARE(saves.size(), 1);
        QVERIFY(!e.fileNames().contains(removed));
        if (next.isEmpty()) {
            QCOMPARE(e.state().selection(), std::nullopt);
            QCOMPARE(e.placeholder(), pickEntry);
            QVERIFY(!e.column()->minusButton()->isEnabled());
            QCOMPARE(e.list()->hint(), dropHint);
            return;
        }
        const QUuid successor = e.id(next);
        QCOMPARE(e.state().selection(), successor);
        QCOMPARE(e.formId(), successor);
        QVERIFY(e.column()->minusButton()->isEnabled());
        // What is typed now lands on the successor only.
        QStringList expected = e.fileNames();
        expected.replace(expected.indexOf(next), next + QLatin1Char('x'));
        auto *form = qobject_cast<ItemForm *>(e.view.detail());
        QTest::keyClick(form->nameField(), Qt::Key_X);
        QCOMPARE(e.fileNames(), expected);
    }

    // The selection survives a filter that hides it: the pane still shows the entry and the
    // minus button still removes it.
    void selectionHiddenByTheFilter()
    {
        Editor e{Shorthand(QStringLiteral("A1 B2"))};
        e.clickRow(e.list(), 1);
        const QUuid b = e.id(QStringLiteral("B"));
        e.chooseFilter(QStringLiteral("G1"));
        QCOMPARE(e.shown(), QStringList{"A"});
        QVERIFY(e.list()->selectionModel()->selectedIndexes().isEmpty());
        QCOMPARE(e.state().selection(), b);
        QCOMPARE(e.formId(), b);
        QVERIFY(e.column()->minusButton()->isEnabled());
        e.chooseFilter(QStringLiteral("Alle Gruppen"));
        QCOMPARE(e.list()->selectionModel()->selectedIndexes().first().row(), 1);
        e.chooseFilter(QStringLiteral("G1"));
        QTest::mouseClick(e.column()->minusButton(), Qt::LeftButton);
        QCOMPARE(e.fileNames(), QStringList{"A"});
    }

    // The row: icon, name, "  ⏵" after it only with auto-start, and the group's symbol with
    // the group's name as tooltip only while the group exists.
    void entryRows()
    {
        Shorthand store(QStringLiteral("A1 B- C?"));
        store.items[0].autoStart = true;
        Editor e(store);
        const auto cell = [&](int row, int role) { return e.model()->index(row, 0).data(role); };
        QCOMPARE(cell(0, Qt::DisplayRole).toString(), QStringLiteral("A"));
        QCOMPARE(cell(0, SidebarRow::SuffixRole).toString(), QStringLiteral("  \u23F5"));
        QCOMPARE(cell(1, SidebarRow::SuffixRole), QVariant());
        QCOMPARE(cell(0, SidebarRow::TrailingSymbolRole).toString(), QStringLiteral("hammer"));
        QCOMPARE(cell(0, SidebarRow::TrailingToolTipRole).toString(), QStringLiteral("G1"));
        QCOMPARE(cell(1, SidebarRow::TrailingSymbolRole), QVariant());
        QCOMPARE(cell(2, SidebarRow::TrailingSymbolRole), QVariant());
        QVERIFY(!cell(0, Qt::DecorationRole).value<QIcon>().isNull());
    }

    // Plus makes "Neue Gruppe" with the symbol "folder", selected, in one save; minus removes
    // it and its entries stay, without group; the other groups keep their counts.
    void groups()
    {
        Shorthand store(QStringLiteral("A1 B2 C2 D-"));
        Editor e(store);
        e.view.modePicker()->segment(1)->click();
        QCOMPARE(e.state().mode(), EditorState::Mode::Groups);
        QCOMPARE(e.placeholder(), pickGroup);
        QAbstractItemModel *groups = e.groupList()->model();
        const auto count = [&](int row) {
            return groups->index(row, 0).data(SidebarRow::TrailingTextRole).toString();
        };
        QCOMPARE(count(0), QStringLiteral("1"));
        QCOMPARE(count(1), QStringLiteral("2"));

        QSignalSpy saves(&e.f.store, &Store::changed);
        QTest::mouseClick(e.view.groupColumn()->plusButton(), Qt::LeftButton);
        QCOMPARE(saves.size(), 1);
        const QJsonObject added = e.f.fileGroups().last().toObject();
        QCOMPARE(added.value(QStringLiteral("name")).toString(), QStringLiteral("Neue Gruppe"));
        QCOMPARE(added.value(QStringLiteral("symbol")).toString(), QStringLiteral("folder"));
        QCOMPARE(e.state().groupSelection(), e.f.store.groups().last().id);
        QCOMPARE(e.formId(), e.f.store.groups().last().id);
        QCOMPARE(count(2), QStringLiteral("0"));

        // Remove G2 (the middle one): its entries stay, the next group is selected.
        e.clickRow(e.groupList(), 1);
        saves.clear();
        QTest::mouseClick(e.view.groupColumn()->minusButton(), Qt::LeftButton);
        QCOMPARE(saves.size(), 2);
        QCOMPARE(e.fileNames(), (QStringList{"A", "B", "C", "D"}));
        for (const QJsonValue &item : e.f.fileItems()) {
            if (item.toObject().value(QStringLiteral("name")).toString() != QLatin1String("A"))
                QVERIFY(!item.toObject().contains(QStringLiteral("groupID")));
        }
        QCOMPARE(e.f.fileGroups().size(), 2);
        QCOMPARE(count(0), QStringLiteral("1"));
        QCOMPARE(e.state().groupSelection(), e.f.store.groups().last().id);
        QCOMPARE(e.model()->index(1, 0).data(SidebarRow::TrailingSymbolRole), QVariant());

        // Removing the last two leaves no selection and the hint.
        QTest::mouseClick(e.view.groupColumn()->minusButton(), Qt::LeftButton);
        QCOMPARE(e.state().groupSelection(), e.f.store.groups().first().id);
        QTest::mouseClick(e.view.groupColumn()->minusButton(), Qt::LeftButton);
        QCOMPARE(e.state().groupSelection(), std::nullopt);
        QCOMPARE(e.placeholder(), pickGroup);
        QCOMPARE(e.groupList()->hint(), QStringLiteral("Noch keine Gruppen"));
        QVERIFY(!e.view.groupColumn()->minusButton()->isEnabled());
    }

    // The count is of all entries of the group, whatever the entry filter.
    void groupCountIgnoresTheFilter()
    {
        Editor e{Shorthand(QStringLiteral("A1 B1 C2"))};
        e.chooseFilter(QStringLiteral("G2"));
        const QModelIndex first = e.groupList()->model()->index(0, 0);
        QCOMPARE(first.data(SidebarRow::TrailingTextRole).toString(), QStringLiteral("2"));
    }

    void groupCountIsWrittenTheGermanWay_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("shown");
        QTest::newRow("999") << 999 << "999";
        QTest::newRow("5,000") << 5000 << "5.000";
        QTest::newRow("12,345") << 12345 << "12.345";
    }

    void groupCountIsWrittenTheGermanWay()
    {
        QFETCH(int, entries);
        QFETCH(QString, shown);
        const ItemGroup g = group(QStringLiteral("Viele"), QStringLiteral("star"));
        QList<LaunchItem> items;
        for (int i = 0; i < entries; ++i)
            items.append(entry(QStringLiteral("E") + QString::number(i), g.id));
        Editor e({g}, items);
        const QModelIndex row = e.groupList()->model()->index(0, 0);
        QCOMPARE(row.data(SidebarRow::TrailingTextRole).toString(), shown);
    }

    void dragGroups()
    {
        Editor e{Shorthand(QStringLiteral("A1"))};
        e.f.store.setGroups(
            e.f.store.groups()
            + QList<ItemGroup>{group(QStringLiteral("G3"), QStringLiteral("star"))});
        QSignalSpy saves(&e.f.store, &Store::changed);
        QVERIFY(drag(e.groupList(), {2}, 0));
        QCOMPARE(saves.size(), 1);
        QStringList names;
        for (const QJsonValue &g : e.f.fileGroups())
            names.append(g.toObject().value(QStringLiteral("name")).toString());
        QCOMPARE(names, (QStringList{"G3", "G1", "G2"}));
    }

    // Entries dragged from the entry list neither switch to "Gruppen" over its segment nor go
    // into a group dropped on its row, nor between rows: nothing changes.
    void entriesAreNeverDraggedIntoAGroup()
    {
        Shorthand store(QStringLiteral("A1 B- C2"));
        Editor e(store);
        const QByteArray before = e.f.fileBytes();
        const std::unique_ptr<QMimeData> data(
            e.model()->mimeData({e.model()->index(0, 0), e.model()->index(1, 0)}));

        SegmentedControl *modes = e.view.modePicker();
        const QPoint over = modes->segment(1)->geometry().center();
        QDragEnterEvent enter(over, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(modes, &enter);
        QVERIFY(!enter.isAccepted());
        QDragMoveEvent move(over, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(modes, &move);
        QCOMPARE(e.state().mode(), EditorState::Mode::Items);

        QAbstractItemModel *groups = e.groupList()->model();
        QVERIFY(!groups->mimeTypes().contains(QString::fromLatin1(EditorMime::entries)));
        QVERIFY(!groups->canDropMimeData(data.get(), Qt::MoveAction, -1, 0, groups->index(1, 0)));
        QVERIFY(!groups->canDropMimeData(data.get(), Qt::MoveAction, 1, 0, {}));
        QVERIFY(!groups->dropMimeData(data.get(), Qt::MoveAction, -1, 0, groups->index(1, 0)));
        QCOMPARE(e.f.fileBytes(), before);
        QCOMPARE(groups->index(1, 0).data(SidebarRow::TrailingTextRole).toString(),
                 QStringLiteral("1"));
    }

    // The filter keeps naming a group that is removed: it shows none of the former members,
    // the picker says so, and an entry added now gets that group's id, so it shows under this
    // filter and under "Ohne Gruppe".
    void filterOnARemovedGroup()
    {
        Shorthand store(QStringLiteral("A1 B-"));
        Editor e(store);
        e.chooseFilter(QStringLiteral("G1"));
        e.f.store.removeGroup(store.groups.at(0).id);
        QCOMPARE(e.state().filter(), GroupFilter::of(store.groups.at(0).id));
        QCOMPARE(e.shown(), QStringList());
        QCOMPARE(e.column()->filterPicker()->currentIndex(), -1);
        QCOMPARE(e.column()->filterPicker()->placeholderText(), QStringLiteral("Entfernte Gruppe"));

        QTest::mouseClick(e.column()->plusButton(), Qt::LeftButton);
        QCOMPARE(e.f.store.items().last().groupID, store.groups.at(0).id);
        QCOMPARE(e.shown(), QStringList{"Neuer Eintrag"});
        e.chooseFilter(QStringLiteral("Ohne Gruppe"));
        QCOMPARE(e.shown(), (QStringList{"A", "B", "Neuer Eintrag"}));
    }

    // A switch of mode keeps the selections and the filter.
    void modesKeepTheirState()
    {
        Editor e{Shorthand(QStringLiteral("A1 B2"))};
        e.chooseFilter(QStringLiteral("G2"));
        e.clickRow(e.list(), 0);
        e.view.modePicker()->segment(1)->click();
        e.clickRow(e.groupList(), 1);
        e.view.modePicker()->segment(2)->click();
        QCOMPARE(e.state().mode(), EditorState::Mode::Status);
        e.view.modePicker()->segment(0)->click();
        QCOMPARE(e.shown(), QStringList{"B"});
        QCOMPARE(e.formId(), e.id(QStringLiteral("B")));
        e.view.modePicker()->segment(1)->click();
        QCOMPARE(e.formId(), e.f.store.groups().at(1).id);
    }

    // The window's layout: sidebar 200 to 320 wide, the pane at least 420 (more only where a
    // form's rows need more).
    void layout()
    {
        Editor e;
        QCOMPARE(e.view.size(), QSize(760, 480));
        QWidget *sidebar = e.view.splitter()->widget(0);
        QCOMPARE(sidebar->minimumWidth(), 200);
        QCOMPARE(sidebar->maximumWidth(), 320);
        QCOMPARE(sidebar->width(), 230);
        QCOMPARE(e.view.splitter()->widget(1)->minimumSizeHint().width(), 420);
    }
};

QTEST_MAIN(TestEditorLists)
#include "tst_editor_lists.moc"
