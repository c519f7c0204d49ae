#pragma once

#include <QPlainTextEdit>

// A plain-text field in the desktop's fixed font that grows with its text, showing at least
// `minLines` and at most `maxLines` lines (then it scrolls), with a grey prompt while empty.
class GrowingTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    GrowingTextEdit(int minLines, int maxLines, QWidget *parent = nullptr);

    // Replaces the text unless it is the same already (the cursor stays where it is then).
    void setTextIfDifferent(const QString &text);

    // The number of lines the field shows now.
    int shownLines() const;

Q_SIGNALS:
    // The user changed the text.
    void edited(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    int m_minLines;
    int m_maxLines;
    int m_shown = 0;
    bool m_setting = false;
};
