#pragma once

#include <QScrollArea>
#include <QString>

class QFormLayout;
class QLabel;
class QVBoxLayout;

// The grouped form of the editor's detail pane: sections of labelled rows on rounded panels,
// each under an optional header, scrolling when the pane is too small, with 4 points of padding
// at the top and the bottom.
class FormPage : public QScrollArea
{
    Q_OBJECT
public:
    explicit FormPage(QWidget *parent = nullptr);

    // A new section at the end; its rows go into the returned layout.
    QFormLayout *addSection(const QString &header = QString());

    // A caption below a control: the caption style in the secondary colour, wrapped.
    static QLabel *caption(const QString &text);

private:
    QVBoxLayout *m_sections;
};
