// The editor window as a person sees it, in a real window under X11: the three modes, the
// empty store, the form of each kind of entry, the shortcut recorder taken and recording, the
// group form with an unknown symbol, an entry of a group with a long name, the application
// chooser and a file dialog in German. Each is saved as a PNG under test-artifacts/ to be
// looked at (with "@2x" in its name when QT_SCALE_FACTOR is 2).

#include "app/editor/applicationchooser.h"
#include "app/editor/editorstate.h"
#include "app/editor/groupform.h"
#include "app/editor/itemform.h"
#include "app/editor/pathfield.h"
#include "app/editor/shortcutrecorder.h"
#include "app/editor/symbolgrid.h"
#include "app/editor/editorview.h"
#include "platform/localisation.h"
#include "support/editorfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace EditorSamples;

namespace {

QString artifact(QString name)
{
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    if (!scale.isEmpty() && scale != QLatin1String("1"))
        name.replace(QStringLiteral(".png"), QStringLiteral("@") + scale + QStringLiteral("x.png"));
    return qEnvironmentVariable("ZANDRIT_TEST_ARTIFACTS", QDir::tempPath()) + QLatin1Char('/')
           + name;
}

// Saves what `window` shows now.
void saveWindow(QWidget *window, const QString &name)
{
    QCoreApplication::processEvents();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(50);
    QVERIFY(window->grab().save(artifact(name)));
}

// The rectangle of `widget` in the coordinates of `in`.
QRect rectIn(const QWidget *widget, const QWidget *in)
{
    return QRect(widget->mapTo(in, QPoint(0, 0)), widget->size());
}

// A sample store: three groups, entries of every kind, one starting with Zandrit.
struct Sample
{
    Sample()
    {
        TestHome::writeFile(QDir::homePath() + QStringLiteral("/Dokumente/Bericht.pdf"), "%PDF");
        TestHome::writeFile(appEntry, "[Desktop Entry]\nType=Application\nName=Rechner\n"
                                      "Exec=true\nIcon=accessories-calculator\n");
        LaunchItem server = entry(QStringLiteral("Server starten"), projects.id);
        server.command = QStringLiteral("npm run dev\nnpm run watch");
        server.workingDirectory = QStringLiteral("~/dev/shop");
        server.autoStart = true;
        server.shortcut = KeyCombo{0x28, 6144};
        LaunchItem calculator = entry(QStringLiteral("Rechner"));
        calculator.kind = LaunchKind::Application;
        calculator.appPath = appEntry;
        LaunchItem report = entry(QStringLiteral("Bericht.pdf"), web.id);
        report.kind = LaunchKind::File;
        report.filePath = QDir::homePath() + QStringLiteral("/Dokumente/Bericht.pdf");
        LaunchItem logs = entry(QStringLiteral("Logs ansehen"), projects.id);
        logs.command = QStringLiteral("journalctl -f");
        groups = {projects, web, home};
        items = {server, calculator, report, logs};
    }

    const QString appEntry = QDir::homePath() + QStringLiteral("/apps/rechner.desktop");
    ItemGroup projects = group(QStringLiteral("Projekte"), QStringLiteral("hammer"));
    ItemGroup web = group(QStringLiteral("Web"), QStringLiteral("globe"));
    ItemGroup home = group(QStringLiteral("Zuhause"), QStringLiteral("house"));
    QList<ItemGroup> groups;
    QList<LaunchItem> items;
};

// The editor in a window of the size of the window "editor", on the sample store or on an
// empty one.
struct Shown
{
    explicit Shown(bool filled = true)
        : view(f.store)
    {
        if (filled) {
            f.store.setGroups(sample.groups);
            f.store.setItems(sample.items);
        }
        view.resize(760, 480);
        view.setWindowTitle(QStringLiteral("Aufrufe bearbeiten"));
        view.show();
    }

    EditorFixture f;
    Sample sample;
    EditorView view;
};

// Saves what the editor shows now.
void save(EditorView &view, const QString &name)
{
    saveWindow(&view, name);
}

} // namespace

