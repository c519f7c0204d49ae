#include "app/editor/wrappedlabel.h"

WrappedLabel::WrappedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
    // After setWordWrap(), which asks for height-for-width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int WrappedLabel::heightNow() const
{
    const int width = this->width() > 0 ? this->width() : QLabel::sizeHint().width();
    return heightForWidth(width);
}

QSize WrappedLabel::sizeHint() const
{
    return QSize(QLabel::sizeHint().width(), heightNow());
}

QSize WrappedLabel::minimumSizeHint() const
{
    return QSize(QLabel::minimumSizeHint().width(), heightNow());
}

void WrappedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // A new width may need another number of lines: the layout asks again.
    const int height = heightNow();
    if (height != m_height) {
        m_height = height;
        updateGeometry();
    }
}
