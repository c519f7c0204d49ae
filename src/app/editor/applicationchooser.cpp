#include "app/editor/applicationchooser.h"

#include "app/editor/editorstyle.h"
#include "app/editor/pathfield.h"
#include "app/editor/textfield.h"
#include "app/editor/uitext.h"
#include "core/iconcache.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QVBoxLayout>

using EditorText::ui;

namespace {

constexpr int iconSize = 24;
constexpr int PathRole = Qt::UserRole + 1;
constexpr int WordsRole = Qt::UserRole + 2;

// The applications; each icon is looked up when its row is first drawn.
class ApplicationModel : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DecorationRole)
            return IconCache::icon(QStandardItemModel::data(index, PathRole).toString(), iconSize);
        return QStandardItemModel::data(index, role);
    }
};

// The rows whose name or other words contain the query, case ignored.
class ApplicationFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setQuery(const QString &query)
    {
        m_query = query.trimmed();
        invalidateRowsFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        if (m_query.isEmpty())
            return true;
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        if (index.data(Qt::DisplayRole).toString().contains(m_query, Qt::CaseInsensitive))
            return true;
        const QStringList words = index.data(WordsRole).toStringList();
        return std::any_of(words.cbegin(), words.cend(), [this](const QString &word) {
            return word.contains(m_query, Qt::CaseInsensitive);
        });
    }

private:
    QString m_query;
};

} // namespace

ApplicationChooser::ApplicationChooser(QWidget *parent)
    : QDialog(parent)
    , m_applications(InstalledApplications::list())
    , m_model(new ApplicationModel(this))
    , m_filter(new ApplicationFilter(this))
    , m_search(new TextField)
    , m_list(new QListView)
    , m_empty(new QLabel(ui("Keine Programme gefunden")))
    , m_file(new QPushButton(ui("Programmdatei wählen …")))
    , m_choose(new QPushButton(ui("Wählen")))
{
    setWindowTitle(ui("Programm wählen"));
    resize(420, 480);

    for (const InstalledApplications::Application &application : std::as_const(m_applications)) {
        auto *item = new QStandardItem(application.name);
        item->setData(application.path, PathRole);
        item->setData(application.aliases, WordsRole);
        item->setToolTip(application.path);
        item->setEditable(false);
        m_model->appendRow(item);
    }
    m_filter->setSourceModel(m_model);

    auto *layout = new QVBoxLayout(this);
    m_search->setPlaceholderText(ui("Suchen"));
    m_search->setClearButtonEnabled(true);
    m_search->setAccessibleName(ui("Suchen"));
    layout->addWidget(m_search);

    m_list->setModel(m_filter);
    m_list->setIconSize(QSize(iconSize, iconSize));
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setAccessibleName(ui("Programme"));
    layout->addWidget(m_list, 1);
    m_empty->setAlignment(Qt::AlignCenter);
    EditorStyle::setSecondary(m_empty);
    layout->addWidget(m_empty);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_file);
    buttons->addStretch(1);
    auto *cancel = new QPushButton(ui("Abbrechen"));
    buttons->addWidget(cancel);
    m_choose->setDefault(true);
    buttons->addWidget(m_choose);
    layout->addLayout(buttons);

    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, &ApplicationChooser::searchChanged);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ApplicationChooser::updateButtons);
    connect(m_list, &QListView::activated, this, &ApplicationChooser::accept);
    connect(m_file, &QPushButton::clicked, this, &ApplicationChooser::chooseFile);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_choose, &QPushButton::clicked, this, &ApplicationChooser::accept);

    searchChanged();
    m_search->setFocus();
}

QStringList ApplicationChooser::shownNames() const
{
    QStringList names;
    for (int row = 0; row < m_filter->rowCount(); ++row)
        names.append(m_filter->index(row, 0).data().toString());
    return names;
}

QStringList ApplicationChooser::shownPaths() const
{
    QStringList paths;
    for (int row = 0; row < m_filter->rowCount(); ++row)
        paths.append(m_filter->index(row, 0).data(PathRole).toString());
    return paths;
}

void ApplicationChooser::selectRow(int row)
{
    const QModelIndex index = m_filter->index(row, 0);
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_list->scrollTo(index);
}

void ApplicationChooser::searchChanged()
{
    static_cast<ApplicationFilter *>(m_filter)->setQuery(m_search->text());
    const bool any = m_filter->rowCount() > 0;
    m_empty->setVisible(!any);
    // The first match is the one Return takes.
    if (any)
        selectRow(0);
    else
        m_list->selectionModel()->clear();
    updateButtons();
}

void ApplicationChooser::updateButtons()
{
    m_choose->setEnabled(!m_list->selectionModel()->selectedIndexes().isEmpty());
}

void ApplicationChooser::accept()
{
    const QModelIndexList rows = m_list->selectionModel()->selectedIndexes();
    if (rows.isEmpty())
        return;
    m_path = rows.first().data(PathRole).toString();
    QDialog::accept();
}

void ApplicationChooser::chooseFile()
{
    // Starts in the home folder and offers executables, AppImages and desktop entries.
    const std::unique_ptr<QFileDialog> dialog(PathField::makeDialog(PathField::Choice::App, this));
    if (dialog->exec() != QDialog::Accepted)
        return;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return;
    m_path = files.first();
    QDialog::accept();
}

bool ApplicationChooser::eventFilter(QObject *watched, QEvent *event)
{
    // The arrow keys move through the list while the search field keeps the focus.
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int rows = m_filter->rowCount();
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && rows > 0) {
            const int current = m_list->currentIndex().isValid() ? m_list->currentIndex().row()
                                                                 : -1;
            const int next = std::clamp(current + (key->key() == Qt::Key_Down ? 1 : -1), 0,
                                        rows - 1);
            selectRow(next);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
