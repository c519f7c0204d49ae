#pragma once

#include <QFileDialog>
#include <QUrl>
#include <QWidget>

class QLineEdit;
class QPushButton;

// A path row of the item form: a text field for the path (its prompt as placeholder) and the
// button "Wählen …", which opens a chooser for what `Choice` allows: the installed applications
// (with a file dialog for a program file beside them), or a file dialog for a folder or for a
// file or folder. The row's title is the form's label.
class PathField : public QWidget
{
    Q_OBJECT
public:
    // What is chosen: an application (an installed one, or a desktop entry, AppImage or
    // executable file), a folder (and the dialog may create one), or a file or folder.
    enum class Choice { App, Folder, Any };

    PathField(Choice choose, const QString &prompt, QWidget *parent = nullptr);

    Choice choice() const { return m_choose; }
    QLineEdit *textField() const { return m_text; }
    QPushButton *chooseButton() const { return m_button; }

    // Shows a stored path; the cursor stays where it is when the text is already that path.
    void setPath(const QString &path);

    // The file dialog for `choose`, configured but not shown, starting in the home folder; the
    // caller owns it. For App it is the dialog of a program file that the application chooser
    // offers.
    static QFileDialog *makeDialog(Choice choose, QWidget *parent = nullptr);

    // Runs the chooser modally: for App the application chooser, else the file dialog. When the
    // user confirms a path: chosen() with its plain path, then picked() with its URL. A
    // cancelled chooser changes nothing.
    void pick();

Q_SIGNALS:
    // The user typed into the text field.
    void edited(const QString &path);
    // The user chose `path` in the dialog.
    void chosen(const QString &path);
    // After chosen(), with the chosen file URL.
    void picked(const QUrl &url);

private:
    Choice m_choose;
    QLineEdit *m_text;
    QPushButton *m_button;
};

// The open dialog of a path field. Always Qt's own dialog, since the desktop's dialog can
// neither show only applications nor accept a file and a folder alike.
class PathDialog : public QFileDialog
{
    Q_OBJECT
public:
    explicit PathDialog(PathField::Choice choose, QWidget *parent = nullptr);

    // Whether the dialog `choose` lists the file or folder at `info`.
    static bool offers(PathField::Choice choose, const QFileInfo &info);

    void accept() override;

private:
    PathField::Choice m_choose;
};
