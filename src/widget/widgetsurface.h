#pragma once

#include "widget/widgetfamily.h"
#include "widget/widgetscene.h"
#include "widget/zandritentry.h"

#include <QWidget>
#include <optional>

// Shows one widget's entry as the widget views draw it, in the desktop's palette and font, and
// turns clicks into the links and intents of the parts clicked. A part drawn shortened shows its
// whole text as a tooltip.
class WidgetSurface : public QWidget
{
    Q_OBJECT
public:
    explicit WidgetSurface(QWidget *parent = nullptr);

    // Shows `entry` laid out for `family`, at the family's size.
    void setEntry(const ZandritEntry &entry, WidgetFamily family);
    // What the surface keeps of the entry: what a drawing can use of it.
    const ZandritEntry &entry() const { return m_entry; }
    WidgetFamily family() const { return m_family; }

    // The drawing as it is shown now.
    const WidgetScene &scene() const { return *m_scene; }
    // Counts the drawings: it changes each time the scene is replaced.
    quint64 generation() const { return m_generation; }

    // Does what a click on the scene's hotspot `index` does; an index out of range does nothing.
    void activate(qsizetype index);

Q_SIGNALS:
    // A click (press and release on the same part) on a link.
    void linkActivated(const QUrl &url);
    // A click on a filter chip or a collapsible header.
    void intentRequested(const InteractiveIntent &intent);
    // The scene was replaced by a new drawing.
    void sceneChanged();

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void relayout();

    ZandritEntry m_entry;
    WidgetFamily m_family = WidgetFamily::Large;
    std::optional<WidgetScene> m_scene;
    quint64 m_generation = 0;
    std::optional<qsizetype> m_pressed; // the hotspot under the last left press
};
