// The editor window as a person sees it, in a real window under X11: the three modes, the
// empty store, the form of each kind of entry, the shortcut recorder taken and recording, and
// the group form with an unknown symbol. Each is saved as a PNG under test-artifacts/ to be
// looked at.

#include "app/editor/editorstate.h"
#include "app/editor/groupform.h"
#include "app/editor/itemform.h"
#include "app/editor/shortcutrecorder.h"
#include "app/editor/editorview.h"
#include "support/editorfixture.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>

using namespace EditorSamples;

namespace {

QString artifact(const QString &name)
{
    return qEnvironmentVariable("ZANDRIT_TEST_ARTIFACTS", QDir::tempPath()) + QLatin1Char('/')
           + name;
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
    QCoreApplication::processEvents();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::qWait(50);
    QVERIFY(view.grab().save(artifact(name)));
}

} // namespace

class TestEditorRender : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        QVERIFY(qobject_cast<GroupForm *>(shown.view.detail()));
        save(shown.view, QStringLiteral("editor-group-unknown-symbol.png"));
    }
};

QTEST_MAIN(TestEditorRender)
#include "tst_editor_render.moc"
