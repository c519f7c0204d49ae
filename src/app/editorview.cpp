#include "app/editorview.h"

#include "core/store.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

EditorView::EditorView(Store &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    // Holds the place of the lists and forms until they exist.
    auto *layout = new QVBoxLayout(this);
    auto *placeholder = new QLabel(QCoreApplication::translate("Zandrit", "Aufrufe bearbeiten"));
    placeholder->setAlignment(Qt::AlignCenter);
    layout->addWidget(placeholder);
}
