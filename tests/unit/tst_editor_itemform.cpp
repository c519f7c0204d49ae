// The form of one entry in the editor, driven with keys and clicks: its rows per kind, every
// keystroke saved, the group picker, the rename rule after a pick in the open dialog (which
// is driven too), what each dialog accepts, and the shortcut recorder. Every check ends on the
// store file or the store's lists.

#include "app/editor/applicationchooser.h"
#include "app/editor/editorstate.h"
#include "app/editor/elidingcombobox.h"
#include "app/editor/growingtextedit.h"
#include "app/editor/itemcolumn.h"
#include "app/editor/itemform.h"
#include "app/editor/pathfield.h"
#include "app/editor/shortcutrecorder.h"
#include "app/editor/sidebarlist.h"
#include "support/editorfixture.h"
#include "support/recordingworkspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace EditorSamples;

namespace {

const KeyCombo ctrlAltK{0x28, 6144};

// The editor with one entry selected, its form shown.
struct Form
{
    explicit Form(const LaunchItem &item, const QList<ItemGroup> &groups = {})
        : f(groups, {item})
        , view(f.store)
        , id(item.id)
    {
        view.resize(760, 480);
        view.show();
        view.state().setSelection(id);
    }

    ItemForm *form() const { return qobject_cast<ItemForm *>(view.detail()); }
    LaunchItem item() const { return f.store.items().first(); }
    QJsonObject fileItem() const { return f.fileItems().first().toObject(); }

    // The row labels of the form that are visible, in order.
    QStringList visibleRows() const
    {
        QStringList rows;
        for (QFormLayout *layout : form()->findChildren<QFormLayout *>()) {
            for (int row = 0; row < layout->rowCount(); ++row) {
                QLayoutItem *label = layout->itemAt(row, QFormLayout::LabelRole);
                QLayoutItem *field = layout->itemAt(row, QFormLayout::FieldRole);
                QLayoutItem *spanning = layout->itemAt(row, QFormLayout::SpanningRole);
                const QWidget *shown = field ? field->widget() : spanning->widget();
                if (shown && !shown->isVisibleTo(form()))
                    continue;
                if (label)
                    rows.append(qobject_cast<QLabel *>(label->widget())->text());
                else if (const auto *box = qobject_cast<const QCheckBox *>(shown))
                    rows.append(QStringLiteral("[") + box->text() + QStringLiteral("]"));
                else if (const auto *note = qobject_cast<const QLabel *>(shown))
                    rows.append(QStringLiteral("(") + note->text() + QStringLiteral(")"));
            }
        }
        return rows;
    }

    void chooseKind(const QString &text)
    {
        QComboBox *picker = form()->kindPicker();
        const int index = picker->findText(text);
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
    }

    EditorFixture f;
    EditorView view;
    QUuid id;
};

// Answers an open file dialog as a user would: goes to the folder of `path`, picks its name
// there and presses the button (cancels when `path` is empty). Whether the dialog stayed open
// (refused the choice; it is then cancelled).
bool answerFileDialog(QFileDialog *dialog, const QString &path)
{
    if (path.isEmpty()) {
        dialog->reject();
        return false;
    }
    const QFileInfo chosen(path);
    dialog->setDirectory(chosen.absolutePath());
    dialog->selectFile(chosen.fileName());
    // A warning the dialog may raise instead of closing is answered too.
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->reject();
    });
    QMetaObject::invokeMethod(dialog, "accept");
    const bool refused = dialog->isVisible();
    if (refused)
        dialog->reject();
    return refused;
}

// Answers the next chooser: chooses `path`, or cancels when it is empty. In the application
// chooser an installed application is chosen from the list; any other path through its file
// dialog. Gives what the choosers were while they were open.
struct DialogAnswer
{
    explicit DialogAnswer(const QString &path)
    {
        QTimer::singleShot(0, [this, path] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *chooser = qobject_cast<ApplicationChooser *>(modal)) {
                opened = true;
                applications = chooser->shownNames();
                if (path.isEmpty()) {
                    chooser->reject();
                    return;
                }
                const int row = chooser->shownPaths().indexOf(path);
                if (row >= 0) {
                    chooser->selectRow(row);
                    QTest::mouseClick(chooser->chooseButton(), Qt::LeftButton);
                    return;
                }
                QTimer::singleShot(0, [this, path] {
                    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                    QVERIFY(dialog);
                    directory = dialog->directory().absolutePath();
                    refused = answerFileDialog(dialog, path);
                });
                QTest::mouseClick(chooser->fileButton(), Qt::LeftButton);
                if (chooser->isVisible())
                    chooser->reject();
                return;
            }
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            opened = true;
            directory = dialog->directory().absolutePath();
            refused = answerFileDialog(dialog, path);
        });
    }

    bool opened = false;
    bool refused = false;
    QString directory;
    QStringList applications;
};

void pick(PathField *field, const QString &path)
{
    DialogAnswer answer(path);
    QTest::mouseClick(field->chooseButton(), Qt::LeftButton);
    QVERIFY(answer.opened);
}

LaunchItem ofKind(LaunchKind kind)
{
    LaunchItem item;
    item.kind = kind;
    return item;
}

QString makeFile(const QString &relative, const QByteArray &content = "x")
{
    const QString path = QDir::homePath() + QLatin1Char('/') + relative;
    TestHome::writeFile(path, content);
    return path;
}

} // namespace

