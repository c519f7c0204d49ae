#include "platform/alerts.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class MessageBoxAlerts final : public Alerts
{
public:
    void warning(const QString &message, const QString &informative) override
    {
        QMessageBox box(QMessageBox::Warning, QString(), message);
        box.setInformativeText(informative);
        box.setTextFormat(Qt::PlainText);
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
