#include "app/editor/formpage.h"

#include "app/editor/editorstyle.h"

#include <QFormLayout>
#include <QLabel>
#include <QPainter>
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
    return rows;
}

QLabel *FormPage::caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    EditorStyle::setTextStyle(label, TextStyle::Caption);
    EditorStyle::setSecondary(label);
    return label;
}
