#pragma once

#include "platform/widgethostservice.h"

#include <QDBusConnection>
#include <QObject>

// The object the widget host exports: one method, ReloadTimelines(s kind). A call with any
// other signature is refused by the bus library as an unknown method.
class WidgetHostObject : public QObject
{
    Q_OBJECT
public:
    explicit WidgetHostObject(WidgetHostService::ReloadHandler reload);

    void setHandler(WidgetHostService::ReloadHandler reload);

public Q_SLOTS:
    void ReloadTimelines(const QString &kind);

private:
    WidgetHostService::ReloadHandler m_reload;
};

// The widget host on one bus connection; the default service uses the session bus. The name is
// taken without queueing and without allowing replacement. Destroying the service releases it.
class BusWidgetHostService final : public WidgetHostService
{
public:
    explicit BusWidgetHostService(const QDBusConnection &connection);
    ~BusWidgetHostService() override;

    Registration claim(ReloadHandler reload) override;
    void release() override;

private:
    QDBusConnection m_connection;
    std::unique_ptr<WidgetHostObject> m_object; // set while registered
};
