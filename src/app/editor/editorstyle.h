#pragma once

#include "widget/widgetstyle.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

class QWidget;

// The text styles and semantic colours of the editor's widgets, from the desktop's font and
// palette (the same rules as the widget's views).
namespace EditorStyle {

// The application font in `style`.
QFont font(TextStyle style);

// Sets `widget`'s font to `style` (its children inherit it).
void setTextStyle(QWidget *widget, TextStyle style);

// Shows `widget`'s text in the secondary colour: the text colour at 55 %.
void setSecondary(QWidget *widget);

// Shows `widget`'s text in the system red.
void setRed(QWidget *widget);

QColor primary();
QColor secondary();
QColor red();
// The palette's highlight at `opacity`.
QColor accent(qreal opacity = 1.0);

// The symbol `name` drawn in `colour` at `size` points for `widget`'s screen; a null pixmap
// when the catalogue has no such symbol.
QPixmap symbol(const QString &name, const QColor &colour, int size, const QWidget *widget);

} // namespace EditorStyle
