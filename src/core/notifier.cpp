#include "core/notifier.h"

#include "platform/notifications.h"

namespace Notifier {

void post(const QString &text)
{
    Notifications::shared().post(QStringLiteral("Zandrit"), text);
}

} // namespace Notifier
