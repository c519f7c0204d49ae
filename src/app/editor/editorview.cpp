#include "app/editor/editorview.h"

#include "app/editor/editorstate.h"
#include "app/editor/editorstyle.h"
#include "app/editor/groupcolumn.h"
#include "app/editor/groupform.h"
#include "app/editor/itemcolumn.h"
#include "app/editor/itemform.h"
#include "app/editor/segmentedcontrol.h"
#include "app/editor/sidebarlist.h"
#include "app/editor/statusform.h"
#include "app/editor/storeedit.h"
#include "app/editor/uitext.h"
#include "app/windowkeys.h"
#include "core/statusmonitor.h"
#include "core/store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

using EditorText::ui;

namespace {

// The filler of an empty detail pane: the text in the secondary colour, centred.
QLabel *placeholder(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    EditorStyle::setSecondary(label);
    return label;
}

// The detail pane: at least 420 points wide, and wider where the form it shows cannot be
// narrower (a toggle's text in a large font), so that no form is ever cut at its right edge.
class DetailPane : public QWidget
{
public:
    QSize minimumSizeHint() const override
    {
        QSize hint = QWidget::minimumSizeHint();
        hint.setWidth(std::max(hint.width(), 420));
        return hint;
    }
};

} // namespace

EditorView::EditorView(Store &store, StatusMonitor &monitor, QWidget *parent)
    : EditorView(store, parent)
{
    m_monitor = &monitor; // the window starts in the entry mode: no status form is made yet
}

EditorView::EditorView(Store &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_state(new EditorState(store, this))
    , m_splitter(new QSplitter(Qt::Horizontal))
    , m_modePicker(new SegmentedControl({ui("Einträge"), ui("Gruppen"), ui("Status")}))
    , m_sidebarContent(new QStackedWidget)
    , m_itemColumn(new ItemColumn(*m_state))
    , m_groupColumn(new GroupColumn(*m_state))
    , m_detailPane(new DetailPane)
    , m_detailLayout(new QVBoxLayout(m_detailPane))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    auto *sidebar = new QWidget;
    sidebar->setMinimumWidth(200);
    sidebar->setMaximumWidth(320);
    auto *sidebarLayout = new QVBoxLayout(sidebar);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    sidebarLayout->setSpacing(0);
    auto *pickerRow = new QHBoxLayout;
    pickerRow->setContentsMargins(8, 8, 8, 8);
    pickerRow->addWidget(m_modePicker);
    sidebarLayout->addLayout(pickerRow);
    m_sidebarContent->addWidget(m_itemColumn);
    m_sidebarContent->addWidget(m_groupColumn);
    auto *statusNote = new QLabel(
        ui("Zusätzliche Zeile in der Systemleiste des Widgets (Groß und Extragroß)."));
    statusNote->setWordWrap(true);
    statusNote->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    statusNote->setContentsMargins(12, 12, 12, 12);
    EditorStyle::setTextStyle(statusNote, TextStyle::Callout);
    EditorStyle::setSecondary(statusNote);
    m_sidebarContent->addWidget(statusNote);
    sidebarLayout->addWidget(m_sidebarContent, 1);

    m_detailLayout->setContentsMargins(0, 0, 0, 0);

    m_splitter->addWidget(sidebar);
    m_splitter->addWidget(m_detailPane);
    m_splitter->setCollapsible(0, false);
    m_splitter->setCollapsible(1, false);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({230, 530});

    connect(m_modePicker, &SegmentedControl::currentChanged, this,
            [this](int index) { m_state->setMode(EditorState::Mode(index)); });
    connect(m_state, &EditorState::modeChanged, this, &EditorView::showMode);
    connect(m_state, &EditorState::selectionChanged, this, &EditorView::showDetail);
    connect(m_state, &EditorState::groupSelectionChanged, this, &EditorView::showDetail);
    connect(&store, &Store::changed, this, &EditorView::showDetail);
    showMode();
    m_itemColumn->list()->setFocus();
    WindowKeys::closeOnEscape(this);
}

EditorView::~EditorView() = default;

void EditorView::showMode()
{
    const int mode = int(m_state->mode());
    m_modePicker->setCurrent(mode);
    m_sidebarContent->setCurrentIndex(mode);
    showDetail();
}

void EditorView::showDetail()
{
    // The element shown, looked up among all of the store's elements (the filter plays no
    // part); a null id stands for the placeholder.
    const EditorState::Mode mode = m_state->mode();
    QUuid id;
    switch (mode) {
    case EditorState::Mode::Items:
        if (const auto selection = m_state->selection();
            selection && StoreEdit::item(m_store, *selection))
            id = *selection;
        break;
    case EditorState::Mode::Groups:
        if (const auto selection = m_state->groupSelection();
            selection && StoreEdit::group(m_store, *selection))
            id = *selection;
        break;
    case EditorState::Mode::Status: break;
    }
    const QString shownId = id.toString();
    if (int(mode) == m_shownMode && shownId == m_shownId)
        return;
    m_shownMode = int(mode);
    m_shownId = shownId;

    QWidget *detail = nullptr;
    switch (mode) {
    case EditorState::Mode::Items:
        if (id.isNull())
            detail = placeholder(ui("Eintrag auswählen oder mit + anlegen"));
        else
            detail = new ItemForm(m_store, id);
        break;
    case EditorState::Mode::Groups:
        if (id.isNull())
            detail = placeholder(ui("Gruppe auswählen oder mit + anlegen"));
        else
            detail = new GroupForm(m_store, id);
        break;
    case EditorState::Mode::Status:
        detail = new StatusForm(m_monitor ? *m_monitor : StatusMonitor::shared());
        break;
    }
    if (m_detail) {
        m_detailLayout->removeWidget(m_detail);
        m_detail->hide();
        m_detail->deleteLater();
    }
    m_detail = detail;
    m_detailLayout->addWidget(m_detail);
    m_detail->show(); // at once, so that it is in the keyboard's reach right away
}
