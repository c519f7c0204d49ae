#pragma once

#include <QLineEdit>
#include <limits>

// A one-line text field of the editor that holds text of any length: a stored name or path is
// never shortened (a plain line edit cuts its text at 32,767 characters, also when it is only
// shown and then edited).
class TextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit TextField(QWidget *parent = nullptr)
        : QLineEdit(parent)
    {
        setMaxLength(std::numeric_limits<int>::max());
    }
};