class TestEditorItemForm : public QObject
{
    Q_OBJECT

    // A folder of installed applications for the whole run: the desktop's look-up of them is
    // made once per process.
    QTemporaryDir m_data;
    QString m_applications;

private Q_SLOTS:
    void initTestCase()
    {
        m_applications = m_data.path() + QStringLiteral("/applications");
        const QByteArray entry = "[Desktop Entry]\nType=Application\nExec=true\n";
        TestHome::writeFile(m_applications + QStringLiteral("/zandrit-test-rechner.desktop"),
                            entry + "Name=Zandrit Rechner\nKeywords=Taschenrechner;Mathe;\n");
        TestHome::writeFile(m_applications + QStringLiteral("/zandrit-test-editor.desktop"),
                            entry + "Name=Zandrit Editor\nGenericName=Texteditor\n");
        TestHome::writeFile(m_applications + QStringLiteral("/zandrit-test-hidden.desktop"),
                            entry + "Name=Zandrit Versteckt\nNoDisplay=true\n");
        TestHome::writeFile(m_applications + QStringLiteral("/zandrit-test-other.desktop"),
                            entry + "Name=Zandrit Anderswo\nOnlyShowIn=KeinDesktop;\n");
        qputenv("XDG_DATA_DIRS", (m_data.path() + QStringLiteral(":/usr/share")).toLocal8Bit());
    }

