#pragma once

#include <memory>

// The process-wide instance of a platform service. Each service interface `I` provides
// `static std::unique_ptr<I> createDefault()` (its Linux implementation). The composition root
// or a test may install another instance for the life of a `ScopedService`.
template <typename Interface>
class Service
{
public:
    static Interface &shared()
    {
        if (override())
            return *override();
        static const std::unique_ptr<Interface> instance = Interface::createDefault();
        return *instance;
    }

    static Interface *& override()
    {
        static Interface *current = nullptr;
        return current;
    }
};

// Installs `instance` as the service's shared instance until the guard goes out of scope.
template <typename Interface>
class ScopedService
{
public:
    explicit ScopedService(Interface *instance)
        : m_previous(Service<Interface>::override())
    {
        Service<Interface>::override() = instance;
    }
    ~ScopedService() { Service<Interface>::override() = m_previous; }
    ScopedService(const ScopedService &) = delete;
    ScopedService &operator=(const ScopedService &) = delete;

private:
    Interface *m_previous;
};
