#include "app/editor/itemform.h"

#include "app/editor/elidingcombobox.h"
#include "app/editor/groupchoices.h"
#include "app/editor/growingtextedit.h"
#include "app/editor/shortcutrecorder.h"
#include "app/editor/storeedit.h"
#include "app/editor/textfield.h"
#include "app/editor/uitext.h"
#include "core/store.h"
#include "platform/workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

using EditorText::ui;

namespace {

QString kindLabel(LaunchKind kind)
{
    switch (kind) {
    case LaunchKind::Application: return ui("Programm");
    case LaunchKind::Terminal: return ui("Terminal-Befehl");
    case LaunchKind::File: return ui("Datei / Ordner");
    }
    return {};
}

} // namespace

ItemForm::ItemForm(Store &store, const QUuid &id, QWidget *parent)
    : FormPage(parent)
    , m_store(store)
    , m_id(id)
    , m_kind(new ElidingComboBox)
    , m_name(new TextField)
    , m_group(new ElidingComboBox)
    , m_recorder(new ShortcutRecorder(Store::shortcutName(id)))
    , m_autoStart(new QCheckBox(ui("Beim Start von Zandrit automatisch ausführen")))
    , m_command(new GrowingTextEdit(1, 6))
{
    QFormLayout *rows = addSection();
    for (const LaunchKind kind : LaunchKinds::all())
        m_kind->addItem(kindLabel(kind), LaunchKinds::text(kind));
    rows->addRow(ui("Typ"), m_kind);
    rows->addRow(ui("Name"), m_name);
    m_group->setPlaceholderText(ui("Entfernte Gruppe"));
    rows->addRow(ui("Gruppe"), m_group);
    rows->addRow(ui("Tastenkürzel"), m_recorder);
    rows->addRow(m_autoStart);

    m_kindRows = addSection();
    m_app = pathRow(ui("Programm"), PathField::Choice::App, QString(), &LaunchItem::appPath);
    m_rowKinds.append({m_kindRows->rowCount() - 1, LaunchKind::Application});
    m_folder = pathRow(ui("Ordner"), PathField::Choice::Folder, ui("leer = Home"),
                       &LaunchItem::workingDirectory);
    m_rowKinds.append({m_kindRows->rowCount() - 1, LaunchKind::Terminal});
    m_kindRows->addRow(ui("Befehl"), m_command);
    m_rowKinds.append({m_kindRows->rowCount() - 1, LaunchKind::Terminal});
    m_kindRows->addRow(FormPage::caption(
        ui("Mehrere Befehle: mit && oder ; verbinden bzw. in mehrere Zeilen schreiben. Danach "
           "bleibt das Terminal offen.")));
    m_rowKinds.append({m_kindRows->rowCount() - 1, LaunchKind::Terminal});
    m_terminal =
        pathRow(ui("Terminal"), PathField::Choice::App, QString(), &LaunchItem::terminalAppPath);
    m_rowKinds.append({m_kindRows->rowCount() - 1, LaunchKind::Terminal});
    m_icon = pathRow(ui("Icon von"), PathField::Choice::App, ui("optional, sonst Terminal-Icon"),
                     &LaunchItem::iconAppPath);
    m_rowKinds.append({m_kindRows->rowCount() - 1, LaunchKind::Terminal});
    m_file =
        pathRow(ui("Datei / Ordner"), PathField::Choice::Any, QString(), &LaunchItem::filePath);
    m_rowKinds.append({m_kindRows->rowCount() - 1, LaunchKind::File});

    connect(m_kind, &QComboBox::activated, this, [this](int index) {
        const auto kind = LaunchKinds::fromText(m_kind->itemData(index).toString());
        edit([&](LaunchItem &item) { item.kind = kind.value_or(item.kind); });
    });
    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString &text) { edit([&](LaunchItem &item) { item.name = text; }); });
    connect(m_group, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_group->itemData(index, GroupChoices::idRole);
        edit([&](LaunchItem &item) {
            item.groupID = id.isNull() ? std::nullopt : std::optional<QUuid>(id.toUuid());
        });
    });
    connect(m_recorder, &ShortcutRecorder::changed, this,
            [this](const std::optional<KeyCombo> &combo) {
                edit([&](LaunchItem &item) { item.shortcut = combo; });
            });
    connect(m_autoStart, &QCheckBox::clicked, this,
            [this](bool on) { edit([&](LaunchItem &item) { item.autoStart = on; }); });
    connect(m_command, &GrowingTextEdit::edited, this,
            [this](const QString &text) { edit([&](LaunchItem &item) { item.command = text; }); });
    connect(m_app, &PathField::picked, this,
            [this](const QUrl &url) { renameAfterPick(url, true); });
    connect(m_file, &PathField::picked, this,
            [this](const QUrl &url) { renameAfterPick(url, false); });

    connect(&store, &Store::changed, this, &ItemForm::showItem);
    showItem();
}

PathField *ItemForm::pathRow(const QString &title, PathField::Choice choose, const QString &prompt,
                             QString LaunchItem::*field)
{
    auto *path = new PathField(choose, prompt);
    m_kindRows->addRow(title, path);
    const auto write = [this, field](const QString &text) {
        edit([&](LaunchItem &item) { item.*field = text; });
    };
    connect(path, &PathField::edited, this, write);
    connect(path, &PathField::chosen, this, write);
    return path;
}

void ItemForm::edit(const std::function<void(LaunchItem &)> &change)
{
    StoreEdit::editItem(m_store, m_id, change);
}

void ItemForm::renameAfterPick(const QUrl &url, bool application)
{
    auto item = StoreEdit::item(m_store, m_id);
    // A name the user has set is never replaced.
    if (!item || item->name != LaunchItem().name)
        return;
    const QString path = localPathOf(url);
    item->name =
        application ? Workspace::shared().applicationName(path) : QFileInfo(path).fileName();
    StoreEdit::write(m_store, *item);
}

void ItemForm::showItem()
{
    const auto item = StoreEdit::item(m_store, m_id);
    if (!item)
        return; // the editor replaces the form
    if (!m_pickerGroups || m_store.groups() != *m_pickerGroups)
        rebuildGroups();

    m_kind->setCurrentIndex(m_kind->findData(LaunchKinds::text(item->kind)));
    if (m_name->text() != item->name)
        m_name->setText(item->name);
    m_group->setCurrentIndex(item->groupID ? m_group->findData(*item->groupID, GroupChoices::idRole)
                                           : 0);
    m_autoStart->setChecked(item->autoStart);
    m_app->setPath(item->appPath);
    m_folder->setPath(item->workingDirectory);
    m_command->setTextIfDifferent(item->command);
    m_terminal->setPath(item->terminalAppPath);
    m_icon->setPath(item->iconAppPath);
    m_file->setPath(item->filePath);
    showKindRows(item->kind);
}

void ItemForm::showKindRows(LaunchKind kind)
{
    for (const auto &[row, rowKind] : std::as_const(m_rowKinds))
        m_kindRows->setRowVisible(row, rowKind == kind);
}

void ItemForm::rebuildGroups()
{
    m_pickerGroups = m_store.groups();
    m_group->clear();
    m_group->addItem(ui("Keine"));
    GroupChoices::add(m_group, *m_pickerGroups);
}
