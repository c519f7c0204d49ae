#include "app/editor/groupform.h"

#include "app/editor/editorstyle.h"
#include "app/editor/storeedit.h"
#include "app/editor/symbolgrid.h"
#include "app/editor/textfield.h"
#include "app/editor/uitext.h"
#include "core/store.h"
#include "platform/symbols.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using EditorText::ui;

namespace {

constexpr int previewSize = 20;

} // namespace

const QStringList &GroupForm::symbols()
{
    static const QStringList names = {
        QStringLiteral("folder"),
        QStringLiteral("briefcase"),
        QStringLiteral("house"),
        QStringLiteral("hammer"),
        QStringLiteral("wrench.and.screwdriver"),
        QStringLiteral("terminal"),
        QStringLiteral("chevron.left.forwardslash.chevron.right"),
        QStringLiteral("paintbrush"),
        QStringLiteral("pencil.and.ruler"),
        QStringLiteral("doc.text"),
        QStringLiteral("book"),
        QStringLiteral("graduationcap"),
        QStringLiteral("music.note"),
        QStringLiteral("film"),
        QStringLiteral("camera"),
        QStringLiteral("photo"),
        QStringLiteral("gamecontroller"),
        QStringLiteral("globe"),
        QStringLiteral("antenna.radiowaves.left.and.right"),
        QStringLiteral("airplane"),
        QStringLiteral("cart"),
        QStringLiteral("creditcard"),
        QStringLiteral("heart"),
        QStringLiteral("star"),
    };
    return names;
}

GroupForm::GroupForm(Store &store, const QUuid &id, QWidget *parent)
    : FormPage(parent)
    , m_store(store)
    , m_id(id)
    , m_name(new TextField)
    , m_grid(new SymbolGrid(symbols()))
    , m_symbol(new TextField)
    , m_preview(new QLabel)
    , m_missing(FormPage::caption(ui("Dieses Symbol gibt es nicht. Eines der Symbole oben wählen.")))
{
    addSection()->addRow(ui("Name"), m_name);

    QFormLayout *icon = addSection(ui("Icon"));
    icon->addRow(m_grid);
    auto *symbolRow = new QHBoxLayout;
    symbolRow->addWidget(m_symbol, 1);
    m_symbol->setAccessibleName(ui("Symbolname"));
    m_preview->setFixedSize(previewSize, previewSize);
    symbolRow->addWidget(m_preview);
    icon->addRow(ui("Symbolname"), symbolRow);
    EditorStyle::setRed(m_missing);
    icon->addRow(m_missing);

    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString &text) { edit([&](ItemGroup &group) { group.name = text; }); });
    connect(m_symbol, &QLineEdit::textEdited, this,
            [this](const QString &text) { edit([&](ItemGroup &group) { group.symbol = text; }); });
    connect(m_grid, &SymbolGrid::chosen, this, [this](const QString &symbol) {
        edit([&](ItemGroup &group) { group.symbol = symbol; });
    });
    connect(&store, &Store::changed, this, &GroupForm::showGroup);
    showGroup();
}

void GroupForm::edit(const std::function<void(ItemGroup &)> &change)
{
    StoreEdit::editGroup(m_store, m_id, change);
}

void GroupForm::showGroup()
{
    const auto group = StoreEdit::group(m_store, m_id);
    if (!group)
        return; // the editor replaces the form
    if (m_name->text() != group->name)
        m_name->setText(group->name);
    if (m_symbol->text() != group->symbol)
        m_symbol->setText(group->symbol);
    m_grid->setCurrent(group->symbol);

    // The name as it stands, untrimmed, is looked up.
    m_found = Symbols::shared().exists(group->symbol);
    m_preview->setPixmap(
        m_found ? EditorStyle::symbol(group->symbol, EditorStyle::primary(), previewSize, this)
                : EditorStyle::symbol(QStringLiteral("questionmark.square.dashed"),
                                      EditorStyle::red(), previewSize, this));
    m_missing->setVisible(!m_found);
}
