#pragma once

#include <QWidget>

class EditorState;
class GroupListModel;
class QToolButton;
class SidebarList;

// The group column of the editor's sidebar: the group list ("Noch keine Gruppen" over an empty
// one) and the bar with the plus and minus buttons and the caption "Reihenfolge per Ziehen".
class GroupColumn : public QWidget
{
    Q_OBJECT
public:
    explicit GroupColumn(EditorState &state, QWidget *parent = nullptr);

    SidebarList *list() const { return m_list; }
    GroupListModel *model() const { return m_model; }
    QToolButton *plusButton() const { return m_plus; }
    QToolButton *minusButton() const { return m_minus; }

private:
    void updateHint();

    EditorState &m_state;
    GroupListModel *m_model;
    SidebarList *m_list;
    QToolButton *m_plus;
    QToolButton *m_minus;
};
