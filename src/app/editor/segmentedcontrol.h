#pragma once

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

// A row of joined, mutually exclusive segments without a label.
class SegmentedControl : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList &labels, QWidget *parent = nullptr);

    int current() const;
    // Chooses segment `index` without emitting currentChanged.
    void setCurrent(int index);
    // The button of segment `index` (for tests and tab order).
    QAbstractButton *segment(int index) const;

Q_SIGNALS:
    // The user chose segment `index`.
    void currentChanged(int index);

private:
    QButtonGroup *m_group;
};
