#pragma once

#include "platform/service.h"

#include <QUrl>
#include <memory>

// Opening Zandrit's own "zandrit" URLs from the widget host. Main thread.
class ApplicationLink
{
public:
    virtual ~ApplicationLink() = default;

    // Hands `url` straight to the running Zandrit over the session bus (its `Open` method);
    // when none runs, or it does not take the URL, opens it with the desktop's handler of the
    // scheme, which starts Zandrit. Returns at once; the outcome is not reported.
    virtual void open(const QUrl &url) = 0;

    static ApplicationLink &shared() { return Service<ApplicationLink>::shared(); }
    static std::unique_ptr<ApplicationLink> createDefault();
};
