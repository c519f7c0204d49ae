#pragma once

#include "platform/service.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// One running Zandrit per desktop session. The first start owns the application's name on the
// session bus; a later start hands its URLs to it and ends.
class SingleInstance
{
public:
    enum class Role {
        First,   // this process owns the name and receives the URLs of later starts
        Running, // another process owns the name
        Alone,   // no session bus: this process runs on its own and nothing reaches it
    };

    // Receives the URLs of one later start, each as the text that start received, on the main
    // thread, after that start's call has been answered.
    using OpenHandler = std::function<void(const QStringList &urls)>;

    virtual ~SingleInstance() = default;

    // Tries to become the running instance; `open` is kept only when the result is First.
    virtual Role claim(OpenHandler open) = 0;

    // Hands `urls` (URL texts, passed on unchanged) to the running instance. Empty on success,
    // else why it could not.
    virtual QString sendOpen(const QStringList &urls) = 0;

    static SingleInstance &shared() { return Service<SingleInstance>::shared(); }
    static std::unique_ptr<SingleInstance> createDefault();
};
