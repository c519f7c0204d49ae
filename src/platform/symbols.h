#pragma once

#include "platform/service.h"

#include <QIcon>
#include <QString>
#include <memory>

// The catalogue of symbol images. A symbol is named either by one of the symbol names Zandrit
// uses in its groups, widget and windows ("folder", "terminal", "questionmark.app", …) or by a
// name of the icon theme ("folder-symbolic"). Main thread.
class Symbols
{
public:
    virtual ~Symbols() = default;

    // Whether the catalogue has a symbol of exactly this name: no trimming, case counts.
    virtual bool exists(const QString &name) const = 0;

    // The symbol's image, scalable; a null icon when the symbol does not exist.
    virtual QIcon icon(const QString &name) const = 0;

    static Symbols &shared() { return Service<Symbols>::shared(); }
    static std::unique_ptr<Symbols> createDefault();
};
