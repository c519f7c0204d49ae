#pragma once

#include <QWidget>

// The content of the window "about": name, version, copyright and links.
class AboutView : public QWidget
{
    Q_OBJECT
public:
    explicit AboutView(QWidget *parent = nullptr);
};