    void rowsOfEachKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("kindRows");
        QTest::newRow("application") << int(LaunchKind::Application) << QStringList{"Programm"};
        QTest::newRow("terminal")
            << int(LaunchKind::Terminal)
            << QStringList{"Ordner", "Befehl",
                           "(Mehrere Befehle: mit && oder ; verbinden bzw. in mehrere Zeilen "
                           "schreiben. Danach bleibt das Terminal offen.)",
                           "Terminal", "Icon von"};
        QTest::newRow("file") << int(LaunchKind::File) << QStringList{"Datei / Ordner"};
    }

    void rowsOfEachKind()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, kindRows);
        Form f(ofKind(LaunchKind(kind)));
        QVERIFY(f.form());
        const QStringList common = {"Typ", "Name", "Gruppe", "Tastenkürzel",
                                    "[Beim Start von Zandrit automatisch ausführen]"};
        QCOMPARE(f.visibleRows(), common + kindRows);
        QComboBox *kinds = f.form()->kindPicker();
        QCOMPARE(kinds->count(), 3);
        QCOMPARE(kinds->itemText(0), QStringLiteral("Programm"));
        QCOMPARE(kinds->itemText(1), QStringLiteral("Terminal-Befehl"));
        QCOMPARE(kinds->itemText(2), QStringLiteral("Datei / Ordner"));
        QCOMPARE(kinds->currentIndex(), kind);
        QCOMPARE(f.form()->folderField()->textField()->placeholderText(),
                 QStringLiteral("leer = Home"));
        QCOMPARE(f.form()->iconField()->textField()->placeholderText(),
                 QStringLiteral("optional, sonst Terminal-Icon"));
        QCOMPARE(f.form()->appField()->chooseButton()->text(), QStringLiteral("Wählen \u2026"));
    }

    // Every keystroke is one assignment of the entry list and is on disk at once.
    void typingSavesAtEveryKeystroke()
    {
        Form f(LaunchItem{});
        QSignalSpy saves(&f.f.store, &Store::changed);
        QLineEdit *name = f.form()->nameField();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Web"));
        QCOMPARE(saves.size(), 3);
        QCOMPARE(f.fileItem().value(QStringLiteral("name")).toString(), QStringLiteral("Web"));
        QTest::keyClick(name, Qt::Key_Backspace);
        QCOMPARE(f.fileItem().value(QStringLiteral("name")).toString(), QStringLiteral("We"));
        // The field keeps its cursor while the store answers every keystroke.
        QCOMPARE(name->cursorPosition(), 2);
        QTest::keyClick(name, Qt::Key_Backspace);
        QTest::keyClick(name, Qt::Key_Backspace);
        // An empty name is stored as such.
        QCOMPARE(f.fileItem().value(QStringLiteral("name")).toString(), QString());

        QTest::keyClicks(f.form()->commandField(), QStringLiteral("ls"));
        QTest::keyClick(f.form()->commandField(), Qt::Key_Return);
        QTest::keyClicks(f.form()->commandField(), QStringLiteral("pwd"));
        QCOMPARE(f.fileItem().value(QStringLiteral("command")).toString(),
                 QStringLiteral("ls\npwd"));
        QTest::keyClicks(f.form()->folderField()->textField(), QStringLiteral("~/dev"));
        QCOMPARE(f.fileItem().value(QStringLiteral("workingDirectory")).toString(),
                 QStringLiteral("~/dev"));

        QTest::mouseClick(f.form()->autoStartToggle(), Qt::LeftButton, {},
                          QPoint(4, f.form()->autoStartToggle()->height() / 2));
        QCOMPARE(f.fileItem().value(QStringLiteral("autoStart")).toBool(), true);
    }

    // The command field shows one line when empty and grows with its lines up to six.
    void commandFieldGrows()
    {
        Form f(LaunchItem{});
        GrowingTextEdit *command = f.form()->commandField();
        QCOMPARE(command->shownLines(), 1);
        const int oneLine = command->height();
        for (int line = 0; line < 3; ++line)
            QTest::keyClick(command, Qt::Key_Return);
        QCOMPARE(command->shownLines(), 4);
        QVERIFY(command->height() > oneLine);
        for (int line = 0; line < 5; ++line)
            QTest::keyClick(command, Qt::Key_Return);
        QCOMPARE(command->shownLines(), 6);
        QCOMPARE(f.item().command, QString(8, QLatin1Char('\n')));
    }

    // Another kind changes the kind only: the fields of the others stay and show again.
    void kindSwitchKeepsTheOtherFields()
    {
        LaunchItem item;
        item.workingDirectory = QStringLiteral("~/dev/shop");
        item.command = QStringLiteral("make run");
        item.terminalAppPath = QStringLiteral("/usr/bin/xterm");
        item.iconAppPath = QStringLiteral("/usr/share/applications/vim.desktop");
        Form f(item);
        f.chooseKind(QStringLiteral("Datei / Ordner"));
        QCOMPARE(f.fileItem().value(QStringLiteral("kind")).toString(), QStringLiteral("file"));
        QVERIFY(!f.visibleRows().contains(QStringLiteral("Befehl")));
        f.chooseKind(QStringLiteral("Terminal-Befehl"));
        LaunchItem back = f.item();
        QCOMPARE(back, item);
        QCOMPARE(f.form()->folderField()->textField()->text(), item.workingDirectory);
        QCOMPARE(f.form()->commandField()->toPlainText(), item.command);
        QCOMPARE(f.form()->terminalField()->textField()->text(), item.terminalAppPath);
        QCOMPARE(f.form()->iconField()->textField()->text(), item.iconAppPath);
    }

    void groupPicker()
    {
        {
            Form f(LaunchItem{});
            QCOMPARE(f.form()->groupPicker()->count(), 1);
            QCOMPARE(f.form()->groupPicker()->itemText(0), QStringLiteral("Keine"));
        }
        const ItemGroup web = group(QStringLiteral("Web"), QStringLiteral("globe"));
        const ItemGroup work = group(QStringLiteral("Arbeit"), QStringLiteral("briefcase"));
        Form f(LaunchItem{}, {web, work});
        QComboBox *picker = f.form()->groupPicker();
        QCOMPARE(picker->count(), 3);
        QCOMPARE(picker->itemText(1), QStringLiteral("Web"));
        QCOMPARE(picker->itemText(2), QStringLiteral("Arbeit"));
        QCOMPARE(picker->currentIndex(), 0);
        picker->setCurrentIndex(2);
        Q_EMIT picker->activated(2);
        QCOMPARE(f.fileItem().value(QStringLiteral("groupID")).toString(),
                 work.id.toString(QUuid::WithoutBraces).toUpper());
        picker->setCurrentIndex(0);
        Q_EMIT picker->activated(0);
        QVERIFY(!f.fileItem().contains(QStringLiteral("groupID")));
        QCOMPARE(f.item().groupID, std::nullopt);
    }

    void renameAfterPick_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("chosen"); // relative to HOME
        QTest::addColumn<QString>("newName");
        QTest::newRow("application: a desktop entry's name")
            << int(LaunchKind::Application) << "Neuer Eintrag"
            << "apps/rechner.desktop"
            << "Rechner";
        QTest::newRow("application: an AppImage without its extension")
            << int(LaunchKind::Application) << "Neuer Eintrag"
            << "apps/My.Tool.AppImage"
            << "My.Tool";
        QTest::newRow("application: a name the user set stays")
            << int(LaunchKind::Application) << "Mein Rechner"
            << "apps/rechner.desktop"
            << "Mein Rechner";
        QTest::newRow("file: a folder's name") << int(LaunchKind::File) << "Neuer Eintrag"
                                               << "Projekte"
                                               << "Projekte";
        QTest::newRow("file: a file's name with its extension")
            << int(LaunchKind::File) << "Neuer Eintrag"
            << "Projekte/bericht.pdf"
            << "bericht.pdf";
        QTest::newRow("file: a name the user set stays") << int(LaunchKind::File) << "Notizen"
                                                         << "Projekte/bericht.pdf"
                                                         << "Notizen";
    }

    // The chosen path is written, then a name that is still the default becomes the chosen
    // file's name.
    void renameAfterPick()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, chosen);
        QFETCH(QString, newName);
        RecordingWorkspace workspace; // real application detection; opens nothing
        LaunchItem item = ofKind(LaunchKind(kind));
        item.name = name;
        Form f(item);
        makeFile(QStringLiteral("apps/rechner.desktop"),
                 "[Desktop Entry]\nType=Application\nName=Rechner\nExec=true\n");
        const QString appImage = makeFile(QStringLiteral("apps/My.Tool.AppImage"));
        QFile::setPermissions(appImage, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        makeFile(QStringLiteral("Projekte/bericht.pdf"));
        PathField *field =
            kind == int(LaunchKind::Application) ? f.form()->appField() : f.form()->fileField();
        QSignalSpy saves(&f.f.store, &Store::changed);
        const QString path = QDir::homePath() + QLatin1Char('/') + chosen;
        pick(field, path);
        QCOMPARE(f.item().name, newName);
        QCOMPARE(kind == int(LaunchKind::Application) ? f.item().appPath : f.item().filePath, path);
        // The path and the name are two writes.
        QCOMPARE(saves.size(), name == newName ? 1 : 2);
        QCOMPARE(f.fileItem().value(QStringLiteral("name")).toString(), newName);
        QCOMPARE(field->textField()->text(), path);
    }

    // A typed path never renames; nor does a pick in the terminal's path rows; a cancelled
    // dialog changes nothing, also over a path already there.
    void noRename()
    {
        RecordingWorkspace workspace;
        const QString calculator = makeFile(QStringLiteral("apps/rechner.desktop"),
                                            "[Desktop Entry]\nType=Application\nName=Rechner\n"
                                            "Exec=true\n");
        {
            Form f(ofKind(LaunchKind::Application));
            QTest::keyClicks(f.form()->appField()->textField(), calculator);
            QCOMPARE(f.item().appPath, calculator);
            QCOMPARE(f.item().name, QStringLiteral("Neuer Eintrag"));
        }
        {
            Form f(LaunchItem{});
            QDir().mkpath(QDir::homePath() + QStringLiteral("/dev"));
            pick(f.form()->folderField(), QDir::homePath() + QStringLiteral("/dev"));
            QCOMPARE(f.item().workingDirectory, QDir::homePath() + QStringLiteral("/dev"));
            pick(f.form()->iconField(), calculator);
            QCOMPARE(f.item().iconAppPath, calculator);
            QCOMPARE(f.item().name, QStringLiteral("Neuer Eintrag"));
        }
        LaunchItem item = ofKind(LaunchKind::File);
        item.filePath = QStringLiteral("/srv/daten");
        Form f(item);
        const QByteArray before = f.f.fileBytes();
        pick(f.form()->fileField(), QString());
        QCOMPARE(f.f.fileBytes(), before);
        QCOMPARE(f.form()->fileField()->textField()->text(), QStringLiteral("/srv/daten"));
    }

    // What each file dialog offers, and that each starts in the home folder.
    void dialogs()
    {
        const QString desktop = makeFile(QStringLiteral("x/a.desktop"));
        const QString appImage = makeFile(QStringLiteral("x/b.AppImage"));
        const QString text = makeFile(QStringLiteral("x/c.txt"));
        const QString program = makeFile(QStringLiteral("x/d"));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
        const QFileInfo folder(QDir::homePath() + QStringLiteral("/x"));

        const std::unique_ptr<QFileDialog> app(PathField::makeDialog(PathField::Choice::App));
        QCOMPARE(app->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(app->directory().absolutePath(), QDir::homePath());
        QVERIFY(app->testOption(QFileDialog::ReadOnly)); // no new folders
        QVERIFY(PathDialog::offers(PathField::Choice::App, QFileInfo(desktop)));
        QVERIFY(PathDialog::offers(PathField::Choice::App, QFileInfo(appImage)));
        QVERIFY(PathDialog::offers(PathField::Choice::App, QFileInfo(program)));
        QVERIFY(!PathDialog::offers(PathField::Choice::App, QFileInfo(text)));
        QVERIFY(PathDialog::offers(PathField::Choice::App, folder));

        const std::unique_ptr<QFileDialog> dir(PathField::makeDialog(PathField::Choice::Folder));
        QCOMPARE(dir->fileMode(), QFileDialog::Directory);
        QCOMPARE(dir->directory().absolutePath(), QDir::homePath());
        QVERIFY(dir->testOption(QFileDialog::ShowDirsOnly));
        QVERIFY(!dir->testOption(QFileDialog::ReadOnly)); // may make a new folder
        QVERIFY(!PathDialog::offers(PathField::Choice::Folder, QFileInfo(text)));

        const std::unique_ptr<QFileDialog> any(PathField::makeDialog(PathField::Choice::Any));
        QCOMPARE(any->directory().absolutePath(), QDir::homePath());
        QVERIFY(any->testOption(QFileDialog::ReadOnly));
        QVERIFY(PathDialog::offers(PathField::Choice::Any, QFileInfo(text)));
        QVERIFY(PathDialog::offers(PathField::Choice::Any, folder));

        // The application rows open the application chooser, whose file dialog starts in the
        // home folder and refuses a text file; the file row's dialog starts there too.
        Form f(ofKind(LaunchKind::Terminal));
        for (PathField *field : {f.form()->terminalField(), f.form()->iconField()}) {
            QCOMPARE(field->choice(), PathField::Choice::App);
            DialogAnswer answer(text);
            QTest::mouseClick(field->chooseButton(), Qt::LeftButton);
            QVERIFY(answer.applications.contains(QStringLiteral("Zandrit Rechner")));
            QCOMPARE(answer.directory, QDir::homePath());
            QVERIFY(answer.refused);
        }
        QCOMPARE(f.item().iconAppPath, QString());
        QCOMPARE(f.item().terminalAppPath, LaunchItem().terminalAppPath);
        QCOMPARE(f.form()->folderField()->choice(), PathField::Choice::Folder);
        QCOMPARE(f.form()->fileField()->choice(), PathField::Choice::Any);
        QCOMPARE(f.form()->appField()->choice(), PathField::Choice::App);
        DialogAnswer answer{QString()};
        QTest::mouseClick(f.form()->fileField()->chooseButton(), Qt::LeftButton);
        QCOMPARE(answer.directory, QDir::homePath());
    }

    // The "Programm" chooser lists the installed applications by name, without those the
    // desktop hides, narrows them as a name, a generic name or a keyword is typed, and Return
    // takes the first listed one: its desktop entry is stored and its name becomes the entry's.
    void applicationChooser()
    {
        Form f(ofKind(LaunchKind::Application));
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto *chooser = qobject_cast<ApplicationChooser *>(QApplication::activeModalWidget());
            QVERIFY(chooser);
            seen = true;
            const QStringList all = chooser->shownNames();
            QVERIFY(all.contains(QStringLiteral("Zandrit Editor")));
            QVERIFY(!all.contains(QStringLiteral("Zandrit Versteckt")));
            QVERIFY(!all.contains(QStringLiteral("Zandrit Anderswo")));
            QVERIFY(all.indexOf(QStringLiteral("Zandrit Editor"))
                    < all.indexOf(QStringLiteral("Zandrit Rechner")));
            QCOMPARE(chooser->focusWidget(), chooser->searchField());
            QTest::keyClicks(chooser->searchField(), QStringLiteral("ZANDRIT"));
            QCOMPARE(chooser->shownNames(),
                     (QStringList{"Zandrit Editor", "Zandrit Rechner"}));
            chooser->searchField()->clear();
            QTest::keyClicks(chooser->searchField(), QStringLiteral("texteditor"));
            QCOMPARE(chooser->shownNames(), QStringList{"Zandrit Editor"});
            chooser->searchField()->clear();
            QTest::keyClicks(chooser->searchField(), QStringLiteral("nichts dergleichen"));
            QCOMPARE(chooser->shownNames(), QStringList());
            QVERIFY(chooser->emptyNote()->isVisibleTo(chooser));
            QVERIFY(!chooser->chooseButton()->isEnabled());
            chooser->searchField()->clear();
            QTest::keyClicks(chooser->searchField(), QStringLiteral("mathe"));
            QCOMPARE(chooser->shownNames(), QStringList{"Zandrit Rechner"});
            QVERIFY(!chooser->emptyNote()->isVisibleTo(chooser));
            QTest::keyClick(chooser->searchField(), Qt::Key_Return);
            QVERIFY(!chooser->isVisible());
        });
        QTest::mouseClick(f.form()->appField()->chooseButton(), Qt::LeftButton);
        QVERIFY(seen);
        QCOMPARE(f.item().appPath, m_applications + QStringLiteral("/zandrit-test-rechner.desktop"));
        QCOMPARE(f.item().name, QStringLiteral("Zandrit Rechner"));
        QCOMPARE(f.fileItem().value(QStringLiteral("appPath")).toString(), f.item().appPath);
    }

    // In the chooser the arrow keys move through the list from the search field; a cancelled
    // chooser changes nothing.
    void applicationChooserKeys()
    {
        Form f(ofKind(LaunchKind::Application));
        const QByteArray before = f.f.fileBytes();
        QTimer::singleShot(0, [&] {
            auto *chooser = qobject_cast<ApplicationChooser *>(QApplication::activeModalWidget());
            QVERIFY(chooser);
            QTest::keyClicks(chooser->searchField(), QStringLiteral("zandrit"));
            QCOMPARE(chooser->list()->currentIndex().row(), 0);
            QTest::keyClick(chooser->searchField(), Qt::Key_Down);
            QCOMPARE(chooser->list()->currentIndex().row(), 1);
            QTest::keyClick(chooser->searchField(), Qt::Key_Down);
            QCOMPARE(chooser->list()->currentIndex().row(), 1);
            QTest::keyClick(chooser->searchField(), Qt::Key_Up);
            QCOMPARE(chooser->list()->currentIndex().row(), 0);
            chooser->reject();
        });
        QTest::mouseClick(f.form()->appField()->chooseButton(), Qt::LeftButton);
        QCOMPARE(f.f.fileBytes(), before);
    }

    // Recording Ctrl+Alt+K stores it with the service under the entry's name and in the
    // store file; clearing removes both, and the "shortcut" key is gone from the file.
    void recordAndClearShortcut()
    {
        Form f(LaunchItem{});
        ShortcutRecorder *recorder = f.form()->recorder();
        QCOMPARE(recorder->name(),
                 QStringLiteral("item-") + f.id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(recorder->field()->text(), QStringLiteral("Aufnehmen"));
        QVERIFY(!recorder->clearButton()->isVisibleTo(recorder));

        QTest::mouseClick(recorder->field(), Qt::LeftButton);
        QVERIFY(recorder->isRecording());
        QTest::keyClick(recorder->field(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!recorder->isRecording());
        QCOMPARE(recorder->field()->text(), QStringLiteral("Ctrl+Alt+K"));
        QCOMPARE(f.f.hotKeys.shortcut(recorder->name()), ctrlAltK);
        QCOMPARE(f.item().shortcut, ctrlAltK);
        const QJsonObject stored = f.fileItem().value(QStringLiteral("shortcut")).toObject();
        QCOMPARE(stored.value(QStringLiteral("carbonKeyCode")).toInt(), 0x28);
        QCOMPARE(stored.value(QStringLiteral("carbonModifiers")).toInt(), 6144);
        QVERIFY(recorder->note()->isHidden());

        QVERIFY(recorder->clearButton()->isVisibleTo(recorder));
        QTest::mouseClick(recorder->clearButton(), Qt::LeftButton);
        QVERIFY(!f.fileItem().contains(QStringLiteral("shortcut")));
        QVERIFY(!f.f.fileBytes().contains("shortcut"));
        QCOMPARE(f.f.hotKeys.shortcut(recorder->name()), std::nullopt);
        QCOMPARE(recorder->field()->text(), QStringLiteral("Aufnehmen"));
    }

    void recorderKeys_data()
    {
        QTest::addColumn<QList<QPair<int, int>>>("keys"); // key, modifiers
        QTest::addColumn<bool>("stored");
        QTest::addColumn<std::optional<KeyCombo>>("combo");
        using Keys = QList<QPair<int, int>>;
        const int ctrl = Qt::ControlModifier, alt = Qt::AltModifier, meta = Qt::MetaModifier,
                  shift = Qt::ShiftModifier;
        QTest::newRow("Escape cancels, the old one stays")
            << Keys{{Qt::Key_Escape, 0}} << true << std::optional<KeyCombo>(ctrlAltK);
        QTest::newRow("Backspace clears")
            << Keys{{Qt::Key_Backspace, 0}} << false << std::optional<KeyCombo>();
        QTest::newRow("a letter alone is refused") << Keys{{Qt::Key_J, 0}, {Qt::Key_Escape, 0}}
                                                   << true << std::optional<KeyCombo>(ctrlAltK);
        QTest::newRow("Shift and a letter is refused")
            << Keys{{Qt::Key_J, shift}, {Qt::Key_Escape, 0}} << true
            << std::optional<KeyCombo>(ctrlAltK);
        QTest::newRow("a function key alone")
            << Keys{{Qt::Key_F5, 0}} << true << std::optional<KeyCombo>(KeyCombo{0x60, 0});
        QTest::newRow("Super+Space")
            << Keys{{Qt::Key_Space, meta}} << true << std::optional<KeyCombo>(KeyCombo{0x31, 256});
        QTest::newRow("modifiers first, then the key")
            << Keys{{Qt::Key_Control, ctrl}, {Qt::Key_Alt, ctrl | alt}, {Qt::Key_J, ctrl | alt}}
            << true << std::optional<KeyCombo>(KeyCombo{0x26, 6144});
    }

    void recorderKeys()
    {
        using Keys = QList<QPair<int, int>>;
        QFETCH(Keys, keys);
        QFETCH(bool, stored);
        QFETCH(std::optional<KeyCombo>, combo);
        LaunchItem item;
        item.shortcut = ctrlAltK;
        Form f(item);
        ShortcutRecorder *recorder = f.form()->recorder();
        QCOMPARE(recorder->field()->text(), QStringLiteral("Ctrl+Alt+K"));
        QTest::mouseClick(recorder->field(), Qt::LeftButton);
        for (const auto &[key, modifiers] : keys)
            QTest::keyPress(recorder->field(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(!recorder->isRecording());
        QCOMPARE(f.item().shortcut, combo);
        QCOMPARE(f.fileItem().contains(QStringLiteral("shortcut")), stored);
        QCOMPARE(f.f.hotKeys.shortcut(recorder->name()), combo);
    }

    // A combination that another program holds is stored all the same, and the recorder says
    // that it does not work.
    void takenShortcutIsShown()
    {
        Form f(LaunchItem{});
        f.f.hotKeys.taken.insert(ctrlAltK);
        ShortcutRecorder *recorder = f.form()->recorder();
        QTest::mouseClick(recorder->field(), Qt::LeftButton);
        QTest::keyClick(recorder->field(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(f.item().shortcut, ctrlAltK);
        QVERIFY(recorder->note()->isVisibleTo(recorder));
        QCOMPARE(recorder->note()->text(),
                 QStringLiteral("Von einem anderen Programm belegt, daher nicht aktiv."));
        // Another combination works again.
        QTest::mouseClick(recorder->field(), Qt::LeftButton);
        QTest::keyClick(recorder->field(), Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(recorder->note()->isHidden());

        // A fresh form (the same entry selected again) shows the state as well.
        f.f.hotKeys.taken.insert(KeyCombo{0x26, 6144});
        f.view.state().setSelection(std::nullopt);
        f.view.state().setSelection(f.id);
        QVERIFY(f.form()->recorder()->note()->isVisibleTo(f.form()->recorder()));
    }

    // From the entry list, the keyboard reaches the form: Down selects the first entry, then
    // Tab goes past the plus and minus buttons to the kind, name, group and the recorder, and
    // Space starts recording.
    void keyboardReachesTheRecorder()
    {
        EditorFixture fixture({}, {LaunchItem{}});
        EditorView view(fixture.store);
        view.show();
        QApplication::setActiveWindow(&view);
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QCOMPARE(QApplication::focusWidget(), view.itemColumn()->list());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        auto *form = qobject_cast<ItemForm *>(view.detail());
        QVERIFY(form);
        const QList<QWidget *> stops = {view.itemColumn()->plusButton(),
                                        view.itemColumn()->minusButton(),
                                        form->kindPicker(),
                                        form->nameField(),
                                        form->groupPicker(),
                                        form->recorder()->field()};
        for (QWidget *stop : stops) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), stop);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(form->recorder()->isRecording());
    }

    // While the recorder records, the system-wide keys are paused; they come back when it has
    // recorded, when it is cancelled, and when its form goes away in the middle of recording.
    void recordingPausesTheSystemWideKeys()
    {
        LaunchItem other;
        other.shortcut = ctrlAltK;
        Form f(LaunchItem{});
        ShortcutRecorder *recorder = f.form()->recorder();
        QVERIFY(!f.f.hotKeys.isPaused());
        QTest::mouseClick(recorder->field(), Qt::LeftButton);
        QVERIFY(f.f.hotKeys.isPaused());
        QTest::keyClick(recorder->field(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!f.f.hotKeys.isPaused());
        QCOMPARE(f.item().shortcut, ctrlAltK);

        QTest::mouseClick(recorder->field(), Qt::LeftButton);
        QVERIFY(f.f.hotKeys.isPaused());
        QTest::keyClick(recorder->field(), Qt::Key_Escape);
        QVERIFY(!f.f.hotKeys.isPaused());
        // A click on the pressed-in field stops as well.
        QTest::mouseClick(recorder->field(), Qt::LeftButton);
        QTest::mouseClick(recorder->field(), Qt::LeftButton);
        QVERIFY(!recorder->isRecording());
        QVERIFY(!f.f.hotKeys.isPaused());

        QTest::mouseClick(recorder->field(), Qt::LeftButton);
        QVERIFY(f.f.hotKeys.isPaused());
        f.view.state().setSelection(std::nullopt); // the form is replaced by the placeholder
        QVERIFY(!qobject_cast<ItemForm *>(f.view.detail()));
        QVERIFY(!f.f.hotKeys.isPaused());
    }

    // No field shortens what is stored: a name, a path and a command of 40,004 characters keep
    // everything but the character deleted at their end.
    void longTextsAreKeptWhole()
    {
        QString name = QStringLiteral("N").repeated(40000) + QStringLiteral("ende");
        LaunchItem item = ofKind(LaunchKind::Terminal);
        item.name = name;
        item.workingDirectory = QStringLiteral("/p").repeated(20002);
        Form f(item);
        QCOMPARE(f.form()->nameField()->text().size(), 40004);
        QLineEdit *nameField = f.form()->nameField();
        nameField->setFocus();
        nameField->end(false);
        QTest::keyClick(nameField, Qt::Key_Backspace);
        QCOMPARE(f.item().name.size(), 40003);
        QCOMPARE(f.item().name, name.chopped(1));
        QCOMPARE(f.fileItem().value(QStringLiteral("name")).toString(), name.chopped(1));

        QLineEdit *folder = f.form()->folderField()->textField();
        folder->end(false);
        QTest::keyClicks(folder, QStringLiteral("/x"));
        QCOMPARE(f.item().workingDirectory, item.workingDirectory + QStringLiteral("/x"));
    }

    // A group name of 82 characters neither widens the form nor pushes a field or a "Wählen …"
    // button out of the pane: the group picker shortens the name with "…", and says it whole
    // in its tooltip.
    void longGroupNameStaysInThePane_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("paneWidth");
        QTest::addColumn<int>("pointSize");
        for (const int points : {9, 11}) {
            QTest::addRow("application, default window, %d pt", points)
                << int(LaunchKind::Application) << 760 << points;
            QTest::addRow("terminal, default window, %d pt", points)
                << int(LaunchKind::Terminal) << 760 << points;
            QTest::addRow("file, narrowest window, %d pt", points)
                << int(LaunchKind::File) << 0 << points;
        }
    }

    void longGroupNameStaysInThePane()
    {
        QFETCH(int, kind);
        QFETCH(int, paneWidth);
        QFETCH(int, pointSize);
        const QFont before = QApplication::font();
        QFont font = before;
        font.setPointSize(pointSize);
        QApplication::setFont(font);
        const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
        const QString longName =
            QStringLiteral("Projekte der Abteilung für Forschung, Entwicklung und Qualitätssicherung "
                           "(alt/neu)");
        QCOMPARE(longName.size(), 82);
        ItemGroup g;
        g.name = longName;
        g.symbol = QStringLiteral("hammer");
        LaunchItem item = ofKind(LaunchKind(kind));
        item.groupID = g.id;
        Form f(item, {g});
        if (paneWidth == 0)
            f.view.resize(f.view.minimumSizeHint().width(), 480);
        QTest::qWait(0);
        QCoreApplication::processEvents();
        ItemForm *form = f.form();
        const QRect pane = form->viewport()->rect();
        // The form lies inside the window, which keeps the size it was given.
        QCOMPARE(f.view.width(), paneWidth ? paneWidth : f.view.minimumSizeHint().width());
        QVERIFY(f.view.minimumSizeHint().width() <= 760);
        QVERIFY(f.view.rect().contains(QRect(form->mapTo(&f.view, QPoint(0, 0)), form->size())));
        QVERIFY2(form->widget()->width() <= pane.width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(form->widget()->width()).arg(pane.width())));
        QList<QWidget *> fields = {form->kindPicker(), form->nameField(), form->groupPicker(),
                                   form->recorder()};
        for (PathField *path : {form->appField(), form->folderField(), form->terminalField(),
                                form->iconField(), form->fileField()}) {
            if (path->isVisibleTo(form))
                fields << path->textField() << path->chooseButton();
        }
        for (QWidget *field : std::as_const(fields)) {
            const QRect shown(field->mapTo(form->viewport(), QPoint(0, 0)), field->size());
            QVERIFY2(shown.right() < pane.width() - 8,
                     qPrintable(field->metaObject()->className() + QStringLiteral(" ends at ")
                                + QString::number(shown.right())));
        }
        QCOMPARE(form->groupPicker()->currentText(), longName);
        auto *picker = qobject_cast<ElidingComboBox *>(form->groupPicker());
        QVERIFY(picker);
        QCOMPARE(picker->currentText(), longName);
        QVERIFY(picker->shownText().endsWith(QChar(0x2026)));
        QVERIFY(picker->shownText().size() < longName.size());
        QCOMPARE(picker->toolTip(), longName);
    }

    // No row of the form lies over another, whatever the font size, also with the recorder's
    // note and the command's caption wrapped over several lines.
    void rowsNeverOverlap_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<int>("windowWidth");
        for (const int points : {9, 11, 14}) {
            for (const int width : {0, 760})
                QTest::addRow("%d pt, %d", points, width) << points << width;
        }
    }

    void rowsNeverOverlap()
    {
        QFETCH(int, pointSize);
        QFETCH(int, windowWidth);
        const QFont before = QApplication::font();
        QFont font = before;
        font.setPointSize(pointSize);
        QApplication::setFont(font);
        const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
        LaunchItem item = ofKind(LaunchKind::Terminal);
        item.shortcut = ctrlAltK;
        Form f(item);
        f.f.hotKeys.taken.insert(ctrlAltK);
        f.view.state().setSelection(std::nullopt);
        f.view.state().setSelection(f.id);
        if (windowWidth == 0)
            f.view.resize(f.view.minimumSizeHint().width(), 480);
        QCoreApplication::processEvents();
        ItemForm *form = f.form();
        QVERIFY(form->recorder()->note()->isVisibleTo(form));
        for (QFormLayout *rows : form->findChildren<QFormLayout *>()) {
            QList<QRect> shown;
            for (int row = 0; row < rows->rowCount(); ++row) {
                QLayoutItem *item = rows->itemAt(row, QFormLayout::FieldRole);
                if (!item)
                    item = rows->itemAt(row, QFormLayout::SpanningRole);
                QWidget *widget = item ? item->widget() : nullptr;
                if (!widget || !widget->isVisibleTo(form))
                    continue;
                {
                    const QRect rect = widget->geometry();
                    // The least height it asks for: a fixed one, else its minimum size hint.
                    const int least = widget->minimumHeight() > 0
                                          ? widget->minimumHeight()
                                          : widget->minimumSizeHint().height();
                    QVERIFY2(rect.height() >= least, widget->metaObject()->className());
                    for (const QRect &other : std::as_const(shown))
                        QVERIFY2(!rect.intersects(other), widget->metaObject()->className());
                    shown.append(rect);
                }
            }
        }
        // The note itself shows all its lines.
        QLabel *note = form->recorder()->note();
        QVERIFY(note->height() >= note->heightForWidth(note->width()));
    }

    // The fields of the two sections start at one line, whatever the kind shows.
    void sectionsLineUp_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("application") << int(LaunchKind::Application);
        QTest::newRow("terminal") << int(LaunchKind::Terminal);
        QTest::newRow("file") << int(LaunchKind::File);
    }

    void sectionsLineUp()
    {
        QFETCH(int, kind);
        Form f(ofKind(LaunchKind(kind)));
        QCoreApplication::processEvents();
        ItemForm *form = f.form();
        const auto left = [form](QWidget *field) { return field->mapTo(form, QPoint(0, 0)).x(); };
        const int first = left(form->kindPicker());
        QCOMPARE(left(form->nameField()), first);
        QCOMPARE(left(form->groupPicker()), first);
        QCOMPARE(left(form->recorder()), first);
        QWidget *second = kind == int(LaunchKind::Application) ? form->appField()
                          : kind == int(LaunchKind::Terminal)  ? form->folderField()
                                                               : form->fileField();
        QCOMPARE(left(second), first);
        if (kind == int(LaunchKind::Terminal))
            QCOMPARE(left(form->commandField()), first);
    }

    // Each entry gets a fresh recorder for its own name.
    void recorderPerEntry()
    {
        LaunchItem second;
        second.shortcut = ctrlAltK;
        EditorFixture fixture({}, {LaunchItem{}, second});
        EditorView view(fixture.store);
        view.state().setSelection(fixture.store.items().at(0).id);
        auto *first = qobject_cast<ItemForm *>(view.detail());
        QCOMPARE(first->recorder()->shortcut(), std::nullopt);
        view.state().setSelection(second.id);
        auto *other = qobject_cast<ItemForm *>(view.detail());
        QCOMPARE(other->recorder()->name(), Store::shortcutName(second.id));
        QCOMPARE(other->recorder()->shortcut(), ctrlAltK);
    }
};

QTEST_MAIN(TestEditorItemForm)
#include "tst_editor_itemform.moc"
