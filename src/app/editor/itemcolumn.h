#pragma once

#include <QList>
#include <QWidget>
#include <optional>

class EditorState;
class ItemListModel;
class QComboBox;
class QLabel;
class QToolButton;
class SidebarList;
struct ItemGroup;

// The entry column of the editor's sidebar: the group filter picker "Gruppe", the entry list
// (with the drop hint over an empty store), and the bar with the plus and minus buttons.
class ItemColumn : public QWidget
{
    Q_OBJECT
public:
    explicit ItemColumn(EditorState &state, QWidget *parent = nullptr);

    SidebarList *list() const { return m_list; }
    ItemListModel *model() const { return m_model; }
    QComboBox *filterPicker() const { return m_filter; }
    QLabel *filterTitle() const { return m_filterTitle; }
    QToolButton *plusButton() const { return m_plus; }
    QToolButton *minusButton() const { return m_minus; }

private:
    void storeChanged();
    void rebuildFilter();
    void showFilter();
    void filterChosen(int index);
    void updateButtons();

    EditorState &m_state;
    ItemListModel *m_model;
    QComboBox *m_filter;
    QLabel *m_filterTitle = nullptr;
    SidebarList *m_list;
    QToolButton *m_plus;
    QToolButton *m_minus;
    std::optional<QList<ItemGroup>> m_filterGroups; // the groups the picker was built from
};
