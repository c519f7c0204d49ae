#include "platform/alerts.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

namespace {

class MessageBoxAlerts final : public Alerts
{
public:
    void warning(const QString &message, const QString &informative) override
    {
        QMessageBox box(QMessageBox::Warning, QString(), message);
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(informative);
        // Names and paths are shown as they are, never read as markup.
        if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.show();
        box.raise();
        box.activateWindow();
        box.exec();
    }
};

} // namespace

std::unique_ptr<Alerts> Alerts::createDefault()
{
    return std::make_unique<MessageBoxAlerts>();
}
