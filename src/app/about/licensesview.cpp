#include "app/about/licensesview.h"

#include "widget/widgetstyle.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {

QString ui(const char *text)
{
    return QCoreApplication::translate("Zandrit", text);
}

// The scrolling field's background: the quaternary fill at half opacity in a rounded
// rectangle of radius 6.
class TextBackground : public QWidget
{
public:
    explicit TextBackground(const QColor &fill)
        : m_fill(fill)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }

private:
    QColor m_fill;
};

} // namespace

LicensesView::LicensesView(QWidget *parent, const QString &resource)
    : QDialog(parent)
{
    const WidgetStyle style = WidgetStyle::current();
    setWindowTitle(ui("Open-Source-Lizenzen"));
    setFixedSize(520, 400);
    // A fixed size: no maximise button. Escape closes it as a dialog does, and so does Ctrl+W.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    auto *closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closeKey, &QShortcut::activated, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto *title = new QLabel(ui("Open-Source-Lizenzen"));
    title->setFont(style.font(TextStyle::Headline));
    layout->addWidget(title);

    auto *intro = new QLabel(ui("Zandrit verwendet die folgenden Open-Source-Komponenten."));
    intro->setFont(style.font(TextStyle::Callout));
    QPalette secondary = intro->palette();
    secondary.setColor(QPalette::WindowText, style.secondary());
    intro->setPalette(secondary);
    layout->addWidget(intro);

    QColor fill = style.quaternaryFill();
    fill.setAlphaF(fill.alphaF() * 0.5f);
    auto *background = new TextBackground(fill);
    auto *backgroundLayout = new QVBoxLayout(background);
    backgroundLayout->setContentsMargins(0, 0, 0, 0);
    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("licenceText"));
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->viewport()->setAutoFillBackground(false);
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFont caption = style.font(TextStyle::Caption);
    if (caption.pointSizeF() > 0)
        mono.setPointSizeF(caption.pointSizeF());
    else
        mono.setPixelSize(caption.pixelSize());
    m_text->setFont(mono);
    m_text->document()->setDocumentMargin(8);
    m_text->setPlainText(licenceText(resource));
    backgroundLayout->addWidget(m_text);
    layout->addWidget(background, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_done = new QPushButton(ui("Fertig"));
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_done);
    layout->addLayout(buttons);
    m_done->setFocus();
}

QString LicensesView::licenceText(const QString &resource)
{
    QFile file(resource);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(bytes);
        if (!decoder.hasError())
            return text;
    }
    return ui("Lizenztext nicht gefunden.");
}
