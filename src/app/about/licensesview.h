#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

// The licence sheet of the about window: the open-source licence texts of the libraries Zandrit
// uses, selectable, in a scrolling field; "Fertig" (also Return) closes it. 520 × 400 points.
class LicensesView : public QDialog
{
    Q_OBJECT
public:
    // Reads the licence text from `resource` (by default the one built into the program) each
    // time a sheet is made.
    explicit LicensesView(QWidget *parent = nullptr,
                          const QString &resource = QStringLiteral(":/ThirdPartyLicenses.txt"));

    // The text at `resource` when it exists and is valid UTF-8; else the localised "Lizenztext
    // nicht gefunden.".
    static QString licenceText(const QString &resource);

    // The field that shows the text.
    QPlainTextEdit *textView() const { return m_text; }

    // The button "Fertig".
    QPushButton *doneButton() const { return m_done; }

private:
    QPlainTextEdit *m_text = nullptr;
    QPushButton *m_done = nullptr;
};
