#pragma once

#include "platform/alerts.h"

#include <QStringList>
#include <functional>

// Records alerts instead of showing them (it installs itself). Each warning is recorded as
// "<message>|<informative>"; each question with its style and buttons, and answered with the
// next of `answers`.
class RecordingAlerts final : public Alerts
{
public:
    // One question as it would have been shown.
    struct Question
    {
        Style style = Style::Warning;
        QString message;
        QString informative;
        QStringList buttons;
    };

    RecordingAlerts()
        : m_scope(this)
    {
    }

    void warning(const QString &message, const QString &informative) override
    {
        shown.append(message + QLatin1Char('|') + informative);
        if (onShow)
            onShow();
    }

    int ask(Style style, const QString &message, const QString &informative,
            const QStringList &buttons) override
    {
        asked.append({style, message, informative, buttons});
        if (onShow)
            onShow();
        const qsizetype chosen = answers.isEmpty() ? -1 : buttons.indexOf(answers.takeFirst());
        return static_cast<int>(chosen < 0 ? buttons.size() - 1 : chosen);
    }

    QStringList shown;
    QList<Question> asked;
    // The button texts to choose, one per question in order; without one (or for a text that
    // is not among the buttons) the last button is chosen, as Escape would.
    QStringList answers;
    // Runs while the "modal" alert is up, before it returns.
    std::function<void()> onShow;

private:
    ScopedService<Alerts> m_scope;
};
