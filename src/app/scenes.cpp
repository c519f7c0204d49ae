#include "app/scenes.h"

#include "core/store.h"

Scenes::Scenes(Store &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
}
