#pragma once

#include "app/editor/formpage.h"
#include "core/launchitem.h"

#include <QStringList>
#include <QUuid>
#include <functional>

class QLabel;
class QLineEdit;
class Store;
class SymbolGrid;

// The form of one group, addressed by its id: its name, and its symbol, chosen in a grid of
// suggestions or typed as a symbol name and checked against the symbol catalogue at every
// keystroke. Every change replaces the group with that id in the store's list, in one
// assignment; what is typed is stored as typed, also a symbol that does not exist.
class GroupForm : public FormPage
{
    Q_OBJECT
public:
    GroupForm(Store &store, const QUuid &id, QWidget *parent = nullptr);

    // The 24 symbols offered, in their order; the first is a new group's symbol.
    static const QStringList &symbols();

    QUuid id() const { return m_id; }
    QLineEdit *nameField() const { return m_name; }
    SymbolGrid *grid() const { return m_grid; }
    QLineEdit *symbolField() const { return m_symbol; }
    // The symbol named by the field, or "questionmark.square.dashed" in red.
    QLabel *preview() const { return m_preview; }
    // Whether the preview shows the named symbol (false: the red question mark).
    bool previewFound() const { return m_found; }
    // "Dieses Symbol gibt es nicht. …", shown only while the symbol does not exist.
    QLabel *missingNote() const { return m_missing; }

private:
    void showGroup();
    void edit(const std::function<void(ItemGroup &)> &change);

    Store &m_store;
    const QUuid m_id;
    QLineEdit *m_name;
    SymbolGrid *m_grid;
    QLineEdit *m_symbol;
    QLabel *m_preview;
    QLabel *m_missing;
    bool m_found = false;
};
