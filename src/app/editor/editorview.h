#pragma once

#include <QWidget>

class EditorState;
class GroupColumn;
class ItemColumn;
class QLabel;
class QSplitter;
class QStackedWidget;
class QVBoxLayout;
class SegmentedControl;
class StatusMonitor;
class Store;

// The content of the window "editor": a sidebar with the segments "Einträge", "Gruppen" and
// "Status" over the entry list, the group list or a note, and beside it the form of the
// selected entry or group, or the status form. Every edit goes straight into the store (one
// assignment of a whole list each), so it is saved the moment it is made. Its own state
// (segment, selections, filter) starts afresh with each window.
class EditorView : public QWidget
{
    Q_OBJECT
public:
    // The status form edits `monitor`'s settings; without one, StatusMonitor::shared() (made
    // when the status form is first shown).
    explicit EditorView(Store &store, QWidget *parent = nullptr);
    EditorView(Store &store, StatusMonitor &monitor, QWidget *parent = nullptr);
    ~EditorView() override;

    EditorState &state() const { return *m_state; }
    SegmentedControl *modePicker() const { return m_modePicker; }
    ItemColumn *itemColumn() const { return m_itemColumn; }
    GroupColumn *groupColumn() const { return m_groupColumn; }
    QSplitter *splitter() const { return m_splitter; }
    // The widget the detail pane shows now: a form, or the placeholder label.
    QWidget *detail() const { return m_detail; }

private:
    void showMode();
    void showDetail();

    Store &m_store;
    StatusMonitor *m_monitor = nullptr;
    EditorState *m_state;
    QSplitter *m_splitter;
    SegmentedControl *m_modePicker;
    QStackedWidget *m_sidebarContent;
    ItemColumn *m_itemColumn;
    GroupColumn *m_groupColumn;
    QWidget *m_detailPane;
    QVBoxLayout *m_detailLayout;
    QWidget *m_detail = nullptr;
    // What the detail pane shows: the mode and the element's id (null: the placeholder).
    int m_shownMode = -1;
    QString m_shownId;
};
