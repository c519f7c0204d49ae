#include "app/editor/formpage.h"

#include "app/editor/editorstyle.h"
#include "app/editor/wrappedlabel.h"

#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// One section's rounded panel.
class SectionPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor border = EditorStyle::primary();
        border.setAlphaF(0.15f);
        painter.setPen(border);
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

} // namespace

FormPage::FormPage(QWidget *parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // Tab goes from the sidebar straight to the first field.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    m_sections = new QVBoxLayout(content);
    m_sections->setContentsMargins(16, 4, 16, 4);
    m_sections->setSpacing(6);
    m_sections->addStretch(1);
    setWidget(content);
}

QFormLayout *FormPage::addSection(const QString &header)
{
    const int at = m_sections->count() - 1; // before the stretch
    int inserted = 0;
    if (!header.isEmpty()) {
        auto *title = new QLabel(header);
        EditorStyle::setTextStyle(title, TextStyle::Headline);
        title->setContentsMargins(4, 8, 0, 0);
        m_sections->insertWidget(at, title);
        ++inserted;
    }
    auto *panel = new SectionPanel;
    auto *rows = new QFormLayout(panel);
    rows->setContentsMargins(12, 10, 12, 10);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    rows->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    rows->setRowWrapPolicy(QFormLayout::DontWrapRows);
    m_sections->insertWidget(at + inserted, panel);
    m_forms.append(rows);
    return rows;
}

QSize FormPage::minimumSizeHint() const
{
    QSize hint = QScrollArea::minimumSizeHint();
    if (const QWidget *content = widget()) {
        const int width = content->minimumSizeHint().width() + 2 * frameWidth()
                          + verticalScrollBar()->sizeHint().width();
        hint.setWidth(std::max(hint.width(), width));
    }
    return hint;
}

void FormPage::showEvent(QShowEvent *event)
{
    alignLabels();
    QScrollArea::showEvent(event);
}

void FormPage::changeEvent(QEvent *event)
{
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        alignLabels();
}

void FormPage::alignLabels()
{
    // Every label counts, also those of rows hidden now, so that nothing moves when other rows
    // show (another kind of entry).
    QList<QWidget *> labels;
    int widest = 0;
    for (QFormLayout *form : std::as_const(m_forms)) {
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem *item = form->itemAt(row, QFormLayout::LabelRole);
            QWidget *label = item ? item->widget() : nullptr;
            if (!label)
                continue;
            label->setMinimumWidth(0);
            widest = std::max(widest, label->sizeHint().width());
            labels.append(label);
        }
    }
    m_labelWidth = widest;
    for (QWidget *label : std::as_const(labels))
        label->setMinimumWidth(widest);
}

QLabel *FormPage::caption(const QString &text)
{
    auto *label = new WrappedLabel(text);
    label->setTextFormat(Qt::PlainText);
    EditorStyle::setTextStyle(label, TextStyle::Caption);
    EditorStyle::setSecondary(label);
    return label;
}
