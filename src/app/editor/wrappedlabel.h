#pragma once

#include <QLabel>

// A label whose text wraps at its width and whose height is what the wrapped lines take at that
// width, given to its layout as a plain height rather than as a height-for-width: a form
// layout that holds a height-for-width item lays its rows out wrongly (rows overlap).
class WrappedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit WrappedLabel(const QString &text = QString(), QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int heightNow() const;

    int m_height = -1;
};