class TestEditorRender : public QObject
{
    Q_OBJECT

    // Installed applications for the chooser, for the whole run (the desktop's look-up of
    // them is made once per process).
    QTemporaryDir m_data;

private Q_SLOTS:
    void initTestCase()
    {
        const QString folder = m_data.path() + QStringLiteral("/applications/");
        const QByteArray entry = "[Desktop Entry]\nType=Application\nExec=true\n";
        TestHome::writeFile(folder + QStringLiteral("zandrit-test-rechner.desktop"),
                            entry + "Name=Zandrit Rechner\nIcon=accessories-calculator\n");
        TestHome::writeFile(folder + QStringLiteral("zandrit-test-editor.desktop"),
                            entry + "Name=Zandrit Editor\nIcon=accessories-text-editor\n");
        TestHome::writeFile(folder + QStringLiteral("zandrit-test-ohne.desktop"),
                            entry + "Name=Zandrit ohne Symbol\n");
        qputenv("XDG_DATA_DIRS", (m_data.path() + QStringLiteral(":/usr/share")).toLocal8Bit());
    }

    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::newRow("entries") << int(EditorState::Mode::Items) << "editor-entries";
        QTest::newRow("groups") << int(EditorState::Mode::Groups) << "editor-groups";
        QTest::newRow("status") << int(EditorState::Mode::Status) << "editor-status";
    }

    void modes()
    {
        QFETCH(int, mode);
        QFETCH(QString, name);
        Shown shown;
        shown.view.state().setSelection(shown.sample.items.first().id);
        shown.view.state().setGroupSelection(shown.sample.projects.id);
        shown.view.state().setMode(EditorState::Mode(mode));
        save(shown.view, name + QStringLiteral(".png"));
    }

    void emptyStore()
    {
        Shown shown(false);
        save(shown.view, QStringLiteral("editor-empty.png"));
        shown.view.state().setMode(EditorState::Mode::Groups);
        save(shown.view, QStringLiteral("editor-groups-empty.png"));
    }

    void itemFormOfEachKind_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("name");
        QTest::newRow("terminal") << 0 << "editor-form-terminal";
        QTest::newRow("application") << 1 << "editor-form-application";
        QTest::newRow("file") << 2 << "editor-form-file";
    }

    void itemFormOfEachKind()
    {
        QFETCH(int, row);
        QFETCH(QString, name);
        Shown shown;
        shown.view.state().setSelection(shown.sample.items.at(row).id);
        QVERIFY(qobject_cast<ItemForm *>(shown.view.detail()));
        save(shown.view, name + QStringLiteral(".png"));
    }

    // The recorder of a shortcut that another program holds, and the recorder while it records.
    void recorderStates()
    {
        Shown shown;
        shown.f.hotKeys.taken.insert(*shown.sample.items.first().shortcut);
        shown.view.state().setSelection(shown.sample.items.first().id);
        auto *form = qobject_cast<ItemForm *>(shown.view.detail());
        QVERIFY(form);
        QVERIFY(form->recorder()->note()->isVisible());
        save(shown.view, QStringLiteral("editor-shortcut-taken.png"));

        shown.view.state().setSelection(shown.sample.items.at(1).id);
        form = qobject_cast<ItemForm *>(shown.view.detail());
        QVERIFY(form);
        QTest::mouseClick(form->recorder()->field(), Qt::LeftButton);
        QVERIFY(form->recorder()->isRecording());
        save(shown.view, QStringLiteral("editor-shortcut-recording.png"));
    }

    void groupFormWithUnknownSymbol()
    {
        Shown shown;
        QList<ItemGroup> groups = shown.sample.groups;
        groups[1].symbol = QStringLiteral("Globe ");
        shown.f.store.setGroups(groups);
        shown.view.state().setMode(EditorState::Mode::Groups);
        shown.view.state().setGroupSelection(shown.sample.web.id);
        auto *form = qobject_cast<GroupForm *>(shown.view.detail());
        QVERIFY(form);
        save(shown.view, QStringLiteral("editor-group-unknown-symbol.png"));
        // The note shows; no cell of the grid lies under the symbol row or outside the grid.
        QVERIFY(form->missingNote()->isVisible());
        const QRect grid = rectIn(form->grid(), form->widget());
        const QRect field = rectIn(form->symbolField(), form->widget());
        for (const SymbolCell *cell : form->grid()->cells()) {
            QVERIFY(grid.contains(rectIn(cell, form->widget())));
            QVERIFY(rectIn(cell, form->widget()).bottom() < field.top());
        }
        QVERIFY(field.bottom() < rectIn(form->missingNote(), form->widget()).top());
    }

    // An entry of a group whose name has 82 characters: the picker shortens it, and every
    // field and "Wählen …" button stays in the pane; in the default window and the narrowest.
    void longGroupName()
    {
        Shown shown;
        QList<ItemGroup> groups = shown.sample.groups;
        groups[0].name = QStringLiteral(
            "Projekte der Abteilung für Forschung, Entwicklung und Qualitätssicherung (alt/neu)");
        QCOMPARE(groups[0].name.size(), 82);
        shown.f.store.setGroups(groups);
        shown.view.state().setSelection(shown.sample.items.first().id); // a terminal entry
        auto *form = qobject_cast<ItemForm *>(shown.view.detail());
        QVERIFY(form);
        for (const int width : {760, 0}) {
            if (width == 0)
                shown.view.resize(shown.view.minimumSizeHint().width(), 480);
            save(shown.view, width ? QStringLiteral("editor-long-group.png")
                                   : QStringLiteral("editor-long-group-narrow.png"));
            QCOMPARE(shown.view.width(), width ? width : shown.view.minimumSizeHint().width());
            const QRect pane = form->viewport()->rect();
            QVERIFY(form->widget()->width() <= pane.width());
            for (QWidget *field : {static_cast<QWidget *>(form->groupPicker()),
                                   static_cast<QWidget *>(form->folderField()->chooseButton()),
                                   static_cast<QWidget *>(form->terminalField()->chooseButton()),
                                   static_cast<QWidget *>(form->iconField()->chooseButton())})
                QVERIFY(rectIn(field, form->viewport()).right() < pane.width());
        }
    }

    // The chooser of the "Programm" row: the installed applications with their icons, and the
    // search narrowing them.
    void applicationChooser()
    {
        Shown shown;
        ApplicationChooser chooser(&shown.view);
        chooser.show();
        QVERIFY(chooser.shownNames().contains(QStringLiteral("Zandrit Rechner")));
        saveWindow(&chooser, QStringLiteral("editor-application-chooser.png"));
        QTest::keyClicks(chooser.searchField(), QStringLiteral("zandrit"));
        QCOMPARE(chooser.shownNames(),
                 (QStringList{"Zandrit Editor", "Zandrit ohne Symbol", "Zandrit Rechner"}));
        saveWindow(&chooser, QStringLiteral("editor-application-chooser-search.png"));
    }

    // The file dialog of the "Datei / Ordner" row, in German, in the home folder.
    void germanFileDialog()
    {
        Shown shown;
        QVERIFY(Localisation::installQtTranslations());
        TestHome::writeFile(QDir::homePath() + QStringLiteral("/Notizen/Einkauf.txt"), "Brot");
        const std::unique_ptr<QFileDialog> dialog(
            PathField::makeDialog(PathField::Choice::Any, &shown.view));
        dialog->show();
        QCOMPARE(dialog->directory().absolutePath(), QDir::homePath());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lookInLabel"))->text(),
                 QStringLiteral("Suchen in:"));
        QTest::qWait(200); // the folder is read in the background
        saveWindow(dialog.get(), QStringLiteral("editor-file-dialog.png"));
    }
};

QTEST_MAIN(TestEditorRender)
#include "tst_editor_render.moc"
