#include "widget/configurationdialog.h"

#include "widget/zandritwidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("Zandrit", source);
}

QLabel *descriptionLabel(const QString &description)
{
    auto *label = new QLabel(description);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

ConfigurationDialog::ConfigurationDialog(const SelectItemsIntent &current, WidgetFamily family,
                                         QWidget *parent)
    : QDialog(parent)
    , m_limit(SelectItemsIntent::itemsLimit(family))
    , m_entries(new QListWidget)
    , m_limitHint(new QLabel)
    , m_showAll(new QCheckBox(SelectItemsIntent::showAllParameter().title))
    , m_showSystemBar(new QCheckBox(SelectItemsIntent::showSystemBarParameter().title))
{
    setWindowTitle(text("Widget bearbeiten"));
    auto *layout = new QVBoxLayout(this);

    auto *name = new QLabel(ZandritWidget::displayName());
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    name->setFont(bold);
    layout->addWidget(name);
    layout->addWidget(descriptionLabel(ZandritWidget::description()));
    layout->addSpacing(8);

    auto *itemsTitle = new QLabel(SelectItemsIntent::itemsParameter().title);
    QFont titleFont = itemsTitle->font();
    titleFont.setBold(true);
    itemsTitle->setFont(titleFont);
    layout->addWidget(itemsTitle);
    layout->addWidget(m_entries);
    m_limitHint->setText(m_limit == 1 ? text("Höchstens 1 Eintrag")
                                      : text("Höchstens %1 Einträge").arg(m_limit));
    m_limitHint->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_limitHint);

    const ItemQuery query;
    QStringList storedIds;
    for (const ItemEntity &entity : current.items.value_or(QList<ItemEntity>()))
        storedIds.append(entity.id);
    QSet<QString> checked;
    for (const ItemEntity &entity : query.entities(storedIds)) {
        if (checked.size() < m_limit)
            checked.insert(entity.id);
    }
    for (const ItemEntity &entity : query.suggestedEntities()) {
        auto *row = new QListWidgetItem(entity.name, m_entries);
        row->setData(Qt::UserRole, entity.id);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        row->setCheckState(checked.contains(entity.id) ? Qt::Checked : Qt::Unchecked);
    }
    connect(m_entries, &QListWidget::itemChanged, this, &ConfigurationDialog::entryChanged);

    layout->addSpacing(8);
    m_showAll->setChecked(current.showAll);
    layout->addWidget(m_showAll);
    layout->addWidget(descriptionLabel(SelectItemsIntent::showAllParameter().description));
    m_showSystemBar->setChecked(current.showSystemBar);
    layout->addWidget(m_showSystemBar);
    layout->addWidget(descriptionLabel(SelectItemsIntent::showSystemBarParameter().description));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(text("Fertig"));
    buttons->button(QDialogButtonBox::Cancel)->setText(text("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(420, 560);
}

SelectItemsIntent ConfigurationDialog::configuration() const
{
    SelectItemsIntent result;
    QList<ItemEntity> items;
    for (int row = 0; row < m_entries->count(); ++row) {
        const QListWidgetItem *item = m_entries->item(row);
        if (item->checkState() == Qt::Checked)
            items.append({item->data(Qt::UserRole).toString(), item->text()});
    }
    if (!items.isEmpty())
        result.items = items;
    result.showAll = m_showAll->isChecked();
    result.showSystemBar = m_showSystemBar->isChecked();
    return result;
}

// Refuses a check beyond the family's count.
void ConfigurationDialog::entryChanged(QListWidgetItem *item)
{
    if (item->checkState() == Qt::Checked && checkedCount() > m_limit) {
        const QSignalBlocker blocker(m_entries);
        item->setCheckState(Qt::Unchecked);
    }
}

int ConfigurationDialog::checkedCount() const
{
    int count = 0;
    for (int row = 0; row < m_entries->count(); ++row)
        count += m_entries->item(row)->checkState() == Qt::Checked;
    return count;
}
