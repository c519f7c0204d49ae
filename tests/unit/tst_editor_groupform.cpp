// The group form of the editor, driven with keys and clicks: the name, the symbol grid and the
// typed symbol name checked against the symbol catalogue at every keystroke. Every check ends
// on the store file or the store's lists.

#include "app/editor/editorstate.h"
#include "app/editor/groupform.h"
#include "app/editor/symbolgrid.h"
#include "support/editorfixture.h"

#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace EditorSamples;

namespace {

struct Form
{
    explicit Form(const QString &symbol = QStringLiteral("folder"))
        : f({group(QStringLiteral("Web"), symbol)}, {entry(QStringLiteral("A"))})
        , view(f.store)
    {
        view.resize(760, 480);
        view.show();
        view.state().setMode(EditorState::Mode::Groups);
        view.state().setGroupSelection(f.store.groups().first().id);
        QCoreApplication::processEvents(); // lays the form out
    }

    GroupForm *form() const { return qobject_cast<GroupForm *>(view.detail()); }
    QJsonObject fileGroup() const { return f.fileGroups().first().toObject(); }
    QString storedSymbol() const { return fileGroup().value(QStringLiteral("symbol")).toString(); }

    // The indexes of the highlighted grid cells.
    QList<int> highlighted() const
    {
        QList<int> cells;
        const QList<SymbolCell *> &all = form()->grid()->cells();
        for (int i = 0; i < all.size(); ++i) {
            if (all.at(i)->isHighlighted())
                cells.append(i);
        }
        return cells;
    }

    void typeSymbol(const QString &text)
    {
        QLineEdit *field = form()->symbolField();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    EditorFixture f;
    EditorView view;
};

} // namespace

class TestEditorGroupForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void grid()
    {
        Form f;
        const QList<SymbolCell *> &cells = f.form()->grid()->cells();
        QCOMPARE(cells.size(), 24);
        QStringList names;
        for (const SymbolCell *cell : cells)
            names.append(cell->symbol());
        QCOMPARE(names, GroupForm::symbols());
        QCOMPARE(names.first(), QStringLiteral("folder"));
        QCOMPARE(names.last(), QStringLiteral("star"));
        QCOMPARE(f.highlighted(), QList<int>{0});
        // As many columns of at least 36 points, 6 apart, as the width holds.
        SymbolGrid *grid = f.form()->grid();
        QCOMPARE(grid->columns(), (grid->width() + 6) / 42);
        QCOMPARE(cells.at(1)->y(), cells.at(0)->y());
        QVERIFY(cells.at(1)->x() - cells.at(0)->x() >= 42);
        const int perRow = grid->columns();
        QCOMPARE(cells.at(perRow)->y(), 32 + 6);
        QCOMPARE(cells.at(0)->size(), QSize(32, 32));
    }

