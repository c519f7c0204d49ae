#include "app/editor/groupcolumn.h"

#include "app/editor/editorstate.h"
#include "app/editor/editorstyle.h"
#include "app/editor/listmodels.h"
#include "app/editor/sidebarlist.h"
#include "app/editor/uitext.h"
#include "core/store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using EditorText::ui;

GroupColumn::GroupColumn(EditorState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_model(new GroupListModel(state, this))
    , m_list(new SidebarList)
    , m_plus(SidebarList::barButton(QStringLiteral("plus"), ui("Gruppe hinzufügen")))
    , m_minus(SidebarList::barButton(QStringLiteral("minus"), ui("Gruppe entfernen")))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_list->attach(
        m_model, [&state] { return state.groupSelection(); },
        [&state](const std::optional<QUuid> &id) { state.setGroupSelection(id); });
    m_list->setAccessibleName(ui("Gruppen"));
    layout->addWidget(m_list, 1);

    auto *caption = new QLabel(ui("Reihenfolge per Ziehen"));
    EditorStyle::setTextStyle(caption, TextStyle::Caption);
    EditorStyle::setSecondary(caption);
    SidebarList::addBar(layout, m_plus, m_minus, caption);

    connect(m_plus, &QToolButton::clicked, &state, &EditorState::addGroup);
    connect(m_minus, &QToolButton::clicked, &state, &EditorState::removeSelectedGroup);
    connect(m_list, &SidebarList::removeRequested, &state, &EditorState::removeSelectedGroup);
    connect(&state, &EditorState::groupSelectionChanged, this, [this] {
        m_list->showSelection();
        m_minus->setEnabled(m_state.groupSelection().has_value());
    });
    connect(&state.store(), &Store::changed, this, &GroupColumn::updateHint);
    updateHint();
    m_minus->setEnabled(m_state.groupSelection().has_value());
}

void GroupColumn::updateHint()
{
    m_list->setHint(m_state.store().groups().isEmpty() ? ui("Noch keine Gruppen") : QString());
}
