#pragma once

#include "app/editor/formpage.h"
#include "app/editor/pathfield.h"
#include "core/launchitem.h"

#include <QList>
#include <QUuid>
#include <functional>
#include <optional>

class GrowingTextEdit;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class ShortcutRecorder;
class Store;

// The form of one entry, addressed by its id: kind, name, group, shortcut, auto-start and the
// rows of the entry's kind. Every change is written at once: it replaces the entry with that
// id in the store's list, in one assignment (so typing saves at every keystroke). The form
// keeps no values of its own; it shows the store's entry again after every change of it.
class ItemForm : public FormPage
{
    Q_OBJECT
public:
    ItemForm(Store &store, const QUuid &id, QWidget *parent = nullptr);

    QUuid id() const { return m_id; }

    // The rows, for tests and for the editor's tab order.
    QComboBox *kindPicker() const { return m_kind; }
    QLineEdit *nameField() const { return m_name; }
    QComboBox *groupPicker() const { return m_group; }
    ShortcutRecorder *recorder() const { return m_recorder; }
    QCheckBox *autoStartToggle() const { return m_autoStart; }
    PathField *appField() const { return m_app; }
    PathField *folderField() const { return m_folder; }
    GrowingTextEdit *commandField() const { return m_command; }
    PathField *terminalField() const { return m_terminal; }
    PathField *iconField() const { return m_icon; }
    PathField *fileField() const { return m_file; }

private:
    void showItem();
    void rebuildGroups();
    void edit(const std::function<void(LaunchItem &)> &change);
    // After a pick: a name the user has not set becomes the chosen file's name.
    void renameAfterPick(const QUrl &url, bool application);
    PathField *pathRow(const QString &title, PathField::Choice choose, const QString &prompt,
                       QString LaunchItem::*field);
    void showKindRows(LaunchKind kind);

    Store &m_store;
    const QUuid m_id;
    QComboBox *m_kind;
    QLineEdit *m_name;
    QComboBox *m_group;
    ShortcutRecorder *m_recorder;
    QCheckBox *m_autoStart;
    PathField *m_app = nullptr;
    PathField *m_folder = nullptr;
    GrowingTextEdit *m_command;
    PathField *m_terminal = nullptr;
    PathField *m_icon = nullptr;
    PathField *m_file = nullptr;
    QFormLayout *m_kindRows = nullptr;
    QList<std::pair<int, LaunchKind>> m_rowKinds;   // rows of m_kindRows and their kind
    std::optional<QList<ItemGroup>> m_pickerGroups; // the groups the picker was built from
};
