#pragma once

#include "platform/installedapplications.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;

// The chooser of a path field for an application, as a desktop's "open with" dialog: the
// installed applications by name and icon, narrowed by a search field, and beside them a button
// for a program file (an executable or an AppImage) chosen in a file dialog. Modal; the chosen
// path is path() after it was accepted.
class ApplicationChooser : public QDialog
{
    Q_OBJECT
public:
    explicit ApplicationChooser(QWidget *parent = nullptr);

    // The chosen application's desktop entry, or the chosen program file.
    QString path() const { return m_path; }

    QLineEdit *searchField() const { return m_search; }
    QListView *list() const { return m_list; }
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *fileButton() const { return m_file; }
    // "Keine Programme gefunden", shown while nothing matches.
    QLabel *emptyNote() const { return m_empty; }

    // The names listed now, top to bottom, and the paths they stand for.
    QStringList shownNames() const;
    QStringList shownPaths() const;

    // Selects the listed row `row` (as a click would).
    void selectRow(int row);

    // Chooses the selected application.
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void searchChanged();
    void chooseFile();
    void updateButtons();

    QList<InstalledApplications::Application> m_applications;
    QStandardItemModel *m_model;
    QSortFilterProxyModel *m_filter;
    QLineEdit *m_search;
    QListView *m_list;
    QLabel *m_empty;
    QPushButton *m_file;
    QPushButton *m_choose;
    QString m_path;
};
