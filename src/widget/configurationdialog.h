#pragma once

#include "widget/intents.h"
#include "widget/itemquery.h"
#include "widget/widgetfamily.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;

// Edits the configuration of one placed widget: which feed entries it shows (at most the
// family's count), whether that choice is ignored, and whether the system bar is shown.
class ConfigurationDialog : public QDialog
{
    Q_OBJECT
public:
    // Offers the feed's entries (read now) with those of `current` that are still in the feed
    // checked, at most as many as the family allows, earliest in feed order first.
    ConfigurationDialog(const SelectItemsIntent &current, WidgetFamily family,
                        QWidget *parent = nullptr);

    // The values as edited: the checked entries in feed order (none checked: absent), and the
    // two switches.
    SelectItemsIntent configuration() const;

    // The entry list, one checkable row per feed entry with its id as Qt::UserRole data.
    QListWidget *entryList() const { return m_entries; }
    QCheckBox *showAllBox() const { return m_showAll; }
    QCheckBox *showSystemBarBox() const { return m_showSystemBar; }

private:
    void entryChanged(QListWidgetItem *item);
    int checkedCount() const;

    int m_limit;
    QListWidget *m_entries;
    QLabel *m_limitHint;
    QCheckBox *m_showAll;
    QCheckBox *m_showSystemBar;
};
