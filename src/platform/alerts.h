#pragma once

#include "platform/service.h"

#include <QString>
#include <QStringList>
#include <memory>

// Modal alerts of the application.
class Alerts
{
public:
    enum class Style { Warning, Critical };

    virtual ~Alerts() = default;

    // Brings the application to the front and shows a warning with `message` and the
    // `informative` text below it and a single default button; returns when it is dismissed.
    virtual void warning(const QString &message, const QString &informative) = 0;

    // Brings the application to the front and shows a modal alert with `message`, the
    // `informative` text below it and `buttons` (at least one), the first the default one and
    // the last the one that Escape or closing the window chooses. Returns the index of the
    // chosen button. Both texts are shown as plain text.
    virtual int ask(Style style, const QString &message, const QString &informative,
                    const QStringList &buttons) = 0;

    static Alerts &shared() { return Service<Alerts>::shared(); }
    static std::unique_ptr<Alerts> createDefault();
};
