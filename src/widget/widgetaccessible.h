#pragma once

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>

class WidgetScene;
class WidgetSurface;
class WidgetWindow;

// What assistive technology is told about one part of a drawn widget.
struct WidgetAccessiblePart
{
    QAccessible::Role role = QAccessible::StaticText; // Link, Button or StaticText
    QString name;
    QRectF rect;            // in the widget's points
    qsizetype hotspot = -1; // the scene's hotspot it stands for; -1 for a part only spoken

    friend bool operator==(const WidgetAccessiblePart &, const WidgetAccessiblePart &) = default;
};

namespace WidgetAccessibility {

// The spoken parts of `scene` in reading order (the order they were drawn): each hotspot, a link
// when it opens a URL and a button when it runs an intent, and each part that is only spoken.
QList<WidgetAccessiblePart> parts(const WidgetScene &scene);

// Makes Qt's accessibility give each widget window the interface below; safe to call often.
void install();

// Tells assistive technology that `window` shows a new drawing: the children of the old one are
// gone, those of the new one are there. Does nothing while no assistive technology listens.
void sceneChanged(WidgetWindow *window);

} // namespace WidgetAccessibility

// A widget window as assistive technology sees it: a window whose children are the parts of the
// drawing it shows, not the widget that draws them.
class WidgetWindowAccessible : public QAccessibleWidget
{
public:
    explicit WidgetWindowAccessible(WidgetWindow *window);
    ~WidgetWindowAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    // Retires the children of the previous drawing (announcing each as destroyed) and announces
    // those of the current one as created.
    void renew();

private:
    WidgetSurface *surface() const;
    // Brings the parts up to the surface's current drawing; old children are deleted unannounced.
    void sync() const;
    void retire(bool announce) const;

    mutable QList<WidgetAccessiblePart> m_parts;
    mutable QList<QAccessible::Id> m_children; // 0 where no interface was asked for yet
    mutable quint64 m_generation = 0;
    mutable bool m_synced = false;
};

// One part of a drawn widget: its name, role and place on the screen, and for a link or button
// the press action, which does what a click does.
class WidgetPartAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    WidgetPartAccessible(WidgetWindow *window, WidgetAccessiblePart part);

    // False once the drawing it belongs to was replaced or its window is gone.
    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString &) override {}
    // On the screen, in the desktop's (device independent) pixels.
    QRect rect() const override;
    QAccessible::Role role() const override { return m_part.role; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    const WidgetAccessiblePart &part() const { return m_part; }
    // Marks the part as belonging to a drawing that was replaced.
    void retire() { m_live = false; }

private:
    QPointer<WidgetWindow> m_window;
    WidgetAccessiblePart m_part;
    bool m_live = true;
};
