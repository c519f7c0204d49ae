#include "app/editor/growingtextedit.h"

#include <QFontDatabase>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

namespace {

// The line breaks in `text` as a text cursor inserting it makes lines of them: "\r\n" as one,
// each of "\n", "\r", U+2029 and the frame marks U+FDD0 and U+FDD1 as one.
QStringList lineBreaks(const QString &text)
{
    QStringList breaks;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            breaks << QStringLiteral("\r\n");
            ++i;
        } else if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xfdd0)
                   || c == QChar(0xfdd1)) {
            breaks << QString(c);
        }
    }
    return breaks;
}

} // namespace

GrowingTextEdit::GrowingTextEdit(int minLines, int maxLines, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_minLines(minLines)
    , m_maxLines(maxLines)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int) { noteChange(position); });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        fit();
        if (!m_setting)
            Q_EMIT edited(text());
    });
    fit();
}

QString GrowingTextEdit::text() const
{
    QString text;
    qsizetype line = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (line > 0)
            text += m_breaks.value(line - 1, QStringLiteral("\n"));
        text += block.text();
        ++line;
    }
    return text;
}

void GrowingTextEdit::setTextIfDifferent(const QString &text)
{
    if (text == this->text())
        return;
    m_setting = true;
    m_incoming = lineBreaks(text);
    setPlainText(text);
    m_incoming.clear();
    m_breaks = lineBreaks(text);
    m_raw = rawText();
    m_setting = false;
}

void GrowingTextEdit::insertFromMimeData(const QMimeData *source)
{
    m_incoming = lineBreaks(source->text());
    QPlainTextEdit::insertFromMimeData(source);
    m_incoming.clear();
}

QString GrowingTextEdit::rawText() const
{
    QString raw;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin())
            raw += QChar::ParagraphSeparator;
        raw += block.text();
    }
    return raw;
}

void GrowingTextEdit::noteChange(int position)
{
    // Nothing before `position` changed; what both texts end with did not change either. The
    // line breaks between are the removed and the added ones.
    const QString raw = rawText();
    const qsizetype prefix = std::clamp<qsizetype>(position, 0, std::min(raw.size(), m_raw.size()));
    const qsizetype most = std::min(raw.size(), m_raw.size()) - prefix;
    qsizetype suffix = 0;
    while (suffix < most && raw.at(raw.size() - 1 - suffix) == m_raw.at(m_raw.size() - 1 - suffix))
        ++suffix;
    const auto breaksIn = [](const QString &text, qsizetype from, qsizetype to) {
        return qsizetype(QStringView(text).sliced(from, to - from).count(QChar::ParagraphSeparator));
    };
    const qsizetype first = breaksIn(m_raw, 0, prefix);
    const qsizetype removed = breaksIn(m_raw, prefix, m_raw.size() - suffix);
    const qsizetype added = breaksIn(raw, prefix, raw.size() - suffix);
    m_breaks.remove(std::min(first, m_breaks.size()),
                    std::clamp<qsizetype>(removed, 0, m_breaks.size() - std::min(first, m_breaks.size())));
    for (qsizetype i = 0; i < added; ++i) {
        const QString typed = m_incoming.isEmpty() ? QStringLiteral("\n") : m_incoming.takeFirst();
        m_breaks.insert(std::min(first + i, m_breaks.size()), typed);
    }
    m_raw = raw;
}

int GrowingTextEdit::shownLines() const
{
    return m_shown;
}

void GrowingTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    fit();
}

void GrowingTextEdit::fit()
{
    // Visual lines: wrapped lines count, as they take room.
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    const int shown = std::clamp(lines, m_minLines, m_maxLines);
    setVerticalScrollBarPolicy(lines > m_maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (shown == m_shown)
        return;
    m_shown = shown;
    const int height = fontMetrics().lineSpacing() * shown
                       + int(std::ceil(2 * document()->documentMargin())) + 2 * frameWidth();
    setFixedHeight(height);
}
