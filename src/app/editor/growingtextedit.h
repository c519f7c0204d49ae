#pragma once

#include <QPlainTextEdit>

// A plain-text field in the desktop's fixed font that grows with its text, showing at least
// `minLines` and at most `maxLines` lines (then it scrolls), with a grey prompt while empty. Its
// text is kept as typed or pasted: no-break spaces, line and paragraph separators and each line
// break ("\n", "\r\n", "\r", U+2029) stay what they were, where toPlainText() would change
// them.
class GrowingTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    GrowingTextEdit(int minLines, int maxLines, QWidget *parent = nullptr);

    // The text as typed. A line break made with the Return key is "\n".
    QString text() const;

    // Replaces the text unless it is the same already (the cursor stays where it is then).
    void setTextIfDifferent(const QString &text);

    // The number of lines the field shows now.
    int shownLines() const;

Q_SIGNALS:
    // The user changed the text.
    void edited(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void fit();
    // The document's text with U+2029 between its lines.
    QString rawText() const;
    // Notes which line breaks a change of the document from `position` on removed and added.
    void noteChange(int position);

    int m_minLines;
    int m_maxLines;
    int m_shown = 0;
    bool m_setting = false;
    // Each line break of the document as it was typed, in order, and the document's raw text
    // when they were last matched to it.
    QStringList m_breaks;
    QString m_raw;
    // The line breaks of text being inserted now, in order, for the lines it adds.
    QStringList m_incoming;
};
