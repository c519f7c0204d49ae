#include "app/editor/itemcolumn.h"

#include "app/editor/editorstate.h"
#include "app/editor/elidingcombobox.h"
#include "app/editor/groupchoices.h"
#include "app/editor/listmodels.h"
#include "app/editor/sidebarlist.h"
#include "app/editor/uitext.h"
#include "core/store.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using EditorText::ui;

namespace {

// What a row of the filter picker stands for.
enum FilterRow { AllRow, NoneRow, GroupRow };

} // namespace

ItemColumn::ItemColumn(EditorState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_model(new ItemListModel(state, this))
    , m_filter(new ElidingComboBox)
    , m_list(new SidebarList)
    , m_plus(SidebarList::barButton(QStringLiteral("plus"), ui("Eintrag hinzufügen")))
    , m_minus(SidebarList::barButton(QStringLiteral("minus"), ui("Eintrag entfernen")))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(8, 0, 8, 6);
    filterRow->setSpacing(6); // the column's own spacing is none
    m_filterTitle = new QLabel(ui("Gruppe"));
    m_filterTitle->setBuddy(m_filter);
    filterRow->addWidget(m_filterTitle);
    filterRow->addWidget(m_filter, 1);
    m_filter->setPlaceholderText(ui("Entfernte Gruppe"));
    layout->addLayout(filterRow);

    m_list->attach(
        m_model, [&state] { return state.selection(); },
        [&state](const std::optional<QUuid> &id) { state.setSelection(id); });
    m_list->setAccessibleName(ui("Einträge"));
    layout->addWidget(m_list, 1);

    SidebarList::addBar(layout, m_plus, m_minus);

    connect(m_plus, &QToolButton::clicked, &state, &EditorState::addItem);
    connect(m_minus, &QToolButton::clicked, &state, &EditorState::removeSelectedItem);
    connect(m_list, &SidebarList::removeRequested, &state, &EditorState::removeSelectedItem);
    connect(m_filter, &QComboBox::activated, this, &ItemColumn::filterChosen);
    connect(&state, &EditorState::selectionChanged, this, [this] {
        m_list->showSelection();
        updateButtons();
    });
    connect(&state, &EditorState::filterChanged, this, &ItemColumn::showFilter);
    connect(&state.store(), &Store::changed, this, &ItemColumn::storeChanged);
    storeChanged();
    updateButtons();
}

void ItemColumn::storeChanged()
{
    const Store &store = m_state.store();
    if (!m_filterGroups || store.groups() != *m_filterGroups)
        rebuildFilter();
    // The hint shows only over an empty store, whatever the filter.
    m_list->setHint(store.items().isEmpty() ? ui("Apps, Dateien oder Ordner\nhierher ziehen")
                                            : QString());
}

void ItemColumn::rebuildFilter()
{
    m_filterGroups = m_state.store().groups();
    m_filter->clear();
    m_filter->addItem(ui("Alle Gruppen"), AllRow);
    m_filter->addItem(ui("Ohne Gruppe"), NoneRow);
    if (!m_filterGroups->isEmpty())
        m_filter->insertSeparator(m_filter->count());
    const int first = m_filter->count();
    GroupChoices::add(m_filter, *m_filterGroups);
    for (int row = first; row < m_filter->count(); ++row)
        m_filter->setItemData(row, GroupRow);
    showFilter();
}

void ItemColumn::showFilter()
{
    const GroupFilter filter = m_state.filter();
    int row = -1;
    switch (filter.kind) {
    case GroupFilter::Kind::All: row = 0; break;
    case GroupFilter::Kind::None: row = 1; break;
    case GroupFilter::Kind::Group:
        // A group that is gone shows as "Entfernte Gruppe"; the filter keeps naming it.
        row = m_filter->findData(filter.group, GroupChoices::idRole);
        break;
    }
    m_filter->setCurrentIndex(row);
}

void ItemColumn::filterChosen(int index)
{
    switch (m_filter->itemData(index).toInt()) {
    case AllRow: m_state.setFilter(GroupFilter::all()); break;
    case NoneRow: m_state.setFilter(GroupFilter::none()); break;
    case GroupRow:
        m_state.setFilter(
            GroupFilter::of(m_filter->itemData(index, GroupChoices::idRole).toUuid()));
        break;
    }
}

void ItemColumn::updateButtons()
{
    // Also enabled while the filter hides the selected entry.
    m_minus->setEnabled(m_state.selection().has_value());
}
