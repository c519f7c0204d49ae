#include "app/editor/pathfield.h"

#include "app/editor/applicationchooser.h"
#include "app/editor/textfield.h"
#include "app/editor/uitext.h"
#include "core/launchitem.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>

using EditorText::ui;

namespace {

bool isApplicationFile(const QFileInfo &info)
{
    if (!info.isFile())
        return false;
    const QString suffix = info.suffix().toLower();
    return suffix == QLatin1String("desktop") || suffix == QLatin1String("appimage")
           || info.isExecutable();
}

// Lists what a path dialog offers (folders always, to move through).
class OfferedFiles : public QSortFilterProxyModel
{
public:
    OfferedFiles(PathField::Choice choose, QObject *parent)
        : QSortFilterProxyModel(parent)
        , m_choose(choose)
    {
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files)
            return true;
        return PathDialog::offers(m_choose, files->fileInfo(files->index(row, 0, parent)));
    }

private:
    PathField::Choice m_choose;
};

} // namespace

PathField::PathField(Choice choose, const QString &prompt, QWidget *parent)
    : QWidget(parent)
    , m_choose(choose)
    , m_text(new TextField)
    , m_button(new QPushButton(ui("Wählen …")))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text->setPlaceholderText(prompt);
    m_text->setClearButtonEnabled(false);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_button, 0, Qt::AlignVCenter);
    setFocusProxy(m_text);
    connect(m_text, &QLineEdit::textEdited, this, &PathField::edited);
    connect(m_button, &QPushButton::clicked, this, &PathField::pick);
}

void PathField::setPath(const QString &path)
{
    if (m_text->text() != path)
        m_text->setText(path);
}

QFileDialog *PathField::makeDialog(Choice choose, QWidget *parent)
{
    return new PathDialog(choose, parent);
}

void PathField::pick()
{
    QString file;
    if (m_choose == Choice::App) {
        ApplicationChooser chooser(window());
        if (chooser.exec() != QDialog::Accepted)
            return;
        file = chooser.path();
    } else {
        const std::unique_ptr<QFileDialog> dialog(makeDialog(m_choose, window()));
        if (dialog->exec() != QDialog::Accepted)
            return;
        file = dialog->selectedFiles().value(0);
    }
    if (file.isEmpty())
        return;
    const QUrl url = QUrl::fromLocalFile(file);
    const QString path = localPathOf(url);
    setPath(path);
    Q_EMIT chosen(path);
    Q_EMIT picked(url);
}

PathDialog::PathDialog(PathField::Choice choose, QWidget *parent)
    : QFileDialog(parent)
    , m_choose(choose)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::Accept, ui("Wählen"));
    // Every dialog starts in the home folder, not in the program's working folder.
    setDirectory(QDir::homePath());
    switch (choose) {
    case PathField::Choice::App:
        // A program file beside the installed applications: an AppImage in the downloads, a
        // script, a desktop entry of one's own.
        setWindowTitle(ui("Programmdatei wählen"));
        setFileMode(QFileDialog::ExistingFile);
        setOption(QFileDialog::ReadOnly);
        setProxyModel(new OfferedFiles(choose, this));
        break;
    case PathField::Choice::Folder:
        setWindowTitle(ui("Ordner wählen"));
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly);
        break;
    case PathField::Choice::Any:
        setWindowTitle(ui("Datei oder Ordner wählen"));
        setFileMode(QFileDialog::ExistingFile);
        setOption(QFileDialog::ReadOnly);
        break;
    }
}

bool PathDialog::offers(PathField::Choice choose, const QFileInfo &info)
{
    if (info.isDir())
        return true;
    switch (choose) {
    case PathField::Choice::App: return isApplicationFile(info);
    case PathField::Choice::Folder: return false;
    case PathField::Choice::Any: return true;
    }
    return false;
}

void PathDialog::accept()
{
    const QStringList files = selectedFiles();
    const QFileInfo chosen(files.value(0));
    switch (m_choose) {
    case PathField::Choice::App:
        // A folder is opened; a file counts only when it is an application.
        if (files.size() == 1 && chosen.exists() && !chosen.isDir() && !offers(m_choose, chosen))
            return;
        break;
    case PathField::Choice::Any:
        // The button takes a folder as it is; a double click still opens it.
        if (files.size() == 1 && chosen.isDir()) {
            done(QDialog::Accepted);
            return;
        }
        break;
    case PathField::Choice::Folder: break;
    }
    QFileDialog::accept();
}
