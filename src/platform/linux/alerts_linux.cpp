#include "platform/alerts.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

class MessageBoxAlerts final : public Alerts
{
public:
    void warning(const QString &message, const QString &informative) override
    {
        QMessageBox box(QMessageBox::Warning, QString(), message);
        prepare(box, informative);
        box.exec();
    }

    int ask(Style style, const QString &message, const QString &informative,
            const QStringList &buttons) override
    {
        QMessageBox box(style == Style::Critical ? QMessageBox::Critical : QMessageBox::Warning,
                        QString(), message);
        QList<QPushButton *> added;
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            const bool last = i == buttons.size() - 1;
            const QMessageBox::ButtonRole role = i == 0 ? QMessageBox::AcceptRole
                                                 : last ? QMessageBox::RejectRole
                                                        : QMessageBox::ActionRole;
            added.append(box.addButton(buttons.at(i), role));
        }
        if (added.isEmpty())
            added.append(box.addButton(QMessageBox::Ok));
        box.setDefaultButton(added.first());
        box.setEscapeButton(added.last());
        prepare(box, informative);
        box.exec();
        const qsizetype chosen = added.indexOf(qobject_cast<QPushButton *>(box.clickedButton()));
        return static_cast<int>(chosen < 0 ? added.size() - 1 : chosen);
    }

private:
    // Plain text (names and paths are shown as they are, never read as markup), on top of
    // every window, the application brought to the front.
    static void prepare(QMessageBox &box, const QString &informative)
    {
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(informative);
        if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.show();
        box.raise();
        box.activateWindow();
    }
};

} // namespace

std::unique_ptr<Alerts> Alerts::createDefault()
{
    return std::make_unique<MessageBoxAlerts>();
}
