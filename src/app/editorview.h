#pragma once

#include <QWidget>

class Store;

// The content of the window "editor": the lists of entries and groups with their forms.
class EditorView : public QWidget
{
    Q_OBJECT
public:
    explicit EditorView(Store &store, QWidget *parent = nullptr);

private:
    Store &m_store;
};
