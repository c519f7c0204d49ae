#pragma once

#include "widget/intents.h"
#include "widget/widgetfamily.h"

#include <QList>
#include <QPoint>
#include <QString>

// One widget placed on the desktop.
struct PlacedWidget
{
    QString id; // UUID text, fixed for the widget's life
    WidgetFamily family = WidgetFamily::Large;
    QPoint position; // top-left corner on the virtual desktop
    SelectItemsIntent configuration;

    friend bool operator==(const PlacedWidget &, const PlacedWidget &) = default;
};

// The host's list of placed widgets, kept in its own settings file.
class Placements
{
public:
    // "$XDG_CONFIG_HOME/Zandrit/zandrit-widget.conf".
    static QString defaultFilePath();

    explicit Placements(const QString &filePath = defaultFilePath());

    QString filePath() const { return m_filePath; }

    // The widgets in the order they were placed. An empty list when there is no file. A widget
    // without id gets a new one; an unknown family counts as large. An empty list of chosen
    // entries reads back as none chosen.
    QList<PlacedWidget> load() const;

    // Replaces the whole list; false when the file could not be written.
    bool save(const QList<PlacedWidget> &widgets) const;

    // A new widget of `family` at `position` with the default configuration and a fresh id.
    static PlacedWidget make(WidgetFamily family, const QPoint &position);

private:
    QString m_filePath;
};
