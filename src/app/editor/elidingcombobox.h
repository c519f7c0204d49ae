#pragma once

#include <QComboBox>

// A pop-up picker that never grows with its rows: its width is that of a few characters (and
// whatever room its layout gives it), and the chosen row's text is shortened with "…" where it
// does not fit; the whole text is its tooltip then. The rows of the open list elide the same way.
class ElidingComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ElidingComboBox(QWidget *parent = nullptr);

    // The text drawn for the chosen row (or the placeholder) at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QStyleOptionComboBox labelOption() const;
    void updateToolTip();
};