    // With the note "Dieses Symbol gibt es nicht …" shown, every cell of the grid lies whole
    // inside the grid and above the symbol row, and the note below that row; typing a name
    // letter by letter moves nothing (at each pane width the editor allows).
    void gridNeverClippedNorMoved_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<int>("pointSize");
        for (const int points : {9, 11, 14}) {
            for (const int height : {480, 300}) {
                for (const int width : {0, 760, 803, 1100})
                    QTest::addRow("%d x %d, %d pt", width, height, points) << width << height << points;
            }
        }
    }

    void gridNeverClippedNorMoved()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, windowHeight);
        QFETCH(int, pointSize);
        const QFont before = QApplication::font();
        QFont font = before;
        font.setPointSize(pointSize);
        QApplication::setFont(font);
        const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
        Form f(QStringLiteral("globe"));
        f.view.resize(windowWidth ? windowWidth : f.view.minimumSizeHint().width(), windowHeight);
        QCoreApplication::processEvents();
        GroupForm *form = f.form();
        SymbolGrid *grid = form->grid();
        QLineEdit *field = form->symbolField();
        const auto rectIn = [form](const QWidget *widget) {
            return QRect(widget->mapTo(form->widget(), QPoint(0, 0)), widget->size());
        };
        QList<QRect> cellsBefore;
        QRect fieldBefore;
        const QString typed = QStringLiteral("chevron.le");
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        for (int i = 0; i <= typed.size(); ++i) {
            if (i > 0)
                QTest::keyClick(field, typed.at(i - 1).toLatin1());
            QCoreApplication::processEvents();
            QVERIFY(form->missingNote()->isVisibleTo(form));
            const QRect gridRect = rectIn(grid);
            const QRect fieldRect = rectIn(field);
            const QRect noteRect = rectIn(form->missingNote());
            QList<QRect> cells;
            for (const SymbolCell *cell : grid->cells()) {
                const QRect cellRect = rectIn(cell);
                QVERIFY2(gridRect.contains(cellRect), qPrintable(cell->symbol()));
                QVERIFY2(cellRect.bottom() < fieldRect.top(), qPrintable(cell->symbol()));
                cells.append(cellRect);
            }
            QCOMPARE(grid->height(), grid->heightForWidth(grid->width()));
            QVERIFY(fieldRect.bottom() < noteRect.top());
            QVERIFY(noteRect.bottom() <= form->widget()->height());
            if (i > 0) {
                QCOMPARE(cells, cellsBefore);
                QCOMPARE(fieldRect, fieldBefore);
            }
            cellsBefore = cells;
            fieldBefore = fieldRect;
        }
    }

    // The symbol row is titled "Symbolname", and nothing in the form sends the user to an app
    // of another platform.
    void textsOfThisDesktop()
    {
        Form f(QStringLiteral("nonsense"));
        QStringList texts;
        for (const QLabel *label : f.form()->findChildren<QLabel *>())
            texts.append(label->text());
        QVERIFY(texts.contains(QStringLiteral("Symbolname")));
        QCOMPARE(f.form()->symbolField()->accessibleName(), QStringLiteral("Symbolname"));
        QCOMPARE(f.form()->missingNote()->text(),
                 QStringLiteral("Dieses Symbol gibt es nicht. Eines der Symbole oben wählen."));
        for (const QString &text : std::as_const(texts))
            QVERIFY2(!text.contains(QStringLiteral("SF")), qPrintable(text));
    }

    void typedSymbol_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("highlighted");
        QTest::addColumn<bool>("exists");
        QTest::newRow("a name of the grid") << "folder" << QList<int>{0} << true;
        QTest::newRow("capital first letter") << "Folder" << QList<int>() << false;
        // The blank reaches the look-up too.
        QTest::newRow("trailing blank") << "folder " << QList<int>() << false;
        QTest::newRow("a symbol beside the grid") << "magnifyingglass" << QList<int>() << true;
        QTest::newRow("a name of the icon theme") << "folder-symbolic" << QList<int>() << true;
        QTest::newRow("unknown") << "nonsense.symbol" << QList<int>() << false;
    }

    // What is typed is stored as typed; the grid, the preview and the note follow it.
    void typedSymbol()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, highlighted);
        QFETCH(bool, exists);
        Form f(QStringLiteral("globe"));
        QSignalSpy saves(&f.f.store, &Store::changed);
        f.typeSymbol(typed);
        QCOMPARE(saves.size(), 1 + typed.size()); // the deletion, then each character
        QCOMPARE(f.storedSymbol(), typed);
        QCOMPARE(f.highlighted(), highlighted);
        QCOMPARE(f.form()->previewFound(), exists);
        QCOMPARE(f.form()->missingNote()->isVisibleTo(f.form()), !exists);
    }

    // An empty symbol: the red question mark and the note, and the empty name is stored.
    void emptySymbol()
    {
        Form f;
        f.typeSymbol(QString());
        QCOMPARE(f.storedSymbol(), QString());
        QVERIFY(!f.form()->previewFound());
        QVERIFY(!f.form()->preview()->pixmap().isNull());
        QVERIFY(f.form()->missingNote()->isVisibleTo(f.form()));
        QCOMPARE(f.form()->missingNote()->text(),
                 QStringLiteral("Dieses Symbol gibt es nicht. Eines der Symbole oben wählen."));
        QCOMPARE(f.highlighted(), QList<int>());
    }

    // A cell puts its name into the field in one save, is highlighted, and the note goes.
    void pressACell()
    {
        Form f(QStringLiteral("nonsense"));
        QVERIFY(f.form()->missingNote()->isVisibleTo(f.form()));
        QSignalSpy saves(&f.f.store, &Store::changed);
        QTest::mouseClick(f.form()->grid()->cells().at(17), Qt::LeftButton);
        QCOMPARE(saves.size(), 1);
        QCOMPARE(f.storedSymbol(), QStringLiteral("globe"));
        QCOMPARE(f.form()->symbolField()->text(), QStringLiteral("globe"));
        QCOMPARE(f.highlighted(), QList<int>{17});
        QVERIFY(f.form()->previewFound());
        QVERIFY(!f.form()->missingNote()->isVisibleTo(f.form()));
    }

    // The name is saved at every keystroke; an empty one is stored as such; the other groups
    // and the entries are untouched.
    void name()
    {
        Form f;
        const ItemGroup other = group(QStringLiteral("Andere"), QStringLiteral("star"));
        f.f.store.setGroups(f.f.store.groups() + QList<ItemGroup>{other});
        QLineEdit *name = f.form()->nameField();
        QCOMPARE(name->text(), QStringLiteral("Web"));
        QSignalSpy saves(&f.f.store, &Store::changed);
        name->end(false);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(name, Qt::Key_Backspace);
        QCOMPARE(saves.size(), 3);
        QCOMPARE(f.fileGroup().value(QStringLiteral("name")).toString(), QString());
        QCOMPARE(f.f.store.groups().at(1), other);
        QCOMPARE(f.f.fileItems().size(), 1);
    }
};

QTEST_MAIN(TestEditorGroupForm)
#include "tst_editor_groupform.moc"
