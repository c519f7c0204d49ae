#pragma once

#include <QScrollArea>
#include <QString>

class QFormLayout;
class QLabel;
class QVBoxLayout;

// The grouped form of the editor's detail pane: sections of labelled rows on rounded panels,
// each under an optional header, scrolling when the pane is too low, with 4 points of padding
// at the top and the bottom. It is never wider than the pane: its fields shrink with it. The
// labels of all sections share one width, so the fields of every section line up.
class FormPage : public QScrollArea
{
    Q_OBJECT
public:
    explicit FormPage(QWidget *parent = nullptr);

    // A new section at the end; its rows go into the returned layout.
    QFormLayout *addSection(const QString &header = QString());

    // A caption below a control: the caption style in the secondary colour, wrapped.
    static QLabel *caption(const QString &text);

    // The width every section's labels take now.
    int labelWidth() const { return m_labelWidth; }

    // At least as wide as the narrowest its rows can be (a toggle's text does not shorten),
    // with room for the vertical scroll bar: the pane never gives it less.
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Gives the labels of all sections the width of the widest one.
    void alignLabels();

    QVBoxLayout *m_sections;
    QList<QFormLayout *> m_forms;
    int m_labelWidth = 0;
};
