#pragma once

#include <QObject>

class Store;

// The application's surfaces: the tray icon with its menu, and the windows "editor" and "about",
// each made when first opened.
class Scenes : public QObject
{
    Q_OBJECT
public:
    explicit Scenes(Store &store, QObject *parent = nullptr);

private:
    Store &m_store;
};
