#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <algorithm>

// Watches for the application's modal message box while the test runs code that shows one:
// records its texts, their formats, its buttons and a picture of it, then answers it by
// clicking the button named `answer` (the first button when none is named; Escape when no
// button has that name).
class MessageBoxWatch : public QObject
{
public:
    explicit MessageBoxWatch(QString answer = {})
        : m_answer(std::move(answer))
    {
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, &MessageBoxWatch::look);
        m_poll.start();
    }

    bool seen = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList labels; // the message, then the informative text
    QList<Qt::TextFormat> formats;
    QStringList buttons; // as they stand, left to right
    QImage image;

private:
    void look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        m_poll.stop();
        seen = true;
        icon = box->icon();
        for (const char *name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
            const auto *label = box->findChild<QLabel *>(QLatin1String(name));
            labels << (label ? label->text() : QString());
            formats << (label ? label->textFormat() : Qt::AutoText);
        }
        QList<QAbstractButton *> row = box->buttons();
        std::sort(row.begin(), row.end(), [box](QAbstractButton *a, QAbstractButton *b) {
            return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
        });
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *button : std::as_const(row)) {
            buttons << button->text();
            if (!chosen && (m_answer.isEmpty() || button->text() == m_answer))
                chosen = button;
        }
        image = box->grab().toImage();
        if (chosen)
            chosen->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
    }

    QString m_answer;
    QTimer m_poll;
};
